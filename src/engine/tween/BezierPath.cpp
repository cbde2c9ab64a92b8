// A chain of cubic Bezier segments that can be walked at constant speed (arc-length parametrised).
#include "engine/tween/BezierPath.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

BezierPath::BezierPath(const glm::vec3& start, const std::vector<glm::vec3>& groups, int samplesPerSegment)
    : start_(start), end_(start), samples_(std::max(1, samplesPerSegment)) {
  for (std::size_t i = 0; i + 2 < groups.size(); i += 3) {
    // The input lists the waypoint before its two control points, while a Segment ends with it.
    // end_ still holds the previous waypoint here.
    segments_.push_back({end_, groups[i + 1], groups[i + 2], groups[i]});
    end_ = groups[i];
  }
  // Two segments of 64 samples need 129 entries. The leading zero also lets Length() read back()
  // on a path without segments.
  cumulative_.reserve(segments_.size() * static_cast<std::size_t>(samples_) + 1);
  cumulative_.push_back(0.0f);
  for (const Segment& s : segments_) {
    glm::vec3 previous = s.from;
    for (int k = 1; k <= samples_; ++k) {
      glm::vec3 p = Evaluate(s, static_cast<float>(k) / static_cast<float>(samples_));
      cumulative_.push_back(cumulative_.back() + glm::distance(previous, p));
      previous = p;
    }
  }
}

glm::vec3 BezierPath::Evaluate(const Segment& s, float u) {
  float v = 1.0f - u;
  return v * v * v * s.from + 3.0f * v * v * u * s.leave + 3.0f * v * u * u * s.enter + u * u * u * s.to;
}

glm::vec3 BezierPath::PointAt(float t) const {
  if (segments_.empty() || t >= 1.0f) return end_;
  // Written as a negation so that NaN also lands on the start.
  if (!(t > 0.0f)) return start_;
  // Find the sample piece holding this length, then the curve parameter inside it.
  float target = t * Length();
  // Finds the first sample beyond the target; the piece ends there. With lengths 0, 1, 3 and
  // target 2 it finds index 2, so piece is 1 and within is 0.5. The clamp below covers a target
  // rounded up to the full length.
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), target);
  std::size_t piece = static_cast<std::size_t>(std::distance(cumulative_.begin(), it));
  piece = std::clamp<std::size_t>(piece, 1, cumulative_.size() - 1) - 1;
  float span = cumulative_[piece + 1] - cumulative_[piece];
  // Coinciding samples give a zero span, which must not be divided by.
  float within = span > 0.0f ? (target - cumulative_[piece]) / span : 0.0f;
  const std::size_t perSegment = static_cast<std::size_t>(samples_);
  float u = (static_cast<float>(piece % perSegment) + within) / static_cast<float>(samples_);
  return Evaluate(segments_[piece / perSegment], u);
}

}  // namespace engine
