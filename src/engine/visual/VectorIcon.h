// A picture made of a few flat shapes in a unit square, drawn crisp at any size by whatever shows it.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/visual/Color.h"

namespace engine {

struct VectorIcon {
  /// One flat shape; coordinates are in 0..1 with the origin at the top-left corner (y down).
  struct Shape {
    enum class Kind {
      Polygon,  // a filled convex polygon through `points`
      Circle,   // a filled circle round points[0] of `size` radius
      Line,     // an open polyline through `points`, `size` thick, with round ends
      Box,      // a filled rectangle from points[0] to points[1], corners rounded by `size`
    };
    Kind kind = Kind::Polygon;
    std::vector<glm::vec2> points;
    float size = 0.0f;
    Color color;
  };

  /// A short name of the outline, for telling pictures apart ("log", "heart").
  std::string outline;
  /// Shapes in drawing order, later ones over earlier ones.
  std::vector<Shape> shapes;

  VectorIcon& Polygon(std::vector<glm::vec2> points, const Color& color) {
    shapes.push_back({Shape::Kind::Polygon, std::move(points), 0.0f, color});
    return *this;
  }
  VectorIcon& Circle(const glm::vec2& centre, float radius, const Color& color) {
    shapes.push_back({Shape::Kind::Circle, {centre}, radius, color});
    return *this;
  }
  VectorIcon& Line(std::vector<glm::vec2> points, float thickness, const Color& color) {
    shapes.push_back({Shape::Kind::Line, std::move(points), thickness, color});
    return *this;
  }
  VectorIcon& Box(const glm::vec2& min, const glm::vec2& max, float rounding, const Color& color) {
    shapes.push_back({Shape::Kind::Box, {min, max}, rounding, color});
    return *this;
  }
};

}  // namespace engine
