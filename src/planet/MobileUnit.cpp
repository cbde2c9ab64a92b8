/*
 * Moves a unit along a path in a routine. Each leg interpolates from where the unit stands to the
 * next tile's face centre, and the moving flag stays up until the stack is empty.
 */
#include "planet/MobileUnit.h"

#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

void MobileUnit::moveOnPath(TilePath path) {
  if (path.empty()) return;
  StartRoutine(Walk(std::move(path)));
}

engine::Routine MobileUnit::Walk(TilePath path) {
  engine::Transform& self = GetTransform();
  moving = true;
  // The top is the tile the unit starts from, so it is recorded and dropped, not walked to.
  currentTile = path.top();
  path.pop();
  glm::vec3 lastPos = self.Position();
  while (!path.empty()) {
    engine::Ref<Tile> next = path.top();
    path.pop();
    const glm::vec3 from = self.Position();
    float t = 0.0f;
    do {
      // With moveSpeed 2, t gains 2 per second, so a leg takes half a second whatever its length.
      t += engine::Time::DeltaTime() * moveSpeed;
      const glm::vec3 target = next ? next->FaceCenter() : from;
      const glm::vec3 position = engine::math::Slerp(from, target, t);
      const glm::vec3 planet = parentPlanet ? parentPlanet->GetTransform().Position() : glm::vec3(0.0f);
      self.SetPosition(position);
      self.SetRotation(engine::math::LookRotation(position - lastPos, position - planet));
      lastPos = position;
      co_await engine::Wait(engine::Time::DeltaTime());
    } while (t < 1.0f);
    currentTile = next;
  }
  moving = false;
}
