// The bundled demo level in a real window (offscreen, or inside Xvfb for the second run of the
// window tests): it plays, draws the planet, writes its last frame and saves when it quits.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"
#include "support/TestDisplay.h"

TEST(Window, TheDemoLevelPlaysDrawsThePlanetAndSavesWhenItQuits) {
  TempDir data;
  const std::string videoDriver = TestVideoDriverSetting();
  ProgramResult r = RunHexplanet({"--seconds", "10", "--log-level", "warning", "--data-dir", data.Path(),
                                  "--screenshot", data.File("demo.png")},
                                 {videoDriver});
  if (r.err.find("no display") != std::string::npos) GTEST_SKIP() << "no display here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  const auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["level"], "demo");
  // A frame advances at most 0.1 s, so 10 s of game time is at least 100 frames however slow the
  // machine draws (a loaded sanitizer build manages about 25 a second).
  EXPECT_GE(summary["frames"].get<int>(), 100);

  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(data.File("demo.png").c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  std::set<unsigned> colours;
  for (int i = 0; i < w * h; i += 7)
    colours.insert(pixels[3 * i] << 16 | pixels[3 * i + 1] << 8 | pixels[3 * i + 2]);
  const auto at = [&](int x, int y) {
    const stbi_uc* p = pixels + 3 * (y * w + x);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  };
  const unsigned sky = at(w / 2, 2);
  const unsigned middle = at(w / 2, h * 3 / 4);
  stbi_image_free(pixels);
  EXPECT_GE(colours.size(), 8u) << "not blank";
  EXPECT_NE(middle, sky) << "the planet fills the lower middle of the view";

  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
  EXPECT_TRUE(store->HasKey("player")) << "quitting saved";
  EXPECT_EQ(store->GetString("openedTilesdemo"), R"({"Items":[]})");
}
