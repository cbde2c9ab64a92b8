// A review prompt that opens the app's listing page in the app store.
#pragma once

#include <string>

#include "analytics/Reviews.h"

class CustomReviews : public Reviews {
 public:
  /// Settings key of the app's package identifier; the default below serves when it is not set.
  static constexpr const char* APP_ID_SETTING = "CustomReviews.appId";
  static constexpr const char* DEFAULT_APP_ID = "com.hexplanet.game";
  /// Where the store's listing pages live.
  static constexpr const char* STORE_ORIGIN = "https://store.hexplanet.example";

  /// The listing page: the store's "/store/apps/details" with `id` = the configured app id.
  static std::string urlMarket();

  void Show() override;

 private:
  engine::Routine OpenListing();
};
