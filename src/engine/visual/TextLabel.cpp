// A text on its object, in the world or on the screen (the headless model the display draws).
#include "engine/visual/TextLabel.h"

#include <algorithm>

namespace engine {

void TextLabel::SetAlpha(float alpha) { color_.a = std::clamp(alpha, 0.0f, 1.0f); }

void TextLabel::SetFontSize(float size) { fontSize_ = std::max(0.0f, size); }

}  // namespace engine

