// A craft station: takes paid inputs, counts the tasks they pay for and works them off over time,
// handing out each task's outputs through its pick-up event.
#pragma once

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/AutoSave.h"
#include "core/Constants.h"
#include "core/MachineState.h"
#include "core/ObservableValue.h"
#include "core/Pair.h"
#include "core/StateIdError.h"
#include "core/StateSerializable.h"
#include "crafting/ACraftStationConfig.h"
#include "crafting/CraftSprites.h"
#include "crafting/FloatText.h"
#include "crafting/TextAndIcon.h"
#include "engine/anim/Animator.h"
#include "engine/events/Event.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/services/SoundService.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

template <class TI, class TO>
class ACraftStation : public engine::Component, public StateSerializable<MachineState> {
 public:
  using Config = ACraftStationConfig<TI, TO>;
  using InputPair = Pair<TI, int>;
  using OutputPair = Pair<TO, int>;
  using Outputs = std::vector<OutputPair>;

  // Set in the scene.
  float parts = 50.0f;                                 // progress steps per task
  engine::Ref<engine::Animator> animator;              // optional animated body
  engine::Ref<engine::SceneObject> spawnPointOutputResource;  // where output pop-ups appear
  engine::Template outputResourcePrefab;               // one output pop-up (a text and an icon)

  /// (Re)configures: input map from the configuration, output pop-ups rebuilt.
  void Init(std::shared_ptr<const Config> configuration) {
    config = std::move(configuration);
    inputExchangeRate.clear();
    for (const InputPair& pair : config->InputExchangeRate()) inputExchangeRate[pair.key] = pair.value;
    for (auto& popup : outputResources) {
      if (popup) GetScene().Destroy(popup.Get());  // its tweens end with it
    }
    outputResources.clear();
    if (!outputResources.empty() || !spawnPointOutputResource) return;
    for (const OutputPair& pair : config->OutputExchangeRate()) {
      engine::SceneObject* popup =
          GetScene().Instantiate(outputResourcePrefab, &spawnPointOutputResource->GetTransform());
      engine::Transform& t = popup->GetTransform();
      t.SetLocalScale(t.LocalScale() * 1.5f);
      TextAndIcon::Init(*popup, GetOutputExchangeRateText(pair), GetOutputExchangeRateSprite(pair));
      popup->SetActive(false);
      outputResources.emplace_back(popup);
    }
  }

  /// Accepts a delivery when it holds every input kind of the station, each at least at its rate,
  /// and no other kind; adds the tasks it pays for and starts working. False: nothing changed.
  bool AddToWork(const std::vector<InputPair>& delivery) {
    if (delivery.empty() || inputExchangeRate.empty()) return false;
    for (const InputPair& pair : delivery) {
      auto it = inputExchangeRate.find(pair.key);
      if (it == inputExchangeRate.end() || pair.value < it->second) return false;
    }
    for (const auto& rate : inputExchangeRate) {
      const auto kind = rate.first;
      if (std::none_of(delivery.begin(), delivery.end(), [kind](const InputPair& p) { return p.key == kind; }))
        return false;
    }
    countTasks.SetValue(countTasks.Value() + CalcCountTasks(delivery));
    Run();
    AutoSave::Request(GetScene());
    return true;
  }

  /// True while the processing routine runs.
  bool IsRun() const { return isRun; }

  void SubscribeOnProcessingValueChange(const engine::Callback<float>& callback) {
    processingValue.UnsubscribeValueChanged(callback);
    processingValue.SubscribeValueChanged(callback);
  }
  void UnsubscribeOnProcessingValueChange(const engine::Callback<float>& callback) {
    processingValue.UnsubscribeValueChanged(callback);
  }
  void SubscribeOnCountTasks(const engine::Callback<int>& callback) {
    countTasks.UnsubscribeValueChanged(callback);
    countTasks.SubscribeValueChanged(callback);
  }
  void UnsubscribeOnCountTasks(const engine::Callback<int>& callback) { countTasks.UnsubscribeValueChanged(callback); }
  /// Never registered twice; a re-subscribed callback moves to the end of the calling order.
  void SubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback) {
    OnPikUpResources.Unsubscribe(callback);
    OnPikUpResources.Subscribe(callback);
  }
  void UnsubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback) {
    OnPikUpResources.Unsubscribe(callback);
  }

  /// The station object's name: the key of its stored record.
  std::string GetId() const override { return Name(); }

  /// The state now; startTime is the local clock at this call.
  MachineState GetState() const override {
    MachineState state;
    state.id = GetId();
    state.isRun = IsRun();
    state.processingValue = processingValue.Value();
    state.countTasks = countTasks.Value();
    state.startTime = engine::Time::LocalNowTicks();
    state.active = true;
    return state;
  }

  /// Applies a stored record: tasks whose time ran out since it was saved are finished and their
  /// outputs handed out in one event; the rest run on, the interrupted one from its start.
  /// Throws StateIdError when the record belongs to another station.
  void SetState(const MachineState& state) override {
    StateIdError::Check(state.id, StateOwnerKind::CraftStation, Name());
    ApplyProgress(state);
  }

  // Read access for machines, views and tests.
  const Config* GetConfig() const { return config.get(); }
  float ProcessingValue() const { return processingValue.Value(); }
  int CountTasks() const { return countTasks.Value(); }
  const std::vector<engine::Ref<engine::SceneObject>>& OutputResources() const { return outputResources; }

 protected:
  virtual SpritePtr GetOutputExchangeRateSprite(const OutputPair& pair) const = 0;
  virtual std::string GetOutputExchangeRateText(const OutputPair& pair) const = 0;

  /// The running part of a record (everything but the weapon fields).
  void ApplyProgress(const MachineState& state) {
    if (!state.isRun) return;
    if (!config) {
      engine::Log::Error("CraftStation " + Name() + " has no configuration; its stored tasks are kept idle");
      return;
    }
    // An unreadable start time counts as "just saved": nothing finished, nothing lost.
    const engine::Ticks now = engine::Time::LocalNowTicks();
    const engine::Ticks start = (state.unread & MachineState::kStartTimeUnread) ? now : state.startTime;
    const engine::Ticks elapsed = now - start;
    const float seconds = static_cast<float>(elapsed) / static_cast<float>(Constants::TICKS_IN_SECOND);
    const int periods = engine::math::RoundToInt(seconds / config->TimeProcessing());
    // A clock set back gives a negative count: nothing finished, nothing lost.
    const int finished = std::clamp(periods, 0, std::max(state.countTasks, 0));
    if (finished == state.countTasks) {
      countTasks.SetValue(0);
      isRun = false;
    } else {
      processingValue.SetValue(state.processingValue);
      countTasks.SetValue(state.countTasks - finished);
      Run();
    }
    if (finished > 0 && !OnPikUpResources.Empty()) {
      Outputs total;
      for (const OutputPair& pair : config->OutputExchangeRate()) total.emplace_back(pair.key, finished * pair.value);
      OnPikUpResources.Raise(total);
    }
  }

  // A routine ends when the station is deactivated; pick the work up again when it comes back.
  void OnActivated() override {
    if (isRun && !routine.IsRunning()) {
      isRun = false;
      if (countTasks.Value() > 0) Run();
    }
  }

 private:
  int CalcCountTasks(const std::vector<InputPair>& delivery) const {
    int count = INT_MAX;
    for (const InputPair& pair : delivery) count = std::min(count, pair.value / inputExchangeRate.at(pair.key));
    return count;
  }

  void Run() {
    if (IsRun()) return;
    routine = StartRoutine(Processing());
    if (engine::Animator* body = animator.Get()) {
      const engine::AnimatorController* controller = body->Controller();
      if (controller && controller->clips.size() > 1 && controller->clips[1]) {
        const engine::AnimationClip& clip = *controller->clips[1];
        const float time = config->TimeProcessing();
        const float speed = clip.length / time;
        engine::Log::Info("ClipName " + clip.name + ": " + FloatText(clip.length) + " / " + FloatText(time) +
                          " = " + FloatText(speed));
        body->SetFloat(Constants::Animation::SPEED_PROCESS, speed);
      } else {
        engine::Log::Warning("CraftStation " + Name() + ": the animation set needs a second clip");
      }
    }
    isRun = true;
  }

  engine::Routine Processing() {
    const float pause = config->TimeProcessing() / parts;
    const float delta = 1.0f / parts;
    if (countTasks.Value() <= 0) {
      isRun = false;
      co_return;
    }
    BeginTask();
    for (;;) {
      while (processingValue.Value() > 1.0f) {
        ProcessTermination();
        if (countTasks.Value() <= 0) {
          isRun = false;
          co_return;
        }
        BeginTask();
      }
      co_await engine::Wait(pause);
      processingValue.SetValue(processingValue.Value() + delta);
    }
  }

  void BeginTask() {
    processingValue.SetValue(0.0f);
    if (engine::Animator* body = animator.Get()) body->SetTrigger(Constants::Animation::PROCESSING);
  }

  void ProcessTermination() {
    countTasks.SetValue(countTasks.Value() - 1);
    engine::SoundService::Current().Play(engine::SoundEffect::CraftDone);
    ShowPikUpResources();
    // A copy: a handler may swap the configuration (a weapon upgrade) while the event runs.
    const std::shared_ptr<const Config> finishedWith = config;
    OnPikUpResources.Raise(finishedWith->OutputExchangeRate());
  }

  void ShowPikUpResources() {
    for (std::size_t i = 0; i < outputResources.size(); ++i)
      ShowPikUpResource(outputResources[i].Get(), glm::vec3(0.0f, 0.1f * static_cast<float>(i), 0.0f));
  }

  void ShowPikUpResource(engine::SceneObject* popup, const glm::vec3& start) {
    if (!popup || !spawnPointOutputResource) return;
    engine::tweens::KillAll(*popup);  // a pop-up still fading from the last task starts afresh
    popup->GetTransform().SetLocalPosition(start);
    popup->SetActive(true);
    TextAndIcon::SetAlpha(*popup, 1.0f);
    const glm::vec3 target = spawnPointOutputResource->GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f);
    engine::Ref<engine::SceneObject> ref(popup);
    engine::tweens::MoveTo(popup->GetTransform(), target, 0.2f)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([ref] {
          engine::SceneObject* p = ref.Get();
          if (!p) return;
          if (auto* text = TextAndIcon::Text(*p)) engine::tweens::FadeTo(*p, *text, 0.0f, 0.2f);
          if (auto* icon = TextAndIcon::Icon(*p)) {
            engine::tweens::FadeTo(*p, *icon, 0.0f, 0.2f).OnComplete([ref] {
              if (engine::SceneObject* q = ref.Get()) q->SetActive(false);
            });
          } else {
            p->SetActive(false);
          }
        });
  }

  std::shared_ptr<const Config> config;
  std::vector<engine::Ref<engine::SceneObject>> outputResources;
  ObservableValue<float> processingValue{0.0f};
  ObservableValue<int> countTasks{0};
  bool isRun = false;
  std::map<TI, int> inputExchangeRate;
  engine::Event<const Outputs&> OnPikUpResources;
  engine::RoutineHandle routine;
};
