// The stored JSON form of every record: exact text, lenient reading and exact float round trips.
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HexOpeningConditionState.h"
#include "core/HiddenTileState.h"
#include "core/JsonHelper.h"
#include "core/MachineState.h"
#include "core/NpcState.h"
#include "core/PairJson.h"
#include "core/PlayerState.h"

namespace {

template <class T>
std::string RoundTrip(const std::string& text) {
  std::optional<T> record = JsonHelper::FromJsonRecord<T>(text);
  return record ? JsonHelper::ToJsonRecord(*record) : "<none>";
}

// One record kind: what it writes, what reading the expected text and writing it again gives,
// the same with an unknown member in front, and what an empty object reads as.
struct JsonCase {
  // Plain texts let record kinds of different types share one array. The order of the fields has
  // to match the braced list in Case, which fills them by position.
  std::string name, written, reread, rereadWithExtra, fromEmpty, defaultWritten, expected;
};

// Builds the extra-member text by cutting the opening brace from `expected` and putting a new
// start in front: {"key":8,"value":-7} becomes {"zz":[1,{"id":"x"}],"key":8,"value":-7}. The "id"
// nested inside "zz" must not be taken for the record's own id.
template <class T>
JsonCase Case(std::string name, const T& record, std::string expected) {
  // Braced initializers are evaluated from left to right, so the calls that read `expected` are
  // done before the last entry moves it away. The order of the entries matters for that reason.
  return {std::move(name),
          JsonHelper::ToJsonRecord(record),
          RoundTrip<T>(expected),
          RoundTrip<T>(R"({"zz":[1,{"id":"x"}],)" + expected.substr(1)),
          RoundTrip<T>("{}"),
          JsonHelper::ToJsonRecord(T{}),
          std::move(expected)};
}

TEST(StateRecordsJsonTest, WritesEveryRecordExactlyAndReadsItBack) {
  ConditionState plank{ResourceType::Plank, 10, 3};
  ConditionState gem{ResourceType::GreenGem, 1, 0};
  TileForOpeningState tile{{plank, gem}};
  // The egg's count of 0 is deliberate input: a pair with a zero value is written like the others
  // and not left out.
  InventoryState inventory({{ResourceType::Wood, 3}, {ResourceType::WhiteEgg, 0}}, {{WeaponType::Pick, 2}});

  // Enum members are stored as numbers, Plank as 4 and GreenGem as 8. Renumbering the enum would
  // change the meaning of existing saves, and this text would no longer match.
  const std::string conditionJson = R"({"resourceType":4,"targetValue":10,"actuallyValue":3})";
  const std::string tileJson =
      R"({"conditions":[{"resourceType":4,"targetValue":10,"actuallyValue":3},{"resourceType":8,"targetValue":1,"actuallyValue":0}]})";
  // Both inventories are arrays of key/value objects, so their entries keep their order and the
  // enum keys stay numbers.
  const std::string inventoryJson =
      R"({"resources":[{"key":0,"value":3},{"key":6,"value":0}],"weapons":[{"key":2,"value":2}]})";

  // The rows include values that are easy to lose: a start time of 18 digits, more than a double
  // can hold exactly, the smallest 64-bit integer, a tile with no conditions, and an id whose
  // quote, backslash and newline need escaping.
  const JsonCase cases[] = {
      Case("Pair<ResourceType,int>", Pair<ResourceType, int>{ResourceType::GreenGem, -7}, R"({"key":8,"value":-7})"),
      Case("Pair<WeaponType,int>", Pair<WeaponType, int>{WeaponType::Sword, 3}, R"({"key":1,"value":3})"),
      Case("ConditionState", plank, conditionJson),
      Case("TileForOpeningState", tile, tileJson),
      Case("HexOpeningConditionState", HexOpeningConditionState{"Holder_1", {tile, {}}},
           R"({"id":"Holder_1","tilesForOpening":[)" + tileJson + R"(,{"conditions":[]}]})"),
      Case("NpcState", NpcState{"Npc_Fox", {plank}, true},
           R"({"id":"Npc_Fox","conditions":[{"resourceType":4,"targetValue":10,"actuallyValue":3}],"isCompleted":true})"),
      Case("MachineState", MachineState{"Sawmill", 0.1f, 2, 638712345678901234, true, 0, true},
           R"({"id":"Sawmill","processingValue":0.1,"countTasks":2,"startTime":638712345678901234,"isRun":true,"level":0,"active":true})"),
      Case("MachineState, weapon station",
           MachineState{"Forge", 2.5f, 1000000, std::numeric_limits<std::int64_t>::min(), false, -3, false},
           R"({"id":"Forge","processingValue":2.5,"countTasks":1000000,"startTime":-9223372036854775808,"isRun":false,"level":-3,"active":false})"),
      Case("HiddenTileState", HiddenTileState{"Hex \"7\"\\\n", true}, R"({"id":"Hex \"7\"\\\n","visibility":true})"),
      Case("InventoryState", inventory, inventoryJson),
      Case("PlayerState", PlayerState{"Player", inventory}, R"({"id":"Player","inventory":)" + inventoryJson + "}"),
  };
  for (const JsonCase& c : cases) {
    EXPECT_EQ(c.written, c.expected) << c.name;
    EXPECT_EQ(c.reread, c.expected) << c.name;
    EXPECT_EQ(c.rereadWithExtra, c.expected) << c.name << ": an unknown member must be ignored";
    // Reading "{}" and writing the result must give the same text as a new T, so a missing member
    // neither fails nor gets a value other than its default.
    EXPECT_EQ(c.fromEmpty, c.defaultWritten) << c.name << ": missing members must keep their defaults";
  }

  // The defaults themselves, as a new record writes them.
  EXPECT_EQ(JsonHelper::ToJsonRecord(MachineState{}),
            R"({"id":"","processingValue":0.0,"countTasks":0,"startTime":0,"isRun":false,"level":0,"active":false})");
  // The nested inventory is written out in full even when empty: its lists appear as [] and not as
  // null or as missing members.
  EXPECT_EQ(JsonHelper::ToJsonRecord(PlayerState{}), R"({"id":"","inventory":{"resources":[],"weapons":[]}})");
  EXPECT_EQ(JsonHelper::ToJsonRecord(HexOpeningConditionState{}), R"({"id":"","tilesForOpening":[]})");
}

TEST(StateRecordsJsonTest, WrapsArraysOfRecordsAndTexts) {
  EXPECT_EQ(JsonHelper::ToJson(std::vector<std::string>{"Hex_1", "Гекс"}), R"({"Items":["Hex_1","Гекс"]})");
  EXPECT_EQ(JsonHelper::ToJson(std::vector<HiddenTileState>{}), R"({"Items":[]})");
  EXPECT_EQ(JsonHelper::ToJson(std::vector<HiddenTileState>{{"A", false}}), R"({"Items":[{"id":"A","visibility":false}]})");

  EXPECT_EQ(JsonHelper::FromJson<std::string>(R"({"Items":["Hex_1","Гекс"]})"),
            (std::vector<std::string>{"Hex_1", "Гекс"}));
  // Two kinds of emptiness are told apart: an object without "Items" throws, while the empty text
  // on the next line gives an empty list.
  EXPECT_THROW(JsonHelper::FromJson<std::string>("{}"), JsonReadError) << "no \"Items\": nothing known was stored";
  EXPECT_TRUE(JsonHelper::FromJson<std::string>("").empty());
}

TEST(StateRecordsJsonTest, ReadsLenientlyAndReportsMembersOfTheWrongType) {
  std::vector<std::string> problems;
  // The unknown "extra" comes first, so it has to be stepped over with its nested array before the
  // id can be read. A bad member does not stop the reading: level and startTime, which follow
  // countTasks, still get their values, and 3.0 is accepted as the integer 3.
  std::optional<MachineState> machine = JsonHelper::FromJsonRecord<MachineState>(
      R"({"extra":{"x":[1,2]},"id":"Sawmill","countTasks":"many","isRun":1,"level":3.0,"startTime":5,"active":null})",
      &problems);
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->id, "Sawmill");
  EXPECT_EQ(machine->countTasks, 0);
  EXPECT_FALSE(machine->isRun);
  EXPECT_EQ(machine->level, 3);
  EXPECT_EQ(machine->startTime, 5);
  EXPECT_EQ(machine->processingValue, 0.0f);
  EXPECT_FALSE(machine->active);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], R"(member 'countTasks': expected an integer, got string "many")");

  problems.clear();
  // The bare 7 still takes up position 1. The last target, 4294967296, is 2^32: cut to 32 bits it
  // would also give 0, so the problem count of 2 is what shows that it was refused and not
  // wrapped.
  std::optional<NpcState> npc = JsonHelper::FromJsonRecord<NpcState>(
      R"({"conditions":[{"targetValue":4},7,{"targetValue":4294967296}]})", &problems);
  ASSERT_TRUE(npc);
  ASSERT_EQ(npc->conditions.size(), 3u);  // positions are kept: conditions match by index
  EXPECT_EQ(npc->conditions[0].targetValue, 4);
  EXPECT_EQ(npc->conditions[0].resourceType, ResourceType::Wood);
  EXPECT_EQ(npc->conditions[2].targetValue, 0);
  EXPECT_EQ(problems.size(), 2u);

  // No problem list is passed here, and the missing inventory gives empty lists; the record itself
  // still exists.
  std::optional<PlayerState> player = JsonHelper::FromJsonRecord<PlayerState>(R"({"id":"P"})");
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->inventory.resources.empty());
}

TEST(StateRecordsJsonTest, EmptyTextIsNoRecordAndNonObjectsAreErrors) {
  // Empty text means that there is nothing to read and gives an empty optional. The texts below
  // hold something that is not a whole object, whether cut off, an array or a bare string, and
  // those throw.
  EXPECT_FALSE(JsonHelper::FromJsonRecord<PlayerState>(""));
  EXPECT_THROW(JsonHelper::FromJsonRecord<PlayerState>("{\"id\":"), JsonReadError);
  EXPECT_THROW(JsonHelper::FromJsonRecord<PlayerState>("[1]"), JsonReadError);
  EXPECT_THROW(JsonHelper::FromJson<std::string>("\"Hex_1\""), JsonReadError);
}

TEST(StateRecordsJsonTest, FloatsReadBackToTheSameFloat) {
  // The values sit where a short text could go wrong: fractions without an exact binary form, both
  // ends of the range, and the float next to 1. From 16777216, which is 2^24, neighbouring floats
  // are 2 apart, so 16777218 is the very next one.
  const float cases[] = {0.1f,
                         0.3f,
                         1.0f / 3.0f,
                         1e-7f,
                         3.4028235e38f,
                         -3.4028235e38f,
                         16777216.0f,
                         16777218.0f,
                         123456.789f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min(),
                         std::nextafter(1.0f, 2.0f)};
  for (float value : cases) {
    MachineState written;
    written.processingValue = value;
    std::string text = JsonHelper::ToJsonRecord(written);
    std::optional<MachineState> read = JsonHelper::FromJsonRecord<MachineState>(text);
    ASSERT_TRUE(read) << text;
    // The bits are compared because -0.0f == 0.0f is true: comparing the values would not notice a
    // lost minus sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->processingValue), std::bit_cast<std::uint32_t>(value)) << text;
  }
  MachineState tenth;
  tenth.processingValue = 0.1f;
  // The text must be the short 0.1 and not a longer form such as 0.100000001; the comma in the
  // search makes sure that the digits end there.
  EXPECT_NE(JsonHelper::ToJsonRecord(tenth).find("\"processingValue\":0.1,"), std::string::npos);

  // Beyond the largest float: still nearest to it, or out of range (the default stays).
  std::vector<std::string> problems;
  // The helper adds to the one `problems` list on each call, so the checks below see the problems
  // of the calls so far together. It also dereferences the result at once, which needs a text that
  // yields a record.
  auto read = [&](const std::string& number) {
    return JsonHelper::FromJsonRecord<MachineState>(R"({"processingValue":)" + number + "}", &problems)->processingValue;
  };
  // The largest float is about 3.40282347e38 and rounding up would begin near 3.40282357e38.
  // 3.40282356e38 lies just below that point, so it reads as the maximum without a problem, while
  // 3.4028236e38 lies above it and is refused.
  EXPECT_EQ(read("3.40282356e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(read("-3.40282356e38"), -std::numeric_limits<float>::max());
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(read("3.4028236e38"), 0.0f);
  EXPECT_EQ(read("-1e300"), 0.0f);
  EXPECT_EQ(problems, (std::vector<std::string>{"member 'processingValue': 3.4028236e+38 is out of range",
                                                "member 'processingValue': -1e+300 is out of range"}));
}

}  // namespace

TEST(StateRecordsJsonTest, AMemberGivenTwiceKeepsTheFirstAndIsReported) {
  std::vector<std::string> problems;
  // Three members are repeated: "conditions", "id" and the outer "Items". The second "conditions"
  // holds nested arrays and objects, which must be skipped up to their matching bracket, or
  // "isCompleted" after them would be lost.
  const auto records = JsonHelper::FromJson<NpcState>(
      R"({"Items":[{"id":"A","conditions":[{"resourceType":1,"targetValue":2}],)"
      R"("conditions":[{"targetValue":9},[1,{"x":[2]}]],"id":"B","isCompleted":true}],"Items":[]})",
      &problems);
  // If the last "Items" counted, its empty array would leave no records.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "A");
  ASSERT_EQ(records[0].conditions.size(), 1u);
  EXPECT_EQ(records[0].conditions[0].targetValue, 2);
  EXPECT_TRUE(records[0].isCompleted) << "members after a skipped repeat are read";
  // The repeats share one message, which names the first one met and gives the total, so a text
  // with many repeats cannot flood the list.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "member 'conditions' given twice; the first is kept (3 repeated members in all)"}));
}
