/*
 * Throws a burst of small objects out of the effect's place and leaves it to tweens to move,
 * shrink and destroy them. OnStart can trigger Play, which counts every play but calls Emit only
 * if the burst has bits and the main camera was recently drawn. The bits of one play share a
 * material, and all effects share one mesh. The random state carries on from play to play.
 */
#include "engine/visual/ParticleEffect.h"

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"

namespace engine {
namespace {

const std::shared_ptr<Mesh>& BitMesh() {
  static const std::shared_ptr<Mesh> mesh = Primitives::Icosphere(0.5f, 0);
  return mesh;
}

// Steps the caller's state and keeps its upper 24 bits, which a float holds exactly, so the result
// cannot round up to 1.
float Next(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.0f;  // [0, 1)
}

}  // namespace

void ParticleEffect::OnStart() {
  if (playOnStart) Play();
  if (removeAfter > 0.0f) {
    Ref<SceneObject> self(&Object());
    tweens::Delay(Object(), removeAfter).OnComplete([self] {
      if (self) self->GetScene().Destroy(self.Get());
    });
  }
}

void ParticleEffect::Play() {
  ++plays_;
  const Camera* view = Camera::Main();
  if (burst.count > 0 && view && view->RecentlyDrawn()) Emit();
}

void ParticleEffect::Emit() {
  const Transform& at = GetTransform();
  const glm::vec3 origin = at.Position();
  const glm::vec3 up = at.Up(), right = at.Right(), forward = at.Forward();
  auto material = std::make_shared<Material>("Particle", burst.color);
  seed_ ^= static_cast<unsigned>(plays_) * 2654435761u;
  for (int i = 0; i < burst.count; ++i) {
    const float turn = 6.2831853f * Next(seed_);
    // Drawing the cosine evenly, not the angle, spreads the directions evenly over the cone's cap:
    // spread 1 gives cosines from 1 down to almost 0, spread 0 gives straight up.
    const float lean = std::acos(1.0f - burst.spread * Next(seed_));  // within the spread's cone
    const glm::vec3 dir = up * std::cos(lean) + (right * std::cos(turn) + forward * std::sin(turn)) * std::sin(lean);
    // 60 to 100 percent of speed times lifetime: the defaults give 1.5 * 0.45 = 0.675, so 0.405 to
    // 0.675 units.
    const float reach = burst.speed * burst.lifetime * (0.6f + 0.4f * Next(seed_));
    SceneObject* bit = GetScene().CreateObject("Particle");
    Transform& t = bit->GetTransform();
    t.SetPosition(origin);
    t.SetLocalScale(glm::vec3(burst.size * (0.7f + 0.6f * Next(seed_))));
    bit->AddComponent<MeshFilter>()->SetMesh(BitMesh());
    bit->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    // Out and a little down again, as if thrown; shrinking to nothing on the way.
    tweens::MoveTo(t, origin + glm::normalize(dir) * reach - up * (0.25f * reach), burst.lifetime)
        .SetEase(Ease::OutSine);
    Ref<SceneObject> handle(bit);
    // Runs as long as the move above, so the bit reaches size zero where its flight ends and is
    // destroyed there.
    tweens::ScaleTo(t, glm::vec3(0.0f), burst.lifetime).SetEase(Ease::InSine).OnComplete([handle] {
      if (handle) handle->GetScene().Destroy(handle.Get());
    });
    ++emitted_;
  }
}

}  // namespace engine
