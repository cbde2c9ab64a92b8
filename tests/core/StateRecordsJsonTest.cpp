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
#include "core/PlayerState.h"

namespace {

template <class T>
std::string RoundTrip(const std::string& text) {
  std::optional<T> record = JsonHelper::FromJsonRecord<T>(text);
  return record ? JsonHelper::ToJsonRecord(*record) : "<none>";
}

TEST(StateRecordsJsonTest, WritesEveryRecordExactlyAndReadsItBack) {
  ConditionState plank{ResourceType::Plank, 10, 3};
  ConditionState gem{ResourceType::GreenGem, 1, 0};
  TileForOpeningState tile{{plank, gem}};
  PlayerState player{"Player", {{{ResourceType::Wood, 3}, {ResourceType::WhiteEgg, 0}}, {{WeaponType::Pick, 2}}}};

  const std::string conditionJson = R"({"resourceType":4,"targetValue":10,"actuallyValue":3})";
  const std::string tileJson =
      R"({"conditions":[{"resourceType":4,"targetValue":10,"actuallyValue":3},{"resourceType":8,"targetValue":1,"actuallyValue":0}]})";
  const std::string holderJson = R"({"id":"Holder_1","tilesForOpening":[)" + tileJson + R"(,{"conditions":[]}]})";
  const std::string npcJson =
      R"({"id":"Npc_Fox","conditions":[{"resourceType":4,"targetValue":10,"actuallyValue":3}],"isCompleted":true})";
  const std::string machineJson =
      R"({"id":"Sawmill","processingValue":0.1,"countTasks":2,"startTime":638712345678901234,"isRun":true,"level":0,"active":true})";
  const std::string hiddenJson = R"({"id":"Hex_7","visibility":true})";
  const std::string playerJson =
      R"({"id":"Player","inventory":{"resources":[{"key":0,"value":3},{"key":6,"value":0}],"weapons":[{"key":2,"value":2}]}})";

  EXPECT_EQ(JsonHelper::ToJsonRecord(plank), conditionJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(tile), tileJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(HexOpeningConditionState{"Holder_1", {tile, {}}}), holderJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(NpcState{"Npc_Fox", {plank}, true}), npcJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(MachineState{"Sawmill", 0.1f, 2, 638712345678901234, true, 0, true}), machineJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(HiddenTileState{"Hex_7", true}), hiddenJson);
  EXPECT_EQ(JsonHelper::ToJsonRecord(player), playerJson);

  EXPECT_EQ(RoundTrip<ConditionState>(conditionJson), conditionJson);
  EXPECT_EQ(RoundTrip<TileForOpeningState>(tileJson), tileJson);
  EXPECT_EQ(RoundTrip<HexOpeningConditionState>(holderJson), holderJson);
  EXPECT_EQ(RoundTrip<NpcState>(npcJson), npcJson);
  EXPECT_EQ(RoundTrip<MachineState>(machineJson), machineJson);
  EXPECT_EQ(RoundTrip<HiddenTileState>(hiddenJson), hiddenJson);
  EXPECT_EQ(RoundTrip<PlayerState>(playerJson), playerJson);
}

TEST(StateRecordsJsonTest, WrapsArraysOfRecordsAndTexts) {
  EXPECT_EQ(JsonHelper::ToJson(std::vector<std::string>{"Hex_1", "Гекс"}), R"({"Items":["Hex_1","Гекс"]})");
  EXPECT_EQ(JsonHelper::ToJson(std::vector<HiddenTileState>{}), R"({"Items":[]})");
  EXPECT_EQ(JsonHelper::ToJson(std::vector<HiddenTileState>{{"A", false}}), R"({"Items":[{"id":"A","visibility":false}]})");

  EXPECT_EQ(JsonHelper::FromJson<std::string>(R"({"Items":["Hex_1","Гекс"]})"),
            (std::vector<std::string>{"Hex_1", "Гекс"}));
  EXPECT_TRUE(JsonHelper::FromJson<std::string>("{}").empty());
  EXPECT_TRUE(JsonHelper::FromJson<std::string>("").empty());
}

TEST(StateRecordsJsonTest, ReadsLenientlyAndReportsMembersOfTheWrongType) {
  std::vector<std::string> problems;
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
  std::optional<NpcState> npc = JsonHelper::FromJsonRecord<NpcState>(
      R"({"conditions":[{"targetValue":4},7,{"targetValue":4294967296}]})", &problems);
  ASSERT_TRUE(npc);
  ASSERT_EQ(npc->conditions.size(), 3u);  // positions are kept: conditions match by index
  EXPECT_EQ(npc->conditions[0].targetValue, 4);
  EXPECT_EQ(npc->conditions[0].resourceType, ResourceType::Wood);
  EXPECT_EQ(npc->conditions[2].targetValue, 0);
  EXPECT_EQ(problems.size(), 2u);

  std::optional<PlayerState> player = JsonHelper::FromJsonRecord<PlayerState>(R"({"id":"P"})");
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->inventory.resources.empty());
}

TEST(StateRecordsJsonTest, EmptyTextIsNoRecordAndNonObjectsAreErrors) {
  EXPECT_FALSE(JsonHelper::FromJsonRecord<PlayerState>(""));
  EXPECT_THROW(JsonHelper::FromJsonRecord<PlayerState>("{\"id\":"), JsonReadError);
  EXPECT_THROW(JsonHelper::FromJsonRecord<PlayerState>("[1]"), JsonReadError);
  EXPECT_THROW(JsonHelper::FromJson<std::string>("\"Hex_1\""), JsonReadError);
}

TEST(StateRecordsJsonTest, FloatsReadBackToTheSameFloat) {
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
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->processingValue), std::bit_cast<std::uint32_t>(value)) << text;
  }
  MachineState tenth;
  tenth.processingValue = 0.1f;
  EXPECT_NE(JsonHelper::ToJsonRecord(tenth).find("\"processingValue\":0.1,"), std::string::npos);
}

}  // namespace
