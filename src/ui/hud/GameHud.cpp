// The game's HUD panel: draws the interface models of the scene each displayed frame and clicks
// their buttons; it keeps no state of its own beyond one frame.
#include "ui/hud/GameHud.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crafting/CraftButton.h"
#include "crafting/CraftByADSButton.h"
#include "crafting/MultiCraftButton.h"
#include "crafting/Progress.h"
#include "crafting/TextAndIcon.h"
#include "debug/FPSMonitoring.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/Slider.h"
#include "core/AutoSave.h"
#include "engine/time/Time.h"
#include "ui/GameOverScreen.h"
#include "ui/GoalLine.h"
#include "ui/GameUI.h"

using engine::HudPainter;

namespace {

constexpr float kPad = 6.0f;
constexpr float kGap = 8.0f;
constexpr const char* kArrow = ">";

bool Shown(const engine::SceneObject* object) { return object && object->ActiveInHierarchy(); }

/// One row of counters from the left edge below `top`; returns the row's bottom (or `top` when empty).
float DrawStrip(HudPainter& painter, const std::vector<InventoryItemView*>& items, float top) {
  float x = GameHud::kMargin;
  bool drawn = false;
  for (InventoryItemView* item : items) {
    if (!item || !Shown(&item->Object())) continue;
    const engine::TextLabel* label = item->valueText.Get();
    const std::string text = label ? label->Text() : "";
    const float textWidth = painter.TextSize(text, GameHud::kItemText).x;
    const float width = kPad + GameHud::kItemIcon + kPad + textWidth + kPad * 2.0f;
    const glm::vec2 min{x, top - GameHud::kItemHeight};
    painter.Rect(min, {x + width, top}, GameHud::kBacking, 10.0f);
    const float inset = (GameHud::kItemHeight - GameHud::kItemIcon) * 0.5f;
    if (const engine::SpriteRenderer* icon = item->icon.Get(); icon && icon->GetSprite())
      painter.Image(icon->GetSprite(), min + glm::vec2(kPad, inset),
                    min + glm::vec2(kPad + GameHud::kItemIcon, inset + GameHud::kItemIcon), icon->GetColor());
    if (label)
      painter.Text({min.x + kPad * 2.0f + GameHud::kItemIcon, top - GameHud::kItemHeight * 0.5f}, text,
                   label->GetColor(), GameHud::kItemText);
    x += width + kGap;
    drawn = true;
  }
  return drawn ? top - GameHud::kItemHeight : top;
}

struct SlotLook {
  std::shared_ptr<const engine::Sprite> sprite;
  engine::Color tint = engine::Color::White();
  std::string text;
  engine::Color textColor = engine::Color::White();
};

SlotLook LookOf(const engine::SceneObject& view) {
  SlotLook look;
  if (const engine::SpriteRenderer* icon = TextAndIcon::Icon(view)) {
    look.sprite = icon->GetSprite();
    look.tint = icon->GetColor();
  }
  if (const engine::TextLabel* text = TextAndIcon::Text(view)) {
    look.text = text->Text();
    look.textColor = text->GetColor();
  }
  return look;
}

/// The shown slots of a row, as the button's model holds them.
std::vector<SlotLook> Looks(const std::vector<MultiCraftButton::Slot>& row) {
  std::vector<SlotLook> out;
  for (const MultiCraftButton::Slot& slot : row)
    if (const engine::SceneObject* view = slot.key.Get(); view && view->ActiveSelf()) out.push_back(LookOf(*view));
  return out;
}

float SlotWidth(const HudPainter& painter, const SlotLook& look) {
  return GameHud::kSlotIcon + 2.0f + painter.TextSize(look.text, GameHud::kSlotText).x + kPad * 2.0f;
}

/// A craft button as drawn: what goes in, an arrow, what comes out.
struct ButtonLayout {
  engine::Button* model = nullptr;
  bool interactable = false;
  std::vector<SlotLook> inputs, outputs;
  float width = 0.0f;
};

ButtonLayout Measure(const HudPainter& painter, engine::Button* model, std::vector<SlotLook> inputs,
                     std::vector<SlotLook> outputs) {
  ButtonLayout l{model, model && model->Interactable(), std::move(inputs), std::move(outputs)};
  l.width = kPad * 2.0f + painter.TextSize(kArrow, GameHud::kSlotText).x + kPad * 2.0f;
  for (const SlotLook& s : l.inputs) l.width += SlotWidth(painter, s);
  for (const SlotLook& s : l.outputs) l.width += SlotWidth(painter, s);
  return l;
}

void DrawSlots(HudPainter& painter, const std::vector<SlotLook>& looks, float& x, float midY) {
  for (const SlotLook& s : looks) {
    const float half = GameHud::kSlotIcon * 0.5f;
    if (s.sprite) painter.Image(s.sprite, {x, midY - half}, {x + GameHud::kSlotIcon, midY + half}, s.tint);
    painter.Text({x + GameHud::kSlotIcon + 2.0f, midY}, s.text, s.textColor, GameHud::kSlotText);
    x += SlotWidth(painter, s);
  }
}

/// Craft buttons side by side, centred above `anchor` and kept on the screen; a release over one
/// clicks its model (which ignores it while it cannot craft).
void DrawButtons(HudPainter& painter, const std::vector<ButtonLayout>& layouts, glm::vec2 anchor) {
  if (layouts.empty()) return;
  float total = -kGap;
  for (const ButtonLayout& l : layouts) total += l.width + kGap;
  const glm::vec2 screen = painter.ScreenSize();
  float x = std::max(GameHud::kMargin, std::min(anchor.x - total * 0.5f, screen.x - GameHud::kMargin - total));
  const float y = std::max(GameHud::kMargin, std::min(anchor.y, screen.y - GameHud::kMargin - GameHud::kButtonHeight));
  for (const ButtonLayout& l : layouts) {
    const glm::vec2 min{x, y}, max{x + l.width, y + GameHud::kButtonHeight};
    if (painter.Button("", min, max, l.interactable ? GameHud::kCraftColor : GameHud::kIdleColor) && l.model)
      l.model->Click();
    const float midY = y + GameHud::kButtonHeight * 0.5f;
    float cx = x + kPad * 2.0f;
    DrawSlots(painter, l.inputs, cx, midY);
    painter.Text({cx + kPad, midY}, kArrow, engine::Color::White(), GameHud::kSlotText);
    cx += painter.TextSize(kArrow, GameHud::kSlotText).x + kPad * 2.0f;
    DrawSlots(painter, l.outputs, cx, midY);
    x += l.width + kGap;
  }
}

void DrawMenu(HudPainter& painter, const std::vector<MultiCraftButton*>& buttons, glm::vec2 anchor) {
  std::vector<ButtonLayout> layouts;
  for (MultiCraftButton* b : buttons)
    if (b && Shown(&b->Object()))
      layouts.push_back(Measure(painter, b->button.Get(), Looks(b->Inputs()), Looks(b->Outputs())));
  DrawButtons(painter, layouts, anchor);
}

std::vector<SlotLook> LooksOf(const engine::SceneObject* slot) {
  if (!slot || !slot->ActiveSelf()) return {};
  return {LookOf(*slot)};
}

/// An offer of one amount: the title, the icon with the amount, the description below.
void DrawOffer(HudPainter& painter, const CraftByADSButton& offer, glm::vec2 anchor) {
  engine::Button* model = offer.button.Get();
  auto text = [](const engine::Ref<engine::TextLabel>& label) { return label ? label->Text() : std::string(); };
  const std::string title = text(offer.title), value = text(offer.valueText), about = text(offer.description);
  constexpr float kSmall = 20.0f;
  const float width = std::max({painter.TextSize(title, GameHud::kSlotText).x,
                                GameHud::kSlotIcon + 2.0f + painter.TextSize(value, GameHud::kSlotText).x,
                                painter.TextSize(about, kSmall).x}) + kPad * 4.0f;
  const float height = GameHud::kSlotText + GameHud::kSlotIcon + kSmall + kPad * 4.0f;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 min{std::clamp(anchor.x - width * 0.5f, GameHud::kMargin, screen.x - GameHud::kMargin - width),
                      std::clamp(anchor.y, GameHud::kMargin, screen.y - GameHud::kMargin - height)};
  const glm::vec2 max = min + glm::vec2(width, height);
  const bool interactable = model && model->Interactable();
  if (painter.Button("", min, max, interactable ? GameHud::kRateColor : GameHud::kIdleColor) && model) model->Click();
  const float cx = (min.x + max.x) * 0.5f;
  float y = max.y - kPad - GameHud::kSlotText * 0.5f;
  painter.Text({cx, y}, title, engine::Color::White(), GameHud::kSlotText, engine::TextLabel::Alignment::Center);
  y -= (GameHud::kSlotText + GameHud::kSlotIcon) * 0.5f + kPad;
  float x = cx - (GameHud::kSlotIcon + 2.0f + painter.TextSize(value, GameHud::kSlotText).x) * 0.5f;
  if (const engine::SpriteRenderer* icon = offer.resourceIcon.Get(); icon && icon->GetSprite())
    painter.Image(icon->GetSprite(), {x, y - GameHud::kSlotIcon * 0.5f}, {x + GameHud::kSlotIcon, y + GameHud::kSlotIcon * 0.5f},
                  icon->GetColor());
  painter.Text({x + GameHud::kSlotIcon + 2.0f, y}, value, engine::Color::White(), GameHud::kSlotText);
  y -= (GameHud::kSlotIcon + kSmall) * 0.5f + kPad;
  painter.Text({cx, y}, about, {0.9f, 0.9f, 0.9f, 1.0f}, kSmall, engine::TextLabel::Alignment::Center);
}

}  // namespace

bool GameHud::Anchor(const HudPainter& painter, const engine::Camera* camera, const engine::SceneObject& object,
                     int interfaceLayer, glm::vec2& at) {
  const glm::vec3 p = object.GetTransform().Position();
  const glm::vec2 screen = painter.ScreenSize();
  if (engine::InterfaceLayer::Holds(object, interfaceLayer)) {
    at = {p.x, p.y};
    return true;
  }
  if (!camera) return false;
  const glm::vec3 s = camera->WorldToScreenPoint(p);
  if (s.z <= camera->nearClip || s.z > camera->farClip) return false;
  if (s.x < 0.0f || s.y < 0.0f || s.x > screen.x || s.y > screen.y) return false;
  if (painter.Occluded(p)) return false;
  at = {s.x, s.y};
  return true;
}

void GameHud::Gather() {
  found_.progress.clear();
  found_.health.clear();
  found_.craftButtons.clear();
  found_.offers.clear();
  found_.gameOver = nullptr;
  found_.frameRate = nullptr;
  found_.goal = nullptr;
  found_.autosave = nullptr;
  for (engine::Component* c : GetScene().FindAll<engine::Component>()) {
    switch (KindOf(*c)) {
      case Kind::Other: break;
      case Kind::Progress: found_.progress.push_back(static_cast<Progress*>(c)); break;
      case Kind::Health: found_.health.push_back(static_cast<engine::HealthBar*>(c)); break;
      case Kind::CraftButton: found_.craftButtons.push_back(static_cast<CraftButton*>(c)); break;
      case Kind::Offer: found_.offers.push_back(static_cast<CraftByADSButton*>(c)); break;
      case Kind::GameOver:
        if (!found_.gameOver) found_.gameOver = static_cast<GameOverScreen*>(c);
        break;
      case Kind::FrameRate:
        if (!found_.frameRate) found_.frameRate = static_cast<FPSMonitoring*>(c);
        break;
      case Kind::Goal:
        if (!found_.goal) found_.goal = static_cast<GoalLine*>(c);
        break;
      case Kind::AutoSave:
        if (!found_.autosave) found_.autosave = static_cast<AutoSave*>(c);
        break;
    }
  }
}

GameHud::Kind GameHud::KindOf(engine::Component& c) {
  const std::type_info* type = &typeid(c);
  if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
  Kind kind = Kind::Other;
  if (dynamic_cast<Progress*>(&c)) kind = Kind::Progress;
  else if (dynamic_cast<engine::HealthBar*>(&c)) kind = Kind::Health;
  else if (dynamic_cast<CraftButton*>(&c)) kind = Kind::CraftButton;
  else if (dynamic_cast<CraftByADSButton*>(&c)) kind = Kind::Offer;
  else if (dynamic_cast<GameOverScreen*>(&c)) kind = Kind::GameOver;
  else if (dynamic_cast<FPSMonitoring*>(&c)) kind = Kind::FrameRate;
  else if (dynamic_cast<GoalLine*>(&c)) kind = Kind::Goal;
  else if (dynamic_cast<AutoSave*>(&c)) kind = Kind::AutoSave;
  kinds_.emplace(type, kind);
  return kind;
}

void GameHud::OnHud(HudPainter& painter) {
  Gather();
  DrawBars(painter);
  if (GameUI* root = ui ? ui.Get() : GameUI::Instance()) {
    DrawCounters(painter, *root);
    DrawMenus(painter, *root);
  }
  DrawSingleButtons(painter);
  // The ending covers the goal; the save indicator stays visible over it.
  if (!found_.gameOver || !Shown(found_.gameOver->screen.Get())) DrawGoal(painter);
  DrawGameOver(painter);
  DrawFrameRate(painter);
  DrawSaved(painter);
}

void GameHud::DrawGoal(HudPainter& painter) {
  const GoalLine* goal = found_.goal;
  if (!goal || !goal->shown || goal->text.empty()) return;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 size = painter.TextSize(goal->text, kGoalText);
  const float mid = screen.y - kMargin - kItemHeight * 0.5f;
  const glm::vec2 min{screen.x * 0.5f - size.x * 0.5f - kPad * 3.0f, mid - kItemHeight * 0.5f};
  const glm::vec2 max{screen.x * 0.5f + size.x * 0.5f + kPad * 3.0f, mid + kItemHeight * 0.5f};
  painter.Rect(min, max, kBacking, 10.0f);
  painter.Rect({min.x, min.y}, {min.x + 6.0f, max.y}, kMarkerColor, 3.0f);
  painter.Text({screen.x * 0.5f, mid}, goal->text, engine::Color::White(), kGoalText, engine::TextLabel::Alignment::Center);

  const engine::SceneObject* target = goal->target.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (!target || !target->ActiveInHierarchy() || !camera) return;
  // The object's own point lies at its foot, inside the ground or its own model: the marker goes
  // over the lowest point above it, along the object's up, that the view does not cover.
  const engine::Transform& t = target->GetTransform();
  glm::vec2 at;
  bool seen = false;
  for (float lift : {0.3f, 1.0f, 2.0f, 4.0f}) {
    const glm::vec3 p = t.Position() + t.Up() * lift;
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    if (s.z <= camera->nearClip || s.z > camera->farClip || s.x < 0.0f || s.y < 0.0f || s.x > screen.x ||
        s.y > screen.y || painter.Occluded(p))
      continue;
    at = {s.x, s.y};
    seen = true;
    break;
  }
  if (!seen) return;
  // A pin standing over the target, bobbing gently so it catches the eye.
  const float bob = 6.0f * static_cast<float>(std::sin(engine::Time::UnscaledTime() * 4.0));
  const float r = 16.0f;
  const glm::vec2 head{at.x, at.y + 56.0f + bob};
  painter.Rect({at.x - 2.0f, at.y + 6.0f}, {at.x + 2.0f, head.y - r}, kMarkerColor, 2.0f);
  painter.Rect(head - glm::vec2(r + 3.0f), head + glm::vec2(r + 3.0f), {0.0f, 0.0f, 0.0f, 0.6f}, r + 3.0f);
  painter.Rect(head - glm::vec2(r), head + glm::vec2(r), kMarkerColor, r);
  painter.Text(head, "!", {0.1f, 0.1f, 0.1f, 1.0f}, 26.0f, engine::TextLabel::Alignment::Center);
  painter.Rect({at.x - 5.0f, at.y - 5.0f}, {at.x + 5.0f, at.y + 5.0f}, kMarkerColor, 5.0f);
}

void GameHud::DrawSaved(HudPainter& painter) {
  const AutoSave* autosave = found_.autosave;
  if (!autosave || autosave->LastSaveTime() < 0.0) return;
  const double since = engine::Time::GameTime() - autosave->LastSaveTime();
  if (since < 0.0 || since > kSavedSeconds) return;
  const float alpha = static_cast<float>(std::min(1.0, (kSavedSeconds - since) / 0.5));  // fades out at the end
  const std::string text = "Game saved";
  constexpr float kSize = 22.0f;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 t = painter.TextSize(text, kSize);
  const glm::vec2 max{screen.x - kMargin, kMargin + t.y + kPad * 2.0f};
  const glm::vec2 min{max.x - t.x - kPad * 4.0f - 14.0f, kMargin};
  painter.Rect(min, max, {0.0f, 0.0f, 0.0f, 0.45f * alpha}, 8.0f);
  const float midY = (min.y + max.y) * 0.5f;
  painter.Rect({min.x + kPad * 1.5f, midY - 5.0f}, {min.x + kPad * 1.5f + 10.0f, midY + 5.0f},
               {0.35f, 0.85f, 0.4f, alpha}, 5.0f);
  painter.Text({max.x - kPad * 1.5f, midY}, text, {1.0f, 1.0f, 1.0f, alpha}, kSize, engine::TextLabel::Alignment::Right);
}

void GameHud::DrawBars(HudPainter& painter) {
  const engine::Camera* camera = engine::Camera::Main();
  const int layer = engine::InterfaceLayer::Lookup();
  const glm::vec2 half = kBarSize * 0.5f;
  glm::vec2 at;
  for (Progress* progress : found_.progress) {
    const engine::Slider* slider = progress->progressBar.Get();
    if (!slider || !slider->IsActiveAndEnabled()) continue;
    if (Anchor(painter, camera, slider->Object(), layer, at))
      painter.ProgressBar(at - half, at + half, slider->Fill(), kProgressFill);
  }
  for (engine::HealthBar* bar : found_.health) {
    if (!bar->Enabled() || !bar->Shown()) continue;
    if (Anchor(painter, camera, bar->Object(), layer, at))
      painter.ProgressBar(at - half, at + half, bar->Fraction(), kHealthFill);
  }
}

void GameHud::DrawCounters(HudPainter& painter, GameUI& root) {
  float top = painter.ScreenSize().y - kMargin;
  if (InventoryResourcesView* view = root.InventoryResources(); view && Shown(&view->Object()))
    top = DrawStrip(painter, view->ActiveViews(), top) - kGap;
  if (InventoryWeaponsView* view = root.InventoryWeapons(); view && Shown(&view->Object()))
    DrawStrip(painter, view->ActiveViews(), top);
}

void GameHud::DrawMenus(HudPainter& painter, GameUI& root) {
  if (ResourceCraftStationMenuView* menu = root.ResourceCraftStationMenu(); menu && Shown(&menu->Object())) {
    const glm::vec3 p = menu->GetTransform().Position();
    DrawMenu(painter, {menu->MinimalCraftButton(), menu->MaximalCraftButton()}, {p.x, p.y});
  }
  if (WeaponCraftStationMenuView* menu = root.WeaponCraftStationMenu(); menu && Shown(&menu->Object())) {
    const glm::vec3 p = menu->GetTransform().Position();
    DrawMenu(painter, {menu->GetMultiCraftButton()}, {p.x, p.y});
  }
}

void GameHud::DrawSingleButtons(HudPainter& painter) {
  const engine::Camera* camera = engine::Camera::Main();
  const int layer = engine::InterfaceLayer::Lookup();
  glm::vec2 at;
  for (CraftButton* b : found_.craftButtons)
    if (Anchor(painter, camera, b->Object(), layer, at))
      DrawButtons(painter, {Measure(painter, b->button.Get(), LooksOf(b->input.Get()), LooksOf(b->output.Get()))}, at);
  for (CraftByADSButton* b : found_.offers)
    if (Anchor(painter, camera, b->Object(), layer, at)) DrawOffer(painter, *b, at);
}

void GameHud::DrawGameOver(HudPainter& painter) {
  GameOverScreen* over = found_.gameOver;
  if (!over || !Shown(over->screen.Get())) return;
  const glm::vec2 screen = painter.ScreenSize();
  painter.Rect({0.0f, 0.0f}, screen, kDim);
  // While the new-game question is up only it is drawn; otherwise everything but it.
  const bool asking = Shown(over->confirm.Get());
  const engine::SceneObject* part = asking ? over->confirm.Get() : over->screen.Get();
  std::vector<engine::Button*> buttons;
  for (const auto& b : asking ? std::vector{over->confirmYes, over->confirmNo} : std::vector{over->rate, over->newGame, over->newPlanet})
    if (b && b->IsActiveAndEnabled()) buttons.push_back(b.Get());
  auto drawnHere = [&](const engine::TextLabel& label) {
    for (const engine::Transform* t = &label.GetTransform(); t; t = t->Parent()) {
      const engine::SceneObject* o = &t->Object();
      if (o == part) return true;
      if (!asking && o == over->confirm.Get()) return false;
      for (const engine::Button* b : buttons)
        if (o == &b->Object()) return false;  // a caption
    }
    return false;
  };
  // The texts, top to bottom in tree order.
  float y = screen.y * 0.66f;
  for (engine::TextLabel* label : over->screen->GetComponentsInChildren<engine::TextLabel>()) {
    if (!label->Enabled() || label->Text().empty() || !drawnHere(*label)) continue;
    const float size = std::clamp(label->FontSize(), 16.0f, 96.0f);
    painter.Text({screen.x * 0.5f, y}, label->Text(), label->GetColor(), size, engine::TextLabel::Alignment::Center);
    y -= size * 1.4f;
  }
  // The buttons side by side, the first (rate, or yes) in the screen's blue.
  const float total = static_cast<float>(buttons.size()) * (kRateSize.x + kGap * 3.0f) - kGap * 3.0f;
  float x = screen.x * 0.5f - total * 0.5f;
  const float bottom = screen.y * 0.3f - kRateSize.y * 0.5f;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    engine::Button* button = buttons[i];
    const engine::TextLabel* caption = button->Object().GetComponentInChildren<engine::TextLabel>();
    const std::string text = caption && !caption->Text().empty() ? caption->Text() : (button == over->rate.Get() ? "Rate" : "");
    if (painter.Button(text, {x, bottom}, {x + kRateSize.x, bottom + kRateSize.y}, i == 0 ? kRateColor : kIdleColor))
      button->Click();
    x += kRateSize.x + kGap * 3.0f;
  }
}

void GameHud::DrawFrameRate(HudPainter& painter) {
  const FPSMonitoring* monitor = found_.frameRate;
  const engine::TextLabel* label = monitor ? monitor->fpsLabel.Get() : nullptr;
  if (!label || !label->Enabled() || label->Text().empty()) return;
  constexpr float kSize = 24.0f;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 text = painter.TextSize(label->Text(), kSize);
  const glm::vec2 max{screen.x - kMargin, screen.y - kMargin};
  const glm::vec2 min = max - text - glm::vec2(kPad * 2.0f);
  // A light plate: the low-rate colour is black.
  painter.Rect(min, max, {1.0f, 1.0f, 1.0f, 0.7f}, 6.0f);
  painter.Text({max.x - kPad, (min.y + max.y) * 0.5f}, label->Text(), label->GetColor(), kSize,
               engine::TextLabel::Alignment::Right);
}
