// Sends a "progress" event, with the number of opened tiles, whenever one of its tiles opens.
#include "analytics/ProgressAnalytics.h"

#include <algorithm>
#include <string>

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "engine/scene/Scene.h"
#include "engine/services/NumberFormat.h"

// Subscribes one handler to each tile that exists at start and removes it on destruction from
// those still there. The handler is not told which tile opened, so it recounts the open ones each
// time: with three of five open, level is "3".
void ProgressAnalytics::OnStart() {
  for (const WatchedTile& tile : tiles)
    if (tile.Exists()) tile.OpenEvent().Subscribe(this, &ProgressAnalytics::HandleTileOpened);
}

void ProgressAnalytics::OnDestroyed() {
  // A tile may be gone before this component is, and its event can be reached only while it
  // exists.
  for (const WatchedTile& tile : tiles)
    if (tile.Exists()) tile.OpenEvent().Unsubscribe(this, &ProgressAnalytics::HandleTileOpened);
}

void ProgressAnalytics::HandleTileOpened() {
  const auto level = std::count_if(tiles.begin(), tiles.end(), [](const WatchedTile& t) { return t.IsOpen(); });
  AnalyticsTimerService* timer = AnalyticsTimerService::Instance();
  // Without a timer service the event is still sent, with a time of 0.
  const int minutes = timer ? timer->GetCurrentMinutes() : 0;
  SendAnalyticsEvent(AnalyticsEvents::PROGRESS, {{"place_name", engine::ActiveSceneName()},
                                                 {"level", std::to_string(level)},
                                                 {"time", engine::FormatNumber(minutes, "N0")}});
}
