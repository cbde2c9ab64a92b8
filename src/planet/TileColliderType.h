// The kind of collider a planet gives each tile object.
#pragma once

enum class TileColliderType { Mesh = 0, Sphere = 1, Box = 2 };
