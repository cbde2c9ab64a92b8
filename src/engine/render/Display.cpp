// The game's window (or an offscreen surface) with an OpenGL 3.3 core context: draws the scene
// and the interface into a framebuffer, shows it, and writes it to PNG on request.
#include "engine/render/Display.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/SdlInput.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/PngFile.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/time/Time.h"
#include "engine/ui/ImGuiHud.h"
#include "engine/ui/ImGuiLayer.h"

namespace engine {

namespace {

/// Keeps every library loaded so far (the GL driver among them) resident for the process: a display
/// opened again needs no reload, and leak reports at exit can still name the driver's frames.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace

struct Display::Gl {
  Framebuffer frame;
};

namespace {

// "DISPLAY=:0: " for the driver that reads it, so an error names the display it tried.
std::string DriverPlace(const std::string& driver) {
  const char* variable = driver == "x11" ? "DISPLAY" : driver == "wayland" ? "WAYLAND_DISPLAY" : nullptr;
  const char* value = variable ? std::getenv(variable) : nullptr;
  return value ? std::string(variable) + "=" + value + ": " : std::string();
}

}  // namespace

Display::Display() = default;

Display::~Display() { Close(); }

bool Display::Open(const DisplayOptions& options, std::string& error) {
  Close();
  options_ = options;
  // The offscreen driver is chosen explicitly, and so is the user's SDL_VIDEODRIVER. Otherwise the
  // window goes to the display the environment names: left to itself SDL falls through to an
  // invisible driver when that display cannot be reached, and the game would play unseen.
  std::vector<std::string> drivers;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (options.offscreen) {
    drivers.push_back("offscreen");
  } else if (!(chosen && *chosen)) {
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers.push_back("wayland");
    if (const char* x = std::getenv("DISPLAY"); x && *x) drivers.push_back("x11");
  }
  if (drivers.empty()) drivers.push_back("");  // SDL's own choice
  std::string failures;
  for (const std::string& driver : drivers) {
    if (driver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    else SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);  // over an empty variable
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0) break;
    failures += (failures.empty() ? "" : "; ") + DriverPlace(driver) + SDL_GetError();
    SDL_Quit();
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    error = "cannot start the video system: " + failures;
    return false;
  }
  sdlStarted_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // frames are drawn into our own framebuffer
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  PinLoadedLibraries();
  SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);

  gl_ = std::make_unique<Gl>();
  renderer_ = std::make_unique<SceneRenderer>();
  if (!renderer_->Init(error)) {
    error = "cannot build the shaders: " + error;
    Close();
    return false;
  }
  imgui_ = std::make_unique<ImGuiLayer>();
  if (!imgui_->Init(window_, context_, error)) {
    Close();
    return false;
  }
  hud_ = std::make_unique<ImGuiHud>(renderer_->Textures());
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (!gl_->frame.Resize({w, h})) {
    error = "cannot create the frame buffer";
    Close();
    return false;
  }
  return true;
}

void Display::Close() {
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  hud_.reset();
  imgui_.reset();  // shuts ImGui down while the context is current
  renderer_.reset();
  gl_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void Display::ProcessEvent(const SDL_Event& event) {
  if (imgui_) imgui_->ProcessEvent(event);
}

bool Display::InterfaceTakes(const glm::vec2& p) const {
  return (imgui_ && imgui_->WantsPointer()) || (hud_ && hud_->TakesPointer(p));
}

glm::vec2 Display::ScreenSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Display::RenderFrame(Scene& scene, const PointerJoystick* stick) {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0 || !gl_->frame.Resize({w, h})) return;  // minimised
  const glm::vec2 screen = ScreenSize();
  gl_->frame.Bind();
  imgui_->BeginFrame();
  renderer_->Render(scene, {w, h}, screen);
  hud_->Begin(screen, imgui_->Font(), renderer_.get());
  hud_->DrawTextLabels(scene, *renderer_);
  if (drawHudPanels) hud_->DrawPanels(scene);
  if (stick && drawHudPanels) hud_->DrawJoystick(*stick);
  if (overlay) overlay();
  gl_->frame.Bind();
  imgui_->EndFrame();
  if (options_.offscreen) return;  // nothing to show; the frame stays in the buffer
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->frame.Id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
}

void Display::Finish() const {
  if (window_) glFinish();
}

std::vector<std::uint8_t> Display::ReadFrame(glm::ivec2& size) const {
  size = gl_ ? gl_->frame.Size() : glm::ivec2(0);
  return gl_ ? gl_->frame.ReadPixels() : std::vector<std::uint8_t>{};
}

bool Display::SaveScreenshot(const std::string& path, std::string& error) const {
  glm::ivec2 size;
  const std::vector<std::uint8_t> pixels = ReadFrame(size);
  return PngFile::Write(path, size, pixels, error);
}

DisplayLoopResult RunDisplayLoop(Display& display, Scene& scene, const DisplayLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  DisplayLoopResult result;
  SdlInput input(scene);
  input.pointerRay = options.pointerRay;
  input.feedJoysticks = options.playerInput;
  input.interfaceTakes = [&display](const glm::vec2& p) { return display.InterfaceTakes(p); };
  HapticsService::SetCurrent(&input.Haptics());
  Clock::time_point last = Clock::now();
  Clock::time_point deadline = last;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      display.ProcessEvent(event);
      input.Handle(event, display.ScreenSize());
    }
    if (input.QuitRequested()) {
      result.closed = true;
      break;
    }
    if (input.Paused()) {
      // Nothing advances while the player is away; wake up for the event that brings them back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = deadline = Clock::now();
      continue;
    }
    if (options.gameSeconds && Time::GameTime() + 1e-9 >= *options.gameSeconds) break;
    if (options.stopRequested && options.stopRequested()) break;
    if (options.maxFrames && result.frames >= *options.maxFrames) break;

    const Clock::time_point now = Clock::now();
    float dt = options.fixedDelta.value_or(std::chrono::duration<float>(now - last).count());
    dt = std::clamp(dt, 0.0f, 0.1f);  // a stall (a dragged window, a debugger) is not a time jump
    last = now;
    scene.Frame(dt);
    display.RenderFrame(scene, &input.Axes().pointer);
    ++result.frames;

    if (options.paced) {
      const int fps = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60;
      const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      deadline += period;
      const Clock::time_point after = Clock::now();
      if (deadline < after - period) deadline = after;  // fell behind: do not try to catch up
      else std::this_thread::sleep_until(deadline);
    }
  }
  HapticsService::SetCurrent(nullptr);
  return result;
}

}  // namespace engine
