/*
 * Shows the pause menu as one ImGui window over the whole screen and edits the player's settings
 * in place. Layout turns a page, screen size and scale into boxes without touching ImGui; Draw
 * puts its widgets on those boxes and Centre finds one of them by id, so both agree as long as
 * they get the same arguments. The current page is the shared state: Escape and the buttons change
 * it, and the returned Choice tells the caller what to act on. Draw has to run inside a begun
 * ImGui frame.
 */
#include "engine/ui/PauseMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/common.hpp>
#include <imgui.h>

namespace engine {
namespace {

constexpr float kFontPoints = 20.0f;  // menu text at interface scale 1
constexpr float kLoadedFontPixels = 32.0f;  // the size ImGuiLayer rasterised its font at

// The first entry is the item's id, by which Draw picks the widget; a row without a branch there
// would show its label alone. The sequence is the one on the screen. Layout's fixed panel height
// counts on eight rows.
const char* kSettingRows[][2] = {
    {PlayerSettings::kMasterVolumeKey, "Master volume"}, {PlayerSettings::kEffectsVolumeKey, "Effects volume"},
    {PlayerSettings::kMutedKey, "Mute"},                 {PlayerSettings::kFullscreenKey, "Fullscreen"},
    {PlayerSettings::kWindowWidthKey, "Window size"},    {PlayerSettings::kInterfaceScaleKey, "Interface scale"},
    {PlayerSettings::kGoalHintsKey, "Goal hints"},       {PlayerSettings::kFpsCounterKey, "Frame rate counter"},
};

struct Metrics {
  float u;  // one point at the menu's scale
  glm::vec2 panelMin, panelMax;
};

/// The scale the menu is drawn at: the interface's, but never so large that the page leaves the screen.
float FittedScale(PauseMenu::Page page, const glm::vec2& screen, float scale) {
  // Room each page needs at scale 1, panel plus some margin. Settings on 1280 by 720 allows
  // min(1.88, 1.18), so a wanted scale of 1.5 is cut to 1.18. The floor of 0.25 takes precedence
  // on tiny screens, where the page may then stick out.
  const glm::vec2 needed = page == PauseMenu::Page::Settings ? glm::vec2(680.0f, 610.0f) : glm::vec2(400.0f, 330.0f);
  const float fit = std::min(screen.x / needed.x, screen.y / needed.y);
  return std::max(0.25f, std::min(scale, fit));
}

ImU32 Rgba(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

}  // namespace

const std::vector<glm::ivec2>& PauseMenu::WindowSizes() {
  // Keep these in rising pixel count: the size button takes the first entry larger than the
  // current one.
  static const std::vector<glm::ivec2> sizes = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
  return sizes;
}

std::vector<PauseMenu::Item> PauseMenu::Layout(Page page, const glm::vec2& screen, float scale) {
  std::vector<Item> items;
  if (page == Page::Closed) return items;
  const float u = FittedScale(page, screen, scale);
  const glm::vec2 centre = screen * 0.5f;
  if (page == Page::Main) {
    const glm::vec2 size{300.0f * u, 54.0f * u};
    const float gap = 14.0f * u;
    // The buttons take 3 * 54 + 2 * 14 = 190 points. Moving them down by 30, half the 60 that Draw
    // adds for the title, centres the whole panel.
    float y = centre.y - (3.0f * size.y + 2.0f * gap) * 0.5f + 30.0f * u;  // room for the title above
    for (const char* id : {"Resume", "Settings", "Quit"}) {
      items.push_back({id, id, {centre.x - size.x * 0.5f, y}, {centre.x + size.x * 0.5f, y + size.y}, centre.x - size.x * 0.5f});
      y += size.y + gap;
    }
    return items;
  }
  const float row = 46.0f * u, gap = 8.0f * u, width = 640.0f * u;
  const float left = centre.x - width * 0.5f;
  // The panel is 590 points high: 24 padding, 50 title, 8 rows of 46 + 8, 10 extra, 50 for Back
  // and 24 padding. One more row needs 54 more here, and more room in FittedScale.
  float y = centre.y - 590.0f * u * 0.5f + 24.0f * u + 50.0f * u;
  for (const auto& r : kSettingRows) {
    items.push_back({r[0], r[1], {left + 294.0f * u, y}, {left + width - 24.0f * u, y + row}, left + 24.0f * u});
    y += row + gap;
  }
  y += 10.0f * u;
  items.push_back({"Back", "Back", {centre.x - 100.0f * u, y}, {centre.x + 100.0f * u, y + 50.0f * u}, centre.x - 100.0f * u});
  return items;
}

glm::vec2 PauseMenu::Centre(Page page, std::string_view id, const glm::vec2& screen, float scale) {
  for (const Item& item : Layout(page, screen, scale))
    if (item.id == id) return (item.min + item.max) * 0.5f;
  // An unknown id or the closed page gives a point off the screen, so callers can tell it from a
  // real box.
  return {-1.0f, -1.0f};
}

// Goes back one page at a time, from the settings to the main page and from there to the game; on
// a closed menu it opens the main page and reports None.
PauseMenu::Choice PauseMenu::Escape() {
  if (page_ == Page::Settings) {
    page_ = Page::Main;
    return Choice::SettingsDone;
  }
  if (page_ == Page::Main) {
    page_ = Page::Closed;
    return Choice::Resume;
  }
  page_ = Page::Main;
  return Choice::None;
}

PauseMenu::Choice PauseMenu::Draw(PlayerSettings& settings, const glm::vec2& screen, float scale,
                                  const glm::ivec2& window) {
  if (page_ == Page::Closed || screen.x <= 0.0f || screen.y <= 0.0f) return Choice::None;
  // Scale, boxes and title all follow this copy, so a click that changes the page takes effect at
  // the next Draw and never mixes two pages in one frame.
  const Page page = page_;
  const float u = FittedScale(page, screen, scale);
  const std::vector<Item> items = Layout(page, screen, scale);

  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  // Covering the whole screen makes ImGui claim the pointer everywhere, also beside the panel.
  ImGui::SetNextWindowSize(ImVec2(screen.x, screen.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##pause", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::SetWindowFontScale(kFontPoints * u / kLoadedFontPixels);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), Rgba(0.05f, 0.04f, 0.03f, 0.55f));

  // The panel around the items, and the page's title over them.
  glm::vec2 lo = items.front().min, hi = items.back().max;
  for (const Item& item : items) {
    lo = glm::min(lo, item.min);
    hi = glm::max(hi, item.max);
  }
  const glm::vec2 pad{24.0f * u, 24.0f * u};
  if (page == Page::Settings) {  // the labels stand left of the widgets
    // The padding added here is taken off again for the panel, which ends up exactly 640 points
    // wide, the width Layout assumes.
    lo.x = screen.x * 0.5f - 320.0f * u + pad.x;
    hi.x = screen.x * 0.5f + 320.0f * u - pad.x;
  }
  const float titleHeight = (page == Page::Settings ? 50.0f : 60.0f) * u;
  const ImVec2 panelMin(lo.x - pad.x, lo.y - pad.y - titleHeight), panelMax(hi.x + pad.x, hi.y + pad.y);
  draw->AddRectFilled(panelMin, panelMax, Rgba(0.16f, 0.12f, 0.09f, 0.94f), 12.0f * u);
  draw->AddRect(panelMin, panelMax, Rgba(0.85f, 0.62f, 0.35f, 0.9f), 12.0f * u, 0, 2.0f * u);
  const char* title = page == Page::Settings ? "Settings" : "Paused";
  ImGui::SetWindowFontScale(1.4f * kFontPoints * u / kLoadedFontPixels);
  const ImVec2 titleSize = ImGui::CalcTextSize(title);
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                ImVec2((panelMin.x + panelMax.x - titleSize.x) * 0.5f, panelMin.y + pad.y * 0.7f),
                Rgba(1.0f, 0.92f, 0.78f, 1.0f), title);
  // Back to the normal text size, because the widgets and their padding are measured with the
  // current font scale.
  ImGui::SetWindowFontScale(kFontPoints * u / kLoadedFontPixels);

  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f * u);
  ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 18.0f * u);
  ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, 6.0f * u);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.36f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.68f, 0.46f, 0.26f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.78f, 0.55f, 0.3f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.3f, 0.22f, 0.16f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.38f, 0.28f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.44f, 0.32f, 0.22f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.9f, 0.66f, 0.38f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(1.0f, 0.78f, 0.5f, 1.0f));

  Choice choice = Choice::None;
  auto place = [&](const Item& item) {
    const float h = item.max.y - item.min.y;
    // Fills the item's height and centres its text: a box 46 high with text of 20 gets 13 above
    // and below. The push stays open, so whoever calls this has to pop it after the widget.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f * u, std::max(0.0f, (h - ImGui::GetFontSize()) * 0.5f)));
    ImGui::SetCursorScreenPos(ImVec2(item.min.x, item.min.y));
  };
  auto button = [&](const Item& item, const char* text) {
    place(item);
    // ImGui hides what follows ## but counts it in the widget's identity, so several buttons
    // reading "On" stay apart.
    const bool pressed = ImGui::Button((std::string(text) + "##" + item.id).c_str(),
                                       ImVec2(item.max.x - item.min.x, item.max.y - item.min.y));
    ImGui::PopStyleVar();
    return pressed;
  };
  auto slider = [&](const Item& item, float& value, float min, float max) {
    place(item);
    ImGui::SetNextItemWidth(item.max.x - item.min.x);
    float percent = value * 100.0f;
    const bool changed = ImGui::SliderFloat(("##" + item.id).c_str(), &percent, min * 100.0f, max * 100.0f, "%.0f%%",
                                            ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopStyleVar();
    // Rounded to whole percents only on a change: dragging to 73.4 stores 0.73, while an untouched
    // value keeps its precision.
    if (changed) value = std::round(percent) / 100.0f;
    return changed;
  };
  auto toggle = [&](const Item& item, bool& value) {
    // On in the warm accent, off dark: the state reads at a glance.
    if (!value) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.3f, 0.22f, 0.16f, 1.0f));
    const bool pressed = button(item, value ? "On" : "Off");
    // Has to test the same value as the push above, so the flip comes after it; otherwise the
    // colour stack would get out of balance.
    if (!value) ImGui::PopStyleColor();
    if (pressed) value = !value;
  };

  for (const Item& item : items) {
    if (page == Page::Settings && item.id != "Back")
      draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                    ImVec2(item.labelX, (item.min.y + item.max.y - ImGui::GetFontSize()) * 0.5f),
                    Rgba(1.0f, 0.95f, 0.88f, 1.0f), item.label.c_str());
    if (item.id == "Resume" && button(item, "Resume")) choice = Choice::Resume;
    else if (item.id == "Settings" && button(item, "Settings")) OpenSettings();
    else if (item.id == "Quit" && button(item, "Quit")) choice = Choice::Quit;
    else if (item.id == "Back" && button(item, "Back")) choice = Choice::SettingsDone;
    else if (item.id == PlayerSettings::kMasterVolumeKey) slider(item, settings.sound.master, 0.0f, 1.0f);
    else if (item.id == PlayerSettings::kEffectsVolumeKey) slider(item, settings.sound.effects, 0.0f, 1.0f);
    else if (item.id == PlayerSettings::kMutedKey) toggle(item, settings.sound.muted);
    else if (item.id == PlayerSettings::kFullscreenKey) toggle(item, settings.fullscreen);
    else if (item.id == PlayerSettings::kGoalHintsKey) toggle(item, settings.goalHints);
    else if (item.id == PlayerSettings::kFpsCounterKey) {
      bool on = settings.fpsCounter.value_or(false);
      toggle(item, on);
      // An unset counter reads as off and stays unset until the player switches it.
      if (on != settings.fpsCounter.value_or(false)) settings.fpsCounter = on;
    } else if (item.id == PlayerSettings::kWindowWidthKey) {
      // Steps through the offered sizes; the player's own size (dragged) shows until it is stepped past.
      const glm::ivec2 now = settings.fullscreen ? glm::ivec2(settings.windowWidth, settings.windowHeight) : window;
      char text[48];
      std::snprintf(text, sizeof text, "%d x %d", now.x, now.y);
      if (button(item, text)) {
        const auto& sizes = WindowSizes();
        // First size with more pixels, or as many but wider: from 1300 by 760 it is 1366 by 768.
        // Past the largest it wraps round to 1280 by 720. Only the settings change here, not the
        // window.
        auto next = std::find_if(sizes.begin(), sizes.end(), [&](const glm::ivec2& s) {
          return s.x * s.y > now.x * now.y || (s.x * s.y == now.x * now.y && s.x > now.x);
        });
        const glm::ivec2 chosen = next == sizes.end() ? sizes.front() : *next;
        settings.windowWidth = chosen.x;
        settings.windowHeight = chosen.y;
      }
    } else if (item.id == PlayerSettings::kInterfaceScaleKey) {
      // Applied when the slider is let go: the menu does not grow under the pointer while dragging.
      float shown = pendingScale_ > 0.0f ? pendingScale_ : settings.interfaceScale;
      slider(item, shown, PlayerSettings::kSmallestScale, PlayerSettings::kLargestScale);
      // IsItemActive refers to the widget drawn last, so this must directly follow the slider. A
      // positive pending value means a drag is going on; on release the last value shown goes into
      // the settings and -1 marks the end.
      pendingScale_ = ImGui::IsItemActive() ? shown : -1.0f;
      if (!ImGui::IsItemActive()) settings.interfaceScale = shown;
    }
  }
  ImGui::PopStyleColor(8);
  ImGui::PopStyleVar(3);
  ImGui::End();
  // These two were pushed before Begin, so they are popped after End.
  ImGui::PopStyleVar(2);

  // Quit leaves the page as it is; acting on it is up to the caller.
  if (choice == Choice::Resume) page_ = Page::Closed;
  if (choice == Choice::SettingsDone) page_ = Page::Main;
  return choice;
}

}  // namespace engine
