// Turns each minute the timer service announces into a "timer" event.
#pragma once

#include "engine/scene/Component.h"

class TimerAnalytics : public engine::Component {
 public:
  /// The registered component, or nullptr.
  static TimerAnalytics* Instance();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void HandleMinutePassed(int currentMinute, int sessionNum);
  /// Listens to the registered timer service; false when there is none yet.
  bool Subscribe();
  bool subscribed_ = false;
};
