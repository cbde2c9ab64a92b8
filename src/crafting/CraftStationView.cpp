// The small world-space view above a station.
#include "crafting/CraftStationView.h"

#include "crafting/TextAndIcon.h"

void CraftStationView::SetOutputResourceIcon(const std::vector<SpritePtr>& sprites) {
  if (sprites.empty() || !resourceIcon) return;
  resourceIcon->SetSprite(sprites[0]);
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    engine::SceneObject* copy = TextAndIcon::CloneSibling(resourceIcon->Object());
    if (auto* icon = TextAndIcon::Icon(*copy)) icon->SetSprite(sprites[i]);
  }
}

bool CraftStationView::Visibility() const { return Object().ActiveSelf(); }

void CraftStationView::SetVisibility(bool visible) { Object().SetActive(visible); }
