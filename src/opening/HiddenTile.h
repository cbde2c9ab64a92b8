// A hex that stays deactivated until it is opened; opening pops it in, spawns its resources and
// plays a haptic. While closed, a raised cover stands in its place: it looks closed and nothing
// walks onto it.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "core/HiddenTileState.h"
#include "core/IVisibility.h"
#include "core/StateSerializable.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

namespace engine {
class SceneObject;
}

class HiddenTile : public engine::Component, public IVisibility, public StateSerializable<HiddenTileState> {
 public:
  /// How far the cover of a closed tile rises above the tile's own top, in planet units.
  static constexpr float kCoverRise = 0.03f;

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

  /// The cover shown while the tile's object is inactive; nullptr before the first closing.
  engine::SceneObject* Cover() const { return cover_.Get(); }
  /// Where what is shown above the tile goes: a little over the cover's top while it stands (so
  /// the price is not half buried in it), else the middle of the tile's face.
  glm::vec3 TopCenter() const;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  /// The pop-in scales only the drawn tile: what stands on it keeps its place and size.
  void ShowAnimationOpen();
  /// Spawns every active spawner on or below the tile, then destroys the spawner's object.
  void FindAndSpawnResources();
  void ShowCover(bool shown);
  void BuildCover();

  bool visibility = false;
  engine::Event<> OpenEvent;
  engine::Ref<engine::SceneObject> cover_;
  float coverRise_ = 0.0f;  // world units above the tile's face
};
