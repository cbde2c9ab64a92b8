// The sanitized build's runtime defaults, seen from a game that draws offscreen: the leak check
// still runs at its exit, and the runtime makes no guess about loaded libraries' thread-local
// blocks (the guess that crashed that check).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/RunProgram.h"

#if defined(__SANITIZE_ADDRESS__)
TEST(SanitizedBuild, AGameDrawnOffscreenIsLeakCheckedAtExitAndNoThreadLocalBlockIsGuessed) {
  TempDir data;
  // verbosity=2 reports every guess; log_threads has the leak check name each thread it scans.
  const char* given = std::getenv("LSAN_OPTIONS");
  const std::string lsan =
      std::string("LSAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "verbosity=2:log_threads=1";
  ProgramResult r = RunHexplanet({"--seconds", "0.2", "--log-level", "warning", "--data-dir", data.Path()},
                                 {"SDL_VIDEODRIVER=offscreen", lsan});
  if (r.err.find("no display") != std::string::npos) GTEST_SKIP() << "no offscreen display here";
  const std::string tail = r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  ASSERT_EQ(r.status, 0) << tail;
  EXPECT_NE(r.err.find("Processing thread"), std::string::npos) << "no leak check at exit:\n" << tail;
  EXPECT_EQ(r.err.find("__tls_get_addr:"), std::string::npos) << "the runtime still guesses where thread-local blocks lie";
}
#endif
