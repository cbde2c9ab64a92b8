// The game's HUD panel: draws the interface models of the scene each displayed frame and clicks
// their buttons; it keeps no state of its own beyond one frame.
#include "ui/hud/GameHud.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "crafting/CraftButton.h"
#include "crafting/CraftByADSButton.h"
#include "crafting/MultiCraftButton.h"
#include "crafting/Progress.h"
#include "crafting/TextAndIcon.h"
#include "debug/FPSMonitoring.h"
#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/Slider.h"
#include "core/AutoSave.h"
#include "engine/time/Time.h"
#include "ui/GameOverScreen.h"
#include "ui/GoalLine.h"
#include "ui/GameUI.h"
#include "ui/hud/IconArt.h"
#include "inventory/ResourcesHelper.h"
#include "engine/services/NumberFormat.h"

using engine::HudPainter;

namespace {

// Draws the whole interface anew each frame and passes clicks on to the scene's models. OnHud
// fixes the scale, gathers the live models, then runs the Draw methods in an order that decides
// both what covers what and which layout values are ready. The free helpers depend on gScale and
// gHover, which OnHud sets before it draws anything. Screen y grows upward, so rows are stacked by
// subtracting from the top. A painter button is drawn and tested in one call, so its contents are
// painted after it. Only the inventory's open flag is meant to carry over from one frame to the
// next.
constexpr float kPad = 6.0f;
constexpr float kGap = 8.0f;
constexpr const char* kArrow = ">";

// The interface scale of the frame being drawn: every size below is multiplied by it.
float gScale = 1.0f;
// Turns layout pixels into screen pixels: at scale 2 the padding of 6 becomes 12. A size must pass
// through here once only, since a second pass would scale it twice.
float U(float pixels) { return pixels * gScale; }
// Where the name of what the pointer rests on goes, while a frame is drawn.
std::string* gHover = nullptr;
glm::vec2 U(const glm::vec2& pixels) { return pixels * gScale; }

// Asks for activity in the whole hierarchy, so an object under a switched-off parent counts as
// hidden, and so does null.
bool Shown(const engine::SceneObject* object) { return object && object->ActiveInHierarchy(); }

/// Whether the pointer of this frame lies inside the rectangle.
bool Hovered(const HudPainter& painter, const glm::vec2& min, const glm::vec2& max) {
  // Without a pointer nothing is hovered. The edges count as inside, so two rectangles that touch
  // can both match.
  const std::optional<glm::vec2> p = painter.Pointer();
  return p && p->x >= min.x && p->x <= max.x && p->y >= min.y && p->y <= max.y;
}

// A missing sprite gives an empty title, which DrawTooltip takes as nothing to show.
std::string TitleOf(const std::shared_ptr<const engine::Sprite>& sprite) {
  return sprite ? sprite->title : std::string();
}

/// One row of counters from `left` below `top`; returns the row's bottom (or `top` when empty).
/// Tool levels read "Lv 2". The name of the item under the pointer goes into `hover`.
float DrawStrip(HudPainter& painter, const std::vector<InventoryItemView*>& items, float left, float top, bool tools,
                std::string& hover, float& right) {
  // Each item is measured before it is painted, because its plate lies under the text and must
  // already have the right width. `x` moves on only for shown items, so hidden ones leave no hole.
  float x = left;
  bool drawn = false;
  for (InventoryItemView* item : items) {
    if (!item || !Shown(&item->Object())) continue;
    const engine::TextLabel* label = item->valueText.Get();
    const std::string value = label ? label->Text() : "";
    // An empty value stays empty, so a tool without text does not show a bare "Lv".
    const std::string text = tools && !value.empty() ? "Lv " + value : value;
    const float textWidth = painter.TextSize(text, U(GameHud::kItemText)).x;
    // At scale 1 this is the icon and the text plus 24: 6 before the icon, 6 between icon and
    // text, 12 after the text.
    const float width = U(kPad) + U(GameHud::kItemIcon) + U(kPad) + textWidth + U(kPad) * 2.0f;
    const glm::vec2 min{x, top - U(GameHud::kItemHeight)}, max{x + width, top};
    painter.Rect(min, max, GameHud::kBacking, U(10.0f));
    const float inset = (U(GameHud::kItemHeight) - U(GameHud::kItemIcon)) * 0.5f;
    const engine::SpriteRenderer* icon = item->icon.Get();
    if (icon && icon->GetSprite())
      painter.Image(icon->GetSprite(), min + glm::vec2(U(kPad), inset),
                    min + glm::vec2(U(kPad) + U(GameHud::kItemIcon), inset + U(GameHud::kItemIcon)), icon->GetColor());
    if (label)
      painter.Text({min.x + U(kPad) * 2.0f + U(GameHud::kItemIcon), top - U(GameHud::kItemHeight) * 0.5f}, text,
                   label->GetColor(), U(GameHud::kItemText));
    // The name comes from the icon's sprite, so an item without an icon leaves `hover` as it was.
    if (icon && Hovered(painter, min, max)) {
      hover = TitleOf(icon->GetSprite());
      if (tools && !hover.empty() && !value.empty()) hover += ", level " + value;
    }
    // `right` only grows and leaves out the gap after the last item. An empty strip keeps the
    // value the caller put in.
    right = std::max(right, x + width);
    x += width + U(kGap);
    drawn = true;
  }
  // The caller compares this with `top` to learn whether the row took up any space.
  return drawn ? top - U(GameHud::kItemHeight) : top;
}

/// A bag, for the button that opens the inventory.
const std::shared_ptr<const engine::Sprite>& BagSprite() {
  // Built on the first call and shared by all later frames. The handle's ends at 0.34 reach past
  // the body's edge at 0.30, so no gap opens between them.
  static const std::shared_ptr<const engine::Sprite> bag = [] {
    auto art = std::make_shared<engine::VectorIcon>();
    art->outline = "bag";
    const engine::Color leather{0.78f, 0.52f, 0.26f}, dark{0.50f, 0.31f, 0.14f};
    art->Line({{0.34f, 0.34f}, {0.38f, 0.16f}, {0.62f, 0.16f}, {0.66f, 0.34f}}, 0.07f, dark);
    art->Box({0.14f, 0.30f}, {0.86f, 0.88f}, 0.14f, leather);
    art->Box({0.14f, 0.30f}, {0.86f, 0.48f}, 0.10f, dark);
    art->Box({0.44f, 0.42f}, {0.56f, 0.56f}, 0.03f, {0.95f, 0.82f, 0.36f});
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "Bag";
    sprite->title = "Inventory";
    sprite->art = std::move(art);
    return sprite;
  }();
  return bag;
}

// What one slot shows, copied from its scene object for this frame. A slot without an icon or a
// label keeps the defaults: no sprite, empty text, white.
struct SlotLook {
  std::shared_ptr<const engine::Sprite> sprite;
  engine::Color tint = engine::Color::White();
  std::string text;
  engine::Color textColor = engine::Color::White();
};

// Reads icon and label separately, so a view that has just one of them still gives a usable look.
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
  // Tests the slot's own switch only; DrawMenu has already checked that the button holding the row
  // is visible. Slots whose object is gone are dropped.
  std::vector<SlotLook> out;
  for (const MultiCraftButton::Slot& slot : row)
    if (const engine::SceneObject* view = slot.key.Get(); view && view->ActiveSelf()) out.push_back(LookOf(*view));
  return out;
}

float SlotWidth(const HudPainter& painter, const SlotLook& look) {
  // Icon, a gap of 2, the text, then 12 of padding. Measure adds up these widths and DrawSlots
  // advances by them, so both must keep using this function.
  return U(GameHud::kSlotIcon + 2.0f) + painter.TextSize(look.text, U(GameHud::kSlotText)).x + U(kPad) * 2.0f;
}

/// A craft button as drawn: what goes in, an arrow, what comes out.
struct ButtonLayout {
  // May be null; the button is then drawn in the idle colour and a click does nothing.
  engine::Button* model = nullptr;
  bool interactable = false;
  std::vector<SlotLook> inputs, outputs;
  float width = 0.0f;
};

ButtonLayout Measure(const HudPainter& painter, engine::Button* model, std::vector<SlotLook> inputs,
                     std::vector<SlotLook> outputs) {
  // The braces fill the fields in the order they are declared, so reordering ButtonLayout breaks
  // this line. `width` is summed up below.
  ButtonLayout l{model, model && model->Interactable(), std::move(inputs), std::move(outputs)};
  // Covers 12 before the first slot, the arrow, and 6 on either side of it. No right padding is
  // added because every slot already ends with 12 of its own. DrawButtons steps through the same
  // amounts.
  l.width = U(kPad) * 2.0f + painter.TextSize(kArrow, U(GameHud::kSlotText)).x + U(kPad) * 2.0f;
  for (const SlotLook& s : l.inputs) l.width += SlotWidth(painter, s);
  for (const SlotLook& s : l.outputs) l.width += SlotWidth(painter, s);
  return l;
}

// `x` is taken by reference and left after the last slot, which is where DrawButtons goes on with
// the arrow.
void DrawSlots(HudPainter& painter, const std::vector<SlotLook>& looks, float& x, float midY) {
  for (const SlotLook& s : looks) {
    const float half = U(GameHud::kSlotIcon) * 0.5f;
    // A slot without a sprite still keeps the icon's space, so the text stays where SlotWidth
    // expects it.
    if (s.sprite) painter.Image(s.sprite, {x, midY - half}, {x + U(GameHud::kSlotIcon), midY + half}, s.tint);
    painter.Text({x + U(GameHud::kSlotIcon + 2.0f), midY}, s.text, s.textColor, U(GameHud::kSlotText));
    // gHover is set only while OnHud runs. The hover area is as wide as the slot, text included,
    // but only as high as the icon.
    if (gHover && s.sprite && Hovered(painter, {x, midY - half}, {x + SlotWidth(painter, s), midY + half}))
      *gHover = s.sprite->title;
    x += SlotWidth(painter, s);
  }
}

/// Craft buttons side by side, centred above `anchor` and kept on the screen; a release over one
/// clicks its model (which ignores it while it cannot craft).
void DrawButtons(HudPainter& painter, const std::vector<ButtonLayout>& layouts, glm::vec2 anchor) {
  if (layouts.empty()) return;
  // Starts at minus one gap so that n buttons count n - 1 gaps: two of width 100 at scale 1 give
  // -8 + 108 + 108 = 208.
  float total = -U(kGap);
  for (const ButtonLayout& l : layouts) total += l.width + U(kGap);
  const glm::vec2 screen = painter.ScreenSize();
  // The outer max wins when the row is wider than the screen: it then starts at the left margin
  // and runs over on the right. The next line treats the height the same way.
  float x = std::max(U(GameHud::kMargin), std::min(anchor.x - total * 0.5f, screen.x - U(GameHud::kMargin) - total));
  const float y = std::max(U(GameHud::kMargin), std::min(anchor.y, screen.y - U(GameHud::kMargin) - U(GameHud::kButtonHeight)));
  for (const ButtonLayout& l : layouts) {
    const glm::vec2 min{x, y}, max{x + l.width, y + U(GameHud::kButtonHeight)};
    // The painter call stands first in the condition so that the button is drawn even without a
    // model. Its caption is empty because slots and arrow are painted over it.
    if (painter.Button("", min, max, l.interactable ? GameHud::kCraftColor : GameHud::kIdleColor) && l.model)
      l.model->Click();
    const float midY = y + U(GameHud::kButtonHeight) * 0.5f;
    float cx = x + U(kPad) * 2.0f;
    DrawSlots(painter, l.inputs, cx, midY);
    painter.Text({cx + U(kPad), midY}, kArrow, engine::Color::White(), U(GameHud::kSlotText));
    cx += painter.TextSize(kArrow, U(GameHud::kSlotText)).x + U(kPad) * 2.0f;
    DrawSlots(painter, l.outputs, cx, midY);
    x += l.width + U(kGap);
  }
}

// Compares what the player reads: sprites by pointer, texts, and whether the button can be used.
// Tints and text colours are left out, so buttons differing only in those count as one offer.
bool SameOffer(const ButtonLayout& a, const ButtonLayout& b) {
  auto same = [](const std::vector<SlotLook>& x, const std::vector<SlotLook>& y) {
    // The sizes must match first, as the loop below indexes both lists with one counter.
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i].sprite != y[i].sprite || x[i].text != y[i].text) return false;
    return true;
  };
  return a.interactable == b.interactable && same(a.inputs, b.inputs) && same(a.outputs, b.outputs);
}

/// A menu's buttons; a button offering exactly what an earlier one offers is left out (a machine
/// the player cannot pay, or can pay only once, offers the same single task twice).
void DrawMenu(HudPainter& painter, const std::vector<MultiCraftButton*>& buttons, glm::vec2 anchor) {
  std::vector<ButtonLayout> layouts;
  for (MultiCraftButton* b : buttons) {
    if (!b || !Shown(&b->Object())) continue;
    ButtonLayout layout = Measure(painter, b->button.Get(), Looks(b->Inputs()), Looks(b->Outputs()));
    // The new layout is compared with those already kept, so the earlier button stays and its
    // model gets the clicks. The move comes after the test, which still needs the contents.
    if (std::none_of(layouts.begin(), layouts.end(), [&](const ButtonLayout& l) { return SameOffer(l, layout); }))
      layouts.push_back(std::move(layout));
  }
  DrawButtons(painter, layouts, anchor);
}

// Wraps a single slot as a list of one, or of none when it is missing or switched off, so that
// CraftButton can go through the same Measure and DrawButtons as the menus.
std::vector<SlotLook> LooksOf(const engine::SceneObject* slot) {
  if (!slot || !slot->ActiveSelf()) return {};
  return {LookOf(*slot)};
}

/// An offer of one amount: the title, the icon with the amount, the description below.
void DrawOffer(HudPainter& painter, const CraftByADSButton& offer, glm::vec2 anchor) {
  engine::Button* model = offer.button.Get();
  auto text = [](const engine::Ref<engine::TextLabel>& label) { return label ? label->Text() : std::string(); };
  const std::string title = text(offer.title), value = text(offer.valueText), about = text(offer.description);
  const float kSmall = U(20.0f);
  // The widest of the three lines sets the width: the title, the icon with its amount, or the
  // description. The added 24 leaves 12 on each side.
  const float width = std::max({painter.TextSize(title, U(GameHud::kSlotText)).x,
                                U(GameHud::kSlotIcon + 2.0f) + painter.TextSize(value, U(GameHud::kSlotText)).x,
                                painter.TextSize(about, kSmall).x}) + U(kPad) * 4.0f;
  // Three lines and four paddings: above, below and twice between. The steps of `y` further down
  // use up exactly this height, so a new line must be added in both places.
  const float height = U(GameHud::kSlotText) + U(GameHud::kSlotIcon) + kSmall + U(kPad) * 4.0f;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 min{std::clamp(anchor.x - width * 0.5f, U(GameHud::kMargin), screen.x - U(GameHud::kMargin) - width),
                      std::clamp(anchor.y, U(GameHud::kMargin), screen.y - U(GameHud::kMargin) - height)};
  const glm::vec2 max = min + glm::vec2(width, height);
  const bool interactable = model && model->Interactable();
  if (painter.Button("", min, max, interactable ? GameHud::kRateColor : GameHud::kIdleColor) && model) model->Click();
  // From here `y` is the middle of the current line, so each step down is half of both
  // neighbouring lines plus one padding.
  const float cx = (min.x + max.x) * 0.5f;
  float y = max.y - U(kPad) - U(GameHud::kSlotText) * 0.5f;
  painter.Text({cx, y}, title, engine::Color::White(), U(GameHud::kSlotText), engine::TextLabel::Alignment::Center);
  y -= (U(GameHud::kSlotText) + U(GameHud::kSlotIcon)) * 0.5f + U(kPad);
  // Centres icon and amount as one group. The icon's space is counted even when there is no
  // sprite.
  float x = cx - (U(GameHud::kSlotIcon + 2.0f) + painter.TextSize(value, U(GameHud::kSlotText)).x) * 0.5f;
  if (const engine::SpriteRenderer* icon = offer.resourceIcon.Get(); icon && icon->GetSprite())
    painter.Image(icon->GetSprite(), {x, y - U(GameHud::kSlotIcon) * 0.5f}, {x + U(GameHud::kSlotIcon), y + U(GameHud::kSlotIcon) * 0.5f},
                  icon->GetColor());
  painter.Text({x + U(GameHud::kSlotIcon + 2.0f), y}, value, engine::Color::White(), U(GameHud::kSlotText));
  y -= (U(GameHud::kSlotIcon) + kSmall) * 0.5f + U(kPad);
  painter.Text({cx, y}, about, {0.9f, 0.9f, 0.9f, 1.0f}, kSmall, engine::TextLabel::Alignment::Center);
}

}  // namespace

// Finds the screen point for something attached to `object` and returns false when it should not
// be drawn. `at` is written only on success, so callers must test the result before using it.
bool GameHud::Anchor(const HudPainter& painter, const engine::Camera* camera, const engine::SceneObject& object,
                     int interfaceLayer, glm::vec2& at) {
  const glm::vec3 p = object.GetTransform().Position();
  const glm::vec2 screen = painter.ScreenSize();
  // Objects on the interface layer already have their position in screen pixels, so they need no
  // camera and skip the view tests below.
  if (engine::InterfaceLayer::Holds(object, interfaceLayer)) {
    at = {p.x, p.y};
    return true;
  }
  if (!camera) return false;
  const glm::vec3 s = camera->WorldToScreenPoint(p);
  // The depth is tested before x and y, because a point behind the camera can still project to
  // coordinates within the screen.
  if (s.z <= camera->nearClip || s.z > camera->farClip) return false;
  if (s.x < 0.0f || s.y < 0.0f || s.x > screen.x || s.y > screen.y) return false;
  // Takes the world position, not the projected one: the question is whether something in the
  // scene stands in front of it.
  if (painter.Occluded(p)) return false;
  at = {s.x, s.y};
  return true;
}

// Refills `found_` from the scene's registries and must run before the Draw methods, which read
// only these results. The lists take every live object; the single entries take the first and may
// be null, so their readers check.
void GameHud::Gather() {
  engine::Scene& scene = GetScene();
  found_.progress = engine::Registry<Progress>::Of(scene).Live();
  found_.health = engine::Registry<engine::HealthBar>::Of(scene).Live();
  found_.craftButtons = engine::Registry<CraftButton>::Of(scene).Live();
  found_.offers = engine::Registry<CraftByADSButton>::Of(scene).Live();
  found_.gameOver = engine::Registry<GameOverScreen>::Of(scene).First();
  found_.frameRate = engine::Registry<FPSMonitoring>::Of(scene).First();
  found_.goal = engine::Registry<GoalLine>::Of(scene).First();
  found_.autosave = engine::Registry<AutoSave>::Of(scene).First();
}

void GameHud::OnHud(HudPainter& painter) {
  // Must come before any use of U. The limits keep a zero or extreme scale from collapsing the
  // layout or blowing it up.
  gScale = std::clamp(painter.InterfaceScale(), 0.25f, 8.0f);
  hover_.clear();
  gHover = &hover_;
  // Starting values for DrawGoal in case the counters are not drawn: nothing at the left, and the
  // area below the counters beginning at the top margin.
  topRowRight_ = 0.0f;
  countersBottom_ = painter.ScreenSize().y - U(kMargin);
  Gather();
  // The bars come first, so every panel drawn later lies over them.
  DrawBars(painter);
  // A GameUI assigned to this component takes precedence over the global instance. Both may be
  // null, and then counters, menus and inventory are skipped.
  GameUI* root = ui ? ui.Get() : GameUI::Instance();
  const bool ending = found_.gameOver && Shown(found_.gameOver->screen.Get());
  // Read before anything uses the flag, so the key takes effect in this same frame. During the
  // ending the key is ignored and the flag keeps its value.
  if (root && !ending && painter.KeyPressed('I')) inventoryOpen_ = !inventoryOpen_;
  if (root) {
    // Has to precede DrawGoal, which places its line by the topRowRight_ and countersBottom_
    // computed here.
    DrawCounters(painter, *root);
    DrawMenus(painter, *root);
  }
  DrawSingleButtons(painter);
  // The ending covers the goal and the inventory; the save indicator stays visible over it.
  if (!ending) DrawGoal(painter);
  if (root && inventoryOpen_ && !ending) DrawInventory(painter, *root);
  DrawGameOver(painter);
  DrawFrameRate(painter);
  DrawSaved(painter);
  // Comes last because every earlier step may write hover_; the last one to write decides the
  // text, and the tooltip covers the rest.
  DrawTooltip(painter);
  gHover = nullptr;
}

void GameHud::DrawGoal(HudPainter& painter) {
  const GoalLine* goal = found_.goal;
  if (!goal || !goal->shown || goal->text.empty()) return;
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 size = painter.TextSize(goal->text, U(kGoalText));
  float mid = screen.y - U(kMargin) - U(kItemHeight) * 0.5f;
  // Centred at the top, moved right when the counters' top row reaches under it; on a screen too
  // narrow for both (and the frame rate at the right) it goes below the counters instead.
  const float halfWidth = size.x * 0.5f + U(kPad) * 3.0f;
  // With a screen 1920 wide, the top row ending at 900 and a half width of 200, the centre is
  // max(960, 900 + 16 + 200) = 1116, which leaves the plate 16 clear of the counters.
  float centre = std::max(screen.x * 0.5f, topRowRight_ + U(kGap) * 2.0f + halfWidth);
  // The 130 pixels keep room for the frame rate in the right corner, whether or not it is shown.
  if (centre + halfWidth > screen.x - U(kMargin) - U(130.0f)) {
    centre = screen.x * 0.5f;
    mid = countersBottom_ - U(kGap) - U(kItemHeight) * 0.5f;
  }
  const glm::vec2 min{centre - halfWidth, mid - U(kItemHeight) * 0.5f};
  const glm::vec2 max{centre + halfWidth, mid + U(kItemHeight) * 0.5f};
  painter.Rect(min, max, kBacking, U(10.0f));
  painter.Rect({min.x, min.y}, {min.x + U(6.0f), max.y}, kMarkerColor, U(3.0f));
  painter.Text({centre, mid}, goal->text, engine::Color::White(), U(kGoalText), engine::TextLabel::Alignment::Center);

  const engine::SceneObject* target = goal->target.Get();
  const engine::Camera* camera = engine::Camera::Main();
  // The text is already drawn at this point, so a goal without an active target, or a scene
  // without a main camera, loses only the marker.
  if (!target || !target->ActiveInHierarchy() || !camera) return;
  // The object's own point lies at its foot, inside the ground or its own model: the marker goes
  // over the lowest point above it, along the object's up, that the view does not cover.
  const engine::Transform& t = target->GetTransform();
  glm::vec2 at;
  bool seen = false;
  // Tried from low to high, stopping at the first visible point, so the marker stays as near to
  // the target as the view allows. If all four fail, no marker is drawn.
  for (float lift : {0.3f, 1.0f, 2.0f, 4.0f}) {
    const glm::vec3 p = t.Position() + t.Up() * lift;
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    // The same view tests as in Anchor, made here on the lifted point instead of the object's own
    // position.
    if (s.z <= camera->nearClip || s.z > camera->farClip || s.x < 0.0f || s.y < 0.0f || s.x > screen.x ||
        s.y > screen.y || painter.Occluded(p))
      continue;
    at = {s.x, s.y};
    seen = true;
    break;
  }
  if (!seen) return;
  // A pin standing over the target, bobbing gently so it catches the eye.
  const float bob = U(6.0f) * static_cast<float>(std::sin(engine::Time::UnscaledTime() * 4.0));
  const float r = U(16.0f);
  // The pin grows taller until its head stands clear of the world labels around the target.
  float lift = U(56.0f);
  // Tests lifts of 56, 96, 136, 176, 216 and 256 at scale 1. If none is free the pin is drawn at
  // 296, without a further test.
  for (int tries = 0; tries < 6; ++tries, lift += U(40.0f)) {
    const glm::vec2 h{at.x, at.y + lift};
    // The extra 9 is the 3 of the dark rim plus the 6 of the bobbing, so the head stays within the
    // tested area through its whole swing. The bob itself is left out of the test, or the chosen
    // height could jump during the swing.
    if (painter.AreaFree(h - glm::vec2(r + U(9.0f)), h + glm::vec2(r + U(9.0f)))) break;
  }
  const glm::vec2 head{at.x, at.y + lift + bob};
  // The stem ends at the head's lower edge. Even at the smallest lift and the lowest swing that
  // edge is 56 - 6 - 16 = 34 above the point, so the stem keeps a positive length.
  painter.Rect({at.x - U(2.0f), at.y + U(6.0f)}, {at.x + U(2.0f), head.y - r}, kMarkerColor, U(2.0f));
  // Painted before the head, leaving a dark rim 3 wide around it. A corner radius of half the side
  // turns these squares into discs.
  painter.Rect(head - glm::vec2(r + U(3.0f)), head + glm::vec2(r + U(3.0f)), {0.0f, 0.0f, 0.0f, 0.6f}, r + U(3.0f));
  painter.Rect(head - glm::vec2(r), head + glm::vec2(r), kMarkerColor, r);
  painter.Text(head, "!", {0.1f, 0.1f, 0.1f, 1.0f}, U(26.0f), engine::TextLabel::Alignment::Center);
  painter.Rect(at - glm::vec2(U(5.0f)), at + glm::vec2(U(5.0f)), kMarkerColor, U(5.0f));
}

void GameHud::DrawSaved(HudPainter& painter) {
  const AutoSave* autosave = found_.autosave;
  // A negative save time is treated as no save yet.
  if (!autosave || autosave->LastSaveTime() < 0.0) return;
  const double since = engine::Time::GameTime() - autosave->LastSaveTime();
  // A save time ahead of the game clock shows nothing, just like one that is too old.
  if (since < 0.0 || since > kSavedSeconds) return;
  // Full strength until half a second is left, then falling evenly: with 0.25 seconds left alpha
  // is 0.5.
  const float alpha = static_cast<float>(std::min(1.0, (kSavedSeconds - since) / 0.5));  // fades out at the end
  const std::string text = "Game saved";
  const float kSize = U(22.0f);
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 t = painter.TextSize(text, kSize);
  const glm::vec2 max{screen.x - U(kMargin), U(kMargin) + t.y + U(kPad) * 2.0f};
  // Adds 38 to the text's width at scale 1: 9 at each end, 10 for the green mark and 10 between
  // mark and text.
  const glm::vec2 min{max.x - t.x - U(kPad) * 4.0f - U(14.0f), U(kMargin)};
  painter.Rect(min, max, {0.0f, 0.0f, 0.0f, 0.45f * alpha}, 8.0f);
  const float midY = (min.y + max.y) * 0.5f;
  painter.Rect({min.x + U(kPad) * 1.5f, midY - U(5.0f)}, {min.x + U(kPad) * 1.5f + U(10.0f), midY + U(5.0f)},
               {0.35f, 0.85f, 0.4f, alpha}, 5.0f);
  painter.Text({max.x - U(kPad) * 1.5f, midY}, text, {1.0f, 1.0f, 1.0f, alpha}, kSize, engine::TextLabel::Alignment::Right);
}

void GameHud::DrawBars(HudPainter& painter) {
  const engine::Camera* camera = engine::Camera::Main();
  const int layer = engine::InterfaceLayer::Lookup();
  // `at` is the middle of a bar, so half the size goes to either side of it.
  const glm::vec2 half = U(kBarSize) * 0.5f;
  glm::vec2 at;
  for (Progress* progress : found_.progress) {
    const engine::Slider* slider = progress->progressBar.Get();
    // Skips progress whose slider is missing, disabled or inside a hidden object.
    if (!slider || !slider->IsActiveAndEnabled()) continue;
    if (slider->Object().GetComponentInParent<engine::LabelGroup>()) continue;  // drawn with its world label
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
  float top = painter.ScreenSize().y - U(kMargin);
  InventoryResourcesView* resources = root.InventoryResources();
  InventoryWeaponsView* tools = root.InventoryWeapons();
  const bool showResources = resources && Shown(&resources->Object()), showTools = tools && Shown(&tools->Object());
  // Returning here leaves the starting values from OnHud in place, so the goal line stays centred
  // at the top.
  if (!showResources && !showTools) return;
  // The bag that opens the inventory stands first, the rows of counters beside it.
  const float side = U(kItemHeight);
  const glm::vec2 bagMin{U(kMargin), top - side}, bagMax{U(kMargin) + side, top};
  // The colour argument is evaluated before the click is known, so the bag changes colour in the
  // next frame, while the inventory itself opens or closes in this one.
  if (painter.Button("", bagMin, bagMax, inventoryOpen_ ? kMarkerColor : kBacking)) inventoryOpen_ = !inventoryOpen_;
  const float inset = U(kPad);
  painter.Image(BagSprite(), bagMin + glm::vec2(inset), bagMax - glm::vec2(inset));
  if (Hovered(painter, bagMin, bagMax)) hover_ = "Inventory (I)";
  const float left = bagMax.x + U(kGap);
  // The bag alone already takes up this much of the top row; DrawStrip raises the value when items
  // reach further.
  topRowRight_ = bagMax.x;
  float below = 0.0f;  // the second row's right edge does not matter to the goal line
  const float first = top;
  if (showResources) {
    const float bottom = DrawStrip(painter, resources->ActiveViews(), left, top, false, hover_, topRowRight_);
    if (bottom < top) top = bottom - U(kGap);  // an empty row leaves its place to the tools
  }
  // `top < first` means that the resources filled the first row. The tools then form the second
  // row and report their right edge to `below`; otherwise they stand in the top row themselves and
  // must push the goal line aside.
  if (showTools) top = DrawStrip(painter, tools->ActiveViews(), left, top, true, hover_, top < first ? below : topRowRight_);
  countersBottom_ = top;
}

// Reads the bound holders rather than the strips' items, so kinds that had to give up their place
// on the HUD are listed too. Kinds with a count or level of zero are left out, and the order is
// that of the kind lists.
std::vector<GameHud::InventoryRow> GameHud::InventoryRows(const GameUI& root) {
  std::vector<InventoryRow> rows;
  if (const InventoryResourcesView* view = root.InventoryResources())
    for (ResourceType type : kAllResourceTypes)
      if (const ObservableValue<int>* held = view->HolderOf(type); held && held->Value() > 0)
        rows.push_back({false, ResourcesHelper::GetResourceSprite(type), IconArt::Title(type),
                        engine::FormatNumber(held->Value(), "N0")});
  if (const InventoryWeaponsView* view = root.InventoryWeapons())
    for (WeaponType type : kAllWeaponTypes)
      if (const ObservableValue<int>* level = view->HolderOf(type); level && level->Value() > 0)
        rows.push_back({true, ResourcesHelper::GetWeaponSprite(type, level->Value()), IconArt::Title(type),
                        "Level " + std::to_string(level->Value())});
  return rows;
}

void GameHud::DrawInventory(HudPainter& painter, const GameUI& root) {
  const std::vector<InventoryRow> rows = InventoryRows(root);
  // The columns point into `rows`, which must therefore outlive them and stay unchanged.
  std::vector<const InventoryRow*> columns[2];
  for (const InventoryRow& row : rows) columns[row.tool ? 1 : 0].push_back(&row);
  const float rowHeight = U(44.0f), icon = U(34.0f), text = U(26.0f), heading = U(30.0f);
  const float columnWidth = U(320.0f), pad = U(kPad) * 3.0f;
  // At least one row is counted, so that the line for an empty column has room.
  const std::size_t most = std::max<std::size_t>({columns[0].size(), columns[1].size(), 1});
  const glm::vec2 screen = painter.ScreenSize();
  // With five rows at scale 1 the height is 72 + 44 * 5.6 + 18 = 336.4, and the width is 640 + 54
  // = 694 whatever the contents.
  const glm::vec2 size{columnWidth * 2.0f + pad * 3.0f, heading * 2.4f + rowHeight * (static_cast<float>(most) + 0.6f) + pad};
  // Centred, but kept from starting beyond the margin: on a small screen the plate runs over at
  // the right and the top.
  const glm::vec2 min = glm::max(glm::vec2(U(kMargin)), (screen - size) * 0.5f), max = min + size;
  // The plate is a button too, so presses on it never move the character.
  painter.Button("", min, max, {0.08f, 0.09f, 0.12f, 0.97f});
  painter.Text({min.x + pad, max.y - heading * 0.8f}, "Inventory", engine::Color::White(), heading);
  const glm::vec2 closeMax{max.x - pad * 0.5f, max.y - pad * 0.5f};
  const glm::vec2 closeMin = closeMax - glm::vec2(heading * 1.2f);
  // Drawn after the plate so that it lies on it. Closing takes effect in the next frame; the rest
  // of this one is still drawn.
  if (painter.Button("x", closeMin, closeMax, kIdleColor)) inventoryOpen_ = false;
  const char* titles[2] = {"Resources", "Tools"};
  const char* empty[2] = {"Nothing gathered yet", "No tools"};
  for (int c = 0; c < 2; ++c) {
    // The second column starts 338 to the right of the first at scale 1: 320 of column and 18 of
    // padding.
    const float x = min.x + pad + static_cast<float>(c) * (columnWidth + pad);
    float y = max.y - heading * 2.0f;
    painter.Text({x, y}, titles[c], kMarkerColor, text);
    y -= rowHeight * 0.9f;
    if (columns[c].empty()) painter.Text({x, y}, empty[c], {0.75f, 0.75f, 0.75f, 1.0f}, text);
    for (const InventoryRow* row : columns[c]) {
      const glm::vec2 rowMin{x - U(4.0f), y - rowHeight * 0.5f}, rowMax{x + columnWidth, y + rowHeight * 0.5f};
      // Painted before the icon and texts, so the highlight lies beneath them.
      if (Hovered(painter, rowMin, rowMax)) painter.Rect(rowMin, rowMax, {1.0f, 1.0f, 1.0f, 0.08f}, U(6.0f));
      painter.Image(row->icon, {x, y - icon * 0.5f}, {x + icon, y + icon * 0.5f});
      painter.Text({x + icon + U(10.0f), y}, row->title, engine::Color::White(), text);
      painter.Text({x + columnWidth - U(8.0f), y}, row->amount, engine::Color::White(), text,
                   engine::TextLabel::Alignment::Right);
      y -= rowHeight;
    }
  }
}

void GameHud::DrawTooltip(HudPainter& painter) {
  const std::optional<glm::vec2> at = painter.Pointer();
  if (hover_.empty() || !at) return;
  const float size = U(22.0f);
  const glm::vec2 t = painter.TextSize(hover_, size), pad{U(kPad) * 1.5f, U(kPad)};
  const glm::vec2 screen = painter.ScreenSize();
  // Below and right of the pointer, kept on the screen.
  glm::vec2 min{at->x + U(16.0f), at->y - U(20.0f) - t.y - pad.y * 2.0f};
  // The inner max keeps the upper bound at zero or more when the text is larger than the screen,
  // since clamp needs its lower bound not to exceed the upper one.
  min = glm::clamp(min, glm::vec2(0.0f), glm::max(glm::vec2(0.0f), screen - t - pad * 2.0f));
  const glm::vec2 max = min + t + pad * 2.0f;
  painter.Rect(min, max, {0.05f, 0.05f, 0.07f, 0.92f}, U(6.0f));
  painter.Text({min.x + pad.x, (min.y + max.y) * 0.5f}, hover_, engine::Color::White(), size);
}

void GameHud::DrawMenus(HudPainter& painter, GameUI& root) {
  if (ResourceCraftStationMenuView* menu = root.ResourceCraftStationMenu(); menu && Shown(&menu->Object())) {
    // The menu's position is used directly as screen pixels, with no camera and none of Anchor's
    // tests.
    const glm::vec3 p = menu->GetTransform().Position();
    // The order matters: when both buttons offer the same, DrawMenu keeps the first, so the click
    // goes to the minimal one.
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
  // Each button is laid out in a row of its own over its own anchor, so different buttons are
  // neither lined up together nor checked for equal offers.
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
  // Only usable buttons are collected, in drawing order. The first one found gets the blue, so
  // with `rate` hidden it goes to the next.
  for (const auto& b : asking ? std::vector{over->confirmYes, over->confirmNo} : std::vector{over->rate, over->newGame, over->newPlanet})
    if (b && b->IsActiveAndEnabled()) buttons.push_back(b.Get());
  // Climbs from the label towards the root, and the first match decides: the drawn part accepts
  // it, while the question panel or a listed button rejects it. Captions are left out because the
  // painter's buttons show them.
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
  // Searches the whole screen object even while asking; drawnHere then narrows the labels to the
  // question.
  for (engine::TextLabel* label : over->screen->GetComponentsInChildren<engine::TextLabel>()) {
    if (!label->Enabled() || label->Text().empty() || !drawnHere(*label)) continue;
    // The limits apply to the label's own font size, before the interface scale.
    const float size = U(std::clamp(label->FontSize(), 16.0f, 96.0f));
    painter.Text({screen.x * 0.5f, y}, label->Text(), label->GetColor(), size, engine::TextLabel::Alignment::Center);
    y -= size * 1.4f;
  }
  // The buttons side by side, the first (rate, or yes) in the screen's blue.
  const float total = static_cast<float>(buttons.size()) * (U(kRateSize).x + U(kGap) * 3.0f) - U(kGap) * 3.0f;
  float x = screen.x * 0.5f - total * 0.5f;
  const float bottom = screen.y * 0.3f - U(kRateSize).y * 0.5f;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    engine::Button* button = buttons[i];
    const engine::TextLabel* caption = button->Object().GetComponentInChildren<engine::TextLabel>();
    // Only the rate button has a fallback text; another button without a caption is drawn blank.
    const std::string text = caption && !caption->Text().empty() ? caption->Text() : (button == over->rate.Get() ? "Rate" : "");
    if (painter.Button(text, {x, bottom}, {x + U(kRateSize).x, bottom + U(kRateSize).y}, i == 0 ? kRateColor : kIdleColor))
      button->Click();
    x += U(kRateSize).x + U(kGap) * 3.0f;
  }
}

void GameHud::DrawFrameRate(HudPainter& painter) {
  const FPSMonitoring* monitor = found_.frameRate;
  const engine::TextLabel* label = monitor ? monitor->fpsLabel.Get() : nullptr;
  if (!label || !label->Enabled() || label->Text().empty()) return;
  const float kSize = U(24.0f);
  const glm::vec2 screen = painter.ScreenSize();
  const glm::vec2 text = painter.TextSize(label->Text(), kSize);
  const glm::vec2 max{screen.x - U(kMargin), screen.y - U(kMargin)};
  // The plate grows left and down from the corner, 12 larger than the text each way, which leaves
  // 6 on every side.
  const glm::vec2 min = max - text - glm::vec2(U(kPad) * 2.0f);
  // A light plate: the low-rate colour is black.
  painter.Rect(min, max, {1.0f, 1.0f, 1.0f, 0.7f}, 6.0f);
  painter.Text({max.x - U(kPad), (min.y + max.y) * 0.5f}, label->Text(), label->GetColor(), kSize,
               engine::TextLabel::Alignment::Right);
}
