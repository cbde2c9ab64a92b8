// A text and an icon on one small object (craft button slots, output pop-ups, view icons).
#pragma once

#include <string>

#include "crafting/CraftIcons.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class TextAndIcon {
 public:
  /// The first text in the object's tree (inactive parts included), or nullptr.
  static engine::TextLabel* Text(const engine::SceneObject& object);
  /// The first icon in the object's tree (inactive parts included), or nullptr.
  static engine::SpriteRenderer* Icon(const engine::SceneObject& object);
  /// Sets the text, then the icon; a missing part is skipped.
  static void Init(const engine::SceneObject& object, const std::string& text, SpritePtr sprite);
  static void SetText(const engine::SceneObject& object, const std::string& text);
  /// Sets the alpha of both parts.
  static void SetAlpha(const engine::SceneObject& object, float alpha);
  /// A new sibling of `original` (under the same parent, at the same local placement) with a
  /// copy of its text and icon.
  static engine::SceneObject* CloneSibling(engine::SceneObject& original);
};
