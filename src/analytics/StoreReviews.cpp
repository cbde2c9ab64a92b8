// A review prompt through the app store's in-app review flow: request a ticket, then launch.
#include "analytics/StoreReviews.h"

#include <string>

#include "engine/log/Log.h"

void StoreReviews::Show() { StartRoutine(RequestReviewFlow()); }

engine::Routine StoreReviews::RequestReviewFlow() {
  engine::Log::Info("Start RequestReviewFlow");
  auto request = client_.RequestReviewFlow();
  // A named awaiter: g++ 12 destroys a capturing temporary inside co_await twice.
  engine::Until requestDone([request] { return request->IsDone(); });
  co_await requestDone;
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
  engine::Until launchDone([launch] { return launch->IsDone(); });
  co_await launchDone;
  ticket_.reset();
  if (launch->Error() != engine::ReviewErrorCode::NoError) {
    engine::Log::Error(std::string(engine::ReviewErrorCodeName(launch->Error())));
    co_return;
  }
  engine::Log::Info("Finish LaunchReviewFlow");
  if (!OnResultStart.Empty()) OnResultStart.Raise(kCompletedResult);
}
