// Fuzzes loading saved arrays into scene objects: whatever is stored, a load throws nothing,
// logs at most one error line, and a damaged text is kept as "<key>.unreadable" at the next save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/HexOpeningConditionState.h"
#include "core/HiddenTileState.h"
#include "core/MachineState.h"
#include "core/NpcState.h"
#include "core/SaveStore.h"

namespace {

// A scene object with a fixed name that takes any record of its kind.
template <class TS>
class Holder : public StateSerializable<TS> {
 public:
  explicit Holder(std::string name) : name_(std::move(name)) {}
  std::string GetId() const override { return name_; }
  TS GetState() const override { return state_; }
  void SetState(const TS& state) override { state_ = state; }

 private:
  std::string name_;
  TS state_{};
};

template <class TS>
void Load(const std::string& text, engine::MemoryLogSink& log) {
  const std::string key = "fuzzLevel";
  engine::Prefs().SetString(key, text);
  SaveStore::ForgetUnreadable();
  Holder<TS> a("A"), b("B"), unnamed("");
  try {
    SaveStore::LoadState<Holder<TS>, TS>(key, [&] { return std::vector<Holder<TS>*>{&a, &b, &unnamed}; });
  } catch (...) {
    fuzz::Require(false);
  }
  const int errors = log.CountStartingWith("[error]");
  fuzz::Require(errors <= 1);
  SaveStore::SaveStates(std::vector<TS>{a.GetState()}, key);
  fuzz::Require(engine::Prefs().HasKey(key + ".unreadable") == (errors == 1));
  if (errors == 1) fuzz::Require(engine::Prefs().GetString(key + ".unreadable") == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  engine::MemoryLogSink& log = fuzz::FreshWorld();
  const std::string text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Load<HiddenTileState>(text, log); break;
    case 1: Load<HexOpeningConditionState>(text, log); break;
    case 2: Load<MachineState>(text, log); break;
    default: Load<NpcState>(text, log); break;
  }
  return 0;
}
