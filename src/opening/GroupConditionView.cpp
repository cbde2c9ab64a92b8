// The lines of a candidate's conditions stacked above its hidden tile, following what arrives.
#include "opening/GroupConditionView.h"

#include <string>

#include "core/NumberConverter.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "inventory/ResourcesHelper.h"

// Builds one line per non-null condition and subscribes a handler that rewrites the line's text
// when the condition's arrived amount changes. Each subscription is kept in follows with its
// handler, because OnDestroyed needs that same handler to unsubscribe. Starting the component
// separately scales the whole group up from zero.
void GroupConditionView::Init(const std::vector<Condition*>& conditions) {
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    Condition* condition = conditions[i];
    if (!condition) continue;
    engine::SceneObject* line = GetScene().Instantiate(conditionViewPrefab, &GetTransform());
    engine::Transform& t = line->GetTransform();
    // The index counts skipped conditions too, so a null one leaves a gap: the third condition
    // sits 0.6 above the template's own height.
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, 0.3f * static_cast<float>(i), 0.0f));
    auto* view = line->GetComponent<ConditionView>();
    if (!view) {
      engine::Log::Error("GroupConditionView: the condition line template has no ConditionView");
      continue;
    }
    view->Init(std::to_string(condition->TargetValue()), std::to_string(condition->CurrentValue().Value()),
               ResourcesHelper::GetResourceSprite(condition->GetResourceType()));
    engine::Ref<ConditionView> ref(view);
    lines.push_back(ref);
    // Holds a tracked reference, so an arrival after the line is gone does nothing.
    engine::Callback<int> handler([ref](int value) {
      if (ConditionView* shown = ref.Get()) shown->SetCurrentValue(NumberConverter::IntToString(value));
    });
    condition->CurrentValue().SubscribeValueChanged(handler);
    follows.push_back({engine::Ref<ObservableValue<int>>(&condition->CurrentValue()), handler});
  }
}

void GroupConditionView::OnStart() {
  // The scale must be read before it is zeroed, since Show() grows back to it.
  oldScale = GetTransform().LocalScale();
  GetTransform().SetLocalScale(glm::vec3(0.0f));
  Show();
}

void GroupConditionView::Show() {
  engine::tweens::ScaleTo(GetTransform(), oldScale, 0.4f).SetEase(engine::Ease::OutBounce);
}

void GroupConditionView::OnDestroyed() {
  for (Follow& follow : follows)
    if (ObservableValue<int>* value = follow.value.Get()) value->UnsubscribeValueChanged(follow.handler);
  follows.clear();
}
