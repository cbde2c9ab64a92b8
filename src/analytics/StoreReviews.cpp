// A review prompt through the app store's in-app review flow: request a ticket, then launch.
#include "analytics/StoreReviews.h"

#include <string>

#include "engine/log/Log.h"

void StoreReviews::Show() { StartRoutine(RequestReviewFlow()); }

engine::Routine StoreReviews::RequestReviewFlow() {
  engine::Log::Info("Start RequestReviewFlow");
  auto request = client_.RequestReviewFlow();
  co_await engine::Until([request] { return request->IsDone(); });
  ticket_.reset();
  if (request->Error() != engine::ReviewErrorCode::NoError) {
    engine::Log::Error(std::string(engine::ReviewErrorCodeName(request->Error())));
    co_return;
  }
  ticket_ = request->Ticket();
  engine::Log::Info("Finish RequestReviewFlow");
  StartRoutine(LaunchReviewFlow());
}

engine::Routine StoreReviews::LaunchReviewFlow() {
  engine::Log::Info("Start LaunchReviewFlow");
  auto launch = client_.LaunchReviewFlow(ticket_.value_or(engine::ReviewTicket{}));
  co_await engine::Until([launch] { return launch->IsDone(); });
  ticket_.reset();
  if (launch->Error() != engine::ReviewErrorCode::NoError) {
    engine::Log::Error(std::string(engine::ReviewErrorCodeName(launch->Error())));
    co_return;
  }
  engine::Log::Info("Finish LaunchReviewFlow");
  if (!OnResultStart.Empty()) OnResultStart.Raise(kCompletedResult);
}
