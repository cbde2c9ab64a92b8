// Sends a "progress" event, with the number of opened tiles, whenever one of its tiles opens.
#pragma once

#include <vector>

#include "analytics/WatchedTile.h"
#include "engine/scene/Component.h"

class ProgressAnalytics : public engine::Component {
 public:
  /// The tiles whose opening counts as progress (set with the scene, before start).
  std::vector<WatchedTile> tiles;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void HandleTileOpened();
};
