// The quick JSON reader of level files: the same document as the library's parser, or none at all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/JsonText.h"

namespace {

// Equal in kind as well as value: the library's == takes 1, 1u and 1.0 for the same.
void ExpectSame(const nlohmann::json& quick, const nlohmann::json& library, const std::string& where) {
  // The kinds are compared first because the branches below ask only quick for its kind and then
  // read both sides as that kind. A failed ASSERT leaves just this call, so the siblings of a bad
  // value are still compared.
  ASSERT_EQ(quick.type(), library.type()) << where;
  if (quick.is_object()) {
    ASSERT_EQ(quick.size(), library.size()) << where;
    // Only a is held against an end; the equal sizes asserted above keep b inside its own object.
    for (auto a = quick.begin(), b = library.begin(); a != quick.end(); ++a, ++b) {
      ASSERT_EQ(a.key(), b.key()) << where;
      ExpectSame(*a, *b, where + "/" + a.key());
    }
  } else if (quick.is_array()) {
    ASSERT_EQ(quick.size(), library.size()) << where;
    for (std::size_t i = 0; i < quick.size(); ++i) ExpectSame(quick[i], library[i], where + "/" + std::to_string(i));
  } else if (quick.is_number_float()) {
    // Comparing the bits tells -0.0 from 0.0 and catches a result that is off in its last binary
    // digit, which a comparison with a tolerance would let through.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick.get<double>()), std::bit_cast<std::uint64_t>(library.get<double>()))
        << where << ": " << quick.get<double>() << " vs " << library.get<double>();
  } else {
    EXPECT_EQ(quick, library) << where;
  }
}

TEST(JsonText, ReadsWhatTheLibraryReadsIntoTheSameDocument) {
  // The numbers sit near the edges of their kinds: 18 digits still fit a signed 64-bit integer,
  // 5e-324 is the smallest double above zero and 1.7976931348623157e308 the largest. The strings
  // cover short escapes and UTF-8 sequences of two, three and four bytes.
  const std::vector<std::string> texts = {
      "{}", "[]", " \t\r\n[ ]\n", "0", "-0", "7", "-7", "123456789012345678", "-123456789012345678",
      "1.5", "-0.0", "1e3", "1E+3", "2.5e-3", "0.1", "1e-320", "5e-324", "1.7976931348623157e308",
      "123456789012345678.5", "true", "false", "null", "\"\"", "\"plain\"",
      R"("\" \\ \/ \b \f \n \r \t")", "\"\x7f\"", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d\"",
      R"({"a":1,"b":[true,false,null,{"c":"d"}],"e":{"f":{"g":[[[]]]}}})",
      R"({"a":1,"a":{"x":2},"b":0,"a":[3]})",  // the last of repeated keys
      R"({ "scene" : "demo" , "planet" : { "radius" : 2.5 , "tiles" : [ 1 , -2 , 3.25 ] } })",
  };
  for (const std::string& text : texts) {
    nlohmann::json quick;
    ASSERT_TRUE(ReadJsonQuickly(text, quick)) << text;
    ExpectSame(quick, nlohmann::json::parse(text), text);
  }
  // The game's own level files.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(HEXPLANET_SOURCE_DIR) + "/levels")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json quick;
    // A level file that only the library could read fails here, even though it is valid JSON.
    ASSERT_TRUE(ReadJsonQuickly(text.str(), quick)) << entry.path();
    ExpectSame(quick, nlohmann::json::parse(text.str()), entry.path().string());
  }
}

// Everything the library refuses is refused, so its message is the one given; a few things it
// takes are left to it too.
TEST(JsonText, LeavesErrorsAndRareFormsToTheLibrary) {
  struct Case {
    std::string text;
    bool libraryTakesIt;
  };
  // Rows marked true are valid JSON that the quick reader still turns down: 12345678901234567890
  // is above the signed 64-bit maximum 9223372036854775807, though it fits an unsigned one. Rows
  // marked false include bad UTF-8, such as the overlong \xc0\xaf and \xed\xa0\x80, which encodes
  // a surrogate.
  const std::vector<Case> cases = {
      {"", false}, {"   ", false}, {"01", false}, {"1.", false}, {".5", false}, {"-", false}, {"+1", false},
      {"1e", false}, {"1e+", false}, {"0x10", false}, {"NaN", false}, {"Infinity", false}, {"1e999", false},
      {"-1e999", false}, {"tru", false}, {"nul", false}, {"[1,]", false}, {"[1 2]", false}, {"{\"a\":1,}", false},
      {"{\"a\" 1}", false}, {"{a:1}", false}, {"{\"a\":1", false}, {"[", false}, {"\"open", false},
      {"[1] x", false}, {"{} {}", false}, {"// c\n{}", false}, {"\"\x01\"", false}, {"\"tab\there\"", false},
      {R"("\x")", false}, {R"("\)", false}, {"\"\xc0\xaf\"", false}, {"\"\xc3\"", false}, {"\"\x80\"", false},
      {"\"\xed\xa0\x80\"", false}, {"\"\xf4\x90\x80\x80\"", false}, {"\"\xe0\x80\xaf\"", false},
      {"\"\xf0\x8f\xbf\xbf\"", false}, {"\"\xff\"", false},
      {std::string(201, '[') + std::string(201, ']'), true},  // deeper than it goes
      {R"("\u00e9")", true}, {"12345678901234567890", true}, {"-9223372036854775808", true},
      {"\xef\xbb\xbf{}", true},  // byte order mark
  };
  for (const Case& c : cases) {
    nlohmann::json quick;
    EXPECT_FALSE(ReadJsonQuickly(c.text, quick)) << c.text;
    // Asks the library itself, so the flag in the table is checked and not just believed.
    EXPECT_EQ(nlohmann::json::accept(c.text), c.libraryTakesIt) << c.text;
  }
}

}  // namespace
