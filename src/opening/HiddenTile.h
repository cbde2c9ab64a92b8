// A hex that stays deactivated until it is opened; opening pops it in, spawns its resources and
// plays a haptic.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "core/HiddenTileState.h"
#include "core/IVisibility.h"
#include "core/StateSerializable.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

class HiddenTile : public engine::Component, public IVisibility, public StateSerializable<HiddenTileState> {
 public:
  float freq = 1.0f;

  /// Whether the tile is open.
  bool Visibility() const override { return visibility; }
  /// Activates (true) or deactivates the object every time; a first opening also raises
  /// OpenEvent and pops the tile in, then spawns its resources and plays the haptic.
  void SetVisibility(bool visible) override;

  HiddenTileState GetState() const override;
  /// Throws StateIdError for another tile's record; an open record activates the tile and spawns
  /// its resources at once, without animation, event or haptic.
  void SetState(const HiddenTileState& state) override;
  std::string GetId() const override { return Name(); }

  void SubscribeOpenEvent(engine::Callback<> callback) { OpenEvent.Subscribe(std::move(callback)); }
  void UnsubscribeOpenEvent(const engine::Callback<>& callback) { OpenEvent.Unsubscribe(callback); }

 private:
  void ShowAnimationOpen();
  /// Spawns every active spawner on or below the tile, then destroys the spawner's object.
  void FindAndSpawnResources();

  bool visibility = false;
  glm::vec3 oldScale{1.0f};
  engine::Event<> OpenEvent;
};
