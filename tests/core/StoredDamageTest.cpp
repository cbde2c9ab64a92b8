// Damaged stored values: the default is used, one error line per key, the text kept.
#include <climits>
#include <cstdlib>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PrefsFixture.h"
#include "core/StoredDamage.h"
#include "core/StoredDoubleValue.h"
#include "core/StoredFloatValue.h"
#include "core/StoredIntValue.h"
#include "core/StoredLongValue.h"
#include "core/StoredStringValue.h"
#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

// Adds nothing to PrefsFixture but its own suite name. The store is new for each test, while the
// memory of StoredDamage is static and survives, hence the calls to Forget() below.
class StoredDamageTest : public PrefsFixture {};

// Writing and reading are separate functions so that a row can store one kind and read another,
// such as an int read as a long. Results are widened to double to fit one field.
struct Damage {
  const char* name;
  std::function<void(engine::SettingsStore&)> store;  // puts the damage under "k"
  std::function<double()> read;                       // reads "k" through a stored value
  double expected;                                    // the default
  std::string kept;                                   // the text expected under k.unreadable
};

TEST_F(StoredDamageTest, EachDamagedValueReadsAsItsDefaultWithOneLineAndIsKeptAtTheNextWrite) {
  // The inner lambda holds its own copy of the text because it runs long after this call and its
  // parameter are gone.
  auto text = [](std::string t) { return [t](engine::SettingsStore& s) { s.SetString("k", t); }; };
  auto integer = [](int v) { return [v](engine::SettingsStore& s) { s.SetInt("k", v); }; };
  // Every call builds a new value object, so the single error line for two reads cannot come from
  // something the object remembers. The range 0 to 1000 makes "-5" damage although it is a proper
  // integer.
  auto longValue = [] { return static_cast<double>(StoredLongValue("k", 7, 0, 1000).Value()); };
  // The upper bound of 1e9 is what rejects 1,000,000,000,000.00: the grouped form itself is the
  // one this kind writes, but 1e12 is too large.
  auto doubleValue = [] { return StoredDoubleValue("k", 2.5, 0.0, 1e9).Value(); };
  auto intValue = [] { return static_cast<double>(StoredIntValue("k", 3, 0, 100).Value()); };
  auto floatValue = [] { return static_cast<double>(StoredFloatValue("k", 1.5f).Value()); };
  const std::vector<Damage> cases = {
      {"long: words", text("yesterday"), longValue, 7, "yesterday"},
      {"long: a fraction", text("1.5"), longValue, 7, "1.5"},
      {"long: beyond 64 bits", text("99999999999999999999"), longValue, 7, "99999999999999999999"},
      {"long: below its range", text("-5"), longValue, 7, "-5"},
      {"long: wrong kind", integer(5), longValue, 7, "5"},
      {"double: letters", text("abc"), doubleValue, 2.5, "abc"},
      {"double: exponent", text("1e400"), doubleValue, 2.5, "1e400"},
      {"double: too large", text("1,000,000,000,000.00"), doubleValue, 2.5, "1,000,000,000,000.00"},
      {"double: negative", text("-3.00"), doubleValue, 2.5, "-3.00"},
      {"double: NaN", text("NaN"), doubleValue, 2.5, "NaN"},
      {"int: above its range", integer(INT_MAX), intValue, 3, std::to_string(INT_MAX)},
      {"int: negative", integer(-1), intValue, 3, "-1"},
      {"int: stored as text", text("12"), intValue, 3, "12"},
      {"float: NaN", [](engine::SettingsStore& s) { s.SetFloat("k", std::numeric_limits<float>::quiet_NaN()); },
       floatValue, 1.5, "nan"},
      {"float: stored as int", integer(4), floatValue, 1.5, "4"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share the key "k", so without this a later row could be taken for damage already
    // reported.
    StoredDamage::Forget();
    Store().DeleteAll();
    c.store(Store());
    engine::ScopedMemoryLog log;
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(c.read(), c.expected);
    ASSERT_EQ(log->Lines().size(), 1u) << "once per damage, however often it is read";
    EXPECT_EQ(log->Lines()[0].rfind("[error] Load k: ", 0), 0u) << log->Lines()[0];
    EXPECT_FALSE(Store().HasKey("k.unreadable")) << "kept when the key is next written";
    // The write goes through a string value whatever kind did the reading, so keeping the old text
    // has to depend on the key and not on the type of the writer.
    StoredStringValue("k", "").SetValue("new");
    EXPECT_EQ(Store().GetString("k.unreadable"), c.kept);
  }
}

TEST_F(StoredDamageTest, EveryDamageIsKeptInItsOwnSlotUpToAFew) {
  StoredLongValue value("k", 0, 0, 10);
  // Runs two rounds past the limit. Damage goes to k.unreadable, then to k.unreadable.2 and so on
  // up to .5; the rounds after that get no new slot, so bad6 and bad7 are not kept.
  for (int i = 1; i <= StoredDamage::kMaxKept + 2; ++i) {
    // Written directly to the store, past StoredLongValue, because its setter takes numbers and
    // could not produce such a text.
    Store().SetString("k", "bad" + std::to_string(i));
    EXPECT_EQ(value.Value(), 0);
    value.SetValue(i);  // the next write keeps the text
  }
  EXPECT_EQ(Store().GetString("k.unreadable"), "bad1");
  EXPECT_EQ(Store().GetString("k.unreadable.2"), "bad2");
  EXPECT_EQ(Store().GetString("k.unreadable.5"), "bad5");
  EXPECT_FALSE(Store().HasKey("k.unreadable.6"));

  // The same damage met again (another session) is not kept twice.
  StoredDamage::Forget();
  Store().SetString("k", "bad1");
  value.Value();
  value.SetValue(3);
  EXPECT_FALSE(Store().HasKey("k.unreadable.6"));
}

TEST_F(StoredDamageTest, TheLineIsCutEscapedAndCountsTheRest) {
  // The newline is followed by what looks like another log entry. Written raw it would start a
  // line of its own; escaped, it stays part of this one.
  std::vector<std::string> problems = {"first\nforged [error] line " + std::string(10000, 'x'), "b", "c"};
  const std::string line = StoredDamage::Line("k", problems);
  EXPECT_LE(line.size(), StoredDamage::kMaxLine);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.rfind("Load k: first\\nforged", 0), 0u) << line;
  // The count stands for the two problems after the first, and it must still be there after the
  // long first problem has been cut. A single problem, as below, gets no count.
  EXPECT_NE(line.find("(and 2 more)"), std::string::npos) << line;
  EXPECT_EQ(StoredDamage::Line("k", {"short"}), "Load k: short");
}

TEST(StoredDamageKinds, AKindTheSchemaDoesNotKnowIsDamageNotAbsence) {
  // A store made without the kind check can hold any kind text.
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  // The text is unescaped twice, by C++ and then inside the shell's double quotes, so the value
  // that reaches the table is {"id":"P"}. The table has no constraint on `kind`, which lets 'TEXT'
  // and 'INT' in.
  const std::string sql =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
      "INSERT INTO prefs VALUES ('player', 'TEXT', '{\\\"id\\\":\\\"P\\\"}'), ('n', 'INT', 5);";
  if (std::system(("sqlite3 '" + path + "' \"" + sql + "\" 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "the sqlite3 shell is not installed";
  // Opened after the shell has finished, so the store finds a table that already exists and has to
  // live with its rows.
  auto store = engine::SettingsStore::Open(path);
  engine::SetPrefs(store.get());
  {
    engine::ScopedMemoryLog log;
    EXPECT_EQ(StoredDamage::ReadText("player", "{}"), "{}");
    // The stored 5 would be a usable number, but with an unknown kind it is not trusted and the
    // default 1 is returned.
    EXPECT_EQ(StoredIntValue("n", 1).Value(), 1);
    ASSERT_EQ(log->Lines().size(), 2u);
    EXPECT_NE(log->Lines()[0].find("Load player: stored with the unknown kind 'TEXT'"), std::string::npos)
        << log->Lines()[0];
    EXPECT_NE(log->Lines()[1].find("Load n: "), std::string::npos) << log->Lines()[1];
  }
  // Called directly because this test writes no new value; it puts the text found by ReadText
  // under player.unreadable.
  StoredDamage::BeforeWrite("player");
  EXPECT_EQ(store->GetString("player.unreadable"), "{\"id\":\"P\"}");
  // The global pointer is cleared before `store` goes out of scope and closes the database.
  engine::SetPrefs(nullptr);
}

}  // namespace
