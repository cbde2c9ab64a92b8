// Ready-made templates of the screen views (on the interface layer), for levels and tests.
#pragma once

#include <string>

#include "engine/scene/Template.h"

class GameUI;

class HudTemplates {
 public:
  /// An icon and a value text (an `InventoryItemView`).
  static engine::Template InventoryItem();
  /// The resource counters and the tool levels, each making its items from InventoryItem().
  static engine::Template InventoryResources();
  static engine::Template InventoryWeapons();
  /// The resource machines' menu (a minimal and a maximal craft button) and the weapon machines' one.
  static engine::Template ResourceCraftMenu();
  static engine::Template WeaponCraftMenu();
  /// The game-over screen: `title`, a details line, the rate and new-game buttons, and the
  /// new-game question with its two buttons.
  static engine::Template GameOver(const std::string& title = "You won the level!");
  /// The frame-rate label with its monitor.
  static engine::Template FrameRate();

  /// Sets the four view templates of `root` that are still empty (before its creation).
  static void Install(GameUI& root);
};
