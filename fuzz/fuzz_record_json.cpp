// Fuzzes the record readers: every stored record kind read from arbitrary text. Whatever is read
// writes back to a text that reads again. A text read without complaint whose write-back also reads
// without complaint writes back the same; otherwise (a missing or damaged member keeps the game's
// own value, which the record alone cannot show) the write-back settles after one more round.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/HexOpeningConditionState.h"
#include "core/HiddenTileState.h"
#include "core/JsonHelper.h"
#include "core/MachineState.h"
#include "core/NpcState.h"
#include "core/PlayerState.h"

namespace {

template <class T>
void ReadArray(const std::string& text) {
  std::vector<std::string> problems;
  std::vector<T> items;
  try {
    items = JsonHelper::FromJson<T>(text, &problems);
  } catch (const JsonReadError&) {
    return;
  }
  const std::string written = JsonHelper::ToJson(items);
  std::vector<std::string> again;
  const std::string rewritten = JsonHelper::ToJson(JsonHelper::FromJson<T>(written, &again));
  if (problems.empty() && again.empty()) {
    fuzz::Require(rewritten == written);
    return;
  }
  std::vector<std::string> third;
  fuzz::Require(JsonHelper::ToJson(JsonHelper::FromJson<T>(rewritten, &third)) == rewritten);
}

template <class T>
void ReadRecord(const std::string& text) {
  std::vector<std::string> problems;
  std::optional<T> record;
  try {
    record = JsonHelper::FromJsonRecord<T>(text, &problems);
  } catch (const JsonReadError&) {
    return;
  }
  if (!record) return;
  const std::string written = JsonHelper::ToJsonRecord(*record);
  std::vector<std::string> again;
  auto reread = JsonHelper::FromJsonRecord<T>(written, &again);
  fuzz::Require(reread.has_value());
  const std::string rewritten = JsonHelper::ToJsonRecord(*reread);
  if (problems.empty() && again.empty()) {
    fuzz::Require(rewritten == written);
    return;
  }
  std::vector<std::string> third;
  auto settled = JsonHelper::FromJsonRecord<T>(rewritten, &third);
  fuzz::Require(settled && JsonHelper::ToJsonRecord(*settled) == rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 7) {
    case 0: ReadArray<HiddenTileState>(text); break;
    case 1: ReadArray<HexOpeningConditionState>(text); break;
    case 2: ReadArray<MachineState>(text); break;
    case 3: ReadArray<NpcState>(text); break;
    case 4: ReadArray<std::string>(text); break;  // the opened tiles
    case 5: ReadRecord<PlayerState>(text); break;
    default: ReadArray<PlayerState>(text); break;
  }
  return 0;
}
