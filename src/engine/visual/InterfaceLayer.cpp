// The "UI" layer: screen-interface trees that HUD panels draw themselves, so the world view skips them.
#include "engine/visual/InterfaceLayer.h"

#include "engine/physics/Layers.h"

namespace engine {

int InterfaceLayer::Index() { return Layers::Register(kName); }

int InterfaceLayer::Lookup() { return Layers::NameToLayer(kName); }

void InterfaceLayer::Put(SceneObject& object) {
  if (const int layer = Index(); layer >= 0) object.SetLayer(layer);
}

bool InterfaceLayer::Holds(const SceneObject& object, int layer) {
  if (layer < 0) return false;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (t->Object().Layer() == layer) return true;
  return false;
}

}  // namespace engine
