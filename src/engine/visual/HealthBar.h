// A health-bar widget model: current, minimum and maximum values and a show flag.
#pragma once

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"

namespace engine {

// Holds plain values that the setters store unchecked, so they may be set in any order; limits
// apply only when Fraction is read.
class HealthBar : public Component {
 public:
  float Current() const { return current_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  void SetCurrent(float value) { current_ = value; }
  void SetMinimum(float value) { minimum_ = value; }
  void SetMaximum(float value) { maximum_ = value; }
  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  /// Filled fraction in 0..1.
  float Fraction() const {
    float span = maximum_ - minimum_;
    // An empty or inverted range reads as an empty bar and never reaches the division.
    if (span <= 0.0f) return 0.0f;
    float f = (current_ - minimum_) / span;
    // From 20 to 120, a current value of 70 gives 0.5, and 150 gives 1.
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  float current_ = 0.0f;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  bool shown_ = true;
};

}  // namespace engine
