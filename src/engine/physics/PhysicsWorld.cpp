#include "engine/physics/PhysicsWorld.h"

namespace engine {
void PhysicsWorld::Step(float) { (void)scene_; }
}  // namespace engine
