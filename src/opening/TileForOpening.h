// One candidate for opening held by a hex-opening holder: the hidden tile it opens, the tiles
// that must be open before it is offered, and the resources it demands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/Demanding.h"
#include "core/StateSerializable.h"
#include "core/TileForOpeningState.h"
#include "engine/scene/Tracked.h"
#include "opening/Condition.h"

class HiddenTile;
class Tile;

class TileForOpening : public StateSerializable<TileForOpeningState>, public Demanding {
 public:
  engine::Ref<HiddenTile> nextTile;
  std::vector<std::unique_ptr<Condition>> conditions;
  std::vector<engine::Ref<HiddenTile>> tilesForActivation;
  bool isActive = false;
  engine::Ref<Tile> cacheTile;

  TileForOpening() = default;
  TileForOpening(const TileForOpening&) = delete;
  TileForOpening& operator=(const TileForOpening&) = delete;

  /// Appends an authored condition; returns it.
  Condition& AddCondition(ResourceType type, int target);

  bool IsActive() const { return isActive; }
  void SetIsActive(bool active) { isActive = active; }
  /// Every condition, met or not, in order.
  const std::vector<std::unique_ptr<Condition>>& Conditions() const { return conditions; }
  /// A new list of the conditions not yet completed, in order.
  std::vector<Condition*> GetCondition() override;
  /// Every condition as a plain list, in order.
  std::vector<Condition*> AllConditions() const;

  HiddenTile* GetTile() const { return nextTile.Get(); }
  const std::vector<engine::Ref<HiddenTile>>& GetTilesForActivation() const { return tilesForActivation; }
  /// The planet tile on the next tile's object, looked up once; nullptr when there is none.
  Tile* GetCacheTile();
  /// The top-face middle of the next tile's planet tile, on its cover while it is closed (the
  /// object's position without a planet tile).
  glm::vec3 GetPositionTile();
  glm::vec3 GetTileFaceCenter() { return GetPositionTile(); }
  /// The up direction of the next tile's planet tile.
  glm::vec3 GetTileUp();

  /// Every required tile is open (an empty entry counts as open) and every condition completed.
  bool IsCompleted() const;

  TileForOpeningState GetState() const override;
  /// Replaces the conditions with new ones made from the record; a record without conditions
  /// changes nothing.
  void SetState(const TileForOpeningState& state) override;
  /// Candidates are matched by their place in the holder.
  std::string GetId() const override { return {}; }
};
