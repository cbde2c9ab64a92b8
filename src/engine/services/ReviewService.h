// The app store's in-app review flow: request a ticket, then launch the dialog with it. Each step
// is an asynchronous operation that ends with an error code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

enum class ReviewErrorCode { NoError, RequestFailed, LaunchFailed, ServiceUnavailable };

/// The code's name as written to the error log ("RequestFailed").
std::string_view ReviewErrorCodeName(ReviewErrorCode code);

/// Permission to show the review dialog once.
struct ReviewTicket {
  std::uint64_t id = 0;
};

/// One request or launch under way; routines wait until IsDone().
class ReviewOperation {
 public:
  /// Done at once or when the unscaled clock reaches `readyAt` (seconds since start).
  explicit ReviewOperation(ReviewErrorCode error, std::optional<ReviewTicket> ticket = std::nullopt,
                           double readyAt = 0.0)
      : error_(error), ticket_(ticket), readyAt_(readyAt) {}

  bool IsDone() const;
  /// Meaningful once done.
  ReviewErrorCode Error() const { return error_; }
  /// The ticket a successful request returns.
  const std::optional<ReviewTicket>& Ticket() const { return ticket_; }

 private:
  ReviewErrorCode error_;
  std::optional<ReviewTicket> ticket_;
  double readyAt_;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
  virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewTicket& ticket) = 0;

  /// The service in use; the desktop stand-in (every step succeeds) until one is installed.
  static ReviewService& Current();
  /// Not owned; nullptr restores the stand-in.
  static void SetCurrent(ReviewService* service);
};

/// Desktop stand-in: no store, so the outcome is configured. Each step completes `delaySeconds`
/// of unscaled time after it was asked for.
class DesktopReviewService : public ReviewService {
 public:
  enum class Outcome { Success, RequestError, LaunchError };

  explicit DesktopReviewService(Outcome outcome = Outcome::Success, double delaySeconds = 0.0)
      : outcome_(outcome), delay_(delaySeconds) {}

  void SetOutcome(Outcome outcome) { outcome_ = outcome; }
  Outcome GetOutcome() const { return outcome_; }
  void SetDelaySeconds(double seconds) { delay_ = seconds; }

  std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewTicket& ticket) override;

  int requests = 0;  // steps asked for, for tests and diagnostics
  int launches = 0;

 private:
  Outcome outcome_;
  double delay_;
  std::uint64_t nextTicket_ = 1;
};

}  // namespace engine
