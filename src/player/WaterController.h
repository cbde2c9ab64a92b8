// A water zone: the character swimming in it drowns once its clock runs out.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Tracked.h"

class Player;

class WaterController : public engine::Component {
 public:
  bool isPlayer = false;
  engine::Ref<Player> player;
  float timer = 10.0f;
  float secsForDie = 10.0f;

  /// The character's object starts the drowning clock from the full time; nullptr stops it.
  /// Objects not tagged "Player" are ignored.
  void StartTimer(engine::SceneObject* obj);

 protected:
  void OnStart() override;
  void OnFrame() override;
};
