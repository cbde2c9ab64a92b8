// The attribution analytics client: tracks events known by short tokens.
#pragma once

#include "engine/services/AttributionEvent.h"

namespace engine {

class AttributionClient {
 public:
  /// Records the event in the outbox as {"sdk":"attribution","call":"trackEvent","at":<UTC ticks>,
  /// "token":...,"callbackParameters":{...}} with the parameters in the order they were added.
  static void TrackEvent(const AttributionEvent& event);
};

}  // namespace engine
