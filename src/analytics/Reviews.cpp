// One review prompt, created for the occasion.
#include "analytics/Reviews.h"

#include "engine/scene/Scene.h"

void Reviews::SelfDestroy() { GetScene().Destroy(&Object()); }
