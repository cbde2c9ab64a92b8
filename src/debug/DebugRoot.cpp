// Groups development-only objects: removes itself, with everything under it, once loaded.
#include "debug/DebugRoot.h"

#include "engine/scene/Scene.h"

void DebugRoot::OnCreate() { GetScene().Destroy(&Object()); }
