// Dear ImGui on the window: its context, the SDL2 and OpenGL3 back ends and the font.
#pragma once

#include <string>

union SDL_Event;
struct SDL_Window;
struct ImFont;

namespace engine {

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  /// Sets up ImGui for the window and its current GL context; false with a message.
  bool Init(SDL_Window* window, void* glContext, std::string& error);
  void Shutdown();
  /// Passes one event on; true when the interface uses the pointer or keyboard right now.
  void ProcessEvent(const SDL_Event& event);
  bool WantsPointer() const;
  void BeginFrame();
  /// Draws everything queued this frame into the bound framebuffer.
  void EndFrame();
  /// The font for texts (a scalable one when the system has it, else ImGui's own).
  ImFont* Font() const { return font_; }

 private:
  bool ready_ = false;
  ImFont* font_ = nullptr;
};

}  // namespace engine
