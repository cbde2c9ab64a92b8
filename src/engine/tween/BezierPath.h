// A chain of cubic Bezier segments that can be walked at constant speed (arc-length parametrised).
#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class BezierPath {
 public:
  /// Builds the path from `start` through `groups`, read three points at a time: the next
  /// waypoint, the control point leaving the previous point, the control point entering this
  /// waypoint. A trailing incomplete group is ignored. Each segment's length is measured in
  /// `samplesPerSegment` straight pieces (more pieces, steadier speed).
  BezierPath(const glm::vec3& start, const std::vector<glm::vec3>& groups, int samplesPerSegment = 64);

  /// Measured length of the whole path.
  float Length() const { return cumulative_.back(); }
  std::size_t SegmentCount() const { return segments_.size(); }
  /// The point reached after fraction `t` of the length (t limited to [0, 1]); exactly the start
  /// at 0 and exactly the last waypoint at 1.
  glm::vec3 PointAt(float t) const;

 private:
  struct Segment {
    glm::vec3 from, leave, enter, to;
  };
  static glm::vec3 Evaluate(const Segment& s, float u);

  std::vector<Segment> segments_;
  std::vector<float> cumulative_;  // length up to each sample, over every segment in order
  glm::vec3 start_;
  glm::vec3 end_;
  int samples_;
};

}  // namespace engine
