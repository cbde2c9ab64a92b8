// Draws the screen layer with ImGui: HUD panels, world and screen texts, and the floating stick.
#include "engine/ui/ImGuiHud.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <SDL.h>
#include <imgui.h>

#include "engine/events/Registry.h"
#include "engine/input/PointerJoystick.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/visual/HudPanel.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/TextLabel.h"
#include "engine/visual/Camera.h"
#include "engine/visual/InterfaceScale.h"
#include "engine/visual/WorldLabels.h"

namespace engine {
namespace {

// Channels are clamped to 0..1 before rounding to a byte, so a colour brightened past 1 stays at
// full: 0.5 gives 127.5 and so 128, while 1.078 gives 255.
ImU32 ToIm(const Color& c) {
  auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

Color Shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

/// The fill of bars inside world labels (a station's progress).
constexpr Color kLabelBarFill{0.98f, 0.78f, 0.12f, 1.0f};

}  // namespace

void ImGuiHud::Begin(const glm::vec2& screen, ImFont* font, const SceneRenderer* view) {
  screen_ = screen;
  font_ = font;
  view_ = view;
  // Buttons register as they are drawn, so this frame's list is still filling up. The finished
  // list of the previous frame is kept for TakesPointer and the label layout.
  lastButtons_ = std::move(buttons_);
  buttons_.clear();
  labels_.clear();
  // The press survives the frame of the release, since Button needs it there to report a click.
  // After that it is dropped, so a press whose button has vanished cannot become a click later.
  if (!ImGui::IsMouseDown(0) && !ImGui::IsMouseReleased(0)) pressed_.clear();
}

ImGuiHud::Box ImGuiHud::ToWindow(const glm::vec2& a, const glm::vec2& b) const {
  // Painter coordinates have y up, window points y down, so the flip swaps the lower and upper
  // edges. On a screen 720 high, y 100 to 150 becomes 570 to 620. The corners may come in any
  // order.
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {{lo.x, screen_.y - hi.y}, {hi.x, screen_.y - lo.y}};
}

bool ImGuiHud::TakesPointer(const glm::vec2& p) const {
  for (const Box& b : lastButtons_)
    if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y) return true;
  return false;
}

void ImGuiHud::Rect(const glm::vec2& min, const glm::vec2& max, const Color& color, float rounding) {
  const Box b = ToWindow(min, max);
  // The background list lies under ImGui's windows, so a menu window covers the HUD.
  ImGui::GetBackgroundDrawList()->AddRectFilled({b.min.x, b.min.y}, {b.max.x, b.max.y}, ToIm(color), rounding);
}

float ImGuiHud::InterfaceScale() const { return engine::InterfaceScale::Factor(); }

std::optional<glm::vec2> ImGuiHud::Pointer() const {
  if (!ImGui::IsMousePosValid()) return std::nullopt;
  const ImVec2 m = ImGui::GetIO().MousePos;
  return glm::vec2(m.x, screen_.y - m.y);
}

bool ImGuiHud::KeyPressed(char letter) const {
  if (letter < 'A' || letter > 'Z' || ImGui::GetIO().WantTextInput) return false;
  // This ImGui keeps its key states by SDL scancode.
  return ImGui::IsKeyPressed(SDL_SCANCODE_A + (letter - 'A'), false);
}

bool ImGuiHud::AreaFree(const glm::vec2& min, const glm::vec2& max) const {
  // The comparisons are strict, so an area starting at 200 is free beside a label ending at 200.
  // The list is empty from Begin until DrawTextLabels has filled it; until then any area counts as
  // free.
  for (const Box& b : labels_)
    if (min.x < b.max.x && b.min.x < max.x && min.y < b.max.y && b.min.y < max.y) return false;
  return true;
}

bool ImGuiHud::Occluded(const glm::vec3& world) const { return view_ && view_->Occluded(world); }

glm::vec2 ImGuiHud::TextSize(const std::string& text, float size) const {
  if (!font_) return glm::vec2(0.0f);
  const ImVec2 s = font_->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
  return {s.x, s.y};
}

void ImGuiHud::Text(const glm::vec2& anchor, const std::string& text, const Color& color, float size,
                    TextLabel::Alignment alignment) {
  if (!font_ || text.empty() || size <= 0.0f || color.a <= 0.003f) return;
  const glm::vec2 s = TextSize(text, size);
  float x = anchor.x;
  if (alignment == TextLabel::Alignment::Center) x -= s.x * 0.5f;
  if (alignment == TextLabel::Alignment::Right) x -= s.x;
  // The anchor marks the vertical middle: on a screen 720 high, an anchor at y 100 and text 20
  // high put the top at 610. Whole pixels keep the glyphs sharp.
  const ImVec2 at(std::round(x), std::round(screen_.y - anchor.y - s.y * 0.5f));
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  // A soft shadow keeps light text readable over a bright planet.
  const Color shadow(0.0f, 0.0f, 0.0f, color.a * 0.55f);
  const float off = std::max(1.0f, size / 16.0f);
  list->AddText(font_, size, {at.x + off, at.y + off}, ToIm(shadow), text.c_str(), text.c_str() + text.size());
  list->AddText(font_, size, at, ToIm(color), text.c_str(), text.c_str() + text.size());
}

void ImGuiHud::DrawArt(const VectorIcon& art, const glm::vec2& min, const glm::vec2& max, const Color& tint) {
  const Box b = ToWindow(min, max);
  // Square, centred in the box.
  const float side = std::min(b.max.x - b.min.x, b.max.y - b.min.y);
  if (side <= 0.0f) return;
  // Top left corner of the square: a box 100 by 60 gives side 60 and leaves 20 pixels free left
  // and right. Shape points are fractions of that side with y down, so they need no flip.
  const ImVec2 o((b.min.x + b.max.x - side) * 0.5f, (b.min.y + b.max.y - side) * 0.5f);
  auto at = [&](const glm::vec2& p) { return ImVec2(o.x + p.x * side, o.y + p.y * side); };
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  std::vector<ImVec2> points;
  for (const VectorIcon::Shape& shape : art.shapes) {
    const ImU32 col = ToIm({shape.color.r * tint.r, shape.color.g * tint.g, shape.color.b * tint.b, shape.color.a * tint.a});
    points.clear();
    for (const glm::vec2& p : shape.points) points.push_back(at(p));
    switch (shape.kind) {
      case VectorIcon::Shape::Kind::Polygon: {
        if (points.size() < 3) break;
        // Smoothed edges need the points clockwise on the screen.
        float area = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
          const ImVec2 &a = points[i], &c = points[(i + 1) % points.size()];
          // Shoelace sum, twice the signed area. With y down it is positive for clockwise points:
          // (0,0), (1,0), (1,1) gives 1.
          area += a.x * c.y - c.x * a.y;
        }
        if (area < 0.0f) std::reverse(points.begin(), points.end());
        list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), col);
        break;
      }
      case VectorIcon::Shape::Kind::Circle:
        // `size` is the radius here, the stroke width for lines and the corner rounding for boxes,
        // each as a fraction of the side.
        if (!points.empty()) list->AddCircleFilled(points[0], shape.size * side, col, 0);
        break;
      case VectorIcon::Shape::Kind::Line: {
        const float width = shape.size * side;
        if (points.size() >= 2) list->AddPolyline(points.data(), static_cast<int>(points.size()), col, 0, width);
        // Round ends, so joined strokes show no notch.
        if (!points.empty() && width > 2.0f) {
          list->AddCircleFilled(points.front(), width * 0.5f, col, 0);
          list->AddCircleFilled(points.back(), width * 0.5f, col, 0);
        }
        break;
      }
      case VectorIcon::Shape::Kind::Box:
        if (points.size() >= 2)
          list->AddRectFilled({std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y)},
                              {std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y)}, col,
                              shape.size * side);
        break;
    }
  }
}

void ImGuiHud::Image(const std::shared_ptr<const Sprite>& sprite, const glm::vec2& min, const glm::vec2& max,
                     const Color& tint) {
  if (!sprite) return;
  // Vector art stays square and needs no texture, while a bitmap is stretched over the whole box.
  if (sprite->art) {
    DrawArt(*sprite->art, min, max,
            {tint.r * sprite->tint.r, tint.g * sprite->tint.g, tint.b * sprite->tint.b, tint.a * sprite->tint.a});
    return;
  }
  const unsigned tex = textures_.Get(sprite);
  const Color c(tint.r * sprite->tint.r, tint.g * sprite->tint.g, tint.b * sprite->tint.b, tint.a * sprite->tint.a);
  const Box b = ToWindow(min, max);
  ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)),
                                           {b.min.x, b.min.y}, {b.max.x, b.max.y}, {0, 0}, {1, 1}, ToIm(c));
}

bool ImGuiHud::Button(const std::string& label, const glm::vec2& min, const glm::vec2& max, const Color& color) {
  const Box b = ToWindow(min, max);
  buttons_.push_back(b);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool over = mouse.x >= b.min.x && mouse.x <= b.max.x && mouse.y >= b.min.y && mouse.y <= b.max.y;
  // The press is matched by label and window position, so equal labels at different places stay
  // apart. A button that moves between press and release gets another id and loses the click.
  const std::string id = label + "@" + std::to_string(static_cast<int>(b.min.x)) + "," +
                         std::to_string(static_cast<int>(b.min.y));
  if (over && ImGui::IsMouseClicked(0)) pressed_ = id;
  const bool held = pressed_ == id && ImGui::IsMouseDown(0);
  // A click needs press and release over the same button. Letting go outside cancels it, though
  // the button still looks held until then.
  const bool clicked = over && pressed_ == id && ImGui::IsMouseReleased(0);
  const float rounding = std::min(b.max.y - b.min.y, b.max.x - b.min.x) * 0.2f;
  Rect(min, max, held ? Shade(color, 0.8f) : over ? Shade(color, 1.1f) : color, rounding);
  const float size = std::min(28.0f, (b.max.y - b.min.y) * 0.5f);
  Text((min + max) * 0.5f, label, Color::White(), size, TextLabel::Alignment::Center);
  return clicked;
}

void ImGuiHud::ProgressBar(const glm::vec2& min, const glm::vec2& max, float fraction, const Color& fill,
                           const Color& back) {
  // clamp would let NaN through, so a fraction such as 0/0 is drawn as an empty bar. Infinity also
  // ends at 0.
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  const glm::vec2 lo = glm::min(min, max), hi = glm::max(min, max);
  Rect(lo, hi, back, 0.0f);
  if (f > 0.0f) Rect(lo, {lo.x + (hi.x - lo.x) * f, hi.y}, fill, 0.0f);
}

void ImGuiHud::DrawTextLabels(Scene& scene, const SceneRenderer& /*renderer*/) {
  // World labels with their icons and bars, laid out so that none covers another.
  if (const Camera* camera = Camera::Main(); camera && camera->IsActiveAndEnabled()) {
    std::vector<WorldLabel> labels = WorldLabels::Collect(scene, *camera, *this);
    // Clear of the menus and buttons of the interface (as last drawn: they stand still).
    std::vector<std::pair<glm::vec2, glm::vec2>> taken;
    // Back to painter coordinates, where the lower window edge becomes the minimum y.
    for (const Box& b : lastButtons_) taken.push_back({{b.min.x, screen_.y - b.max.y}, {b.max.x, screen_.y - b.min.y}});
    WorldLabels::LayOut(labels, screen_, taken);
    WorldLabels::Draw(*this, labels, kLabelBarFill);
    // Only labels that got a place are recorded for AreaFree, so this method has to run before
    // panels that ask for free room.
    for (const WorldLabel& l : labels)
      if (l.at) labels_.push_back({*l.at, *l.at + l.size});
  }
  // Screen texts at their pixel place; texts of screen menus are drawn by HUD panels.
  const int interfaceLayer = InterfaceLayer::Lookup();
  for (TextLabel* label : Registry<TextLabel>::Of(scene).Members()) {
    if (Registry<TextLabel>::Hidden(*label)) continue;
    if (label->IsWorldSpace() || !label->Enabled() || label->Text().empty() || label->Alpha() <= 0.003f) continue;
    if (InterfaceLayer::Holds(label->Object(), interfaceLayer)) continue;
    const glm::vec3 p = label->GetTransform().Position();
    Text({p.x, p.y}, label->Text(), label->GetColor(), label->FontSize() * InterfaceScale(), label->GetAlignment());
  }
}

void ImGuiHud::DrawPanels(Scene& scene) {
  std::vector<HudPanel*> panels;
  for (HudPanel* p : Registry<HudPanel>::Of(scene).Live())
    if (p->Enabled()) panels.push_back(p);
  // Lower orders are drawn first and end up underneath; panels of equal order keep the registry's
  // sequence.
  std::stable_sort(panels.begin(), panels.end(), [](const HudPanel* a, const HudPanel* b) { return a->order < b->order; });
  // A panel may destroy things; keep going with weak handles.
  std::vector<Ref<HudPanel>> refs(panels.begin(), panels.end());
  // Each handle is resolved just before use, since an earlier panel may have destroyed or disabled
  // this one. Panels added during the loop wait for the next call.
  for (auto& ref : refs)
    if (HudPanel* p = ref.Get(); p && p->IsActiveAndEnabled()) p->OnHud(*this);
}

void ImGuiHud::DrawJoystick(const PointerJoystick& stick) {
  if (!stick.Held()) return;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const glm::vec2 o = stick.Origin();
  const glm::vec2 a = stick.Axes() * stick.radius;
  list->AddCircleFilled({o.x, o.y}, stick.radius, IM_COL32(255, 255, 255, 40), 48);
  list->AddCircle({o.x, o.y}, stick.radius, IM_COL32(255, 255, 255, 140), 48, 3.0f);
  // The origin is in window points, but positive y axes mean up, hence the minus: axes (0, 1) with
  // radius 80 put the knob 80 pixels above the origin.
  list->AddCircleFilled({o.x + a.x, o.y - a.y}, stick.radius * 0.4f, IM_COL32(255, 255, 255, 170), 32);
}

}  // namespace engine
