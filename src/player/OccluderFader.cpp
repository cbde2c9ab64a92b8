/*
 * Draws sight lines from the camera to points on and around the character, tests them against a
 * list of candidates that is refreshed now and then, and steps the fade of what blocks them. The
 * state between frames lives in faded_: its marks are cleared first, the tests set them again for
 * blockers, and a last loop moves each entry toward its goal and drops those that are solid again.
 * When the tests are skipped the marks stay clear, so everything eases back.
 */
#include "player/OccluderFader.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshFilter.h"

namespace {

/// Whether the segment p + t*d (t in 0..1) passes through the box lo..hi.
bool SegmentCrossesBox(const glm::vec3& p, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Dividing by a near-zero component would be useless; a segment that runs along this axis'
    // faces must already start between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
      continue;
    }
    // Each axis narrows the stretch of t inside the box. With p 0, d 10 and faces at 2 and 4 it is
    // 0.2..0.4; if another axis then gives 0.5..0.7, nothing is left and the segment misses.
    float a = (lo[i] - p[i]) / d[i], b = (hi[i] - p[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

/// Whether the segment p + t*d (t in 0..1) crosses the triangle, from either side.
bool SegmentCrossesTriangle(const glm::vec3& p, const glm::vec3& d, const glm::vec3& v0, const glm::vec3& v1,
                            const glm::vec3& v2) {
  // Solves p + t*d = v0 + u*e1 + v*e2. The point lies in the triangle when u and v are not
  // negative and add up to at most 1; taking the absolute value of det accepts both faces.
  const glm::vec3 e1 = v1 - v0, e2 = v2 - v0;
  const glm::vec3 h = glm::cross(d, e2);
  const float det = glm::dot(e1, h);
  if (std::fabs(det) < 1e-12f) return false;  // parallel, or a sliver
  const float inv = 1.0f / det;
  const glm::vec3 s = p - v0;
  const float u = glm::dot(s, h) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float t = glm::dot(e2, q) * inv;
  return t >= 0.0f && t <= 1.0f;
}

}  // namespace

bool OccluderFader::SegmentHits(const engine::MeshRenderer& renderer, const glm::vec3& a, const glm::vec3& b) {
  auto* filter = renderer.GetComponent<engine::MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->GetMesh().get() : nullptr;
  if (!mesh || mesh->vertices.empty()) return false;
  // Cheap refusal in the world first, then the triangles in the mesh's own space.
  const engine::Bounds world = renderer.WorldBounds();
  if (!SegmentCrossesBox(a, b - a, world.Min(), world.Max())) return false;
  // As drawn: a tile popping in is drawn smaller than its transform says.
  if (!(renderer.DrawScale() > 0.0f)) return false;
  // Moving the two end points into mesh space once is cheaper than moving each vertex out. Both go
  // through the same matrix, so t still runs 0..1 from a to b.
  const glm::mat4 toLocal = glm::inverse(renderer.DrawMatrix());
  const glm::vec3 p = glm::vec3(toLocal * glm::vec4(a, 1.0f));
  const glm::vec3 d = glm::vec3(toLocal * glm::vec4(b, 1.0f)) - p;
  const auto& v = mesh->vertices;
  const auto& tri = mesh->triangles;
  const auto n = static_cast<int>(v.size());
  for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
    const int i0 = tri[t], i1 = tri[t + 1], i2 = tri[t + 2];
    // Skips a triangle whose indices fall outside the vertex list, which would read past its end.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
    if (SegmentCrossesTriangle(p, d, v[i0], v[i1], v[i2])) return true;
  }
  return false;
}

std::vector<engine::MeshRenderer*> OccluderFader::Faded() const {
  std::vector<engine::MeshRenderer*> out;
  for (const Entry& e : faded_)
    if (engine::MeshRenderer* r = e.renderer.Get()) out.push_back(r);
  return out;
}

void OccluderFader::OnAfterFrame() {
  for (Entry& e : faded_) e.inTheWay = false;
  engine::SceneObject* character = target.Get();
  // Fading only shows on screen: headless, or while nothing draws, there is nothing to look at.
  const engine::Camera* view = GetComponent<engine::Camera>();
  if (character && character->ActiveInHierarchy() && view && view->RecentlyDrawn()) {
    const glm::vec3 eye = GetTransform().Position();
    const engine::Transform& body = character->GetTransform();
    std::vector<std::pair<glm::vec3, glm::vec3>> sights;
    glm::vec3 lo = eye, hi = eye;
    std::vector<glm::vec3> points;
    for (float h : targetHeights) points.push_back(body.Position() + body.Up() * h);
    const glm::vec3 up = body.Up();
    const glm::vec3 toEye = eye - body.Position();
    // Taking out the part along up leaves the direction to the camera over the ground. It shrinks
    // to nothing when the camera is straight overhead, and then no ground points are added.
    const glm::vec3 flat = toEye - up * glm::dot(toEye, up);
    if (groundRadius > 0.0f && !targetHeights.empty() && glm::length(flat) > 1e-4f) {
      const glm::vec3 towards = glm::normalize(flat);
      const glm::vec3 side = glm::cross(up, towards);
      // The first height is taken as the feet, so the order of targetHeights matters.
      const glm::vec3 feet = body.Position() + up * targetHeights.front();
      for (float degrees : {-groundSpread, 0.0f, groundSpread}) {
        const float a = glm::radians(degrees);
        // With radius 1.5 and spread 50, the side points lie about 0.96 towards the camera and
        // 1.15 to either side.
        points.push_back(feet + (towards * std::cos(a) + side * std::sin(a)) * groundRadius);
      }
    }
    for (const glm::vec3& point : points) {
      const glm::vec3 toPoint = point - eye;
      const float length = glm::length(toPoint);
      if (length <= clearance) continue;
      // Shortens the line by clearance: at length 10 and clearance 0.3 it is scaled by 0.97.
      // Points closer than clearance get no line, which also avoids dividing by zero.
      const glm::vec3 end = eye + toPoint * ((length - clearance) / length);
      sights.emplace_back(eye, end);
      // Grows one box around all the sight lines, so that most distant candidates can be refused
      // with a single comparison below.
      lo = glm::min(lo, end);
      hi = glm::max(hi, end);
    }
    sinceRescan_ += engine::Time::DeltaTime();
    if (!scanned_ || sinceRescan_ >= rescanSeconds) Rescan(body);
    for (const Candidate& c : candidates_) {
      engine::MeshRenderer* r = c.renderer.Get();
      if (!r || !r->Enabled()) continue;
      // Skip at once what lies away from every sight line.
      if (glm::any(glm::lessThan(c.bounds.Max(), lo)) || glm::any(glm::greaterThan(c.bounds.Min(), hi))) continue;
      if (!r->IsActiveAndEnabled()) continue;  // closed since the last scan
      bool inTheWay = false;
      for (const auto& [from, to] : sights)
        if (SegmentHits(*r, from, to)) {
          inTheWay = true;
          break;
        }
      if (!inTheWay) continue;
      // Reuses the existing entry, so a renderer is listed once and its fade is stepped once per
      // frame.
      auto it = std::find_if(faded_.begin(), faded_.end(), [r](const Entry& e) { return e.renderer.Get() == r; });
      if (it == faded_.end()) faded_.push_back({r, true});
      else it->inTheWay = true;
    }
  }
  // The step covers the whole range in fadeSeconds: with the defaults and a 0.03 second frame it
  // is 0.75 * 0.03 / 0.15 = 0.15, five frames from solid to faded. A fadeSeconds of 0 gives a step
  // of 1, which gets there at once.
  const float step = fadeSeconds > 0.0f ? (1.0f - fadedAlpha) * engine::Time::DeltaTime() / fadeSeconds : 1.0f;
  for (Entry& e : faded_) {
    engine::MeshRenderer* r = e.renderer.Get();
    if (!r) continue;
    const float goal = e.inTheWay ? fadedAlpha : 1.0f;
    const float now = r->Fade();
    r->SetFade(now < goal ? std::min(goal, now + step) : std::max(goal, now - step));
  }
  // Runs after the fades are written, so an entry leaves only once its renderer has been set back
  // to solid. The test for a vanished renderer must come first, as the rest dereferences it.
  std::erase_if(faded_, [](const Entry& e) { return !e.renderer || (!e.inTheWay && e.renderer->Fade() >= 1.0f); });
}

void OccluderFader::Rescan(const engine::Transform& body) {
  scanned_ = true;
  sinceRescan_ = 0.0f;
  candidates_.clear();
  using Renderers = engine::Registry<engine::MeshRenderer>;
  for (engine::MeshRenderer* r : Renderers::Of(GetScene()).Members()) {
    if (Renderers::Hidden(*r) || r->GetTransform().IsChildOf(body)) continue;
    engine::Bounds b = r->WorldBounds();
    b.extents += glm::vec3(0.25f);  // what moves a little between scans still counts
    candidates_.push_back({r, b});
  }
}

// Sets fades straight to solid, because no later frame would ease them back. Clearing scanned_
// forces a fresh scan on the next use, and a second call finds empty lists and changes nothing.
void OccluderFader::RestoreAll() {
  for (Entry& e : faded_)
    if (engine::MeshRenderer* r = e.renderer.Get()) r->SetFade(1.0f);
  faded_.clear();
  candidates_.clear();
  scanned_ = false;
}

void OccluderFader::OnDeactivated() { RestoreAll(); }

void OccluderFader::OnDestroyed() { RestoreAll(); }
