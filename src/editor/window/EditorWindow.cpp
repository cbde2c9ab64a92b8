/*
 * Opens the editor's window and runs its frame loop, with the planet on the left and one ImGui
 * panel on the right. Each frame handles SDL events, turns the camera, polls a running Play or
 * Check, refreshes the session and renders; the panel is drawn through the display's overlay
 * callback. Pointer tools act on the session directly, while most of the panel's fields change a
 * JSON working copy that reaches the undo history through LevelDocument::Replace. Unsaved changes
 * are found by comparing the document's version with the one noted at the last save.
 */
#include "editor/EditorWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "editor/ChildRun.h"
#include "editor/LevelRun.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "planet/Hexsphere.h"
#include "planet/PlanetTools.h"
#include "planet/Pointer.h"

namespace editor {
namespace {

using json = nlohmann::json;

// ---- the panel's fields, with the loader's own ranges -------------------------------------------

enum class Field { Int, Float, Text, Bool, Choice, Rates, Payout, TileList, Weapons };

// One row of the panel: a JSON member, the widget that edits it and its limits. The fallback is
// only shown for an absent member; it is not written until the user changes the field.
struct Member {
  const char* name;
  Field kind;
  double min = 0, max = 0, fallback = 0;
  std::vector<const char*> choices = {};
  bool optional = true;  // absent means the loader's default
};

// The array again as a vector, because Combo and ChoiceIndex take vectors; an index here is also
// an index into kResourceNames.
const std::vector<const char*> kResources(std::begin(kResourceNames), std::end(kResourceNames));

// The tables are built once, on the first call. An unknown section gets the empty table, so
// EntryEditor draws nothing for it. "candidate" is not a top-level section: SelectionPanel passes
// it for the entries inside a holder.
const std::vector<Member>& MembersOf(const std::string& section) {
  static const std::vector<Member> none;
  static const std::vector<Member> sources = {
      {"resource", Field::Choice, 0, 0, 0, kResources, false},
      {"model", Field::Choice, 0, 0, 0, {"tree", "rock", "gem", "cactus", "iron"}},
      {"capacity", Field::Int, 1, 1000000, 100},
      {"level", Field::Int, 0, 1000, 1},
      {"replenishmentTime", Field::Int, 0, 86400, 5}};
  static const std::vector<Member> machines = {
      {"name", Field::Text, 0, 0, 0, {}, false},
      {"kind", Field::Choice, 0, 0, 0, {"resource", "weapon"}, false},
      {"radius", Field::Float, 0.01, 1000, 0.5},
      {"parts", Field::Int, 1, 1000, 50},
      {"sizeCollectForAnimation", Field::Int, 0, 100, 5},
      {"time", Field::Float, 0.01, 86400, 2},
      {"minimumPercentage", Field::Float, 0, 1, 0.1},
      {"input", Field::Rates, 1, 1000000, 1},
      {"output", Field::Rates, 1, 1000000, 1},
      {"levels", Field::Weapons, 1, 1000, 1}};
  static const std::vector<Member> npcs = {
      {"name", Field::Text, 0, 0, 0, {}, false},
      {"kind", Field::Choice, 0, 0, 0, {"trader", "scientist"}, false},
      {"radius", Field::Float, 0.01, 1000, 0.5},
      {"conditions", Field::Rates, 1, 1000000, 1, {}, false},
      {"payout", Field::Payout, 0, 1000000, 1}};
  static const std::vector<Member> enemies = {
      {"name", Field::Text, 0, 0, 0, {}},
      {"weaponLevel", Field::Int, 1, 1000, 1, {}, false},
      {"watchRadius", Field::Float, 0.01, 1000, 3},
      {"fullHP", Field::Int, 1, 1000000000, 100},
      {"reviveTime", Field::Float, 0, 86400, 5},
      {"bodyRadius", Field::Float, 0.02, 0.09, 0.08}};
  static const std::vector<Member> water = {{"radius", Field::Float, 0.01, 1000, 0.5}};
  static const std::vector<Member> player = {{"bodyRadius", Field::Float, 0.02, 0.09, 0.08}};
  static const std::vector<Member> hidden = {{"freq", Field::Float, 0, 1, 1}};
  static const std::vector<Member> candidate = {
      {"requiredTiles", Field::TileList, 0, 0, 0},
      {"conditions", Field::Rates, 1, 1000000, 1, {}, false}};
  if (section == "sources") return sources;
  if (section == "craftMachines") return machines;
  if (section == "npcs") return npcs;
  if (section == "enemies") return enemies;
  if (section == "water") return water;
  if (section == "player") return player;
  if (section == "hiddenTiles") return hidden;
  if (section == "candidate") return candidate;
  return none;
}

/// The panel edits a working copy; it goes into the history when the widget lets go.
struct PanelEdit {
  // The whole document, not one entry, since Track hands it to Replace as it is.
  json work;
  bool dirty = false;

  // Call this straight after the widget it is about: IsItemActive speaks of the last item
  // submitted. The dirty flag outlives the frame, so a change made while its widget is still held
  // waits for a later call that finds the last item inactive. Replace gets a copy of work, so
  // references into work stay valid afterwards.
  void Track(LevelDocument& doc, bool changed) {
    if (changed) dirty = true;
    if (dirty && !ImGui::IsItemActive()) {
      doc.Replace(work);
      dirty = false;
    }
  }
};

// Gives -1 for a value that is absent, not a string or not in the list; Combo shows that as
// "(default)".
int ChoiceIndex(const std::vector<const char*>& choices, const json& value) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (value.is_string() && value.get<std::string>() == choices[i]) return static_cast<int>(i);
  return -1;
}

// Writes index only when an entry is clicked. Clicking the entry already shown counts as a change
// too.
bool Combo(const char* label, int& index, const std::vector<const char*>& choices) {
  const char* shown = index >= 0 && index < static_cast<int>(choices.size()) ? choices[index] : "(default)";
  bool changed = false;
  // EndCombo may only be called when BeginCombo returned true, so it stays inside this block.
  if (ImGui::BeginCombo(label, shown)) {
    for (int i = 0; i < static_cast<int>(choices.size()); ++i)
      if (ImGui::Selectable(choices[i], i == index)) {
        index = i;
        changed = true;
      }
    ImGui::EndCombo();
  }
  return changed;
}

// Edits a list of resource amounts in place. The list must lie inside edit.work, or Track would
// commit a document without the change.
void RatesEditor(const char* label, json& list, double max, PanelEdit& edit, LevelDocument& doc) {
  ImGui::PushID(label);
  ImGui::Text("%s", label);
  if (!list.is_array()) list = json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The row number goes into the widget ids, which would otherwise be the same "##amount" in
    // every row.
    ImGui::PushID(static_cast<int>(i));
    json& row = list[i];
    int kind = ChoiceIndex(kResources, row.value("resource", json()));
    ImGui::SetNextItemWidth(130);
    if (Combo("##resource", kind, kResources)) row["resource"] = kResources[kind];
    edit.Track(doc, false);
    ImGui::SameLine();
    int amount = row.value("amount", 1);
    ImGui::SetNextItemWidth(110);
    const bool changed = ImGui::InputInt("##amount", &amount);
    // An amount is at least 1: typing 0 stores 1.
    row["amount"] = std::clamp(amount, 1, static_cast<int>(max));
    edit.Track(doc, changed);
    ImGui::SameLine();
    // The last row cannot be removed, so this button never leaves the list empty.
    if (ImGui::SmallButton("x") && list.size() > 1) {
      list.erase(i);
      edit.Track(doc, true);
      // The break skips the PopID at the end of the loop, so the row's id is popped here. Leaving
      // the loop also keeps row, which the erase made invalid, from being used again.
      ImGui::PopID();
      break;
    }
    ImGui::PopID();
  }
  if (ImGui::SmallButton("+ resource")) {
    // The next kind not yet asked for; each kind at most once.
    for (const char* name : kResourceNames)
      if (std::none_of(list.begin(), list.end(), [name](const json& r) { return r.value("resource", "") == name; })) {
        // With Wood and Stone listed, this adds BlueGem, the first name in the loader's order that
        // no row has.
        list.push_back({{"resource", name}, {"amount", 1}});
        break;
      }
    edit.Track(doc, true);
  }
  ImGui::PopID();
}

// Draws one widget per row of the section's table and writes changes into entry, which must be a
// reference into edit.work. Cases leave the switch with break, never with return, so that the
// PopID at the end of each round still runs.
void EntryEditor(const std::string& section, json& entry, PanelEdit& edit, LevelDocument& doc) {
  for (const Member& m : MembersOf(section)) {
    ImGui::PushID(m.name);
    const bool present = entry.contains(m.name);
    switch (m.kind) {
      case Field::Int: {
        // A stored value that is not an integer shows the fallback, and stays as it is until the
        // field is changed.
        int v = present && entry[m.name].is_number_integer() ? entry[m.name].get<int>() : static_cast<int>(m.fallback);
        const bool changed = ImGui::InputInt(m.name, &v);
        if (changed) entry[m.name] = std::clamp(v, static_cast<int>(m.min), static_cast<int>(m.max));
        edit.Track(doc, changed);
        break;
      }
      case Field::Float: {
        // A weapon machine has a time in each of its levels instead of one of its own, so the
        // field is left out.
        if (section == "craftMachines" && m.name == std::string("time") && entry.value("kind", "") == "weapon") break;
        float v = present && entry[m.name].is_number() ? entry[m.name].get<float>() : static_cast<float>(m.fallback);
        const bool changed = ImGui::InputFloat(m.name, &v, 0.0f, 0.0f, "%.3f");
        if (changed) {
          const double clamped = std::clamp(static_cast<double>(v), m.min, m.max);
          // Rounding to three decimals keeps float noise out of the file: 0.1f widens to about
          // 0.1000000015, times 1000 rounds to 100, and 0.1 is stored.
          entry[m.name] = std::round(clamped * 1000.0) / 1000.0;
        }
        edit.Track(doc, changed);
        break;
      }
      case Field::Text: {
        // Holds 127 bytes and the closing zero; ImGui edits this buffer, and the string is stored
        // from it only on a change.
        char buffer[128] = {};
        const std::string now = present && entry[m.name].is_string() ? entry[m.name].get<std::string>() : "";
        std::snprintf(buffer, sizeof buffer, "%s", now.c_str());
        const bool changed = ImGui::InputText(m.name, buffer, sizeof buffer);
        if (changed) entry[m.name] = std::string(buffer);
        edit.Track(doc, changed);
        break;
      }
      case Field::Bool: break;
      case Field::Choice: {
        int index = present ? ChoiceIndex(m.choices, entry[m.name]) : -1;
        if (Combo(m.name, index, m.choices)) {
          entry[m.name] = m.choices[index];
          // A machine's kind decides which members it has.
          if (section == "craftMachines" && m.name == std::string("kind")) {
            // Members of the former kind are dropped before the new kind's are seeded, so the two
            // never mix. Erasing a key that is not there does nothing.
            for (const char* gone : {"input", "output", "time", "minimumPercentage", "valueOutputResourceByAds", "levels"})
              entry.erase(gone);
            // The index follows the table's choices: 0 is "resource", 1 is "weapon".
            if (index == 0) {
              entry["time"] = 2;
              // The inner json{...} becomes an object because each of its items is a pair starting
              // with a string; json::array then makes a list holding that one object.
              entry["input"] = json::array({json{{"resource", "Wood"}, {"amount", 2}}});
              entry["output"] = json::array({json{{"resource", "Plank"}, {"amount", 1}}});
            } else {
              entry["levels"] = json::array({json{{"time", 3},
                                                   {"input", json::array({json{{"resource", "Stone"}, {"amount", 5}}})},
                                                   {"output", json::array({json{{"weapon", "Axe"}, {"level", 2}}})}}});
            }
          }
          if (section == "npcs" && m.name == std::string("kind")) {
            // Index 0 is "trader", who pays out; a scientist has no payout. The payout row below
            // is drawn only while the member exists, so it comes and goes with the kind.
            if (index == 0) entry["payout"] = {{"resource", "Stone"}, {"amount", 5}};
            else entry.erase("payout");
          }
          edit.Track(doc, true);
        }
        break;
      }
      case Field::Rates:
        // An optional list is shown only when the entry has it. A required one is shown
        // regardless: entry[m.name] creates it as null and RatesEditor turns that into an empty
        // array.
        if (present || !m.optional) {
          // The recipes of a weapon machine stand in its levels and are edited under
          // Field::Weapons.
          if (section == "craftMachines" && entry.value("kind", "") == "weapon") break;
          RatesEditor(m.name, entry[m.name], m.max, edit, doc);
        }
        break;
      case Field::Payout:
        if (present) {
          json& payout = entry[m.name];
          int kind = ChoiceIndex(kResources, payout.value("resource", json()));
          if (Combo("payout", kind, kResources)) payout["resource"] = kResources[kind];
          edit.Track(doc, false);
          int amount = payout.value("amount", 0);
          const bool changed = ImGui::InputInt("payout amount", &amount);
          // Unlike the other resource amounts, a payout may be 0.
          if (changed) payout["amount"] = std::clamp(amount, 0, 1000000);
          edit.Track(doc, changed);
        }
        break;
      case Field::TileList: {
        // The list is edited as text and parsed back on every change; the shown text is rebuilt
        // from the JSON, not kept between frames.
        char buffer[256] = {};
        std::string now;
        if (present)
          for (const json& t : entry[m.name]) now += (now.empty() ? "" : " ") + t.dump();
        std::snprintf(buffer, sizeof buffer, "%s", now.c_str());
        const bool changed = ImGui::InputText(m.name, buffer, sizeof buffer, ImGuiInputTextFlags_CharsDecimal);
        if (changed) {
          json tiles = json::array();
          for (const char* p = buffer; *p;) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            // strtol read no number here, so one character is skipped; without that the loop would
            // never end. "4.7" gives 4, skips the point and gives 7.
            if (end == p) {
              ++p;
              continue;
            }
            tiles.push_back(static_cast<int>(v));
            p = end;
          }
          // An emptied field removes the member rather than storing an empty list, so the entry is
          // back to the default.
          if (tiles.empty()) entry.erase(m.name);
          else entry[m.name] = tiles;
        }
        edit.Track(doc, changed);
        break;
      }
      case Field::Weapons:
        if (present && entry[m.name].is_array()) {
          static const std::vector<const char*> weapons = {"Axe", "Sword", "Pick"};
          json& levels = entry[m.name];
          for (std::size_t i = 0; i < levels.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            ImGui::Text("level %zu", i);
            json& level = levels[i];
            float time = level.value("time", 1.0f);
            bool changed = ImGui::InputFloat("time", &time, 0.0f, 0.0f, "%.3f");
            if (changed) level["time"] = std::round(std::clamp(time, 0.01f, 86400.0f) * 1000.0) / 1000.0;
            edit.Track(doc, changed);
            RatesEditor("input", level["input"], 1000000, edit, doc);
            // Only the first output of a level is offered for editing; further ones are kept
            // untouched.
            if (level.contains("output") && level["output"].is_array() && !level["output"].empty()) {
              json& out = level["output"][0];
              int w = ChoiceIndex(weapons, out.value("weapon", json()));
              if (Combo("weapon", w, weapons)) out["weapon"] = weapons[w];
              edit.Track(doc, false);
              int l = out.value("level", 1);
              changed = ImGui::InputInt("tool level", &l);
              if (changed) out["level"] = std::clamp(l, 1, 5);  // Axe_1 ... Axe_5 ship
              edit.Track(doc, changed);
            }
            ImGui::PopID();
          }
          if (ImGui::SmallButton("+ level")) {
            // A new level starts as a copy of the last one, recipe and tool included, to be
            // adjusted from there. The first level of an empty list starts as an empty object.
            json next = levels.empty() ? json::object() : levels.back();
            levels.push_back(next);
            edit.Track(doc, true);
          }
        }
        break;
    }
    ImGui::PopID();
  }
}

// ---- the window ----------------------------------------------------------------------------------

const char* kToolNames[] = {"Heights", "Walking costs", "Groups", "Objects", "Materials", "Select"};

// Holds what lasts between frames: the drags in progress, the panel's pending edit, the child run
// and the save mark. The session and the options are held by reference, so both must outlive the
// window.
class EditorWindow {
 public:
  EditorWindow(EditorSession& session, const EditorWindowOptions& options)
      : session_(session), options_(options), program_(options.program.empty() ? SelfProgram() : options.program) {
    // The document as it was handed over counts as saved.
    savedVersion_ = session_.Document().Version();
  }

  int Run();

 private:
  void Handle(const SDL_Event& e);
  void Key(const SDL_KeyboardEvent& key);
  void Panel();
  void ToolPanel();
  void SelectionPanel();
  void RunPanel();
  void StartRun(bool check);
  void PollRun();
  void DoSave();
  std::optional<int> PickAt(const glm::vec2& point) const;
  /// The panel's strip, an open dialog or a widget being dragged take the pointer.
  bool InterfaceTakes(const glm::vec2& p) const {
    // With AnyPopupId the empty name is ignored and any open popup counts, an open combo list
    // included.
    return p.x >= display_.ScreenSize().x - PanelWidth() || ImGui::IsAnyItemActive() ||
           ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  }
  // A screen 1000 wide gives min(380, 400) = 380, so the panel begins at x = 620; one 600 wide
  // gives 240. Panel, InterfaceTakes and the view shift all use this value and have to agree.
  float PanelWidth() const { return std::min(380.0f, display_.ScreenSize().x * 0.4f); }

  EditorSession& session_;
  const EditorWindowOptions& options_;
  std::string program_;
  engine::Display display_;
  // quit_ is a request that the unsaved changes dialog may still turn down; closing_ is the
  // decision that ends the loop.
  bool quit_ = false, confirmQuit_ = false;
  bool orbiting_ = false, selecting_ = false, painting_ = false;
  std::vector<int> painted_;  // the tiles this drag has painted
  glm::vec2 mouse_{0.0f};
  std::string message_;
  // The document's version at the last save. Undo and redo bump the version as well, so undoing
  // back to the saved state still counts as changed.
  std::size_t savedVersion_ = 0;
  // Shared by the group colours in ToolPanel and the fields in SelectionPanel; there is one
  // pending edit at a time.
  PanelEdit edit_;
  LevelRun run_;
  bool closing_ = false;
  char savePath_[512] = {};
  int newDetail_ = 3;
  int regionSeed_ = 1;
  float held_[4] = {};  // arrow keys orbiting: left, right, up, down
  bool shiftHeld_ = false;
  // Either source is enough: the key events seen by Key, or SDL's own keyboard state, which events
  // pushed into the queue by a program do not change.
  bool Shift() const { return shiftHeld_ || (SDL_GetModState() & KMOD_SHIFT); }
};

// The tile under a screen point, or nothing. A direction shorter than 0.5 is taken to mean that
// there is no ray through the point.
std::optional<int> EditorWindow::PickAt(const glm::vec2& point) const {
  glm::vec3 origin, direction;
  session_.RayAt(point, display_.ScreenSize(), origin, direction);
  if (glm::length(direction) < 0.5f) return std::nullopt;
  return session_.Pick(origin, direction);
}

// Failure is told through message_ alone. savedVersion_ moves only after the write succeeded, so a
// failed save leaves the document marked as changed, which the title and the closing dialog rely
// on.
void EditorWindow::DoSave() {
  if (session_.Path().empty()) {
    if (!savePath_[0]) {
      message_ = "Name the file first (Save as)";
      return;
    }
    session_.SetPath(savePath_);
  }
  std::string error;
  if (!session_.Save(error)) {
    message_ = "Not saved: " + error;
    return;
  }
  savedVersion_ = session_.Document().Version();
  message_ = "Saved " + session_.Path();
  // A level the game refuses is saved all the same, so unfinished work can be kept; the message
  // only adds a note.
  if (!session_.BuildError().empty()) message_ += " (the game refuses it as it stands)";
}

void EditorWindow::Key(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const SDL_Keycode k = key.keysym.sym;
  if (k == SDLK_LSHIFT || k == SDLK_RSHIFT) shiftHeld_ = down;
  if (k == SDLK_LEFT || k == SDLK_q) held_[0] = down;
  if (k == SDLK_RIGHT || k == SDLK_e) held_[1] = down;
  if (k == SDLK_UP) held_[2] = down;
  if (k == SDLK_DOWN) held_[3] = down;
  // The held keys above need both press and release; everything below acts on the press alone.
  if (!down) return;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0, shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  PlanetTools& tools = session_.Tools();
  // Shift decides between undo and redo on Ctrl+Z. The digit keys have consecutive codes, so 3
  // gives tool number 2. Page Up adds one less than the number of kinds instead of subtracting 1,
  // which keeps the remainder from going negative: from 0 it goes to 11.
  if (ctrl && k == SDLK_z && !shift) session_.Document().Undo();
  else if (ctrl && (k == SDLK_y || (k == SDLK_z && shift))) session_.Document().Redo();
  else if (ctrl && k == SDLK_s) DoSave();
  else if (!ctrl && k >= SDLK_1 && k <= SDLK_6) tools.Mode = static_cast<ToolMode>(k - SDLK_1);
  else if (k == SDLK_PAGEDOWN) tools.SelectedObjectIndex = (tools.SelectedObjectIndex + 1) % kObjectKindCount;
  else if (k == SDLK_PAGEUP) tools.SelectedObjectIndex = (tools.SelectedObjectIndex + kObjectKindCount - 1) % kObjectKindCount;
  else if (k == SDLK_ESCAPE) session_.ClearSelection();
  else if (k == SDLK_DELETE) {
    for (int t : session_.Selection()) session_.Document().RemoveAt(t);
  } else if (k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS) session_.Zoom(0.85f);
  else if (k == SDLK_MINUS || k == SDLK_KP_MINUS) session_.Zoom(1.0f / 0.85f);
}

void EditorWindow::Handle(const SDL_Event& e) {
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Releases get through even while a text field has the keyboard. Otherwise an arrow key let
      // go there would stay held and the camera would keep turning.
      if (!io.WantCaptureKeyboard || e.type == SDL_KEYUP) Key(e.key);
      break;
    case SDL_MOUSEMOTION: {
      const glm::vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      mouse_ = p;
      // This comes before the panel test, so an orbit that began on the planet goes on while the
      // pointer crosses the panel.
      if (orbiting_) session_.Orbit(-e.motion.xrel * 0.3f, e.motion.yrel * 0.3f);
      // A selection drag is let through, since its pointer may cross the strip; a painting drag
      // pauses there and resumes when the pointer comes back.
      if (InterfaceTakes(p) && !selecting_) {
        session_.Hover(std::nullopt);
        break;
      }
      const std::optional<int> tile = PickAt(p);
      session_.Hover(tile);
      // Dragging with the select tool gathers every tile it passes over.
      if (selecting_ && tile) {
        const auto& sel = session_.Selection();
        // Tiles already selected are left alone, so passing back over one does not send a second
        // Select for it.
        if (std::find(sel.begin(), sel.end(), *tile) == sel.end()) session_.Select(*tile, true);
      }
      // Dragging a painting tool paints every tile it passes over, once, as one edit.
      if (painting_ && tile && std::find(painted_.begin(), painted_.end(), *tile) == painted_.end()) {
        painted_.push_back(*tile);
        session_.Apply(*tile);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      const glm::vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      mouse_ = p;
      if (InterfaceTakes(p)) break;
      if (e.button.button == SDL_BUTTON_RIGHT) orbiting_ = true;
      if (e.button.button != SDL_BUTTON_LEFT) break;
      const std::optional<int> tile = PickAt(p);
      if (!tile) {
        // A shift-click that misses the planet keeps the selection gathered so far.
        if (!Shift()) session_.ClearSelection();
        break;
      }
      // Shift-click selects under every tool, so it is tested before the tool and never paints.
      if (Shift()) {
        session_.Select(*tile, true);
      } else if (session_.Tools().Mode == ToolMode::Select) {
        session_.Select(*tile, false);
        selecting_ = true;
      } else {
        const ToolMode mode = session_.Tools().Mode;
        // Objects are placed or removed one click at a time; the other tools start a drag.
        if (mode != ToolMode::PaintObject) {
          painting_ = true;
          painted_ = {*tile};
          // The stroke opens before the first Apply, so the clicked tile belongs to the same undo
          // step as the tiles dragged over later.
          session_.Document().BeginStroke();
        }
        session_.Apply(*tile);
      }
      break;
    }
    case SDL_MOUSEBUTTONUP:
      // Releases are not tested against the panel: a drag let go over it must still end, and its
      // stroke must be closed, or later edits would join it.
      if (e.button.button == SDL_BUTTON_RIGHT) orbiting_ = false;
      if (e.button.button == SDL_BUTTON_LEFT) {
        selecting_ = false;
        if (painting_) session_.Document().EndStroke();
        painting_ = false;
      }
      break;
    case SDL_MOUSEWHEEL:
      // The zoom uses the last known pointer position for the panel test. Two notches give 0.88
      // squared, about 0.77; one notch the other way gives about 1.14.
      if (!InterfaceTakes(mouse_)) session_.Zoom(std::pow(0.88f, static_cast<float>(e.wheel.y)));
      break;
    default:
      break;
  }
}

void EditorWindow::ToolPanel() {
  PlanetTools& tools = session_.Tools();
  LevelDocument& doc = session_.Document();
  int mode = static_cast<int>(tools.Mode);
  for (int i = 0; i < 6; ++i) {
    if (i % 3) ImGui::SameLine();
    // Button i stands for ToolMode i, so kToolNames has to keep the order of that enum. The digit
    // keys in Key use the same numbers.
    if (ImGui::RadioButton(kToolNames[i], mode == i)) tools.Mode = static_cast<ToolMode>(i);
  }
  ImGui::Separator();
  switch (tools.Mode) {
    case ToolMode::PaintHeight: {
      // The radio buttons work on an int whose values 0, 1 and 2 are those of HeightEdit in order.
      int e = static_cast<int>(session_.heightEdit);
      ImGui::RadioButton("Raise", &e, 0);
      ImGui::SameLine();
      ImGui::RadioButton("Lower", &e, 1);
      ImGui::SameLine();
      ImGui::RadioButton("Flatten", &e, 2);
      session_.heightEdit = static_cast<HeightEdit>(e);
      ImGui::InputFloat(e == 2 ? "height" : "step", &tools.ExtrudeHeight, 0.005f, 0.05f, "%.4f");
      // One number serves as step and as target height. Only a target may be negative, so
      // switching from Flatten at -0.5 to Raise brings it to 0.
      tools.ExtrudeHeight = std::clamp(tools.ExtrudeHeight, e == 2 ? -1.0f : 0.0f, 10.0f);
      ImGui::SliderFloat("brush", &tools.SelectRadius, 0.0f, 1.0f, "%.2f");
      break;
    }
    case ToolMode::PaintNavWeight: {
      ImGui::Checkbox("paint walkability", &session_.paintWalkability);
      if (session_.paintWalkability) {
        ImGui::Checkbox("walkable", &session_.paintWalkable);
      } else {
        int m = static_cast<int>(tools.NavCostMode);
        ImGui::RadioButton("Add", &m, 0);
        ImGui::SameLine();
        ImGui::RadioButton("Subtract", &m, 1);
        ImGui::SameLine();
        ImGui::RadioButton("Set", &m, 2);
        tools.NavCostMode = static_cast<NavCostPaintMode>(m);
        ImGui::InputInt("cost", &tools.SelectedPathCost);
        tools.SelectedPathCost = std::clamp(tools.SelectedPathCost, 1, 1000000);
      }
      ImGui::SliderFloat("brush", &tools.SelectRadius, 0.0f, 1.0f, "%.2f");
      break;
    }
    case ToolMode::PaintGroupID:
    case ToolMode::PaintMaterial: {
      for (int g = 0; g < doc.GroupCount(); ++g) {
        ImGui::PushID(g);
        const std::string hex = doc.GroupColor(g);
        // A colour that cannot be read as "#rrggbb" is shown as mid grey.
        float rgb[3] = {0.5f, 0.5f, 0.5f};
        unsigned r = 0, gg = 0, b = 0;
        // "#ff8000" reads as 255, 128 and 0, shown as 1.0, about 0.502 and 0.
        if (std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &gg, &b) == 3) rgb[0] = r / 255.0f, rgb[1] = gg / 255.0f, rgb[2] = b / 255.0f;
        if (ImGui::RadioButton("##g", tools.SelectedGroup == g)) tools.SelectedGroup = g;
        ImGui::SameLine();
        // The group tool shows the same list as the material tool but only as swatches, and the
        // test of the mode below ignores any change made there.
        const ImGuiColorEditFlags flags = tools.Mode == ToolMode::PaintMaterial ? 0 : ImGuiColorEditFlags_NoInputs;
        if (ImGui::ColorEdit3(("group " + std::to_string(g)).c_str(), rgb, flags | ImGuiColorEditFlags_NoPicker) &&
            tools.Mode == ToolMode::PaintMaterial) {
          // Seven characters and the closing zero. Rounding rather than cutting off brings an
          // unchanged channel back to itself: 128 / 255 times 255 gives 128, written as 80.
          char text[8];
          std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(std::lround(rgb[0] * 255)),
                        static_cast<unsigned>(std::lround(rgb[1] * 255)), static_cast<unsigned>(std::lround(rgb[2] * 255)));
          json next = doc.Json();
          next["planet"]["groupColors"][static_cast<std::size_t>(g)] = text;
          edit_.work = next;
          edit_.dirty = true;
        }
        if (edit_.dirty && !ImGui::IsItemActive()) {
          doc.Replace(edit_.work);
          edit_.dirty = false;
        }
        ImGui::PopID();
      }
      if (tools.Mode == ToolMode::PaintMaterial && ImGui::Button("Add a colour")) doc.SetGroupColor(doc.GroupCount(), "#808080");
      // An undo can take away the colour that was chosen, so the index is pulled back into range
      // each frame.
      tools.SelectedGroup = std::clamp(tools.SelectedGroup, 0, doc.GroupCount() - 1);
      if (tools.Mode == ToolMode::PaintGroupID) {
        ImGui::InputInt("seed", &regionSeed_);
        if (ImGui::Button("Random regions")) {
          // A document without a detail level reads as 0 and gets the message too.
          const int detail = doc.Json().value("/planet/detailLevel"_json_pointer, 0);
          if (detail < 3) message_ = "Random regions paint planets of detail level 3 to 5";
          else session_.RandomRegions(static_cast<unsigned>(regionSeed_));
        }
      }
      ImGui::SliderFloat("brush", &tools.SelectRadius, 0.0f, 1.0f, "%.2f");
      break;
    }
    case ToolMode::PaintObject: {
      int m = static_cast<int>(tools.ObjectMode);
      ImGui::RadioButton("Place", &m, 0);
      ImGui::SameLine();
      ImGui::RadioButton("Remove", &m, 1);
      tools.ObjectMode = static_cast<ObjectPaintMode>(m);
      // The names stand in the order of ObjectKind, so the combo's index is the object index
      // itself.
      std::vector<const char*> kinds(std::begin(kObjectKindNames), std::end(kObjectKindNames));
      int k = tools.SelectedObjectIndex;
      if (Combo("object", k, kinds)) tools.SelectedObjectIndex = k;
      break;
    }
    case ToolMode::Select:
      ImGui::TextWrapped("Click a tile; shift-click or drag for more.");
      break;
  }
}

// Shows the values of the primary tile, but a change to height, group, walkability or cost goes to
// the whole selection. What stands on the tile is edited for the primary tile alone.
void EditorWindow::SelectionPanel() {
  LevelDocument& doc = session_.Document();
  const auto primary = session_.Primary();
  if (!primary) {
    ImGui::TextDisabled("Nothing selected");
    return;
  }
  // The copy is refreshed only while nothing is pending; refreshing it earlier would throw away a
  // change not yet committed.
  if (!edit_.dirty) edit_.work = doc.Json();
  json& work = edit_.work;
  const int tile = *primary;
  ImGui::Text("Tile %d%s", tile,
              session_.Selection().size() > 1 ? (" and " + std::to_string(session_.Selection().size() - 1) + " more").c_str() : "");
  // The tile's own settings.
  {
    float h = doc.Height(tile);
    bool changed = ImGui::InputFloat("height", &h, 0.01f, 0.1f, "%.4f");
    if (changed) {
      json d = doc.Json();
      // A throwaway LevelDocument applies the change, so the painting rules are reused without
      // touching the real history. Only its JSON comes back, and Track commits that.
      LevelDocument copy(d);
      // Flatten sets the height outright, so every selected tile ends at the typed value whatever
      // it had before.
      copy.PaintHeight(session_.Selection(), HeightEdit::Flatten, std::clamp(h, -1.0f, 10.0f));
      work = copy.Json();
    }
    edit_.Track(doc, changed);
    int group = doc.Group(tile);
    changed = ImGui::SliderInt("group", &group, 0, doc.GroupCount() - 1);
    if (changed) {
      LevelDocument copy(work);
      copy.PaintGroup(session_.Selection(), group);
      work = copy.Json();
    }
    edit_.Track(doc, changed);
    bool walk = doc.Walkable(tile);
    if (ImGui::Checkbox("walkable", &walk)) {
      LevelDocument copy(work);
      copy.SetWalkable(session_.Selection(), walk);
      work = copy.Json();
      edit_.Track(doc, true);
    }
    int cost = doc.PathCost(tile);
    changed = ImGui::InputInt("path cost", &cost);
    if (changed) {
      LevelDocument copy(work);
      copy.PaintPathCost(session_.Selection(), CostEdit::Set, std::clamp(cost, 1, 1000000));
      work = copy.Json();
    }
    edit_.Track(doc, changed);
  }
  // What stands on it.
  for (const std::string& pointer : doc.EntriesAt(tile)) {
    const json::json_pointer at(pointer);
    // The pointers come from the document but are applied to the working copy. work[at] on a path
    // that is not there would create it, so such an entry is skipped.
    if (!work.contains(at)) continue;
    // For "/sources/0" the second slash is at 8, so 7 characters from 1 give "sources". "/player"
    // has no second slash; the huge count then takes the rest of the string.
    std::string section = pointer.substr(1, pointer.find('/', 1) - 1);
    ImGui::Separator();
    ImGui::PushID(pointer.c_str());
    ImGui::Text("%s", pointer.substr(1).c_str());
    json& entry = work[at];
    // A hidden tile may be stored as a bare number, which has no room for members. The button
    // turns it into an object, and from then on EntryEditor can show its freq.
    if (section == "hiddenTiles" && entry.is_number_integer()) {
      if (ImGui::SmallButton("give it a haptic sharpness")) {
        entry = json{{"tile", tile}, {"freq", 1}};
        edit_.Track(doc, true);
      }
    } else if (section == "holders") {
      json& candidates = entry["candidates"];
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        ImGui::Text("opens tile %d", candidates[i].value("nextTile", -1));
        EntryEditor("candidate", candidates[i], edit_, doc);
        ImGui::PopID();
      }
    } else {
      EntryEditor(section, entry, edit_, doc);
    }
    ImGui::PopID();
  }
}

void EditorWindow::StartRun(bool check) {
  // The run gets the document as it stands in memory, unsaved changes included. It keeps the
  // file's own name because a level without a scene name is named after its file.
  const std::string name = session_.Path().empty() ? std::string("untitled.json")
                                                   : std::filesystem::path(session_.Path()).filename().string();
  std::string error;
  if (!run_.Start(program_, LevelText(session_.Document().Json()), name, check, error)) {
    message_ = "Cannot run the level: " + error;
    return;
  }
  // Set only once the run has started; PollRun or the Stop button takes it back.
  session_.SetBusy(true);
}

void EditorWindow::PollRun() {
  if (!run_.Running()) return;
  // Poll returns false in the very frame the child ends, so the session is released then; later
  // calls return at the test above.
  if (!run_.Poll()) session_.SetBusy(false);
}

void EditorWindow::RunPanel() {
  LevelDocument& doc = session_.Document();
  if (ImGui::Button("Undo") ) doc.Undo();
  ImGui::SameLine();
  if (ImGui::Button("Redo")) doc.Redo();
  ImGui::SameLine();
  if (ImGui::Button("Save")) DoSave();
  ImGui::SameLine();
  // Read once, because Play and Check can change Running() halfway through. BeginDisabled and
  // EndDisabled must both see the same answer to stay paired.
  const bool running = run_.Running();
  if (running) ImGui::BeginDisabled();
  if (ImGui::Button("Play")) StartRun(false);
  ImGui::SameLine();
  if (ImGui::Button("Check")) StartRun(true);
  if (running) ImGui::EndDisabled();
  if (running) {
    ImGui::SameLine();
    if (ImGui::Button("Stop")) {
      run_.Stop();
      // After Stop the run no longer counts as running and PollRun returns early, so the session
      // has to be released here.
      session_.SetBusy(false);
    }
  }
  {
    // The scene's name keys the player's save; empty, the file's name gives it.
    char scene[128] = {};
    std::snprintf(scene, sizeof scene, "%s", doc.Json().value("scene", std::string()).c_str());
    // The name is taken on Enter or when an edited field loses focus, so typing does not make an
    // undo step per letter.
    if (ImGui::InputText("scene", scene, sizeof scene, ImGuiInputTextFlags_EnterReturnsTrue) ||
        (ImGui::IsItemDeactivatedAfterEdit()))
      doc.SetSceneName(scene);
  }
  ImGui::InputText("file", savePath_, sizeof savePath_);
  ImGui::SameLine();
  if (ImGui::SmallButton("Save as") && savePath_[0]) {
    // The session moves to the new path, so later plain saves go there as well.
    session_.SetPath(savePath_);
    DoSave();
  }
  ImGui::SetNextItemWidth(80);
  ImGui::SliderInt("detail", &newDetail_, 0, 5);
  ImGui::SameLine();
  if (ImGui::SmallButton("New planet")) {
    // Goes through Replace, so a new planet can be undone; the scene name is carried over. The
    // selection is dropped because its tile numbers may not exist on a planet of another size.
    doc.Replace(LevelDocument::NewPlanet(newDetail_, doc.Json().value("scene", std::string())).Json());
    session_.ClearSelection();
  }
  if (!run_.Status().empty()) {
    ImGui::TextWrapped("%s", run_.Status().c_str());
    if (running && run_.IsCheck()) ImGui::ProgressBar(run_.Progress(), ImVec2(-1, 0));
  }
  if (!message_.empty()) ImGui::TextWrapped("%s", message_.c_str());
}

void EditorWindow::Panel() {
  const glm::vec2 screen = display_.ScreenSize();
  const float width = PanelWidth();
  ImGui::SetNextWindowPos(ImVec2(screen.x - width, 0));
  ImGui::SetNextWindowSize(ImVec2(width, screen.y));
  ImGui::Begin("Editor", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  const std::string title = (session_.Path().empty() ? std::string("(new planet)") : session_.Path()) +
                            (session_.Document().Version() != savedVersion_ ? " *" : "");
  ImGui::TextWrapped("%s", title.c_str());
  RunPanel();
  if (!session_.BuildError().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    ImGui::TextWrapped("The game refuses this level: %s", session_.BuildError().c_str());
    ImGui::PopStyleColor();
    if (auto tile = session_.BuildErrorPlace().tile; tile && ImGui::SmallButton("Select the tile it names"))
      session_.Select(*tile, false);
  }
  for (const std::string& w : session_.BuildWarnings()) ImGui::TextWrapped("%s", w.c_str());
  if (ImGui::CollapsingHeader("Tools", ImGuiTreeNodeFlags_DefaultOpen)) ToolPanel();
  if (ImGui::CollapsingHeader("Selection", ImGuiTreeNodeFlags_DefaultOpen)) SelectionPanel();
  if (auto h = session_.Hovered()) ImGui::TextDisabled("pointer over tile %d", *h);
  ImGui::End();

  if (confirmQuit_) {
    // Run only raises the flag; the popup is opened here, outside the Editor window, so its id
    // matches the one BeginPopupModal looks up.
    ImGui::OpenPopup("Unsaved changes");
    confirmQuit_ = false;
  }
  if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::Text("The level has changes that are not saved.");
    if (ImGui::Button("Save and close")) {
      DoSave();
      // DoSave returns nothing, so equal versions are the sign of success. After a failed save the
      // dialog closes, the editor stays open and the panel shows the reason.
      if (session_.Document().Version() == savedVersion_) closing_ = true;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Close without saving")) {
      closing_ = true;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Keep editing")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
}

int EditorWindow::Run() {
  // Checked before the display is opened, to give a plain reason. An offscreen run, or a video
  // driver named in the environment, does without either display variable.
  if (!options_.offscreen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "hexplanet: the editor needs a display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
    return 1;
  }
  engine::DisplayOptions opts;
  opts.title = "hexplanet editor";
  opts.offscreen = options_.offscreen;
  std::string error;
  if (!display_.Open(opts, error)) {
    std::fprintf(stderr, "hexplanet: the editor needs a display (%s)\n", error.c_str());
    return 1;
  }
  display_.drawHudPanels = false;
  // The interface font is rendered large for world labels; panels, lists and dialogs read it at half.
  ImGui::GetIO().FontGlobalScale = 0.5f;
  display_.overlay = [this] { Panel(); };
  long long frame = 0;
  auto last = std::chrono::steady_clock::now();
  const auto start = last;
  while (!closing_) {
    if (options_.maxFrames && frame >= *options_.maxFrames) break;
    // last is the start of the previous frame, so the limit is only noticed between frames.
    if (options_.seconds && std::chrono::duration<double>(last - start).count() >= *options_.seconds) break;
    // Called before the queue is emptied, so SDL events pushed by the callback are handled in the
    // same frame.
    if (options_.beforeFrame) options_.beforeFrame(frame);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      display_.ProcessEvent(e);
      Handle(e);
    }
    if (quit_) {
      // The request is cleared so that "Keep editing" really goes on. Runs limited by frames or
      // seconds leave without asking.
      quit_ = false;
      if (session_.Document().Version() == savedVersion_ || options_.maxFrames || options_.seconds) break;
      confirmQuit_ = true;
    }
    const auto now = std::chrono::steady_clock::now();
    // A stall cannot swing the camera far: after 2 seconds without a frame, a held key turns it by
    // 90 * 0.1 = 9 instead of 180.
    const float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    // The held keys are 0 or 1, so opposite keys cancel out.
    session_.Orbit((held_[1] - held_[0]) * 90.0f * dt, (held_[2] - held_[3]) * 60.0f * dt);
    PollRun();
    // Runs after the events, so it sees the document as this frame's input left it.
    session_.Refresh();
    session_.ShowTileInfo();
    const glm::vec2 screen = display_.ScreenSize();
    // The share of the screen's width under the panel, 380 / 1280 or about 0.3; a screen of no
    // width gives 0 instead of a division by zero.
    session_.viewShift = screen.x > 0 ? PanelWidth() / screen.x : 0.0f;
    session_.ApplyView(screen.y > 0 ? screen.x / screen.y : 1.0f);
    // Repeated without any mouse event, because the tile under a resting pointer changes while the
    // keys turn the camera.
    if (!InterfaceTakes(mouse_)) session_.Hover(PickAt(mouse_));
    session_.Scene().Frame(0.0f);
    display_.RenderFrame(session_.Scene());
    ++frame;
    // The longer pause holds the loop to about 33 frames a second at most while a child runs,
    // which leaves it more of the processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(run_.Running() ? 30 : 5));
  }
  run_.Stop();
  int status = 0;
  // Taken after the loop, while the display is still open; a failure shows in the exit status.
  if (!options_.screenshotPath.empty() && !display_.SaveScreenshot(options_.screenshotPath, error)) {
    std::fprintf(stderr, "hexplanet: screenshot failed: %s\n", error.c_str());
    status = 1;
  }
  display_.overlay = nullptr;
  return status;
}

}  // namespace

// Blocks until the window is closed. Returns 0, or 1 when no display could be opened or the
// screenshot failed.
int RunEditorWindow(EditorSession& session, const EditorWindowOptions& options) {
  EditorWindow window(session, options);
  return window.Run();
}

}  // namespace editor
