// One review prompt, created for the occasion: shows its flow and reports the result on success.
#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

class Reviews : public engine::Component {
 public:
  /// Raised with the prompt's result when it has completed.
  engine::Event<int> OnResultStart;

  /// Starts this prompt's flow.
  virtual void Show() = 0;
  /// Destroys the prompt's own object (at the end of the frame).
  void SelfDestroy();

 protected:
  /// The result a completed prompt reports.
  static constexpr int kCompletedResult = 10;
};
