// Reads a level file and builds its scene: planet, opening map, sources, machines, NPCs, enemies.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/LevelNode.h"
#include "engine/scene/Scene.h"

struct LevelFile {
  std::string path;
  /// The scene's name: the S of the scene-keyed save keys.
  std::string sceneName;
  nlohmann::json json;
};

/// Reads and parses `path`. Throws LevelError "<path>: <place>: <what is wrong>".
LevelFile ReadLevelFile(const std::string& path);
/// Parses a level's `text` as if read from `path`.
LevelFile ParseLevelFile(const std::string& path, const std::string& text);

/// Builds the level into `scene` (inside one scene build, so creation hooks run after every
/// object exists). Throws LevelError "<path>: <place>: <what is wrong>". `beforeHooks` runs once
/// every object exists, before the first creation hook; what it throws ends the build.
void BuildLevel(engine::Scene& scene, const LevelFile& level, const std::function<void()>& beforeHooks = {});
