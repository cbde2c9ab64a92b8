// Dear ImGui on the window: its context, the SDL2 and OpenGL3 back ends and the font.
#include "engine/ui/ImGuiLayer.h"

#include <filesystem>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace engine {
namespace {

/// Rendered large so scaled world texts stay sharp.
constexpr float kFontPixels = 32.0f;
// Tried in order; the first file that exists and loads wins, else Init falls back to ImGui's
// built-in font.
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

ImGuiLayer::~ImGuiLayer() { Shutdown(); }

bool ImGuiLayer::Init(SDL_Window* window, void* glContext, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written next to the program
  io.LogFilename = nullptr;
  for (const char* path : kFontCandidates) {
    // With an error code the check reports a missing path as false and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    font_ = io.Fonts->AddFontFromFileTTF(path, kFontPixels, nullptr, io.Fonts->GetGlyphRangesCyrillic());
    if (font_) break;
  }
  if (!font_) font_ = io.Fonts->AddFontDefault();
  // Each failing step undoes the ones before it and leaves ready_ false, so Shutdown does nothing
  // afterwards.
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "the interface cannot use the window";
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    error = "the interface cannot use OpenGL";
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  ready_ = true;
  return true;
}

void ImGuiLayer::Shutdown() {
  if (!ready_) return;
  // Reverse order of Init: the back ends still need the ImGui context, so it goes last. The font
  // belongs to that context, hence the null below.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  ready_ = false;
  font_ = nullptr;
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) {
  if (ready_) ImGui_ImplSDL2_ProcessEvent(&event);
}

bool ImGuiLayer::WantsPointer() const { return ready_ && ImGui::GetIO().WantCaptureMouse; }

void ImGuiLayer::BeginFrame() {
  // Needs a successful Init. The back ends go first, because NewFrame takes the display size and
  // input they set.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
