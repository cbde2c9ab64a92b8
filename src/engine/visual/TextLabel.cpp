// A text on its object, in the world or on the screen (the headless model the display draws).
#include "engine/visual/TextLabel.h"

#include <algorithm>

#include "engine/events/Registry.h"

namespace engine {

void TextLabel::SetAlpha(float alpha) { color_.a = std::clamp(alpha, 0.0f, 1.0f); }

void TextLabel::SetFontSize(float size) { fontSize_ = std::max(0.0f, size); }

void TextLabel::OnActivated() { Registry<TextLabel>::Of(GetScene()).Join(this, addOrder_); }

void TextLabel::OnDeactivated() { Registry<TextLabel>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine

