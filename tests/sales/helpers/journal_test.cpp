// The journal of closed periods: the last closed day, and a closing that takes only a day after
// it and not after today.
#include "sales/helpers/journal.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::sales::journal_test {

using rt::Value;

class Journal : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::clock::setFixedLocal(2019, 6, 15, 10);
    for (const char* f : {"ABLAKNYIT", "WMG", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      says.push_back(a[6].stringOr(""));
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      valid = a[7];
      data = a[8];
      return Value();
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args) { return Value(answers.at(asked++)); });
    // Each read: the day typed, whether the field's check let it pass, and the key.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, key] = script.at(reads++);
      if (!typed.isNil()) {
        Value v = typed;
        rt::evalBlock(data, std::span<Value>(&v, 1));
      }
      checks.push_back(rt::evalBlock(valid).logicalOr(false));
      return Value(key);
    });
    desc = makeTable("NAPLO", "naplo", {{"KEZD", 'D', 8, 0}, {"VEG", 'D', 8, 0}, {"SORSZ", 'N', 6, 0}, {"ALL", 'C', 1, 0}},
                     {}, {{Value(), date(2019, 2, 28)}, {Value(), date(2019, 3, 31)}, {Value(), date(2019, 5, 31)}});
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(3);
    ASSERT_TRUE(w.rlock());
    w.deleteRecord();
    w.unlockAll();
    table::workAreas().closeAll();
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
  }
  std::vector<rt::Date> lastDays() {
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    std::vector<rt::Date> out;
    for (w.goTop(); !w.eof(); w.skip(1)) {
      out.push_back(w.fieldGet(2).asDate());
      EXPECT_TRUE(w.fieldGet(1).asDate().empty());
      EXPECT_EQ(w.fieldGet(3).numberOr(-1), 0);
    }
    return out;
  }

  Value desc, valid, data;
  std::vector<std::pair<Value, int>> script;
  std::vector<std::string> says, answers;
  std::vector<bool> checks;
  size_t reads = 0, asked = 0;
};

TEST_F(Journal, LastClosedDaySkipsDeletedRecordsAndLeavesTheCallerAsItWas) {
  table::createTable(root_ + "/OTHER.DBF", {{"X", 'N', 1, 0}});
  table::OpenSpec spec;
  spec.file = root_ + "/OTHER.DBF";
  const int other = table::workAreas().use(spec);
  rt::currentTask().settings.deleted = false;
  EXPECT_EQ(NAPLUTDAT(), rt::Date::fromYmd(2019, 3, 31));
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = true;
}

TEST_F(Journal, ClosingTakesADayAfterTheLastAndNotAfterToday) {
  answers = {"N", "I"};
  script = {{date(2019, 3, 31), 3}, {date(2019, 6, 16), 3}, {date(2019, 4, 1), 3}, {Value(), 3}};
  rt::callFunction("NAPLZAR");
  EXPECT_EQ(says.at(0), "Dátumhatárok 2019.04.01");
  EXPECT_EQ(checks, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(lastDays(), (std::vector<rt::Date>{rt::Date::fromYmd(2019, 2, 28), rt::Date::fromYmd(2019, 3, 31),
                                               rt::Date::fromYmd(2019, 4, 1)}));
}

TEST_F(Journal, TodayByDefaultAndEscWritesNothing) {
  script = {{Value(), 27}};
  NAPLZAR();
  EXPECT_EQ(lastDays().size(), 2u);
  table::workAreas().closeAll();
  reads = 0;
  answers = {"I"};
  script = {{Value(), 3}};
  NAPLZAR();
  EXPECT_EQ(lastDays().back(), rt::Date::fromYmd(2019, 6, 15));
}

}  // namespace vab::sales::journal_test
