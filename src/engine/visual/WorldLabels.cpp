// The labels standing in the world, measured on the screen, laid out without overlaps and drawn.
#include "engine/visual/WorldLabels.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/LabelLayout.h"
#include "engine/visual/Slider.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

namespace engine {
namespace {

/// Line height in world units of a world text of `fontSize` points at scale 1.
constexpr float kWorldUnitsPerPoint = 0.02f;
// Text sizes on the screen, in pixels: below the first a label is too far to show; up to the
// second it is drawn at that size but fades; near ones are capped at the last.
constexpr float kTooFar = 6.0f, kLegible = 11.0f, kFull = 18.0f, kLargest = 34.0f;

// Proportions of a label, in text heights.
constexpr float kPad = 0.3f, kSpace = 0.2f, kIcon = 1.25f, kBarWidth = 3.2f, kBarHeight = 0.4f;

float Focal(const Camera& camera) {
  return camera.viewport.y / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
}

/// The projected text height of `label`, in pixels, at `depth`.
float ProjectedSize(const TextLabel& label, float focal, float depth) {
  const float world = label.FontSize() * kWorldUnitsPerPoint * std::fabs(label.GetTransform().LossyScale().y);
  return world * focal / depth;
}

bool Drawable(const TextLabel& label, int interfaceLayer) {
  return label.Enabled() && label.IsWorldSpace() && !InterfaceLayer::Holds(label.Object(), interfaceLayer);
}

/// Space before part `i` of a row: none at the start and between two texts ("3" "/5" read "3/5").
float Spacing(const std::vector<WorldLabel::Part>& row, std::size_t i, float t) {
  if (i == 0 || (!row[i].icon && !row[i - 1].icon)) return 0.0f;
  return t * kSpace;
}

void Measure(WorldLabel& l, const HudPainter& painter) {
  const float t = l.textSize;
  float width = 0.0f;
  for (std::size_t i = 0; i < l.row.size(); ++i) {
    width += Spacing(l.row, i, t);
    width += l.row[i].icon ? t * kIcon : painter.TextSize(l.row[i].text, t).x;
  }
  float rowHeight = l.row.empty() ? 0.0f : t * kIcon;
  float barWidth = 0.0f;
  if (l.hasBar) {
    barWidth = t * kBarWidth;
    if (!l.barText.empty()) barWidth += t * kSpace + painter.TextSize(l.barText, t).x;
  }
  const float barHeight = l.hasBar ? std::max(t * kBarHeight, l.barText.empty() ? 0.0f : t) : 0.0f;
  const float gap = rowHeight > 0.0f && barHeight > 0.0f ? t * kSpace : 0.0f;
  l.size = {std::max(width, barWidth) + 2.0f * t * kPad, rowHeight + gap + barHeight + 2.0f * t * kPad};
}

}  // namespace

std::vector<WorldLabel> WorldLabels::Collect(Scene& scene, const Camera& camera, const HudPainter& painter) {
  std::vector<WorldLabel> out;
  const int layer = InterfaceLayer::Lookup();
  const float focal = Focal(camera);
  const float scale = painter.InterfaceScale();
  const glm::vec2 screen = painter.ScreenSize();
  // Where the label's point falls; false when behind, off screen or covered.
  auto place = [&](const glm::vec3& world, WorldLabel& l) {
    const glm::vec3 s = camera.WorldToScreenPoint(world);
    if (s.z <= camera.nearClip || s.z > camera.farClip) return false;
    if (s.x < 0.0f || s.y < 0.0f || s.x > screen.x || s.y > screen.y) return false;
    if (painter.Occluded(world)) return false;
    l.anchor = {s.x, s.y};
    l.depth = s.z;
    return true;
  };
  // Far labels shrink with distance down to a legible size, then fade, then go.
  auto sized = [&](WorldLabel& l, float projected) {
    if (projected < kTooFar) return false;
    l.alpha = std::clamp((projected - kTooFar) / (kFull - kTooFar), 0.35f, 1.0f);
    l.textSize = std::clamp(projected, kLegible, kLargest) * scale;
    return true;
  };

  for (const LabelGroup* group : Registry<LabelGroup>::Of(scene).Members()) {
    if (Registry<LabelGroup>::Hidden(*group)) continue;
    if (!group->Enabled() || InterfaceLayer::Holds(group->Object(), layer)) continue;
    WorldLabel l;
    if (!place(group->GetTransform().Position(), l)) continue;
    std::vector<WorldLabel::Part> texts;
    float projected = 0.0f;
    float alpha = 0.0f;
    for (const TextLabel* text : group->Object().GetComponentsInChildren<TextLabel>()) {
      if (!Drawable(*text, layer)) continue;
      projected = std::max(projected, ProjectedSize(*text, focal, l.depth));
      if (text->Text().empty() || text->Alpha() <= 0.003f) continue;
      alpha = std::max(alpha, text->Alpha());
      if (text->Object().GetComponent<Slider>()) {
        l.barText = text->Text();
        l.barTextColor = text->GetColor();
      } else {
        texts.push_back({nullptr, text->Text(), text->GetColor()});
      }
    }
    for (const SpriteRenderer* icon : group->Object().GetComponentsInChildren<SpriteRenderer>()) {
      if (!icon->Enabled() || !icon->GetSprite() || icon->DrawnColor().a <= 0.003f) continue;
      alpha = std::max(alpha, icon->GetColor().a);
      l.row.push_back({icon->GetSprite(), "", icon->GetColor()});
      if (projected <= 0.0f)  // a group of icons alone: its icons' world size
        projected = std::fabs(icon->GetTransform().LossyScale().y) * focal / l.depth / kIcon;
    }
    l.row.insert(l.row.end(), texts.begin(), texts.end());
    if (const Slider* bar = group->Object().GetComponentInChildren<Slider>(); bar && bar->Enabled()) {
      l.hasBar = true;
      l.barFill = bar->Fill();
      alpha = std::max(alpha, 1.0f);
    }
    if (l.row.empty() && !l.hasBar) continue;
    if (!sized(l, projected)) continue;
    l.alpha *= std::min(alpha, 1.0f);
    Measure(l, painter);
    out.push_back(std::move(l));
  }
  // Texts standing alone.
  for (const TextLabel* text : Registry<TextLabel>::Of(scene).Members()) {
    if (Registry<TextLabel>::Hidden(*text)) continue;
    if (!Drawable(*text, layer) || text->Text().empty() || text->Alpha() <= 0.003f) continue;
    if (text->Object().GetComponentInParent<LabelGroup>()) continue;
    WorldLabel l;
    if (!place(text->GetTransform().Position(), l)) continue;
    if (!sized(l, ProjectedSize(*text, focal, l.depth))) continue;
    l.row.push_back({nullptr, text->Text(), text->GetColor()});
    Measure(l, painter);
    out.push_back(std::move(l));
  }
  return out;
}

void WorldLabels::LayOut(std::vector<WorldLabel>& labels, const glm::vec2& screen,
                         const std::vector<std::pair<glm::vec2, glm::vec2>>& taken) {
  std::vector<LabelRequest> requests;
  requests.reserve(labels.size());
  for (const WorldLabel& l : labels) requests.push_back({l.anchor, l.size, l.depth});
  const std::vector<std::optional<glm::vec2>> at = PlaceLabels(requests, screen, 2.0f, taken);
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i].at = at[i];
}

void WorldLabels::Draw(HudPainter& painter, const std::vector<WorldLabel>& labels, const Color& barFill) {
  // Far ones first, so a near one's plate is never under a far one's text.
  std::vector<const WorldLabel*> order;
  for (const WorldLabel& l : labels)
    if (l.at) order.push_back(&l);
  std::stable_sort(order.begin(), order.end(), [](const WorldLabel* a, const WorldLabel* b) { return a->depth > b->depth; });
  for (const WorldLabel* l : order) {
    const float t = l->textSize, a = l->alpha;
    const glm::vec2 min = *l->at, max = min + l->size;
    painter.Rect(min, max, {0.0f, 0.0f, 0.0f, 0.42f * a}, t * 0.35f);
    auto faded = [a](Color c) {
      c.a *= a;
      return c;
    };
    float x = min.x + t * kPad;
    const float rowMid = max.y - t * kPad - t * kIcon * 0.5f;
    for (std::size_t i = 0; i < l->row.size(); ++i) {
      const WorldLabel::Part& p = l->row[i];
      x += Spacing(l->row, i, t);
      if (p.icon) {
        const float half = t * kIcon * 0.5f;
        painter.Image(p.icon, {x, rowMid - half}, {x + 2.0f * half, rowMid + half}, faded(p.color));
        x += 2.0f * half;
      } else {
        painter.Text({x, rowMid}, p.text, faded(p.color), t);
        x += painter.TextSize(p.text, t).x;
      }
    }
    if (l->hasBar) {
      const float barMid = min.y + t * kPad + std::max(t * kBarHeight, l->barText.empty() ? 0.0f : t) * 0.5f;
      const float left = min.x + t * kPad;
      painter.ProgressBar({left, barMid - t * kBarHeight * 0.5f}, {left + t * kBarWidth, barMid + t * kBarHeight * 0.5f},
                          l->barFill, faded(barFill), {0.0f, 0.0f, 0.0f, 0.5f * a});
      if (!l->barText.empty())
        painter.Text({left + t * (kBarWidth + kSpace), barMid}, l->barText, faded(l->barTextColor), t);
    }
  }
}

}  // namespace engine
