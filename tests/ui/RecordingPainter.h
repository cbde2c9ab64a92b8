// A HUD painter that records what panels draw and releases the pointer where a test says.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/visual/HudPainter.h"

struct PaintCall {
  enum class Kind { Rect, Text, Image, Button, Bar };
  Kind kind;
  glm::vec2 min{0.0f}, max{0.0f};  // a text's anchor is both
  std::string text;                // text, button label or sprite name
  engine::Color color;
  float fraction = 0.0f;
  glm::vec2 Centre() const { return (min + max) * 0.5f; }
};

class RecordingPainter : public engine::HudPainter {
 public:
  glm::vec2 screen{1280.0f, 720.0f};
  /// Where the pointer is released in the next frame drawn, if anywhere.
  std::optional<glm::vec2> release;
  /// Where the pointer rests, if over the window.
  std::optional<glm::vec2> pointer;
  std::optional<glm::vec2> Pointer() const override { return pointer; }
  /// Letter keys that go down in the next frame drawn.
  std::string keys;
  bool KeyPressed(char letter) const override { return keys.find(letter) != std::string::npos; }
  /// World points that the 3D view covers.
  std::vector<glm::vec3> covered;
  std::vector<PaintCall> calls;

  std::vector<PaintCall> Of(PaintCall::Kind kind) const {
    std::vector<PaintCall> out;
    for (const PaintCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const PaintCall& c : Of(PaintCall::Kind::Text)) out.push_back(c.text);
    return out;
  }

  glm::vec2 ScreenSize() const override { return screen; }
  bool Occluded(const glm::vec3& world) const override {
    for (const glm::vec3& p : covered)
      if (glm::distance(p, world) < 1e-3f) return true;
    return false;
  }
  void Rect(const glm::vec2& min, const glm::vec2& max, const engine::Color& color, float) override {
    calls.push_back({PaintCall::Kind::Rect, min, max, "", color});
  }
  void Text(const glm::vec2& anchor, const std::string& text, const engine::Color& color, float,
            engine::TextLabel::Alignment) override {
    calls.push_back({PaintCall::Kind::Text, anchor, anchor, text, color});
  }
  glm::vec2 TextSize(const std::string& text, float size) const override {
    return {static_cast<float>(text.size()) * size * 0.5f, size};
  }
  void Image(const std::shared_ptr<const engine::Sprite>& sprite, const glm::vec2& min, const glm::vec2& max,
             const engine::Color& tint) override {
    calls.push_back({PaintCall::Kind::Image, min, max, sprite ? sprite->name : "", tint});
  }
  bool Button(const std::string& label, const glm::vec2& min, const glm::vec2& max, const engine::Color& color) override {
    calls.push_back({PaintCall::Kind::Button, min, max, label, color});
    return release && release->x >= min.x && release->x <= max.x && release->y >= min.y && release->y <= max.y;
  }
  void ProgressBar(const glm::vec2& min, const glm::vec2& max, float fraction, const engine::Color& fill,
                   const engine::Color&) override {
    calls.push_back({PaintCall::Kind::Bar, min, max, "", fill, fraction});
  }

  /// Starts a new frame's record.
  void Clear() { calls.clear(); }
};
