// The `hexplanet analytics` subcommand.
#include "app/AnalyticsCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/AnalyticsUplink.h"
#include "app/DataDir.h"
#include "app/StdStreams.h"
#include "engine/log/Log.h"
#include "engine/services/AnalyticsDelivery.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"

namespace {

// Parses one verb, locks the data directory if it exists, reads the settings and points the shared
// outbox at the directory's analytics.jsonl before handing over to Status, Flush or Clear. Those
// reach the outbox through static calls, so the OutboxPath object must live while they run. The
// exit code is 0 for success, 1 for a failure, a declined clear or refused events, and 2 for wrong
// usage, which travels as a thrown UsageProblem.
constexpr double kLockWaitSeconds = 2.0;
// flush gives up after this many failed tries in a row, or when asked to wait longer than this.
constexpr int kFlushTries = 5;
constexpr double kFlushLongestWait = 60.0;

constexpr const char* kUsage = "usage: hexplanet analytics status|flush|clear [--yes]";

// Does not derive from std::exception, so it needs its own handler, which adds the usage line and
// returns 2.
struct UsageProblem {
  std::string message;
};

// lstat does not follow links, so a dangling symbolic link counts as existing. Any failure of the
// call, a denied permission included, counts as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string UtcText(engine::Ticks ticks) {
  // Integer division drops the fraction: 1.9 seconds after the Unix epoch prints as 1970-01-01
  // 00:00:01 UTC.
  const std::time_t t = static_cast<std::time_t>((ticks - engine::kUnixEpochTicks) / engine::kTicksPerSecond);
  std::tm tm{};
  if (!::gmtime_r(&t, &tm)) return "?";
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

int Status(const AnalyticsSettings& s, const std::string& outbox, std::ostream& out) {
  const engine::OutboxStatus status = engine::AnalyticsOutbox::Status();
  out << "outbox: " << outbox << '\n';
  out << "queued: " << status.events << " events, " << status.bytes << " bytes\n";
  out << "oldest: " << (status.oldestTicks ? UtcText(*status.oldestTicks) : std::string("-")) << '\n';
  // An unset endpoint is tested first so that it is reported as "none" and not as a problem.
  // Neither case changes the exit code, because status only reports.
  if (s.endpoint.empty())
    out << "endpoint: none (Settings.analyticsEndpoint is not set; nothing is sent)\n";
  else if (!s.endpointProblem.empty())
    out << "endpoint: unusable: " << s.endpointProblem << " (nothing is sent)\n";
  else
    out << "endpoint: " << s.endpoint << '\n';
  out << "consent: " << AnalyticsSettings::ConsentName(s.consent) << '\n';
  return 0;
}

int Flush(const AnalyticsSettings& s, std::ostream& out, std::ostream& err) {
  if (!s.endpointProblem.empty()) {
    err << "hexplanet analytics: nothing sent: " << s.endpointProblem << " (Settings.analyticsEndpoint)\n";
    return 1;
  }
  if (s.consent != AnalyticsSettings::Consent::Yes) {
    err << "hexplanet analytics: nothing sent: consent is " << AnalyticsSettings::ConsentName(s.consent)
        << " (set Settings.analyticsConsent to 1 to send)\n";
    return 1;
  }
  // Taken once, so the progress lines keep measuring against what was queued at the start.
  const std::size_t total = engine::AnalyticsOutbox::Status().events;
  if (total == 0) {
    out << "nothing to send\n";
    return 0;
  }
  // The delivery's own warnings (refused batches, damaged lines) belong on the terminal too.
  auto console = std::make_shared<engine::ConsoleLogSink>();
  console->SetMinimumLevel(engine::LogLevel::Warning);
  engine::Log::AddSink(console);
  if (!s.apiKeyProblem.empty()) engine::Log::Warning("analytics delivery: " + s.apiKeyProblem);
  engine::AnalyticsDelivery delivery(s.DeliveryConfigFor());
  std::size_t sent = 0, dropped = 0;
  int failures = 0;
  int status = 0;
  out << "sending " << total << " events to " << s.endpoint << '\n' << std::flush;
  for (;;) {
    const engine::DeliveryAttempt attempt = delivery.SendOne();
    using Kind = engine::DeliveryAttempt::Kind;
    if (attempt.kind == Kind::Nothing) break;
    // A refusal counts as progress, not as a failed try: four failures, one dropped batch and four
    // more failures do not reach the limit of five.
    if (attempt.kind == Kind::Delivered || attempt.kind == Kind::Dropped) {
      (attempt.kind == Kind::Delivered ? sent : dropped) += attempt.events;
      failures = 0;
      out << "sent " << sent << " of " << total << " events" << (dropped ? ", " + std::to_string(dropped) + " refused" : "")
          << '\n' << std::flush;
      continue;
    }
    ++failures;
    // Worked out before the check because a long wait ends the flush by itself: a delay of 61
    // seconds gives up even after the first failure.
    const double wait = delivery.RetryDelay(failures, attempt.retryAfter, 0.5);
    if (failures >= kFlushTries || wait > kFlushLongestWait) {
      err << "hexplanet analytics: gave up after " << failures << " tries: " << attempt.problem << "; "
          << engine::AnalyticsOutbox::Status().events << " events stay queued\n";
      status = 1;
      break;
    }
    // Adding 0.999 before the cast rounds the shown time up to whole seconds; a wait of 1.2 is
    // printed as 2, while the sleep still lasts 1.2.
    out << attempt.problem << "; trying again in " << static_cast<int>(wait + 0.999) << " s\n" << std::flush;
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  // Both ways out of the loop come through here, so the outbox is compacted and the console sink
  // removed after giving up as well as after success.
  engine::AnalyticsOutbox::Compact(0);
  engine::Log::RemoveSink(console);
  if (status == 0) out << "delivered " << sent << " events" << (dropped ? ", " + std::to_string(dropped) + " refused by the collector" : "") << '\n';
  // Refused events give 1 even when the loop ran to its end, so a calling script can tell that not
  // everything was accepted.
  return status != 0 || dropped > 0 ? 1 : 0;
}

int Clear(bool yes, const std::string& outbox, std::ostream& out, std::ostream& err, const PrefsTerminal& terminal) {
  // Read before anything is dropped, because the prompt and the closing message both need the
  // count.
  const engine::OutboxStatus status = engine::AnalyticsOutbox::Status();
  if (!yes) {
    // With nobody to answer, the command fails as wrong usage instead of reading a reply from
    // piped input.
    if (!terminal.interactive)
      throw UsageProblem{"clear drops the " + std::to_string(status.events) + " queued events of " + outbox +
                         "; add --yes to confirm (standard input is not a terminal)"};
    err << "Drop the " << status.events << " queued analytics events of " << outbox << "? [y/N] " << std::flush;
    std::string answer;
    // End of input becomes an empty answer, which means no, like everything except the listed
    // forms of yes.
    if (!std::getline(terminal.in, answer)) answer.clear();
    if (answer != "y" && answer != "Y" && answer != "yes" && answer != "Yes" && answer != "YES") {
      err << "hexplanet analytics: nothing was dropped\n";
      return 1;
    }
  }
  // Having no outbox file is a success with nothing to drop, so Clear is not called for it.
  if (!Exists(outbox)) {
    out << "dropped 0 events\n";
    return 0;
  }
  if (!engine::AnalyticsOutbox::Clear()) {
    err << "hexplanet analytics: cannot empty " << outbox << '\n';
    return 1;
  }
  out << "dropped " << status.events << " events\n";
  return 0;
}

// Puts the outbox path back however the command ends.
struct OutboxPath {
  explicit OutboxPath(const std::string& path) { engine::AnalyticsOutbox::SetPath(path); }
  ~OutboxPath() { engine::AnalyticsOutbox::SetPath({}); }
};

}  // namespace

int RunAnalyticsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
  StdStreams io;
  // The prompt is allowed only when standard input, descriptor 0, is a terminal.
  return RunAnalyticsCommand(args, dataDir, io.out, io.err, PrefsTerminal{io.in, ::isatty(0) == 1});
}

int RunAnalyticsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                        std::ostream& err, const PrefsTerminal& terminal) {
  try {
    std::string verb;
    bool yes = false;
    for (const std::string& word : args) {
      // Tested before the verb, so "--yes clear" and "clear --yes" mean the same.
      if (word == "--yes") yes = true;
      else if (word.starts_with("--")) throw UsageProblem{"unknown option '" + word + "'"};
      else if (verb.empty()) verb = word;
      else throw UsageProblem{"too many words"};
    }
    if (verb != "status" && verb != "flush" && verb != "clear")
      throw UsageProblem{verb.empty() ? "no command given" : "unknown command '" + verb + "'"};
    if (yes && verb != "clear") throw UsageProblem{"--yes only goes with clear"};

    // A running game owns the queue and the settings; the same lock as a game's.
    DataDirLock lock;
    std::string error;
    if (Exists(dataDir) && !lock.Acquire(dataDir, kLockWaitSeconds, error)) {
      // Status goes on without the lock unless another hexplanet holds it, as it only reads; flush
      // and clear change the queue and must have it. The case is recognised by the wording of the
      // error, so this text has to stay in step with the message that Acquire gives.
      if (verb != "status" || error.find(" is in use by another hexplanet ") != std::string::npos) {
        err << "hexplanet analytics: " << error << '\n';
        return 1;
      }
    }
    const std::string storePath = (std::filesystem::path(dataDir) / "prefs.sqlite3").string();
    const std::string outbox = (std::filesystem::path(dataDir) / "analytics.jsonl").string();
    // Without a settings file an in-memory store takes its place, so the settings can be read in
    // the same way.
    std::unique_ptr<engine::SettingsStore> store =
        Exists(storePath) ? engine::SettingsStore::Open(storePath) : engine::SettingsStore::OpenInMemory();
    const AnalyticsSettings settings = AnalyticsSettings::Read(*store);
    // Declared after the lock and therefore destroyed before it: the outbox path is reset while
    // the directory is still held.
    OutboxPath path(outbox);
    if (verb == "status") return Status(settings, outbox, out);
    if (verb == "flush") return Flush(settings, out, err);
    return Clear(yes, outbox, out, err, terminal);
  } catch (const UsageProblem& e) {
    err << "hexplanet analytics: " << e.message << "; " << kUsage << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << "hexplanet analytics: " << e.what() << '\n';
    return 1;
  }
}
