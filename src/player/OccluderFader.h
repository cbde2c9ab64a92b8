// On the camera that shows the character: fades what stands between the view and the character
// (walls at the rims, trees, sources) so it is never hidden; what no longer stands in the way
// comes back. It works only while the camera is drawn.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/MeshRenderer.h"

class OccluderFader : public engine::Component {
 public:
  /// The character; its own parts never fade.
  engine::Ref<engine::SceneObject> target;
  /// Points of the character the view must reach, along its up from its centre: feet, waist, head.
  std::vector<float> targetHeights{-0.6f, 0.0f, 0.7f};
  /// Ground around the character on the view's side, kept in sight too (the play area near it):
  /// points this far out, at the feet's height, straight towards the view and this many degrees
  /// to each side. 0 keeps only the character.
  float groundRadius = 1.5f;
  float groundSpread = 50.0f;
  /// Sight lines stop this short of the character, so the ground it stands on does not count.
  float clearance = 0.3f;
  float fadedAlpha = 0.25f;
  float fadeSeconds = 0.15f;  // from solid to faded, and back
  /// How often the list of what could stand in the way (and where it is) is taken anew.
  float rescanSeconds = 0.25f;

  /// True when the segment a..b (world) crosses one of the renderer's triangles.
  static bool SegmentHits(const engine::MeshRenderer& renderer, const glm::vec3& a, const glm::vec3& b);
  /// Renderers fading or faded now.
  std::vector<engine::MeshRenderer*> Faded() const;

 protected:
  // After the camera rig has placed the camera for this frame.
  void OnAfterFrame() override;
  // Whatever is faded comes back at once.
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  struct Entry {
    engine::Ref<engine::MeshRenderer> renderer;
    bool inTheWay = false;
  };
  struct Candidate {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Bounds bounds;
  };
  void Rescan(const engine::Transform& body);
  void RestoreAll();

  std::vector<Entry> faded_;
  std::vector<Candidate> candidates_;
  float sinceRescan_ = 0.0f;
  bool scanned_ = false;
};
