// A review prompt that opens the app's listing page in the app store.
#include "analytics/CustomReviews.h"

#include "engine/log/Log.h"
#include "engine/services/UrlOpener.h"
#include "engine/storage/SettingsStore.h"

// Show starts a routine that waits one frame, opens the listing address built from the stored app
// id, and then raises the completed result without waiting for anything the player does on the
// page.
std::string CustomReviews::urlMarket() {
  const std::string appId = engine::Prefs().GetString(APP_ID_SETTING, DEFAULT_APP_ID);
  // Encoding keeps an id containing & or = from adding parameters to the query.
  return std::string(STORE_ORIGIN) + "/store/apps/details?id=" + engine::UrlOpener::EncodeQueryValue(appId);
}

void CustomReviews::Show() { StartRoutine(OpenListing()); }

engine::Routine CustomReviews::OpenListing() {
  engine::Log::Info("Start RequestReviewFlow");
  co_await engine::NextFrame();
  engine::UrlOpener::Current().Open(urlMarket());
  if (!OnResultStart.Empty()) OnResultStart.Raise(kCompletedResult);
}
