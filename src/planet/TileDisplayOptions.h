// What an editing tool overlays on a tile; carried by every tile, read by no game code.
#pragma once

enum class TileDisplayOptions { None = 0, GroupID = 1, NavWeight = 2, Navigable = 3 };
