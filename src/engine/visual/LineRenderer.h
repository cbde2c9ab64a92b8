// A line through a list of points; headless, it records the points, the width and the colour.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"

namespace engine {

class LineRenderer : public Component, public Colored {
 public:
  int PositionCount() const { return static_cast<int>(points_.size()); }
  /// Resizes the point list; new points start at the origin. Negative counts give an empty line.
  void SetPositionCount(int count);
  /// Sets one point; an index outside the list is refused with a logged error.
  void SetPosition(int index, const glm::vec3& point);
  /// The point at index, or the origin outside the list.
  glm::vec3 GetPosition(int index) const;
  const std::vector<glm::vec3>& Positions() const { return points_; }

  float Width() const { return width_; }
  void SetWidth(float width) { width_ = width; }
  Color GetColor() const override { return color_; }
  void SetColor(const Color& color) override { color_ = color; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  std::vector<glm::vec3> points_;
  float width_ = 0.1f;
  Color color_ = Color::White();
};

}  // namespace engine
