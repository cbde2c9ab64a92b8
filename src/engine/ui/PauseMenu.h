// The pause menu (Resume, Settings, Quit) and the settings page, drawn over the paused game.
// Its layout is one function of the screen size and the interface scale, so every button has a
// known place (the window tests click them there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/services/PlayerSettings.h"

namespace engine {

class PauseMenu {
 public:
  enum class Page { Closed, Main, Settings };
  enum class Choice { None, Resume, Quit, SettingsDone };

  /// The window sizes offered, in points; a size of the player's own shows beside them.
  static const std::vector<glm::ivec2>& WindowSizes();

  struct Item {
    std::string id;       // "Resume", "Settings", "Quit", "Back", or a setting's key
    std::string label;    // the text beside or on it
    glm::vec2 min, max;   // the clickable part, window points (origin top-left, y down)
    float labelX = 0.0f;  // where a setting's name starts, left of its widget (= min.x otherwise)
  };
  /// Where every item of `page` stands on a screen of `screen` points at interface scale `scale`.
  static std::vector<Item> Layout(Page page, const glm::vec2& screen, float scale);
  /// The centre of the named item's clickable part, or (-1, -1).
  static glm::vec2 Centre(Page page, std::string_view id, const glm::vec2& screen, float scale);

  void Open() { page_ = Page::Main; }
  /// The settings page, as its button opens it.
  void OpenSettings() { page_ = Page::Settings; }
  void Close() { page_ = Page::Closed; }
  bool IsOpen() const { return page_ != Page::Closed; }
  Page CurrentPage() const { return page_; }
  /// Escape: from settings back to the menu (SettingsDone), from the menu back to the game (Resume).
  Choice Escape();

  /// Draws the open page in the current ImGui frame, editing `settings` as the player changes
  /// them; returns what the player chose this frame. `window` is the window's current size
  /// (shown when it is none of the offered ones).
  Choice Draw(PlayerSettings& settings, const glm::vec2& screen, float scale, const glm::ivec2& window);

 private:
  Page page_ = Page::Closed;
  float pendingScale_ = -1.0f;  // the interface-scale slider while it is dragged
};

}  // namespace engine
