// Opening web addresses: which are accepted, how query values are encoded, and that the handler
// gets the address as one argument with no shell in between.
#include "engine/services/UrlOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Covers the path from an address to the program that opens it: the check on what may be opened,
// the encoding of query values, and the launch itself. The launch test puts its own xdg-open
// script first in PATH, and that script records the arguments it was given.
TEST(UrlOpener, OnlyPlainHttpAddressesAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://store.example/store/apps/details?id=a.b", true},
      {"http://host", true},
      {"https://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://host/a b", false},
      {"https://host/a\nb", false},
      {"https://host/\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::UrlOpener::IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(UrlOpener, QueryValuesKeepOnlyUnreservedCharacters) {
  EXPECT_EQ(engine::UrlOpener::EncodeQueryValue("com.hexplanet.game_1-x~"), "com.hexplanet.game_1-x~");
  // Encoding works on UTF-8 bytes, so é becomes two escapes, and a space becomes %20, not a plus
  // sign.
  EXPECT_EQ(engine::UrlOpener::EncodeQueryValue("a&b=c d/é"), "a%26b%3Dc%20d%2F%C3%A9");
}

TEST(UrlOpener, SystemOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("url-opener-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "args.txt";
  const fs::path marker = dir / "injected";
  {
    std::ofstream script(dir / "xdg-open");
    // Writes the argument count and each argument, ending each with a bar. The rename at the end
    // means the waiting test never sees a half-written file.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string()
           << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  engine::SystemUrlOpener opener;
  // A shell would expand this and create the marker file; ${IFS} stands in for the space that the
  // address check refuses.
  const std::string url = "https://host/$(touch${IFS}" + marker.string() + ");`id`&x=1";
  EXPECT_TRUE(opener.Open(url));
  EXPECT_FALSE(opener.Open("file:///etc/passwd"));
  // The script may finish after Open returns, so wait up to 500 times 10 ms, five seconds.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("PATH", oldPath.c_str(), 1);

  std::ifstream in(out);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "1|" + url + "|");
  EXPECT_FALSE(fs::exists(marker));
  fs::remove_all(dir);
}

}  // namespace
