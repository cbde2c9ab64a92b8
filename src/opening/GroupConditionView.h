// The lines of a candidate's conditions stacked above its hidden tile, following what arrives.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "core/ObservableValue.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "opening/Condition.h"
#include "opening/ConditionView.h"

class GroupConditionView : public engine::Component {
 public:
  engine::Template conditionViewPrefab;
  glm::vec3 oldScale{1.0f};

  /// One line per condition, 0.3 apart upwards; each line follows its condition's arrivals.
  void Init(const std::vector<Condition*>& conditions);
  /// The lines made by Init, in condition order.
  const std::vector<engine::Ref<ConditionView>>& Lines() const { return lines; }

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  /// Pops the group in from nothing.
  void Show();
  void Hide() {}

  struct Follow {
    engine::Ref<ObservableValue<int>> value;
    engine::Callback<int> handler;
  };
  std::vector<engine::Ref<ConditionView>> lines;
  std::vector<Follow> follows;
};
