// Shows the measured frame rate in a text, coloured by how high it is.
#include "debug/FPSMonitoring.h"

#include <cmath>
#include <string>

#include "engine/events/Registry.h"
#include "engine/time/Time.h"

engine::Color FPSMonitoring::ColorForRate(int rate) {
  if (rate > 90) return kHighColor;
  if (rate > 60) return kMediumColor;
  return kLowColor;
}

void FPSMonitoring::OnFrame() {
  time += engine::Time::DeltaTime();
  frameCount += 1;
  if (time < pollingTime) return;
  // Halves go to the even neighbour (the default rounding mode).
  const int rate = static_cast<int>(std::nearbyint(static_cast<float>(frameCount) / time));
  if (engine::TextLabel* label = fpsLabel.Get()) {
    label->SetText(std::to_string(rate) + " FPS");
    label->SetColor(ColorForRate(rate));
  }
  frameCount = 0;
  time -= pollingTime;
}

void FPSMonitoring::OnActivated() { engine::Registry<FPSMonitoring>::Of(GetScene()).Join(this, addOrder_); }

void FPSMonitoring::OnDeactivated() { engine::Registry<FPSMonitoring>::Of(GetScene()).Leave(this, addOrder_); }
