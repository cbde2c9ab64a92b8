// Linked into tests and tools: the backend is there from the start, no module is looked for.
#include "engine/physics/bullet/Backend.h"

namespace {

const bool registered = (engine::SetBuiltInPhysicsBackend(&engine::BulletBackend()), true);

}  // namespace
