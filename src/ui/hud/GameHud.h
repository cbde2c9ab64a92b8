// The game's HUD panel: draws the interface models of the scene each displayed frame and clicks
// their buttons; it keeps no state of its own beyond one frame.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Tracked.h"
#include "engine/visual/Color.h"
#include "engine/visual/HudPanel.h"
#include "engine/visual/Sprite.h"

#include <memory>
#include <string>
#include <vector>

class CraftButton;
class CraftByADSButton;
class FPSMonitoring;
class GameUI;
class GameOverScreen;
class GoalLine;
class AutoSave;
class Progress;

namespace engine {
class HealthBar;
}  // namespace engine

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

class GameHud : public engine::HudPanel {
 public:
  // Sizes in pixels.
  static constexpr float kMargin = 16.0f;
  static constexpr float kItemHeight = 52.0f;
  static constexpr float kItemIcon = 40.0f;
  static constexpr float kItemText = 28.0f;
  static constexpr float kButtonHeight = 64.0f;
  static constexpr float kSlotIcon = 36.0f;
  static constexpr float kSlotText = 26.0f;
  static constexpr glm::vec2 kBarSize{96.0f, 12.0f};
  static constexpr glm::vec2 kRateSize{300.0f, 84.0f};

  static constexpr engine::Color kBacking{0.0f, 0.0f, 0.0f, 0.45f};
  static constexpr engine::Color kCraftColor{0.18f, 0.55f, 0.24f, 0.95f};
  static constexpr engine::Color kIdleColor{0.38f, 0.38f, 0.40f, 0.9f};
  static constexpr engine::Color kProgressFill{0.98f, 0.78f, 0.12f, 1.0f};
  static constexpr engine::Color kHealthFill{0.86f, 0.16f, 0.14f, 1.0f};
  static constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
  static constexpr engine::Color kRateColor{0.16f, 0.45f, 0.85f, 1.0f};
  static constexpr engine::Color kMarkerColor{1.0f, 0.84f, 0.1f, 1.0f};
  static constexpr float kGoalText = 28.0f;
  static constexpr float kSavedSeconds = 2.0f;  // how long the save indicator stays

  /// The interface root whose counters and menus are drawn; the shared root when empty.
  engine::Ref<GameUI> ui;

  /// Station progress and health bars over their objects, the resource counters and tool levels
  /// (top left), the open craft menus and other craft buttons at their screen place, the game-over
  /// screen and the frame rate.
  void OnHud(engine::HudPainter& painter) override;

  /// Where a mark of `object` goes on the screen: interface objects stand at their pixel position,
  /// world objects are projected; false when the point is behind the camera, off screen or covered.
  /// Whether the inventory panel is open; the bag button and the I key toggle it.
  bool InventoryOpen() const { return inventoryOpen_; }
  void SetInventoryOpen(bool open) { inventoryOpen_ = open; }

  /// One line of the inventory panel: what is held of a kind, or a tool with its level.
  struct InventoryRow {
    bool tool = false;
    std::shared_ptr<const engine::Sprite> icon;
    std::string title;   // "Blue gem"
    std::string amount;  // "1,200" or "Level 2"
  };
  /// Everything the root's inventory views follow that is held (count or level above 0): the
  /// resources in kind order, then the tools.
  static std::vector<InventoryRow> InventoryRows(const GameUI& root);

  static bool Anchor(const engine::HudPainter& painter, const engine::Camera* camera, const engine::SceneObject& object,
                     int interfaceLayer, glm::vec2& at);

 private:
  /// What the scene's registries hold this frame, each in scene order.
  struct Found {
    std::vector<Progress*> progress;
    std::vector<engine::HealthBar*> health;
    std::vector<CraftButton*> craftButtons;
    std::vector<CraftByADSButton*> offers;
    GameOverScreen* gameOver = nullptr;
    FPSMonitoring* frameRate = nullptr;
    GoalLine* goal = nullptr;
    AutoSave* autosave = nullptr;
  };
  void Gather();

  void DrawBars(engine::HudPainter& painter);
  void DrawCounters(engine::HudPainter& painter, GameUI& root);
  void DrawMenus(engine::HudPainter& painter, GameUI& root);
  /// Craft buttons and offers standing on their own (not in a shared menu).
  void DrawSingleButtons(engine::HudPainter& painter);
  void DrawGameOver(engine::HudPainter& painter);
  void DrawFrameRate(engine::HudPainter& painter);
  /// The goal line (top centre) and its marker over the target in the world.
  void DrawGoal(engine::HudPainter& painter);
  /// "Game saved" bottom right for a moment after each autosave.
  void DrawSaved(engine::HudPainter& painter);
  /// The inventory panel in the middle of the screen.
  void DrawInventory(engine::HudPainter& painter, const GameUI& root);
  /// The name of whatever the pointer rests on, beside the pointer.
  void DrawTooltip(engine::HudPainter& painter);

  Found found_;
  bool inventoryOpen_ = false;
  std::string hover_;  // what the pointer rests on this frame
  float topRowRight_ = 0.0f;  // right edge of the counters' top row this frame
  float countersBottom_ = 0.0f;  // lower edge of the counters this frame
};
