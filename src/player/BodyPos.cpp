/*
 * Looks the planet up by tag once, at creation; if it or the rigidbody is missing, each physics
 * step does nothing instead of pulling.
 */
#include "player/BodyPos.h"

#include "core/Constants.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

void BodyPos::OnCreate() {
  if (engine::SceneObject* holder = GetScene().FindWithTag(Constants::Tags::PLANET))
    planet = holder->GetComponent<PlanetGrav>();
  if (!planet) engine::Log::Warning("BodyPos " + Name() + ": no PlanetGrav on an object tagged Planet");
  rigidbody = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rigidbody.Get()) {
    body->SetUseGravity(false);
    body->SetFreezeRotation(true);
  }
}

void BodyPos::OnPhysicsStep() {
  if (planet && rigidbody) planet->Attract(*rigidbody);
}
