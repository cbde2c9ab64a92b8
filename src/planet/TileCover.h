// Marks the stand-in of a tile that is not there yet (a closed tile): a step ray that meets it
// finds a wall no unit climbs.
#pragma once

#include "engine/scene/Component.h"

class TileCover : public engine::Component {};
