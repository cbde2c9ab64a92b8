// The game's window (or an offscreen surface) with an OpenGL 3.3 core context: draws the scene
// and the interface into a framebuffer, shows it, and writes it to PNG on request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/services/PlayerSettings.h"
#include "engine/ui/PauseMenu.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class ImGuiHud;
class SdlAudio;
class ImGuiLayer;
class PointerJoystick;
class Scene;
class SceneRenderer;

struct DisplayOptions {
  int width = 1280;
  int height = 720;
  /// Draw without a visible window (SDL's offscreen driver, set explicitly); for screenshots.
  bool offscreen = false;
  bool vsync = true;
  std::string title = "hexplanet";
  /// Start in fullscreen (a window only).
  bool fullscreen = false;
  /// Open the sound output (a window only; an offscreen surface never plays sound).
  bool sound = false;
  SoundVolumes volumes;
};

class Display {
 public:
  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// Opens the window and the context; false with one line of reason when there is no display.
  bool Open(const DisplayOptions& options, std::string& error);
  void Close();
  /// Renames the open window.
  void SetTitle(const std::string& title);
  bool IsOpen() const { return window_ != nullptr; }

  /// Hands an event to the interface first (its hover and clicks).
  void ProcessEvent(const SDL_Event& event);
  /// True when the interface takes a press at this window point (a HUD button or an ImGui window).
  bool InterfaceTakes(const glm::vec2& windowPoint) const;

  /// Draws one frame of the scene with its HUD; `stick` (optional) is shown while held.
  void RenderFrame(Scene& scene, const PointerJoystick* stick = nullptr);
  /// Waits until the GPU has finished the frame (for timing it).
  void Finish() const;
  /// Writes the last drawn frame as PNG; false with a message.
  bool SaveScreenshot(const std::string& path, std::string& error) const;
  /// The last drawn frame as RGBA, rows top first, and its size.
  std::vector<std::uint8_t> ReadFrame(glm::ivec2& size) const;

  /// Window size in interface points (the HUD's and the camera viewport's units).
  glm::vec2 ScreenSize() const;
  SceneRenderer& Renderer() { return *renderer_; }

  /// Called inside every frame's interface pass, after the HUD (a tool's own ImGui windows).
  std::function<void()> overlay;
  /// False leaves out the game's HUD panels and joystick (world labels are still drawn).
  bool drawHudPanels = true;

  /// Fullscreen at the desktop's resolution, or back to the window.
  void SetFullscreen(bool on);
  bool Fullscreen() const;
  /// Resizes the window (kept within the screen); no effect while fullscreen.
  void SetWindowSize(const glm::ivec2& points);
  /// The display's dots per inch, 96 when the system cannot tell.
  float Dpi() const;
  /// Applies the window, sound and interface settings that differ from what is in effect; with
  /// `before` (the settings applied last), the window is resized only when its size setting changed.
  void ApplySettings(const PlayerSettings& settings, const PlayerSettings* before = nullptr);
  /// The pause menu; drawn over the frame while open, editing `settings` (see SetMenuSettings).
  PauseMenu& Menu() { return menu_; }
  void SetMenuSettings(PlayerSettings* settings) { menuSettings_ = settings; }
  /// What the menu's player chose in the frames drawn since the last call.
  PauseMenu::Choice TakeMenuChoice() { return std::exchange(menuChoice_, PauseMenu::Choice::None); }
  /// The sound output; nullptr when there is none.
  SdlAudio* Audio() { return audio_.get(); }

 private:
  struct Gl;
  DisplayOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<Gl> gl_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<ImGuiLayer> imgui_;
  std::unique_ptr<ImGuiHud> hud_;
  std::unique_ptr<SdlAudio> audio_;
  PauseMenu menu_;
  PlayerSettings* menuSettings_ = nullptr;
  PauseMenu::Choice menuChoice_ = PauseMenu::Choice::None;
  float interfaceSetting_ = 1.0f;
  SoundVolumes volumes_;
};

/// How long a display loop runs and how it steps time.
struct DisplayLoopOptions {
  /// Stop once this much game time has passed (none: until the window closes).
  std::optional<double> gameSeconds;
  /// Stop after this many frames (none: no limit).
  std::optional<long long> maxFrames;
  /// Step every frame by this much instead of the measured time (deterministic tests).
  std::optional<float> fixedDelta;
  /// Hold the frame rate to Time::TargetFrameRate (60 when unset) by waiting.
  bool paced = true;
  /// False: keys, pointer and pad do not steer; the scene's joysticks are set by someone else.
  bool playerInput = true;
  /// Asked every frame; true ends the loop (a quit signal, for example).
  std::function<bool()> stopRequested;
  /// False: losing focus neither pauses nor opens the menu (the built-in player plays on).
  bool pauseOnFocusLoss = true;
  /// The player's settings the menu edits (none: a private copy, nothing kept).
  PlayerSettings* settings = nullptr;
  /// Called after settings changed (the display's own part already applied).
  std::function<void(const PlayerSettings&)> settingsChanged;
  /// Called to keep the settings: when the player leaves the settings page, and at the end of the
  /// loop when they changed (the window size among them).
  std::function<void(const PlayerSettings&)> saveSettings;
  /// Receives the world ray under every press outside the interface (see SdlInput::pointerRay).
  std::function<void(const glm::vec3& origin, const glm::vec3& direction, float length)> pointerRay;
};

struct DisplayLoopResult {
  long long frames = 0;
  long long menuFrames = 0;  // drawn with the pause menu open (the game stood still)
  bool closed = false;  // the user closed the window
};

/// Runs the real-time loop: events (input; Escape, focus loss or minimising open the pause menu;
/// F11 and Alt+Enter switch fullscreen; closing quits), scene frames, drawing. While the menu is
/// open the scene gets no frames: game time stands still. Installs gamepad rumble as the haptics
/// service while it runs.
DisplayLoopResult RunDisplayLoop(Display& display, Scene& scene, const DisplayLoopOptions& options);

}  // namespace engine
