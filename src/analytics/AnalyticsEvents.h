// The names of the game's analytics events.
#pragma once

class AnalyticsEvents {
 public:
  static constexpr const char* TIMER = "timer";
  static constexpr const char* TUTORIAL = "tutorial";
  static constexpr const char* PROGRESS = "progress";
};
