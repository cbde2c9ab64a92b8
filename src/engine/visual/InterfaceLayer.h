// The "UI" layer: screen-interface trees that HUD panels draw themselves, so the world view skips them.
#pragma once

#include "engine/scene/SceneObject.h"

namespace engine {

class InterfaceLayer {
 public:
  static constexpr const char* kName = "UI";

  /// The layer's index, registering it on first use; -1 when every layer is taken.
  static int Index();
  /// The layer's index when registered, else -1 (nothing can be on it yet).
  static int Lookup();
  /// Puts `object` (and so its whole tree, see Holds) on the layer.
  static void Put(SceneObject& object);
  /// True when `object` or one of its ancestors lies on `layer` (pass Lookup(), once per frame).
  static bool Holds(const SceneObject& object, int layer);
  static bool Holds(const SceneObject& object) { return Holds(object, Lookup()); }
};

}  // namespace engine
