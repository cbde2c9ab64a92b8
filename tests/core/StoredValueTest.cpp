// The read, write and clear steps of the stored value kinds against a real settings store.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/PrefsFixture.h"
#include "core/StoredDoubleValue.h"
#include "core/StoredFloatValue.h"
#include "core/StoredIntValue.h"
#include "core/StoredLongValue.h"
#include "core/StoredStringValue.h"

namespace {

// The store starts empty for each test, so a missing key proves that a write was skipped.
class StoredValueTest : public PrefsFixture {};

// A store whose writes can be made to fail (a locked or full disk), reading what reached it.
class FailingStore : public engine::SettingsStore {
 public:
  // Affects the three setters alone; reads, deletes and transactions still reach `inner`, so a
  // test can look at what was really stored while writes fail.
  bool failWrites = false;
  std::unique_ptr<engine::SettingsStore> inner = engine::SettingsStore::OpenInMemory();

  int GetInt(std::string_view k, int d) override { return inner->GetInt(k, d); }
  float GetFloat(std::string_view k, float d) override { return inner->GetFloat(k, d); }
  std::string GetString(std::string_view k, std::string_view d) override { return inner->GetString(k, d); }
  // The && stops before `inner` is called, so a failed write returns false and leaves the old
  // entry as it was.
  bool SetInt(std::string_view k, int v) override { return !failWrites && inner->SetInt(k, v); }
  bool SetFloat(std::string_view k, float v) override { return !failWrites && inner->SetFloat(k, v); }
  bool SetString(std::string_view k, std::string_view v) override { return !failWrites && inner->SetString(k, v); }
  bool HasKey(std::string_view k) override { return inner->HasKey(k); }
  std::optional<engine::StoredEntry> Find(std::string_view k) override { return inner->Find(k); }
  bool DeleteKey(std::string_view k) override { return inner->DeleteKey(k); }
  bool DeleteAll() override { return inner->DeleteAll(); }
  std::vector<engine::StoredEntry> List() override { return inner->List(); }
  void BeginTransaction() override { inner->BeginTransaction(); }
  bool Commit() override { return inner->Commit(); }
  void Rollback() override { inner->Rollback(); }
};

TEST(StoredValueWrites, ADamagedTextIsNotWrittenOverWhileItCannotBeKept) {
  FailingStore store;
  engine::SetPrefs(&store);
  store.SetString("l", "garbage");
  StoredLongValue value("l", 0);
  // This read is what finds the damage; the write that follows must then save the text first.
  EXPECT_EQ(value.Value(), 0);
  store.failWrites = true;
  // Neither the copy nor the 9 can be written now. Giving up the write is what saves "garbage",
  // since writing 9 without a copy would lose it.
  value.SetValue(9);
  store.failWrites = false;
  EXPECT_EQ(store.GetString("l", ""), "garbage") << "not written while the text could not be kept";
  // The same 9 again: the failed attempt must not count as the last value, or this call would be
  // skipped as equal. Now the copy is made and the value follows.
  value.SetValue(9);
  EXPECT_EQ(store.GetString("l", ""), "9");
  EXPECT_EQ(store.GetString("l.unreadable", ""), "garbage");
  engine::SetPrefs(nullptr);
}

TEST(StoredValueWrites, AFailedWriteIsMadeAgainByTheNextEqualValue) {
  FailingStore store;
  engine::SetPrefs(&store);
  StoredIntValue i("i", 0);
  StoredFloatValue f("f", 0.0f);
  StoredLongValue l("l", 0);
  StoredStringValue s("s", "");
  store.failWrites = true;
  // The numbers are not zero because int and float compare a first write with zero: a 0 would be
  // skipped and would not reach the failing store.
  i.SetValue(5);
  f.SetValue(2.5f);
  l.SetValue(7);
  s.SetValue("x");
  store.failWrites = false;
  // These calls repeat the same values. They get through only if a failed write is not remembered
  // as done.
  i.SetValue(5);
  f.SetValue(2.5f);
  l.SetValue(7);
  s.SetValue("x");
  EXPECT_EQ(store.GetInt("i", 0), 5);
  EXPECT_EQ(store.GetFloat("f", 0.0f), 2.5f);
  EXPECT_EQ(store.GetString("l", ""), "7");
  EXPECT_EQ(store.GetString("s", ""), "x");
  engine::SetPrefs(nullptr);
}

TEST_F(StoredValueTest, EachKindKeepsItsOwnEntryKind) {
  // The temporaries write at once in SetValue; nothing waits for a later flush or for a
  // destructor.
  StoredIntValue("i", 0).SetValue(3);
  StoredFloatValue("f", 0.0f).SetValue(0.5f);
  StoredLongValue("l", 0).SetValue(4);
  StoredDoubleValue("d", 0.0).SetValue(4.0);
  StoredStringValue("s", "").SetValue("x");
  // Long and double are stored as Text, and the double with two decimals, so 4.0 becomes "4.00".
  // Changing a kind's entry would make existing values read as the wrong kind.
  const struct {
    const char* key;
    engine::StoredKind kind;
    const char* text;
  } cases[] = {
      {"i", engine::StoredKind::Int, "3"},   {"f", engine::StoredKind::Float, "0.5"},
      {"l", engine::StoredKind::Text, "4"},  {"d", engine::StoredKind::Text, "4.00"},
      {"s", engine::StoredKind::Text, "x"},
  };
  for (const auto& c : cases) {
    std::optional<engine::StoredEntry> entry = Store().Find(c.key);
    ASSERT_TRUE(entry) << c.key;
    EXPECT_EQ(entry->kind, c.kind) << c.key;
    EXPECT_EQ(entry->value, c.text) << c.key;
  }
}

TEST_F(StoredValueTest, IntFirstWriteComparesAgainstZeroNotTheDefault) {
  StoredIntValue value("k", 7);
  // The remembered value starts at 0, so this 0 looks unchanged and is dropped, although a reader
  // gets 7.
  value.SetValue(0);
  EXPECT_FALSE(Store().HasKey("k"));
  EXPECT_EQ(value.Value(), 7);
  value.SetValue(0);  // now the last value is 7, so 0 is written
  EXPECT_EQ(Store().GetInt("k", -1), 0);
}

TEST_F(StoredValueTest, ClearWritesTheDefaultAndKeepsTheLastValue) {
  StoredIntValue value("k", 7);
  value.SetValue(5);
  // Clearing does not delete the key: it stores the default 7, while the remembered value stays 5.
  // The next two writes of 5 depend on that difference.
  value.Clear();
  EXPECT_EQ(Store().GetInt("k", -1), 7);
  value.SetValue(5);  // still equal to the last value: nothing stored
  EXPECT_EQ(value.Value(), 7);
  value.SetValue(5);  // the read made 7 the last value
  EXPECT_EQ(value.Value(), 5);
}

TEST_F(StoredValueTest, ReadsSeeChangesMadeByOthers) {
  // Two objects on one key, each with its own remembered value. Value() asks the store again, so
  // neither returns an old number after the other, or the store itself, has changed it.
  StoredIntValue a("k", 0), b("k", 0);
  a.SetValue(3);
  EXPECT_EQ(b.Value(), 3);
  Store().SetInt("k", 9);
  EXPECT_EQ(a.Value(), 9);
}

TEST_F(StoredValueTest, FloatSkipsWritesWithinTheSmallestFloat) {
  StoredFloatValue value("f", 2.5f);
  value.SetValue(std::numeric_limits<float>::denorm_min());  // within one step of the zero last value
  EXPECT_FALSE(Store().HasKey("f"));
  EXPECT_FLOAT_EQ(value.Value(), 2.5f);
  // By now the read has made 2.5 the last value, so 0.25 is clearly different and gets stored.
  value.SetValue(0.25f);
  EXPECT_FLOAT_EQ(value.Value(), 0.25f);
  value.Clear();
  EXPECT_FLOAT_EQ(value.Value(), 2.5f);
}

TEST_F(StoredValueTest, LongReadsTextAndTakesWhatIsNotAnIntegerForTheDefault) {
  StoredLongValue value("l", 42);
  // An empty text is taken as no value and gives the default. Spaces around a number are accepted,
  // and -9000000000 needs more than 32 bits.
  Store().SetString("l", "");
  EXPECT_EQ(value.Value(), 42);
  Store().SetString("l", "  -9000000000 ");
  EXPECT_EQ(value.Value(), -9000000000);
  // The whole text has to be a number: the leading 12 is not used. The next text has the right
  // form but exceeds the 64-bit maximum of about 9.22e18, and it gives the default instead of a
  // clamped value.
  Store().SetString("l", "12abc");
  EXPECT_EQ(value.Value(), 42);
  Store().SetString("l", "99999999999999999999");
  EXPECT_EQ(value.Value(), 42);

  value.SetValue(-638400000000000000);
  EXPECT_EQ(Store().GetString("l"), "-638400000000000000");
  value.Clear();
  EXPECT_EQ(Store().GetString("l"), "42");
}

TEST_F(StoredValueTest, DoubleIsStoredRoundedWithGroupsOnEveryWrite) {
  StoredDoubleValue value("d", 1.0);
  EXPECT_DOUBLE_EQ(value.Value(), 1.0);
  // Storing rounds to two decimals, so 12.3456 comes back as 12.35. Reading returns the rounded
  // value, not the number that was set.
  value.SetValue(12.3456);
  EXPECT_EQ(Store().GetString("d"), "12.35");
  EXPECT_DOUBLE_EQ(value.Value(), 12.35);

  // The comma groups thousands and has to be removed on reading, or the text would end at 1.
  value.SetValue(1234.5);
  EXPECT_EQ(Store().GetString("d"), "1,234.50");
  EXPECT_DOUBLE_EQ(value.Value(), 1234.5);

  Store().SetString("d", "other");
  value.SetValue(1234.5);  // no equality test: written again
  EXPECT_EQ(Store().GetString("d"), "1,234.50");

  Store().SetString("d", "1.2.3");
  EXPECT_DOUBLE_EQ(value.Value(), 1.0);
  // A 1 with 400 zeros has the right form but exceeds the largest double, about 1.8e308. It gives
  // the default and not infinity.
  Store().SetString("d", " -1" + std::string(400, '0') + ".00 ");
  EXPECT_DOUBLE_EQ(value.Value(), 1.0);
  value.Clear();
  EXPECT_EQ(Store().GetString("d"), "1.00");
}

TEST_F(StoredValueTest, StringFirstWriteIsStoredEvenWhenEmpty) {
  Store().SetString("s", "old");
  StoredStringValue value("s", "none");
  // Unlike the int, a string has no starting value to compare with, so the first write goes
  // through even when it is empty and replaces "old".
  value.SetValue("");
  EXPECT_EQ(Store().GetString("s", "x"), "");

  Store().SetString("s", "changed elsewhere");
  value.SetValue("");  // equal to the last text: skipped
  // Because the equal write was skipped, the text set from elsewhere survives, and the read
  // returns it.
  EXPECT_EQ(value.Value(), "changed elsewhere");
  value.Clear();
  EXPECT_EQ(value.Value(), "none");
}

}  // namespace
