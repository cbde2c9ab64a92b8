// The spot where the character stands to deliver resources to a demander (a candidate tile or an
// NPC); the target and its up direction are asked anew each time, so a moving demander is followed.
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "core/Demanding.h"
#include "engine/scene/Component.h"

class InputPlace : public engine::Component {
 public:
  using Vector3Supplier = std::function<glm::vec3()>;

  /// Stores the demander and the two suppliers.
  void Init(Demanding* demandingValue, Vector3Supplier targetPosition, Vector3Supplier vectorUp);

  /// The demander delivered to here, or nullptr before Init.
  Demanding* GetDemanding() const { return demanding; }
  /// Where delivered copies fly to, now; the place's own position before Init.
  glm::vec3 TargetPosition() const;
  /// The up direction copies land along, now; the place's own up before Init.
  glm::vec3 VectorUp() const;

 private:
  Demanding* demanding = nullptr;
  Vector3Supplier targetPositionSupplier;
  Vector3Supplier vectorUpSupplier;
};
