// Sprites without art for every icon path, so each resource and tool level shows its own icon.
#pragma once

class IconSprites {
 public:
  /// Every sprite asked for under "Sprites/" that no one registered becomes a sprite named by its
  /// path with no pixels; resources and tools get their picture and title, anything else is drawn
  /// as that name's procedural icon.
  static void Install();
};
