// Damaged or hostile stored texts: each load gives one readable error line and keeps the text as
// "<key>.unreadable" at the next save; nothing throws, crashes or hangs.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HexOpeningConditionState.h"
#include "core/HiddenTileState.h"
#include "core/JsonHelper.h"
#include "core/MachineState.h"
#include "core/NpcState.h"
#include "core/PlayerState.h"
#include "core/PrefsFixture.h"
#include "core/SaveStore.h"
#include "engine/log/Log.h"

namespace {

// The smallest object a save can be loaded into. It starts closed and takes only the visibility
// from a state, so `open` turning true shows that a record was applied.
class Tile : public StateSerializable<HiddenTileState> {
 public:
  explicit Tile(std::string name) : name_(std::move(name)) {}
  std::string GetId() const override { return name_; }
  HiddenTileState GetState() const override { return {name_, open}; }
  void SetState(const HiddenTileState& state) override { open = state.visibility; }
  bool open = false;

 private:
  std::string name_;
};

std::string Repeat(const std::string& part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Nested(2) gives {"Items":[[]]}; the outer object adds one more level to `depth`.
std::string Nested(std::size_t depth) { return "{\"Items\":" + Repeat("[", depth) + Repeat("]", depth) + "}"; }

// ManyNumbers(3) gives {"Items":[1,1,1]}. The count must be at least 1, because pop_back removes
// the last comma.
std::string ManyNumbers(std::size_t count) {
  std::string items = Repeat("1,", count);
  items.pop_back();
  return "{\"Items\":[" + items + "]}";
}

struct Malformed {
  const char* name;
  std::string text;
};

std::vector<Malformed> MalformedTexts() {
  using namespace std::string_literals;
  // The two texts with a NUL carry the s suffix, which keeps the full length; made from a plain
  // literal, the std::string would end at the first NUL and test something else. The large sizes
  // aim at recursion depth and at the length of the error line.
  return {
      {"truncated", R"({"Items":[{"id":"A","visib)"},
      {"cut inside a string", R"({"Items":[{"id":"A)"},
      {"not an object", R"([{"id":"A","visibility":true}])"},
      {"a bare text", R"("A")"},
      {"Items not an array", R"({"Items":{"id":"A","visibility":true}})"},
      {"wrong member types", R"({"Items":[{"id":5,"visibility":"yes"},{"id":["A"],"visibility":1}]})"},
      {"huge numbers", R"({"Items":[{"id":"A","visibility":1e999999},{"id":123456789012345678901234567890}]})"},
      {"deep nesting", Nested(100000)},
      {"deep objects", "{\"Items\":[" + Repeat("{\"a\":", 100000) + "1" + Repeat("}", 100000) + "]}"},
      {"enormous array", ManyNumbers(1000000)},
      {"enormous text member", "{\"Items\":[{\"id\":[\"" + std::string(1 << 20, 'x') + "\"]}]}"},
      {"invalid UTF-8", "{\"Items\":[{\"id\":\"A\xff\xfe\",\"visibility\":true}]}"},
      {"NUL in a string", "{\"Items\":[{\"id\":\"A\0B\",\"visibility\":true}]}"s},
      {"NUL after the object", "{\"Items\":[]}\0{}"s},
      {"trailing garbage", R"({"Items":[]} {"Items":[]})"},
  };
}

class MalformedSaves : public PrefsFixture {};

TEST_F(MalformedSaves, EachLoadGivesOneShortErrorLineAndTheTextIsKeptAtTheNextSave) {
  for (const Malformed& c : MalformedTexts()) {
    SCOPED_TRACE(c.name);
    // The unreadable texts are remembered outside the store from a load to the next save, so
    // emptying the store alone would let one case leak into the next.
    SaveStore::ForgetUnreadable();
    Store().DeleteAll();
    Store().SetString("k", c.text);
    Tile a("A");
    engine::ScopedMemoryLog log;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_NO_THROW((SaveStore::LoadState<Tile, HiddenTileState>("k", [&] { return std::vector<Tile*>{&a}; })));
    // Fatal, because the checks below read the first line and would index an empty list.
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].rfind("[error] Load k: ", 0), 0u) << log->Lines()[0].substr(0, 200);
    EXPECT_LT(log->Lines()[0].size(), 500u) << "a line a person can read";
    EXPECT_FALSE(a.open) << "nothing of a damaged record is applied";

    // Saving is what moves the refused text aside: the load remembered it for "k", and this save
    // writes it to "k.unreadable" before or along with the new record under "k".
    SaveStore::SaveStates(std::vector<HiddenTileState>{a.GetState()}, "k");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, and some
    // of them are a megabyte or more.
    EXPECT_TRUE(Store().GetString("k.unreadable") == c.text) << "kept byte for byte";
    EXPECT_EQ(Store().GetString("k"), R"({"Items":[{"id":"A","visibility":false}]})");
  }
}

TEST_F(MalformedSaves, EveryRecordReaderRefusesOrSkipsWithoutThrowingAnythingElse) {
  // One reader for each record type: five read a list under "Items", while the last reads the
  // player as a single record.
  const std::vector<std::function<void(const std::string&, std::vector<std::string>*)>> readers = {
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJson<HiddenTileState>(t, p); },
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJson<HexOpeningConditionState>(t, p); },
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJson<MachineState>(t, p); },
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJson<NpcState>(t, p); },
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJson<std::string>(t, p); },
      [](const std::string& t, std::vector<std::string>* p) { JsonHelper::FromJsonRecord<PlayerState>(t, p); },
  };
  for (const Malformed& c : MalformedTexts()) {
    SCOPED_TRACE(c.name);
    for (const auto& read : readers) {
      std::vector<std::string> problems;
      // Returning normally and throwing JsonReadError are both fine. An exception of another type
      // is not caught here and fails the test.
      try {
        read(c.text, &problems);
      } catch (const JsonReadError&) {
        continue;  // refused whole
      }
    }
  }
}

TEST_F(MalformedSaves, DepthIsCountedOutsideStringsOnly) {
  // 2000 opening brackets inside an id, far more than the depth refused below, must be read back
  // as ordinary text.
  const std::string brackets = Repeat("[", 1000) + Repeat("{", 1000);
  auto tiles = JsonHelper::FromJson<HiddenTileState>("{\"Items\":[{\"id\":\"" + brackets + "\",\"visibility\":true}]}");
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].id, brackets);
  // Depth 100 is accepted and 200 refused, so the limit lies somewhere between and its exact value
  // is left open. The nested arrays are no valid tile records, yet that alone must not make the
  // reader throw.
  EXPECT_NO_THROW(JsonHelper::FromJson<HiddenTileState>(Nested(100)));
  EXPECT_THROW(JsonHelper::FromJson<HiddenTileState>(Nested(200)), JsonReadError);
}

}  // namespace
