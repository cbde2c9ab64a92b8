// What one craft task consumes and yields, and how long it takes.
#pragma once

#include <vector>

#include "core/Pair.h"

template <class TI, class TO>
class ACraftStationConfig {
 public:
  std::vector<Pair<TI, int>> inputExchangeRate;   // consumed per task, in display order
  std::vector<Pair<TO, int>> outputExchangeRate;  // yielded per task (a weapon level for weapons)
  float timeProcessing = 1.633f;                  // seconds per task, nominal

  ACraftStationConfig() = default;
  ACraftStationConfig(std::vector<Pair<TI, int>> input, std::vector<Pair<TO, int>> output, float time)
      : inputExchangeRate(std::move(input)), outputExchangeRate(std::move(output)), timeProcessing(time) {}
  virtual ~ACraftStationConfig() = default;

  /// The configured arrays themselves, not copies.
  const std::vector<Pair<TI, int>>& InputExchangeRate() const { return inputExchangeRate; }
  const std::vector<Pair<TO, int>>& OutputExchangeRate() const { return outputExchangeRate; }
  float TimeProcessing() const { return timeProcessing; }
};
