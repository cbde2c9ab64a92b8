// What the pointer's picture tells; also the index into its picture table.
#pragma once

enum class PointerStatus { TILE = 0, SELECTED = 1, BUSY = 2, BUILD_OK = 3, BUILD_INVALID = 4, TARGETED = 5 };
