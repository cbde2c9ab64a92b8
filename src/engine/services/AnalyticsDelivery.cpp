// Delivers the analytics outbox to a collector with libcurl, on a worker thread.
#include "engine/services/AnalyticsDelivery.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

// libcurl is loaded only when delivery starts: a game that sends nothing never loads it (nor the
// TLS and name-resolution libraries behind it). The header gives the types and constants.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <zlib.h>

#include "engine/log/Log.h"
#include "engine/services/AnalyticsOutbox.h"

namespace engine {
namespace {

// A worker thread repeatedly takes the oldest unsent lines from the outbox, posts them as one
// request and turns the answer into a DeliveryAttempt. Run decides what follows an attempt: sleep
// until notified, back off, or go on. SendOne reads a batch, moves the delivered mark and repeats
// a batch the collector found too large or would not take compressed. Post makes the single HTTP
// request. The stop flag, the wake flag and the drain deadline are shared between threads under
// mutex_; compression, batch size and failure count carry over from one request to the next.
std::atomic<bool> networkStarted{false};
std::once_flag networkOnce;

constexpr const char* kCurlLibrary = "libcurl.so.4";

// The few libcurl functions delivery calls, found in the library loaded at run time.
struct CurlApi {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  // Variadic, so nothing converts the arguments: each must already have the type the option
  // expects, which is why calls pass 0L, long or curl_off_t.
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  const char* (*easy_strerror)(CURLcode);
  time_t (*getdate)(const char*, const time_t*);
};

CurlApi curlApi{};
// Written only inside the call_once in LoadCurl, so it can be read without a lock after LoadCurl
// has returned.
std::string curlError;  // why libcurl could not be loaded, once tried

template <typename F>
bool Find(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(lib, name));
  return out != nullptr;
}

// Loads libcurl and starts it, once per process; null (and `curlError`) when it cannot.
const CurlApi* LoadCurl() {
  // A failed load is final too: later calls skip the lambda and get null again. Threads that
  // arrive during the first load wait for it to finish.
  std::call_once(networkOnce, [] {
    void* lib = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      curlError = std::string("cannot load ") + kCurlLibrary + (why ? std::string(" (") + why + ")" : std::string());
      return;
    }
    // Filled as a local first, so the shared table stays all null unless every function was found
    // and the library started.
    CurlApi api{};
    if (!Find(lib, "curl_global_init", api.global_init) || !Find(lib, "curl_easy_init", api.easy_init) ||
        !Find(lib, "curl_easy_cleanup", api.easy_cleanup) || !Find(lib, "curl_easy_reset", api.easy_reset) ||
        !Find(lib, "curl_easy_setopt", api.easy_setopt) || !Find(lib, "curl_easy_perform", api.easy_perform) ||
        !Find(lib, "curl_easy_getinfo", api.easy_getinfo) || !Find(lib, "curl_slist_append", api.slist_append) ||
        !Find(lib, "curl_slist_free_all", api.slist_free_all) ||
        !Find(lib, "curl_easy_strerror", api.easy_strerror) || !Find(lib, "curl_getdate", api.getdate)) {
      curlError = std::string(kCurlLibrary) + " lacks a function delivery needs";
      return;
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      curlError = std::string(kCurlLibrary) + " could not start";
      return;
    }
    // The table is copied before the flag is raised, so whoever sees networkStarted as true also
    // sees usable pointers.
    curlApi = api;
    networkStarted = true;
    Log::Info("analytics delivery: network layer started");
  });
  return networkStarted ? &curlApi : nullptr;
}

double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Empty text gives false, so an empty header value or port does not pass as a number.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A gzip member holding `data`; empty when zlib fails.
std::string Gzip(const std::string& data) {
  // Window bits 15 is the largest window; adding 16 asks zlib for a gzip header and trailer
  // instead of its own format.
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound is the worst case for this input, so a single deflate call with Z_FINISH has room
  // to complete and no output loop is needed.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Anything but Z_STREAM_END means the member is incomplete. Post takes the empty string as a
  // sign to send the body uncompressed.
  return rc == Z_STREAM_END ? out : std::string();
}

// The key must never reach a log line, even inside a library's message.
std::string Scrub(std::string text, const std::string& key) {
  if (key.empty()) return text;
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.replace(at, key.size(), "[key]");
  return text;
}

// Short waits keep one decimal and longer ones are whole: 2.54 gives "2.5", 42.3 gives "42".
std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, s < 10.0 ? "%.1f" : "%.0f", s);
  return buf;
}

}  // namespace

// Checks run from the whole URL inwards: characters, scheme, authority, then host and port. The
// first failure returns, so later steps may rely on the earlier ones.
std::string EndpointProblem(std::string_view url) {
  if (url.empty()) return "no endpoint is set";
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f) return "the endpoint holds spaces, control or non-ASCII characters";
  }
  const std::string lower = Lower(url);
  bool https = lower.starts_with("https://");
  if (!https && !lower.starts_with("http://")) return "the endpoint is not an https:// URL (http:// only for localhost)";
  std::string_view rest = url.substr(https ? 8 : 7);
  // Host and port end at the first slash, question mark or hash: a rest of "host:8443/v1" leaves
  // "host:8443".
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Tested before the split at the colon, because a "user:password@host" form would otherwise have
  // its user name taken for the host.
  if (authority.find('@') != std::string_view::npos)
    return "the endpoint holds a user name or password, which is not sent that way";
  std::string_view host = authority, port;
  // An IPv6 literal has colons of its own, so the closing bracket marks the end of the host:
  // "[::1]:8080" gives host "[::1]" and port "8080".
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return "the endpoint's host is not closed by ]";
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return "the endpoint's host is followed by something other than a port";
    if (!after.empty()) port = after.substr(1);
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return "the endpoint's port is empty";
  }
  if (host.empty() || host == "[]") return "the endpoint names no host";
  if (!host.starts_with('[') &&
      !std::all_of(host.begin(), host.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }))
    return "the endpoint's host holds characters a host name cannot have";
  // The order matters: std::stoi is reached only with one to five digits, so it can neither throw
  // nor overflow. "70000" gets that far and fails the range test.
  if (!port.empty() && (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
                        std::stoi(std::string(port)) > 65535))
    return "the endpoint's port is not a number from 1 to 65535";
  // The whole host is compared, not a prefix, so a longer name that merely begins with "localhost"
  // is refused.
  if (!https) {
    const std::string h = Lower(host);
    if (h != "localhost" && h != "127.0.0.1" && h != "[::1]")
      return "the endpoint uses http://, which is only allowed for localhost, 127.0.0.1 and [::1]; use https://";
  }
  return {};
}

// The libcurl handle of one delivery and what its callbacks collect. Post resets the collected
// fields before each request, and `owner` must be set before the first one because OnProgress
// follows it.
struct AnalyticsDelivery::Curl {
  CURL* easy = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  // Filled by the header callback for the request under way.
  double retryAfter = -1.0;
  bool acceptsGzip = false;
  AnalyticsDelivery* owner = nullptr;

  ~Curl() {
    // A handle exists only if LoadCurl succeeded, so the function pointer is set whenever this
    // runs.
    if (easy) curlApi.easy_cleanup(easy);
  }

  // Called by libcurl once per header line. The data has no terminating zero, hence the view with
  // an explicit length. The full size is returned in every case, since any other number makes
  // libcurl fail the transfer. Lines without a colon, such as the status line, are passed over.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* c = static_cast<Curl*>(self);
    const std::string_view line(data, size * count);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    const std::string name = Lower(Trim(line.substr(0, colon)));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (name == "retry-after") {
      // Retry-After is either a count of seconds or an HTTP date. "120" gives 120.0; a date
      // becomes its distance from now, with a past date giving 0. Text that is neither leaves -1,
      // and the normal backoff applies.
      if (AllDigits(value) && value.size() < 10) {
        c->retryAfter = std::stod(std::string(value));
      } else {
        const std::time_t when = curlApi.getdate(std::string(value).c_str(), nullptr);
        if (when != -1) c->retryAfter = std::max(0.0, std::difftime(when, std::time(nullptr)));
      }
    } else if (name == "accept-encoding") {
      // A substring test, so a list such as "gzip, deflate" counts as well.
      c->acceptsGzip = Lower(value).find("gzip") != std::string::npos;
    }
    return size * count;
  }
  // Discards the response body while reporting it as consumed; without a write callback libcurl
  // would print it to standard output.
  static std::size_t OnBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }
  // A nonzero result makes the request end with CURLE_ABORTED_BY_CALLBACK, which Post reports as
  // Stopped. StopNow locks mutex_, so no caller may hold that mutex while a request runs.
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Curl*>(self)->owner->StopNow() ? 1 : 0;
  }
};

// batchLimit_ starts from config_, which works because config_ is declared before it and so is
// already initialised. Without libcurl the object still exists, but its handle stays null and Post
// answers Retry without making a request.
AnalyticsDelivery::AnalyticsDelivery(DeliveryConfig config)
    : config_(std::move(config)), curl_(std::make_unique<Curl>()), batchLimit_(config_.maxEvents) {
  curl_->owner = this;
  if (const CurlApi* api = LoadCurl())
    curl_->easy = api->easy_init();
  else
    Log::Warning("analytics delivery: " + curlError + "; nothing is sent");
}

// The worker uses curl_ and the other members, so it has to be joined before they are destroyed;
// destroying a joinable std::thread would also terminate the program.
AnalyticsDelivery::~AnalyticsDelivery() { Stop(0.0); }

bool AnalyticsDelivery::NetworkStarted() { return networkStarted; }

void AnalyticsDelivery::Start() {
  // A second Start while the worker exists does nothing. After Stop the thread has been joined, so
  // Start can launch a new one, and clearing stopping_ keeps that one from quitting at once.
  if (worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  worker_ = std::thread([this] { Run(); });
}

void AnalyticsDelivery::Notify() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a worker about to sleep cannot miss it. The flag also outlasts a
    // request under way: the worker finds it set when it next comes to wait.
    notified_ = true;
  }
  wake_.notify_one();
}

void AnalyticsDelivery::Stop(double drainSeconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Flag and deadline change under one lock, so StopNow never pairs a new stop with an old
    // deadline. Negative drain times count as zero.
    drainUntil_ = SteadyNow() + std::max(0.0, drainSeconds);
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

bool AnalyticsDelivery::StopNow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopping_ && SteadyNow() >= drainUntil_;
}

// The server's wish wins over the backoff and gets no jitter. Otherwise the step doubles: with the
// default settings, the 4th failure gives 1 * 2^3 = 8 s, and a unit of 0.5 makes that 8 * 0.75 = 6
// s. The 10th would be 512 s and is cut to 300 before the jitter.
double AnalyticsDelivery::RetryDelay(int failures, double retryAfter, double unit) const {
  if (retryAfter >= 0.0) return std::min(retryAfter, config_.maxRetryAfterSeconds);
  const double step =
      std::min(config_.maxRetrySeconds, config_.firstRetrySeconds * std::pow(2.0, std::max(0, failures - 1)));
  return step * (0.5 + 0.5 * std::clamp(unit, 0.0, 1.0));
}

// Makes one request and classifies its result, without touching the outbox; SendOne does that. It
// may update gzip_, so the answer to one request decides how the next is encoded.
DeliveryAttempt AnalyticsDelivery::Post(const std::string& body, std::size_t events) {
  DeliveryAttempt attempt;
  attempt.events = events;
  CURL* easy = curl_->easy;
  if (!easy) {
    attempt.kind = DeliveryAttempt::Kind::Retry;
    attempt.problem = curlError.empty() ? "the network layer could not be set up" : curlError;
    return attempt;
  }
  ++requests_;
  std::string gzipped;
  // gzip_ starts false, so bodies go out plain until a response has announced gzip support.
  if (gzip_) gzipped = Gzip(body);
  const bool compressed = !gzipped.empty();
  const std::string& payload = compressed ? gzipped : body;

  curl_slist* headers = nullptr;
  headers = curlApi.slist_append(headers, "Content-Type: application/x-ndjson");
  // A header with no value tells libcurl to leave it out. Otherwise it may ask for a "100
  // Continue" and wait for it before sending a larger body.
  headers = curlApi.slist_append(headers, "Expect:");
  if (compressed) headers = curlApi.slist_append(headers, "Content-Encoding: gzip");
  if (!config_.apiKey.empty())
    headers = curlApi.slist_append(headers, (std::string(kApiKeyHeader) + ": " + config_.apiKey).c_str());

  // Clears the options of the previous request but keeps open connections, so a following batch
  // can reuse one. Every option therefore has to be set again below.
  curlApi.easy_reset(easy);
  curl_->error[0] = '\0';
  curl_->retryAfter = -1.0;
  curl_->acceptsGzip = false;
  curlApi.easy_setopt(easy, CURLOPT_URL, config_.endpoint.c_str());
  curlApi.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curlApi.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect could lead anywhere
  // Keeps libcurl from using signals for timeouts, which does not work in a program with several
  // threads.
  curlApi.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curlApi.easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curlApi.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connectTimeoutSeconds * 1000));
  curlApi.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(config_.requestTimeoutSeconds * 1000));
  curlApi.easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_->error);
  curlApi.easy_setopt(easy, CURLOPT_USERAGENT, config_.userAgent.c_str());
  curlApi.easy_setopt(easy, CURLOPT_POST, 1L);
  // libcurl keeps only the pointer, so `payload` must live until easy_perform returns. The size is
  // given explicitly because gzip data can contain zero bytes.
  curlApi.easy_setopt(easy, CURLOPT_POSTFIELDS, payload.data());
  curlApi.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  curlApi.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curlApi.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::OnBody);
  curlApi.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Curl::OnHeader);
  curlApi.easy_setopt(easy, CURLOPT_HEADERDATA, curl_.get());
  // The progress callback is called only when progress reporting is on; without this line a stop
  // could not interrupt a request.
  curlApi.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curlApi.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Curl::OnProgress);
  curlApi.easy_setopt(easy, CURLOPT_XFERINFODATA, curl_.get());
  // A collector closing the connection must not end the program (curl is told to leave signals
  // alone): SIGPIPE is held back for this thread and taken here.
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const CURLcode rc = curlApi.easy_perform(easy);
  const timespec now{0, 0};
  // Takes any SIGPIPE left pending, with a zero timeout so that it never waits. This must come
  // before the old mask is restored, or the signal would be delivered at that moment.
  while (sigtimedwait(&pipe, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  curlApi.slist_free_all(headers);

  if (rc == CURLE_ABORTED_BY_CALLBACK) {
    attempt.kind = DeliveryAttempt::Kind::Stopped;
    return attempt;
  }
  if (rc != CURLE_OK) {
    attempt.kind = DeliveryAttempt::Kind::Retry;
    // libcurl does not fill the error buffer for every failure; it was blanked before the request,
    // so an empty one means the generic text is used.
    attempt.problem = Scrub(std::string("network error: ") + (curl_->error[0] ? curl_->error : curlApi.easy_strerror(rc)),
                            config_.apiKey);
    return attempt;
  }
  curlApi.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &attempt.status);
  attempt.retryAfter = curl_->retryAfter;
  if (curl_->acceptsGzip) gzip_ = true;
  const long s = attempt.status;
  if (s >= 200 && s < 300) {
    attempt.kind = DeliveryAttempt::Kind::Delivered;
  } else if (s >= 400 && s < 500 && s != 408 && s != 429) {
    attempt.kind = DeliveryAttempt::Kind::Dropped;
    attempt.problem = "the collector answered " + std::to_string(s);
  } else {
    attempt.kind = DeliveryAttempt::Kind::Retry;
    attempt.problem = "the collector answered " + std::to_string(s) + (s >= 300 && s < 400 ? " (redirects are not followed)" : "");
  }
  // Comes after the acceptsGzip check so that an actual refusal outweighs a header in the same
  // response.
  if (s == 415 && compressed) gzip_ = false;
  return attempt;
}

// Reading does not move the delivered mark, so `continue` gets the same lines again, and so does
// the next call after Retry or Stopped. If only the answer was lost, the collector sees those
// lines twice, with the same ids.
DeliveryAttempt AnalyticsDelivery::SendOne() {
  for (;;) {
    OutboxBatch batch = AnalyticsOutbox::ReadBatch(batchLimit_, config_.maxBytes);
    if (batch.damaged > 0)
      Log::Warning("analytics outbox: " + std::to_string(batch.damaged) + " damaged lines were dropped");
    if (batch.events == 0) {
      // Moves past damaged lines even though nothing was sent; otherwise they would be read and
      // reported again on the next call.
      if (batch.damaged > 0) AnalyticsOutbox::MarkDelivered(batch.end);
      return {};
    }
    // Saved beforehand because Post may clear gzip_ while handling the 415 that is tested below.
    const bool wasGzip = gzip_;
    DeliveryAttempt attempt = Post(batch.body, batch.events);
    // Too large: the same lines again in smaller batches. Refused compression: again plainly.
    if (attempt.status == 413 && batch.events > 1) {
      // Halves what was actually sent: 500 events, then 250, then 125. The lower limit stays for
      // later batches. A single event answered with 413 skips this branch and is dropped as a 4xx,
      // so it cannot block the queue.
      batchLimit_ = std::max<std::size_t>(1, batch.events / 2);
      continue;
    }
    if (attempt.status == 415 && wasGzip) continue;
    if (attempt.kind == DeliveryAttempt::Kind::Delivered) {
      AnalyticsOutbox::MarkDelivered(batch.end);
      // Rewriting the file after every batch of a long queue would copy it over and over.
      AnalyticsOutbox::Compact(1024 * 1024);
    } else if (attempt.kind == DeliveryAttempt::Kind::Dropped) {
      AnalyticsOutbox::MarkDelivered(batch.end);
      Log::Warning("analytics delivery: " + attempt.problem + " to a batch of " + std::to_string(batch.events) +
                   " events; they are dropped");
    }
    return attempt;
  }
}

void AnalyticsDelivery::LogAttempt(const DeliveryAttempt& attempt, double wait) {
  using Kind = DeliveryAttempt::Kind;
  if (attempt.kind == Kind::Retry) {
    const std::string line = "analytics delivery: " + attempt.problem + "; trying again in " + Seconds(wait) + " s";
    // Only the first failure in a row is a warning, so a long outage does not fill the log with
    // them.
    if (failures_ == 1)
      Log::Warning(line);
    else
      Log::Info(line);
  } else if (attempt.kind == Kind::Delivered && failures_ > 0) {
    Log::Info("analytics delivery: delivered again after " + std::to_string(failures_) + " failed tries");
  }
}

void AnalyticsDelivery::Run() {
  // Signals are the game's to handle; a peer closing the socket must not kill the program.
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  // The mask belongs to this thread alone, so process-wide signals such as SIGINT go to another
  // thread that accepts them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::mt19937 jitter(std::random_device{}());
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  using Kind = DeliveryAttempt::Kind;
  for (;;) {
    if (StopNow()) break;
    DeliveryAttempt attempt = SendOne();
    if (attempt.kind == Kind::Stopped) break;
    if (attempt.kind == Kind::Nothing) {
      // With a threshold of 0, delivered lines are removed however few they are; the queue is
      // empty, so little or nothing has to be copied.
      AnalyticsOutbox::Compact(0);
      std::unique_lock<std::mutex> lock(mutex_);
      // Lines appended since the outbox was read are still sent while stopping (within the drain).
      wake_.wait(lock, [this] { return notified_ || stopping_; });
      // Reached when stopping with no new append: the outbox was read to its end, so the worker
      // can finish.
      if (!notified_) break;
      notified_ = false;
      // While stopping, the gathering pause is skipped to leave the drain time for sending.
      if (stopping_) continue;
      // An event's lines come in pairs and groups: gather them into one request.
      wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
      continue;
    }
    if (attempt.kind == Kind::Retry) {
      ++failures_;
      const double wait = RetryDelay(failures_, attempt.retryAfter, unit(jitter));
      LogAttempt(attempt, wait);
      const double until = SteadyNow() + wait;
      std::unique_lock<std::mutex> lock(mutex_);
      // New lines do not cut a backoff short; only stopping does.
      if (stopping_ && until > drainUntil_) break;
      // A stop during the backoff ends it early only if the retry would fall after the deadline.
      // With 4 s left to wait and a drain of 2 s, the loop resumes at once and may make one more
      // try; with a drain of 10 s, the wait runs its course.
      wake_.wait_for(lock, std::chrono::duration<double>(wait), [this, until] {
        return stopping_ && (until > drainUntil_ || SteadyNow() >= drainUntil_);
      });
      // The next pass reads the outbox anyway, so appends made during the wait need no wake-up of
      // their own.
      notified_ = false;
      continue;
    }
    // Logged before the reset, because the recovery message reports how many tries had failed.
    // Dropped also ends the run of failures, since the collector did answer.
    LogAttempt(attempt, 0.0);
    failures_ = 0;
  }
  AnalyticsOutbox::Compact(0);
}

}  // namespace engine
