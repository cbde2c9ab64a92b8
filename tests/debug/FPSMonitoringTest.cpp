// The frame-rate label: its text and colour per measuring window.
#include "debug/FPSMonitoring.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace {

struct Fps {
  engine::Scene scene{"Debug"};
  engine::TextLabel* label = nullptr;
  FPSMonitoring* fps = nullptr;
  Fps() {
    engine::SceneObject* o = scene.CreateObject("FPS");
    label = o->AddComponent<engine::TextLabel>("", engine::TextLabel::Space::Screen);
    fps = o->AddComponent<FPSMonitoring>();
    fps->fpsLabel = label;
  }
  /// `frames` frames whose times add up to exactly `seconds`: all but the last take no time.
  void Window(int frames, float seconds) {
    for (int i = 1; i < frames; ++i) scene.Frame(0.0f);
    scene.Frame(seconds);
  }
};

TEST(FPSMonitoring, RateAndColourAtTheBoundaries) {
  struct Case {
    int frames;
    float seconds;
    const char* text;
    engine::Color color;
  };
  const Case cases[] = {
      {91, 1.0f, "91 FPS", FPSMonitoring::kHighColor},
      {90, 1.0f, "90 FPS", FPSMonitoring::kMediumColor},
      {61, 1.0f, "61 FPS", FPSMonitoring::kMediumColor},
      {60, 1.0f, "60 FPS", FPSMonitoring::kLowColor},
      {121, 2.0f, "60 FPS", FPSMonitoring::kLowColor},   // 60.5: the half goes to the even 60
      {123, 2.0f, "62 FPS", FPSMonitoring::kMediumColor},  // 61.5 goes up to 62
      {181, 2.0f, "90 FPS", FPSMonitoring::kMediumColor},  // 90.5 stays orange
  };
  for (const Case& c : cases) {
    Fps f;
    f.Window(c.frames, c.seconds);
    EXPECT_EQ(f.label->Text(), c.text) << c.frames << " frames in " << c.seconds << " s";
    EXPECT_EQ(f.label->GetColor(), c.color) << c.text;
  }
  EXPECT_EQ(FPSMonitoring::kMediumColor, (engine::Color{0.7735849f, 0.3701203f, 0.0f, 1.0f}));
}

TEST(FPSMonitoring, SteadyRateRefreshesOncePerSecond) {
  Fps f;
  int refreshes = 0;
  for (int i = 0; i < 64 * 5; ++i) {  // five seconds at 64 frames a second (exact in binary)
    f.scene.Frame(1.0f / 64.0f);
    if (!f.label->Text().empty()) {
      ++refreshes;
      EXPECT_EQ(f.label->Text(), "64 FPS");
      EXPECT_EQ(i % 64, 63) << "refreshed in the middle of a window";
      f.label->SetText("");
    }
  }
  EXPECT_EQ(refreshes, 5);
}

TEST(FPSMonitoring, LongFrameCarriesItsRestIntoTheNextWindow) {
  Fps f;
  f.scene.Frame(2.5f);
  EXPECT_EQ(f.label->Text(), "0 FPS");
  EXPECT_EQ(f.label->GetColor(), FPSMonitoring::kLowColor);
  EXPECT_FLOAT_EQ(f.fps->time, 1.5f);
  f.scene.Frame(0.25f);  // 1.75 s in the window already: it closes at once
  EXPECT_EQ(f.label->Text(), "1 FPS");
  EXPECT_FLOAT_EQ(f.fps->time, 0.75f);
  f.scene.Frame(0.125f);
  f.scene.Frame(0.125f);
  EXPECT_EQ(f.label->Text(), "2 FPS");
  EXPECT_FLOAT_EQ(f.fps->time, 0.0f);
  for (int i = 0; i < 7; ++i) f.scene.Frame(0.125f);
  EXPECT_EQ(f.label->Text(), "2 FPS");
  f.scene.Frame(0.125f);  // a whole second again
  EXPECT_EQ(f.label->Text(), "8 FPS");
}

}  // namespace
