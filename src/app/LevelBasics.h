// What every level gets without saying: the shared haptics, the icons and flying copies of every
// resource and tool, the interface root with its HUD and craft menus, and the game manager.
#pragma once

#include "app/LevelContext.h"
#include "engine/scene/Template.h"

/// Builds the shared pieces into the level's scene; run after the level's own sections.
void BuildLevelBasics(LevelContext& context);

namespace levelbasics {
/// The spot beside a candidate's tile the character steps into to deliver (0.6 units across).
engine::Template InputPlaceTemplate();
/// The condition lines of a candidate above its tile.
engine::Template GroupConditionTemplate();
/// A "+n" pop-up: a world-space text beside an icon.
engine::Template PopupTemplate();
}  // namespace levelbasics
