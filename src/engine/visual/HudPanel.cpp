/*
 * Keeps each HUD panel in its scene's registry for as long as it is active.
 */
#include "engine/visual/HudPanel.h"

#include "engine/events/Registry.h"

namespace engine {

void HudPanel::OnActivated() { Registry<HudPanel>::Of(GetScene()).Join(this, addOrder_); }

void HudPanel::OnDeactivated() { Registry<HudPanel>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
