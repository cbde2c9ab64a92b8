// The shared haptics component: which one serves, and what Init asks of the device.
#include "core/Haptics.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace {

// Writes both kinds of call into one list as text, so a single comparison covers their order as
// well as their values.
class RecordingHaptics : public engine::HapticsService {
 public:
  void SetFallbackPreset(engine::HapticPreset preset) override {
    calls.push_back("preset " + std::to_string(static_cast<int>(preset)));
  }
  void PlayConstant(float intensity, float sharpness, float duration) override {
    calls.push_back("play " + std::to_string(intensity) + " " + std::to_string(sharpness) + " " +
                    std::to_string(duration));
  }
  std::vector<std::string> calls;
};

TEST(HapticsTest, FirstCreatedServesAndInitSetsThePresetBeforePlaying) {
  RecordingHaptics device;
  // The service keeps a pointer to this local object, so it is set back to null before the test
  // ends and the device goes out of scope.
  engine::HapticsService::SetCurrent(&device);
  {
    auto scene = std::make_unique<engine::Scene>("Level");
    Haptics* first = scene->CreateObject("Haptics")->AddComponent<Haptics>();
    // A second component in the same scene must not take over from the first.
    scene->CreateObject("Haptics (1)")->AddComponent<Haptics>();
    EXPECT_EQ(Haptics::Instance(), first);

    Haptics::Instance()->Init(0.5f, 0.25f, 0.1f, engine::HapticPreset::Warning);
    // std::to_string prints six decimals, so 0.5 is expected as "0.500000".
    const std::vector<std::string> expected = {
        "preset " + std::to_string(static_cast<int>(engine::HapticPreset::Warning)), "play 0.500000 0.250000 0.100000"};
    EXPECT_EQ(device.calls, expected);
    scene.reset();
    EXPECT_EQ(Haptics::Instance(), nullptr);  // never a dangling instance
  }
  engine::HapticsService::SetCurrent(nullptr);
}

}  // namespace
