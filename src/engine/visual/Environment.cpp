/*
 * Enters environments and solid spheres in their scene's registries while they are active, so code
 * holding the scene can find them without walking its objects.
 */
#include "engine/visual/Environment.h"

#include "engine/events/Registry.h"

namespace engine {

void Environment::OnActivated() { Registry<Environment>::Of(GetScene()).Join(this, addOrder_); }

void Environment::OnDeactivated() { Registry<Environment>::Of(GetScene()).Leave(this, addOrder_); }

void SolidSphere::OnActivated() { Registry<SolidSphere>::Of(GetScene()).Join(this, addOrder_); }

void SolidSphere::OnDeactivated() { Registry<SolidSphere>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
