// The physics module's entry: the program asks for the backend by the interface it was built with.
#include <cstring>

#include "engine/physics/bullet/Backend.h"

#ifndef HEXPLANET_VERSION
#define HEXPLANET_VERSION ""
#endif

// The module's identity, in a note the program reads from the file before it loads the module
// (app/PhysicsModule.cpp): another build's module is refused before the run does anything.
static_assert(engine::kPhysicsBackendAbi == 1, "the note below names the interface's number");
asm(".pushsection .note.hexplanet,\"a\",%note\n"
    ".balign 4\n"
    ".long 10\n"      // name's size, "hexplanet" and its end
    ".long 2f - 1f\n"  // description's size
    ".long 1\n"       // type
    ".asciz \"hexplanet\"\n"
    ".balign 4\n"
    "1: .asciz \"physics abi 1 version " HEXPLANET_VERSION "\"\n"
    "2: .balign 4\n"
    ".popsection\n");

extern "C" __attribute__((visibility("default"))) engine::PhysicsBackend* hexplanet_physics_module(int abi,
                                                                                                  const char* version) {
  if (abi != engine::kPhysicsBackendAbi || !version || std::strcmp(version, HEXPLANET_VERSION) != 0) return nullptr;
  return &engine::BulletBackend();
}
