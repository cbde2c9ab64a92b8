// The display module's side of DisplayModule: the windowed run and offscreen screenshots.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/DisplayModule.h"
#include "editor/EditorWindow.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/services/PlayerSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/InterfaceScale.h"

#ifndef HEXPLANET_VERSION
#define HEXPLANET_VERSION ""
#endif

namespace {

class WindowModule final : public DisplayModule {
 public:
  // Returns whether a window ran, not whether all went well: false only when the display cannot
  // open, while a failed screenshot is told through status. Status is otherwise left untouched, so
  // the caller has to give it a starting value.
  bool RunWindowed(const WindowedRun& run, int& status) override {
    engine::Display display;
    std::string error;
    engine::PlayerSettings defaults;
    // Bound to the caller's settings when there are any, so changes made through loop.settings
    // reach the caller; otherwise to local defaults that end with this call.
    engine::PlayerSettings& settings = run.settings ? *run.settings : defaults;
    engine::DisplayOptions options;
    options.width = settings.windowWidth;
    options.height = settings.windowHeight;
    options.fullscreen = settings.fullscreen;
    options.sound = true;
    options.volumes = settings.sound;
    if (!display.Open(options, error)) {
      std::fprintf(stderr, "hexplanet: no display (%s), running headless\n", error.c_str());
      return false;
    }
    char scale[96];
    std::snprintf(scale, sizeof scale, "display: %.0f dpi, interface scale %.2f", display.Dpi(),
                  engine::InterfaceScale::From(display.Dpi(), settings.interfaceScale));
    engine::Log::Info(scale);
    // A reference to the owning pointer, not to the scene: reloadIfNewGame can put another scene
    // in it, and both the display loop and the pointerRay lambda must then see the new one.
    std::unique_ptr<engine::Scene>& current = *run.scene;
    engine::DisplayLoopOptions loop;
    loop.gameSeconds = run.gameSeconds;
    loop.stopRequested = run.stopRequested;
    loop.playerInput = run.playerInput;
    // The built-in player plays on in a window the player left; Escape still pauses it.
    loop.pauseOnFocusLoss = run.playerInput;
    loop.settings = &settings;
    loop.settingsChanged = run.settingsChanged;
    loop.saveSettings = [](const engine::PlayerSettings& s) { s.Save(engine::Prefs()); };
    // A press outside the interface presses the collider under it.
    loop.pointerRay = [&current](const glm::vec3& origin, const glm::vec3& direction, float length) {
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(origin, direction, length, engine::Layers::kAll, &hit) && hit.collider)
        current->SendPointerPress(hit.collider->Object());
    };
    // A confirmed new game ends the loop; the level is built again in the same window.
    while (engine::RunDisplayLoop(display, *current, loop), run.reloadIfNewGame()) {
      display.SetTitle("hexplanet: " + (*run.scene)->Name());  // a new planet shows its seed here
    }
    if (!run.screenshotPath.empty() && !display.SaveScreenshot(run.screenshotPath, error)) {
      std::fprintf(stderr, "hexplanet: screenshot failed: %s\n", error.c_str());
      status = 1;
    }
    return true;
  }

  bool WriteOffscreenScreenshot(engine::Scene& scene, const std::string& path, std::string& error) override {
    engine::Display display;
    engine::DisplayOptions options;
    options.offscreen = true;
    if (!display.Open(options, error)) return false;
    // One frame has to be drawn first, as this new display has rendered nothing yet that
    // SaveScreenshot could write.
    display.RenderFrame(scene);
    return display.SaveScreenshot(path, error);
  }

  int RunEditor(editor::EditorSession& session, const editor::EditorWindowOptions& options) override {
    return editor::RunEditorWindow(session, options);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DisplayModule* hexplanet_display_module(int abi,
                                                                                         const char* version) {
  // Built on the first call and shared by later ones, so the caller borrows the pointer and must
  // not delete it.
  static WindowModule module;
  // A caller with another interface number or version gets nullptr instead of an object whose
  // virtual methods might not match what it expects. The null test has to come before strcmp,
  // which cannot take a null pointer.
  if (abi != kDisplayModuleAbi || !version || std::strcmp(version, HEXPLANET_VERSION) != 0) return nullptr;
  return &module;
}
