// A surface look: a name and a main colour. Copy it to give one renderer its own variant.
#pragma once

#include <string>
#include <utility>

#include "engine/visual/Color.h"

namespace engine {

class Material {
 public:
  Material() = default;
  explicit Material(std::string name, Color color = Color::White()) : name_(std::move(name)), color_(color) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// The main colour.
  Color GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

 private:
  std::string name_;
  Color color_ = Color::White();
};

}  // namespace engine
