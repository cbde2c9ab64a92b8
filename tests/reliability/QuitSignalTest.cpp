// SIGINT and SIGTERM quit the running game through its quit path, and a second signal does not
// cut that short.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Signals.h"
#include "support/RunProgram.h"

namespace {

TEST(Signals, AHandledSignalOnlyRecordsTheFirstRequest) {
  Signals::InstallQuitHandlers();
  EXPECT_FALSE(Signals::QuitRequested());
  for (int signal : {SIGINT, SIGINT, SIGTERM, SIGTERM}) ::raise(signal);  // a one-shot handler would end the test
  EXPECT_TRUE(Signals::QuitRequested());
  EXPECT_EQ(Signals::QuitSignal(), SIGINT);
  Signals::RestoreDefaults();
  EXPECT_FALSE(Signals::QuitRequested());
}

TEST(Signals, EachQuitSignalEndsAHeadlessRunWithTheQuitPathAndExitZero) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir data;
    RunningProgram game({"--headless", "--seconds", "100000", "--data-dir", data.Path()});
    // The log file appears once the store is open: the handlers are in place by then.
    ASSERT_TRUE(game.WaitForFile(data.File("hexplanet.log"), 20.0));
    // Signals keep coming while the first one's quit (and its save) is under way.
    EXPECT_GE(game.SignalUntilExit(signal, 50), 1);
    ProgramResult result = game.Wait();
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_NE(result.err.find("[info] Quit on " + name + ": saving\n"), std::string::npos) << result.err;
    EXPECT_NE(ReadFile(data.File("hexplanet.log")).find("Quit on " + name), std::string::npos);
    // The summary line is the whole of standard output, and the run was cut short.
    ASSERT_EQ(result.out.find("{\"level\":\"demo\",\"game_seconds\":"), 0u) << result.out;
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
    EXPECT_LT(nlohmann::json::parse(result.out).at("game_seconds").get<double>(), 100000.0);
  }
}

}  // namespace
