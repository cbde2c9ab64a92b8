// A walk over tiles: a stack whose top is the start tile and whose bottom is the end tile.
#pragma once

#include <stack>
#include <vector>

#include "engine/scene/Tracked.h"

class Tile;

using TilePath = std::stack<engine::Ref<Tile>, std::vector<engine::Ref<Tile>>>;
