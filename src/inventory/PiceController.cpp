// One group of loose pieces of a resource source: held in place while the source is whole, thrown
// off with a random push when the source's stock falls past the group's threshold.
#include "inventory/PiceController.h"

#include "core/Constants.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/services/Random.h"
#include "engine/tween/Tweens.h"

namespace {

// Lets a group of rigid bodies be thrown off and put back again and again. OnCreate collects the
// bodies below the group and records their local placement, AddForces detaches and pushes them,
// and SetDefaultPositions undoes that. The placement lists are matched to the bodies by index, so
// they have to be filled together. Recording has to come before the first throw, which changes
// each piece's parent, position and scale.
void EnableMeshCollider(engine::Rigidbody& body, bool enabled) {
  if (auto* mesh = body.GetComponent<engine::MeshCollider>()) mesh->SetEnabled(enabled);
}

}  // namespace

void PiceController::OnCreate() {
  // GetDefaultPositions appends, so all four lists start empty to keep their indexes in step.
  picesList.clear();
  defaultPositions.clear();
  defaultScale.clear();
  defaultRotations.clear();
  for (engine::Rigidbody* body : Object().GetComponentsInChildren<engine::Rigidbody>(true)) picesList.emplace_back(body);
  GetDefaultPositions();
  int layer = engine::Layers::NameToLayer(Constants::Layers::PICES);
  // A negative number means that the layer name is not known yet; if registering fails too, the
  // pieces keep their present layer.
  if (layer < 0) layer = engine::Layers::Register(Constants::Layers::PICES);
  for (auto& body : picesList)
    if (body && layer >= 0) body->Object().SetLayer(layer);
}

void PiceController::GetDefaultPositions() {
  for (auto& body : picesList) {
    if (!body) continue;
    const engine::Transform& t = body->GetTransform();
    defaultPositions.push_back(t.LocalPosition());
    defaultRotations.push_back(t.LocalRotation());
    defaultScale.push_back(t.LocalScale());
  }
}

void PiceController::SetDefaultPositions() {
  for (std::size_t i = 0; i < picesList.size() && i < defaultPositions.size(); ++i) {
    engine::Rigidbody* body = picesList[i].Get();
    if (!body) continue;
    EnableMeshCollider(*body, false);
    engine::Transform& t = body->GetTransform();
    // The parent comes first, because the local scale, position and rotation set next are relative
    // to it.
    t.SetParent(&GetTransform(), false);
    t.SetLocalScale(defaultScale[i]);
    t.SetLocalPosition(defaultPositions[i]);
    t.SetLocalRotation(defaultRotations[i]);
    body->SetKinematic(true);
    // A finished throw leaves the piece hidden, so it has to be switched on again here.
    body->Object().SetActive(true);
  }
}

void PiceController::AddForces() {
  const glm::vec3 up = GetTransform().Up();
  const glm::vec3 forward = GetTransform().Forward();
  const glm::vec3 right = GetTransform().Right();
  for (auto& ref : picesList) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    EnableMeshCollider(*body, true);
    engine::Transform& t = body->GetTransform();
    t.SetParent(nullptr, true);
    // A kinematic body does not respond to forces, so this must come before the push and the spin.
    body->SetKinematic(false);

    // The upward part is at least 1 and the sideways part at most about 0.71 (0.5 on both axes),
    // so a piece leaves at 54 degrees or more above the group's own horizontal plane.
    const float r1 = engine::Random::Range(1.0f, 3.0f);
    const float r2 = engine::Random::Range(-0.5f, 0.5f);
    const float r3 = engine::Random::Range(-0.5f, 0.5f);
    body->AddForce(up * r1 + forward * r2 + right * r3, engine::ForceMode::Impulse);
    const float t1 = engine::Random::Range(-0.05f, 0.05f);
    const float t2 = engine::Random::Range(-0.05f, 0.05f);
    const float t3 = engine::Random::Range(-0.05f, 0.05f);
    body->AddTorque(glm::vec3(0, 1, 0) * t1 + glm::vec3(0, 0, 1) * t2 + glm::vec3(1, 0, 0) * t3,
                    engine::ForceMode::Impulse);

    // The callback runs 3 s later, when the piece may be gone, so it holds a tracked reference and
    // tests it. The piece is hidden, not destroyed, so that SetDefaultPositions can use it again.
    engine::tweens::ScaleTo(t, glm::vec3(0.01f), 3.0f).OnComplete([ref] {
      if (engine::Rigidbody* piece = ref.Get()) {
        piece->SetKinematic(true);
        piece->Object().SetActive(false);
      }
    });
  }
}
