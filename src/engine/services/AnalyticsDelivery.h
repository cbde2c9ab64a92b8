// Delivers the analytics outbox to a collector over HTTP(S): batches of JSON lines in one POST,
// on a worker thread of its own, with retries and backoff. Lines leave the outbox only once the
// collector has taken them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

/// Why an endpoint may not be used; the text names no part of the URL (it may hold secrets).
/// Empty when `url` is an https:// URL, or http:// on localhost, 127.0.0.1 or [::1].
std::string EndpointProblem(std::string_view url);

struct DeliveryConfig {
  std::string endpoint;  // checked with EndpointProblem
  std::string apiKey;    // sent in the "X-Api-Key" header only
  std::string userAgent = "hexplanet";
  std::size_t maxEvents = 500;          // per request
  std::size_t maxBytes = 512 * 1024;    // per request, before compression
  double firstRetrySeconds = 1.0;       // doubled with each failure in a row...
  double maxRetrySeconds = 300.0;       // ...up to this
  double maxRetryAfterSeconds = 3600.0; // a longer Retry-After is cut to this
  double connectTimeoutSeconds = 10.0;
  double requestTimeoutSeconds = 60.0;
};

/// The outcome of one request.
struct DeliveryAttempt {
  enum class Kind { Nothing, Delivered, Dropped, Retry, Stopped } kind = Kind::Nothing;
  std::size_t events = 0;     // lines in the batch
  long status = 0;            // HTTP status, 0 for a network error
  double retryAfter = -1.0;   // seconds the server asked for, or -1
  std::string problem;        // for Dropped and Retry: one line, never the API key
};

class AnalyticsDelivery {
 public:
  /// Header that carries the API key.
  static constexpr const char* kApiKeyHeader = "X-Api-Key";

  /// Starts the network layer (once per process) for `config`, whose endpoint must be usable.
  explicit AnalyticsDelivery(DeliveryConfig config);
  /// Stops the worker (see Stop) without waiting to drain.
  ~AnalyticsDelivery();
  AnalyticsDelivery(const AnalyticsDelivery&) = delete;
  AnalyticsDelivery& operator=(const AnalyticsDelivery&) = delete;

  /// True once any AnalyticsDelivery has started the network layer in this process.
  static bool NetworkStarted();

  /// Starts the worker thread: it sends whatever the outbox holds and wakes on every append.
  void Start();
  /// Wakes the worker (an append happened); cheap, never blocks on the network.
  void Notify();
  /// Ends the worker. For up to `drainSeconds` it keeps sending what is queued (no backoff wait
  /// that would pass that time); then a request under way is abandoned (its lines stay queued).
  void Stop(double drainSeconds = 0.0);

  /// Sends one batch now, on the calling thread (for `analytics flush`).
  DeliveryAttempt SendOne();
  /// The wait before the next try after `failures` failures in a row, `retryAfter` (when >= 0)
  /// being what the server asked for; `unit` in [0,1) picks the jitter (half to all of the step).
  double RetryDelay(int failures, double retryAfter, double unit) const;

  /// Requests made so far (read it once the worker has stopped).
  std::size_t Requests() const { return requests_; }

 private:
  struct Curl;
  void Run();
  DeliveryAttempt Post(const std::string& body, std::size_t events);
  bool StopNow() const;
  void LogAttempt(const DeliveryAttempt& attempt, double wait);

  DeliveryConfig config_;
  std::unique_ptr<Curl> curl_;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool notified_ = false;
  double drainUntil_ = 0.0;  // steady seconds; meaningful once stopping_
  bool gzip_ = false;        // the collector said it takes gzip bodies
  std::size_t batchLimit_;   // shrinks when the collector finds a batch too large
  int failures_ = 0;
  std::size_t requests_ = 0;
};

}  // namespace engine
