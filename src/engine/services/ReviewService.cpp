// The app store's in-app review flow and its desktop stand-in.
#include "engine/services/ReviewService.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Held as a bare pointer, so an installed service must stay alive until SetCurrent replaces it or
// is given nullptr.
ReviewService* g_current = nullptr;
}  // namespace

std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::RequestFailed: return "RequestFailed";
    case ReviewErrorCode::LaunchFailed: return "LaunchFailed";
    case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
  }
  return "Unknown";
}

// Completion is polled against the clock: error and ticket are already fixed at construction, and
// only their moment of validity lies ahead.
bool ReviewOperation::IsDone() const { return Time::UnscaledTime() >= readyAt_; }

ReviewService& ReviewService::Current() {
  static DesktopReviewService fallback;
  return g_current ? *g_current : fallback;
}

void ReviewService::SetCurrent(ReviewService* service) { g_current = service; }

std::shared_ptr<ReviewOperation> DesktopReviewService::RequestReviewFlow() {
  ++requests;
  // The delay is read here, so a later SetDelaySeconds affects only operations asked for
  // afterwards.
  const double readyAt = Time::UnscaledTime() + delay_;
  // A LaunchError outcome passes this test and still yields a ticket, so that failure shows up
  // only at the second step.
  if (outcome_ == Outcome::RequestError)
    return std::make_shared<ReviewOperation>(ReviewErrorCode::RequestFailed, std::nullopt, readyAt);
  // Ids count up from 1 and a failed request uses none, so a default ticket's id of 0 is not
  // handed out first.
  return std::make_shared<ReviewOperation>(ReviewErrorCode::NoError, ReviewTicket{nextTicket_++}, readyAt);
}

std::shared_ptr<ReviewOperation> DesktopReviewService::LaunchReviewFlow(const ReviewTicket& /*ticket*/) {
  ++launches;
  const double readyAt = Time::UnscaledTime() + delay_;
  if (outcome_ == Outcome::LaunchError)
    return std::make_shared<ReviewOperation>(ReviewErrorCode::LaunchFailed, std::nullopt, readyAt);
  Log::Info("review flow: no app store on this system, the review dialog is skipped");
  return std::make_shared<ReviewOperation>(ReviewErrorCode::NoError, std::nullopt, readyAt);
}

}  // namespace engine
