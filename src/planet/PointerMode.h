// The pointer's mode, kept for tools.
#pragma once

enum class PointerMode { NORMAL = 0, TARGETING = 1, BUILDING = 2 };
