// The physics backend on the physics library (backend header).
#pragma once

#include "engine/physics/PhysicsBackend.h"

namespace engine {

/// One per process; it makes a simulation for each physics world.
PhysicsBackend& BulletBackend();

}  // namespace engine
