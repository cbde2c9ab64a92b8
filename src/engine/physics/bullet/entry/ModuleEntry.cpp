// The physics module's entry: the program asks for the backend by the interface it was built with.
#include <cstring>

#include "engine/physics/bullet/Backend.h"

#ifndef HEXPLANET_VERSION
#define HEXPLANET_VERSION ""
#endif

extern "C" __attribute__((visibility("default"))) engine::PhysicsBackend* hexplanet_physics_module(int abi,
                                                                                                  const char* version) {
  if (abi != engine::kPhysicsBackendAbi || !version || std::strcmp(version, HEXPLANET_VERSION) != 0) return nullptr;
  return &engine::BulletBackend();
}
