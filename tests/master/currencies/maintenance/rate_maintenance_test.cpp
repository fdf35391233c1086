// Rate maintenance from the menu: the proposed date, the window of each rate model, the dates
// the entry takes and refuses, the earlier-date question, the list mode's date check, no rate
// tables at all; and VANARF.
#include "master/currencies/rate_maintenance.h"

#include <gtest/gtest.h>

#include "master/currencies/rate_fixture.h"

namespace vab::testing {
namespace {

class RateMaintenance : public RateTest {
 protected:
  // The screens and the window recorded; each read of the form takes the next (date, key) step.
  void window(std::vector<std::pair<Value, int>> steps) {
    steps_ = std::move(steps);
    for (const char* n : {"DEVFELV", "DEVFELV1", "DEVLIST", "DEVLIST1"}) {
      stub(n, [this, n](rt::Args a) {
        calls.push_back(std::string(n) + " " + rt::dtoc(a[1].asDate()) + (a.count() >= 2 ? " " + a[2].stringOr("") : ""));
        return Value();
      });
    }
    stub("ABLAKNYIT", [this](rt::Args a) {
      win = a[1];
      winTitle = a[2].asArray()->at(1).stringOr("");
      return Value();
    });
    stub("GETGEN", [this](rt::Args a) {
      gets.push_back(a[9].stringOr(""));
      valids.push_back(a[7]);
      return Value::array({Value(a[9])});
    });
    stub("READMODALR", [this](rt::Args) {
      Value d;
      rt::findVar("dDat", d);
      if (reads++ == 0) firstDate = d;
      if (steps_.empty()) return Value(27);
      auto [date, key] = steps_.front();
      steps_.erase(steps_.begin());
      if (!date.isNil()) rt::assignVar("dDat", date);
      return Value(key);
    });
  }

  std::vector<std::pair<Value, int>> steps_;
  std::vector<std::string> calls, gets;
  std::vector<Value> valids;
  Value win, firstDate;
  std::string winTitle;
  int reads = 0;
};

TEST_F(RateMaintenance, TheProposedDateIsTheLastWorkingDayBefore) {
  struct Case {
    Value today, proposed;
  };
  const Case cases[] = {{dayValue(2019, 3, 4), dayValue(2019, 3, 1)},  // Monday
                        {dayValue(2019, 3, 3), dayValue(2019, 3, 1)},  // Sunday
                        {dayValue(2019, 3, 2), dayValue(2019, 3, 1)},  // Saturday
                        {dayValue(2019, 3, 5), dayValue(2019, 3, 4)}};
  for (const Case& c : cases) EXPECT_EQ(show(Value(currencies::proposedRateDate(c.today.asDate()))), show(c.proposed)) << rt::dtoc(c.today.asDate());
}

TEST_F(RateMaintenance, TheEntryTakesTomorrowAndRefusesLater) {
  forintModel(false);
  window({{dayValue(2019, 3, 5), 3}, {dayValue(2019, 3, 6), 3}, {dayValue(2019, 3, 4), 13}, {Value(), 3}});
  currencies::DEVKARB1();
  EXPECT_EQ(show(firstDate), show(dayValue(2019, 3, 1)));  // Monday: the Friday before
  EXPECT_EQ(winTitle, "Dátum bekérés");
  EXPECT_EQ(show(win.asArray()->at(3)), show(Value(8)));
  EXPECT_EQ(show(win.asArray()->at(4)), show(Value(43)));
  EXPECT_EQ(gets, (std::vector<std::string>{"dDat"}));
  // Tomorrow opens the entry; the day after is refused; Enter without a yes waits for PgDn.
  EXPECT_EQ(calls, (std::vector<std::string>{"DEVFELV 2019.03.05", "DEVFELV 2019.03.04"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Későbbi dátum nem adható meg !"}));
  EXPECT_EQ(reads, 5);
}

TEST_F(RateMaintenance, AnEarlierDayWithRatesIsAskedAbout) {
  forintModel(false);
  rows("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVDAT", dayValue(2019, 2, 28)}, {"DEVVETEL", Value(310)}, {"DEVELAD", Value(320)}}});
  answers = {"N", "I"};
  // No: nothing opens. Yes: the entry, and later passes go on with any accepting key.
  window({{dayValue(2019, 2, 28), 3}, {dayValue(2019, 2, 28), 3}, {dayValue(2019, 2, 27), 13}});
  currencies::DEVKARB1();
  EXPECT_EQ(boxes, (std::vector<std::string>{"A korábbi dátumú adatot módosítja ?", "A korábbi dátumú adatot módosítja ?"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"DEVFELV 2019.02.28", "DEVFELV 2019.02.27"}));
}

TEST_F(RateMaintenance, TheBankModelAsksTheBankAndNoEarlierDateQuestion) {
  bankModel();
  rows("arf", {arfRow("EUR", "MNB", dayValue(2019, 2, 28), 1, 310, 320, 315, 1.1)});
  window({{dayValue(2019, 2, 28), 3}});
  currencies::DEVKARB1();
  EXPECT_EQ(show(win.asArray()->at(3)), show(Value(9)));
  EXPECT_EQ(gets, (std::vector<std::string>{"dDat", "cBank"}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"DEVFELV1 2019.02.28      "}));
}

TEST_F(RateMaintenance, TheListModeGoesOnWithAnyKeyAndTakesAMonthAhead) {
  forintModel(false);
  window({{dayValue(2019, 3, 10), 13}});
  currencies::DEVKARB1(Value(1));
  EXPECT_EQ(calls, (std::vector<std::string>{"DEVLIST 2019.03.10"}));
  ASSERT_EQ(valids.size(), 1u);
  rt::PrivateScope scope;
  scope.declare("dDat", dayValue(2019, 4, 3));  // today + 30
  EXPECT_TRUE((*valids[0].asBlock())().logicalOr(false));
  rt::assignVar("dDat", dayValue(2019, 4, 4));
  EXPECT_FALSE((*valids[0].asBlock())().logicalOr(true));
}

TEST_F(RateMaintenance, WithoutRateTablesANoticeAndNoScreen) {
  noRateModel();
  window({{dayValue(2019, 3, 1), 3}});
  currencies::DEVKARB1();
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(win.isNil());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(boxes.size(), 1u);
  // Started from its menu text as well.
  EXPECT_TRUE(rt::isEntryPoint("DEVKARB1"));
}

TEST_F(RateMaintenance, RatesOfADayAreThereOnlyWhenLive) {
  forintModel(false);
  rows("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVDAT", dayValue(2019, 2, 28)}, {"DEVVETEL", Value(310)}}});
  rows("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVDAT", dayValue(2019, 2, 27)}, {"DEVVETEL", Value(310)}}}, true);
  rt::currentTask().settings.deleted = false;
  const int here = table::workAreas().current();
  EXPECT_TRUE(currencies::VANARF(dayValue(2019, 2, 28)));
  EXPECT_FALSE(currencies::VANARF(dayValue(2019, 2, 27)));
  EXPECT_FALSE(currencies::VANARF(dayValue(2019, 2, 26)));
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_EQ(show(table::workAreas().current()), show(here));
}

}  // namespace
}  // namespace vab::testing
