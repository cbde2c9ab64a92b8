/*
 * Chooses the physics backend: the built-in one first, then one loaded earlier, then whatever the
 * loader returns. The pointers are kept but never deleted here.
 */
#include "engine/physics/PhysicsBackend.h"

namespace engine {
namespace {

PhysicsBackend* g_builtIn = nullptr;
PhysicsBackend* g_loaded = nullptr;
PhysicsBackendLoader g_loader = nullptr;

}  // namespace

void SetBuiltInPhysicsBackend(PhysicsBackend* backend) { g_builtIn = backend; }

PhysicsBackend* BuiltInPhysicsBackend() { return g_builtIn; }

void SetPhysicsBackendLoader(PhysicsBackendLoader loader) { g_loader = loader; }

PhysicsBackend* GetPhysicsBackend(std::string& error) {
  if (g_builtIn) return g_builtIn;
  if (g_loaded) return g_loaded;
  if (!g_loader) {
    error = "no physics backend in this program";
    return nullptr;
  }
  // A null result leaves g_loaded null, so the next call runs the loader again.
  g_loaded = g_loader(error);
  return g_loaded;
}

}  // namespace engine
