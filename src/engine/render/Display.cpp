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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlAudio.h"
#include "engine/input/SdlInput.h"
#include "engine/log/Log.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/PngFile.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/services/SoundService.h"
#include "engine/visual/InterfaceScale.h"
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
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.offscreen) flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  int width = options.width, height = options.height;
  SDL_Rect usable;
  // A remembered size from a larger screen is fitted to this one.
  if (!options.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             flags);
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
  volumes_ = options.volumes;
  if (options.sound && !options.offscreen) {
    audio_ = std::make_unique<SdlAudio>();
    if (audio_->Open(options.volumes)) Log::Info("sound: playing through " + audio_->Driver());
    else audio_.reset();
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (!gl_->frame.Resize({w, h})) {
    error = "cannot create the frame buffer";
    Close();
    return false;
  }
  return true;
}

void Display::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Display::Close() {
  audio_.reset();
  menu_.Close();
  menuSettings_ = nullptr;
  InterfaceScale::SetFactor(1.0f);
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

void Display::SetFullscreen(bool on) {
  if (!window_ || options_.offscreen || on == Fullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

bool Display::Fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Display::SetWindowSize(const glm::ivec2& points) {
  if (!window_ || options_.offscreen || Fullscreen() || points.x <= 0 || points.y <= 0) return;
  glm::ivec2 size = points;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) == 0 && usable.w > 0)
    size = glm::min(size, glm::ivec2(usable.w, usable.h));
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == size.x && h == size.y) return;
  SDL_SetWindowSize(window_, size.x, size.y);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

float Display::Dpi() const {
  float dpi = 0.0f;
  const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  if (index < 0 || SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) return 96.0f;
  return dpi;
}

void Display::ApplySettings(const PlayerSettings& settings, const PlayerSettings* before) {
  if (!window_) return;
  if (settings.fullscreen != Fullscreen()) SetFullscreen(settings.fullscreen);
  // Only a size the player chose moves the window: one it reached otherwise stays.
  const bool sizeChosen = !before || before->windowWidth != settings.windowWidth ||
                          before->windowHeight != settings.windowHeight || before->fullscreen != settings.fullscreen;
  if (!settings.fullscreen && sizeChosen) SetWindowSize({settings.windowWidth, settings.windowHeight});
  interfaceSetting_ = settings.interfaceScale;
  if (!(settings.sound == volumes_)) {
    volumes_ = settings.sound;
    if (audio_ && audio_->Mixer()) audio_->Mixer()->SetVolumes(volumes_);
  }
}

void Display::RenderFrame(Scene& scene, const PointerJoystick* stick) {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0 || !gl_->frame.Resize({w, h})) return;  // minimised
  const glm::vec2 screen = ScreenSize();
  InterfaceScale::SetFactor(InterfaceScale::From(Dpi(), interfaceSetting_));
  gl_->frame.Bind();
  imgui_->BeginFrame();
  renderer_->Render(scene, {w, h}, screen);
  hud_->Begin(screen, imgui_->Font(), renderer_.get());
  hud_->DrawTextLabels(scene, *renderer_);
  // Under the menu the HUD's buttons are out of reach: its panels are not drawn at all.
  if (drawHudPanels && !menu_.IsOpen()) hud_->DrawPanels(scene);
  if (stick && drawHudPanels && !menu_.IsOpen()) hud_->DrawJoystick(*stick);
  if (menu_.IsOpen()) {
    PlayerSettings scratch;
    PlayerSettings& edited = menuSettings_ ? *menuSettings_ : scratch;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const PauseMenu::Choice choice = menu_.Draw(edited, screen, InterfaceScale::Factor(), {ww, wh});
    if (choice != PauseMenu::Choice::None) menuChoice_ = choice;
  }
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

namespace {

std::string GameSeconds() {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Time::GameTime());
  return text;
}

}  // namespace

DisplayLoopResult RunDisplayLoop(Display& display, Scene& scene, const DisplayLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  DisplayLoopResult result;
  SdlInput input(scene);
  input.pointerRay = options.pointerRay;
  input.feedJoysticks = options.playerInput;
  input.followFocus = options.pauseOnFocusLoss;
  input.interfaceTakes = [&display](const glm::vec2& p) { return display.InterfaceTakes(p); };
  HapticsService::SetCurrent(&input.Haptics());
  // Without the player's settings the window stays as it was opened.
  PlayerSettings own;
  own.fullscreen = display.Fullscreen();
  own.windowWidth = static_cast<int>(display.ScreenSize().x);
  own.windowHeight = static_cast<int>(display.ScreenSize().y);
  PlayerSettings& settings = options.settings ? *options.settings : own;
  PlayerSettings applied = settings, kept = settings;
  display.ApplySettings(settings);
  display.SetMenuSettings(&settings);
  PauseMenu& menu = display.Menu();
  bool away = false, menuWasOpen = menu.IsOpen();
  auto keep = [&] {
    if (options.saveSettings && !(settings == kept)) options.saveSettings(settings);
    kept = settings;
  };
  auto handle = [&](PauseMenu::Choice choice) {
    if (choice == PauseMenu::Choice::SettingsDone) keep();
    if (choice == PauseMenu::Choice::Quit) result.closed = true;
  };
  Clock::time_point last = Clock::now();
  Clock::time_point deadline = last;
  Clock::time_point switched{};  // the last fullscreen switch (none yet)
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      display.ProcessEvent(event);
      input.Handle(event, display.ScreenSize());
      // A window the player resized is remembered at its new size; the sizes a fullscreen switch
      // passes through are not the player's.
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !display.Fullscreen() &&
          Clock::now() > switched + std::chrono::seconds(1) && event.window.data1 >= PlayerSettings::kSmallestWindow &&
          event.window.data2 >= PlayerSettings::kSmallestWindow) {
        settings.windowWidth = applied.windowWidth = event.window.data1;
        settings.windowHeight = applied.windowHeight = event.window.data2;
      }
    }
    if (input.QuitRequested()) {
      result.closed = true;
      break;
    }
    if (options.stopRequested && options.stopRequested()) break;
    if (input.TakeFullscreenToggle()) settings.fullscreen = !display.Fullscreen();
    if (settings.fullscreen != applied.fullscreen) switched = Clock::now();
    if (input.TakeEscape()) handle(menu.Escape());
    if (input.Paused() && !menu.IsOpen()) menu.Open();  // the player left: the menu waits for them
    if (input.Paused() != away) {
      away = input.Paused();
      SoundService::Current().SetHeld(away);
    }
    if (!(settings == applied)) {
      display.ApplySettings(settings, &applied);
      applied = settings;
      if (options.settingsChanged) options.settingsChanged(settings);
    }
    if (result.closed) break;
    if (menu.IsOpen() != menuWasOpen) {
      menuWasOpen = menu.IsOpen();
      Log::Info(std::string(menuWasOpen ? "game paused" : "game resumed") + " at " + GameSeconds() + " s of game time");
      input.blocked = menuWasOpen;
      input.ReleaseAll();
      last = deadline = Clock::now();  // the time in the menu is no time step
    }
    if (menu.IsOpen()) {
      // Nothing advances while the menu is open; it is drawn over the standing game.
      display.RenderFrame(scene);
      ++result.menuFrames;
      handle(display.TakeMenuChoice());
      if (result.closed) break;
      if (away) SDL_WaitEventTimeout(nullptr, 100);  // wake up for the event that brings the player back
      else std::this_thread::sleep_for(std::chrono::milliseconds(16));
      last = deadline = Clock::now();
      continue;
    }
    if (options.gameSeconds && Time::GameTime() + 1e-9 >= *options.gameSeconds) break;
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
  keep();
  if (away) SoundService::Current().SetHeld(false);
  display.SetMenuSettings(nullptr);
  display.Menu().Close();
  HapticsService::SetCurrent(nullptr);
  return result;
}

}  // namespace engine
