// The display side (window, drawing, device input) is a module of its own, loaded only when a run
// opens a window or draws a screenshot, so headless runs never load SDL, OpenGL or the audio and
// windowing libraries behind them. The module takes the engine and the game from the program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
struct PlayerSettings;
}
namespace editor {
class EditorSession;
struct EditorWindowOptions;
}  // namespace editor

/// What a windowed run needs from the program that starts it.
struct WindowedRun {
  std::optional<double> gameSeconds;  // stop after this much game time (none: until closed)
  bool playerInput = true;            // false: the built-in player steers
  std::string screenshotPath;         // written from the last frame when not empty
  std::unique_ptr<engine::Scene>* scene = nullptr;  // the scene played; replaced on a new game
  std::function<bool()> stopRequested;    // asked every frame
  std::function<bool()> reloadIfNewGame;  // after the loop ends: true when a new scene is to play
  /// The player's settings: the window opens by them, the pause menu edits them (kept in the store).
  engine::PlayerSettings* settings = nullptr;
  /// Called after the player changed settings (the game's own part: goal hints, frame-rate counter).
  std::function<void(const engine::PlayerSettings&)> settingsChanged;
};

class DisplayModule {
 public:
  /// Plays in a window until it closes, `gameSeconds` pass or a stop is asked for. False, after one
  /// line on stderr, when no window can open. `status` becomes 1 when the screenshot fails.
  virtual bool RunWindowed(const WindowedRun& run, int& status) = 0;
  /// Draws the scene once on an offscreen surface and writes it as PNG; false with a message.
  virtual bool WriteOffscreenScreenshot(engine::Scene& scene, const std::string& path, std::string& error) = 0;
  /// Runs the level editor's window on `session` until it closes; the exit status.
  virtual int RunEditor(editor::EditorSession& session, const editor::EditorWindowOptions& options) = 0;

 protected:
  ~DisplayModule() = default;
};

/// Raised whenever the interface above changes; a module built for another one is refused.
constexpr int kDisplayModuleAbi = 3;
/// The module's file name.
inline constexpr const char* kDisplayModuleFile = "hexplanet-display.so";

/// Loads the module once per process (later calls return the same); nullptr with a reason.
DisplayModule* LoadDisplayModule(std::string& error);
