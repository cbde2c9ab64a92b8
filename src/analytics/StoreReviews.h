// A review prompt through the app store's in-app review flow: request a ticket, then launch.
#pragma once

#include <optional>

#include "analytics/Reviews.h"
#include "engine/services/ReviewService.h"

class StoreReviews : public Reviews {
 public:
  /// The client is the review service installed when the prompt is created.
  StoreReviews() : client_(engine::ReviewService::Current()) {}

  void Show() override;

 private:
  engine::Routine RequestReviewFlow();
  engine::Routine LaunchReviewFlow();

  engine::ReviewService& client_;
  std::optional<engine::ReviewTicket> ticket_;
};
