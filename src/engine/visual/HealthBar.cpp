/*
 * Keeps each health bar in its scene's registry for as long as it is active.
 */
#include "engine/visual/HealthBar.h"

#include "engine/events/Registry.h"

namespace engine {

void HealthBar::OnActivated() { Registry<HealthBar>::Of(GetScene()).Join(this, addOrder_); }

void HealthBar::OnDeactivated() { Registry<HealthBar>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
