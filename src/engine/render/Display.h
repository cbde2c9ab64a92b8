// The game's window (or an offscreen surface) with an OpenGL 3.3 core context: draws the scene
// and the interface into a framebuffer, shows it, and writes it to PNG on request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct SDL_Window;
union SDL_Event;

namespace engine {

class ImGuiHud;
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
  /// Receives the world ray under every press outside the interface (see SdlInput::pointerRay).
  std::function<void(const glm::vec3& origin, const glm::vec3& direction, float length)> pointerRay;
};

struct DisplayLoopResult {
  long long frames = 0;
  bool closed = false;  // the user closed the window
};

/// Runs the real-time loop: events (input, pause on focus loss or minimising, quit on close), scene
/// frames, drawing. Installs gamepad rumble as the haptics service while it runs.
DisplayLoopResult RunDisplayLoop(Display& display, Scene& scene, const DisplayLoopOptions& options);

}  // namespace engine
