// Fuzzes the level loader: whatever a level file holds, loading it either builds a scene or
// refuses with a LevelError naming the file; it never crashes, hangs or throws anything else.
// The level's quick JSON reader is checked against the library's parser on the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/JsonText.h"
#include "app/LevelLoader.h"
#include "engine/scene/Scene.h"
#include "planet/Hexsphere.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshWorld();
  Hexsphere::planetInstances.clear();
  const std::string path = "fuzz.json";
  // The quick reader takes only what the library takes, into the same document.
  {
    const std::string text = fuzz::Text(data, size);
    nlohmann::json quick;
    if (ReadJsonQuickly(text, quick))
      fuzz::Require(nlohmann::json::accept(text) && quick.dump() == nlohmann::json::parse(text).dump());
  }
  try {
    LevelFile level = ParseLevelFile(path, fuzz::Text(data, size));
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    scene.Frame(1.0f / 60.0f);
  } catch (const LevelError& e) {
    fuzz::Require(std::string(e.what()).rfind(path + ": ", 0) == 0);
  } catch (...) {
    fuzz::Require(false);
  }
  return 0;
}
