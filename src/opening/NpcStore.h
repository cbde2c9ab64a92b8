// Saving and restoring every NPC of a scene under the scene-keyed NPC key.
#pragma once

#include <string>

#include "engine/scene/Scene.h"

class NpcStore {
 public:
  /// Records of every active NPC under "npcs" + sceneName (an inactive NPC, such as one that
  /// has paid out, is not written). Runs after the craft stations and before the player.
  static void SaveNpc(const engine::Scene& scene, const std::string& sceneName);

  /// Applies the records under "npcs" + sceneName to the active NPCs by name. Nothing stored
  /// ("{}") leaves every NPC as authored; otherwise an NPC without a record is deactivated (it
  /// was gone when the game was saved). What does not fit the scene (text that is not a wrapped
  /// array, two records or two NPCs of one name, a record naming no NPC, more stored conditions
  /// than the NPC has, a record the NPC refuses) is reported with one error line and the text is
  /// kept under the key + ".unreadable" at its next write; unreadable text changes no NPC.
  static void LoadNpc(const engine::Scene& scene, const std::string& sceneName);
};
