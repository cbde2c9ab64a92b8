/*
 * Keeps each label group in its scene's registry for as long as it is active.
 */
#include "engine/visual/LabelGroup.h"

#include "engine/events/Registry.h"

namespace engine {

void LabelGroup::OnActivated() { Registry<LabelGroup>::Of(GetScene()).Join(this, addOrder_); }

void LabelGroup::OnDeactivated() { Registry<LabelGroup>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
