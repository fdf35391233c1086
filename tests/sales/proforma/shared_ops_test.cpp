// The operations both pro-forma layouts share: the due date by bank days (weekend starts, whole
// weeks, the exceptional days of UNNEP) or calendar days, the closing text of ESZALAIR.TXT
// counted and printed, the order's currency code, and the envelope for an order's payer.
#include "sales/proforma/shared_ops.h"

#include "proforma1_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

class SharedOpsTest : public Proforma1Test {
 protected:
  void today(int y, int m, int d) { rt::clock::setFixedLocal(y, m, d, 10); }
  void exceptional(std::vector<std::pair<Date, bool>> days, bool deleted = false) {
    std::vector<Fields> rows;
    for (auto [d, working] : days) rows.push_back({{"KIVNAP", Value(d)}, {"MUNKANAP", Value(working)}});
    seedTable("UNNEP", rows, deleted);
  }
  // The days of the case before are deleted, which makes them count for nothing.
  void clearExceptional() {
    ASSERT_TRUE(DBSELECT(rt::publics::get("UNNEP"), Value(false)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) {
      ASSERT_TRUE(w->rlock());
      w->deleteRecord();
    }
    w->commit();
    w->unlockAll();
    DB_IO(rt::publics::get("UNNEP"), DBIO_CLOSE);
  }
  // The due date asked with the partner table current, which must be current again after.
  Date due(const char* mode) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    const int area = table::workAreas().current();
    const Value d = rt::callFunction("EFIZHATGEN", {Value(mode)});
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(table::workAreas().areaOf("UNNEP"), 0) << "UNNEP is left open";
    return d.isDate() ? d.asDate() : Date();
  }
};

TEST_F(SharedOpsTest, BankDaysCountWorkingDaysFromToday) {
  struct Case {
    const char* name;
    Date today;
    const char* mode;
    Date expected;
  } cases[] = {
      {"Friday, 3 bank days", ymd(2025, 3, 14), "AT", ymd(2025, 3, 19)},
      {"Friday, 1", ymd(2025, 3, 14), "B1", ymd(2025, 3, 17)},
      {"Saturday, 1", ymd(2025, 3, 15), "B1", ymd(2025, 3, 17)},
      {"Sunday, 1", ymd(2025, 3, 16), "B1", ymd(2025, 3, 17)},
      {"Wednesday, 5", ymd(2025, 3, 12), "B5", ymd(2025, 3, 19)},
      {"Wednesday, 8", ymd(2025, 3, 12), "B8", ymd(2025, 3, 24)},
      {"calendar days over a weekend", ymd(2025, 3, 12), "K8", ymd(2025, 3, 20)},
      {"unknown mode", ymd(2025, 3, 12), "ZZ", ymd(2025, 3, 12)},
      {"empty mode", ymd(2025, 3, 12), "", ymd(2025, 3, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    today(c.today.year(), c.today.month(), c.today.day());
    EXPECT_EQ(due(c.mode), c.expected);
  }
}

TEST_F(SharedOpsTest, ExceptionalDaysMoveABankDueDate) {
  today(2025, 3, 12);  // Wednesday; 5 bank days fall on Wednesday the 19th
  struct Case {
    const char* name;
    std::vector<std::pair<Date, bool>> days;
    const char* mode;
    Date expected;
  } cases[] = {
      {"a holiday on the way", {{ymd(2025, 3, 17), false}}, "B5", ymd(2025, 3, 20)},
      {"a holiday today counts", {{ymd(2025, 3, 12), false}}, "B5", ymd(2025, 3, 20)},
      {"a working Saturday", {{ymd(2025, 3, 15), true}}, "B5", ymd(2025, 3, 18)},
      {"the bound follows the moved date", {{ymd(2025, 3, 17), false}, {ymd(2025, 3, 20), false}}, "B5", ymd(2025, 3, 21)},
      {"before today and after the due date", {{ymd(2025, 3, 11), false}, {ymd(2025, 3, 21), false}}, "B5", ymd(2025, 3, 19)},
      // Monday the 17th moved one day earlier lands on a Sunday and stays there.
      {"moved onto a weekend", {{ymd(2025, 3, 14), true}}, "AT", ymd(2025, 3, 16)},
      {"calendar days ignore them", {{ymd(2025, 3, 17), false}}, "K8", ymd(2025, 3, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearExceptional();
    exceptional(c.days);
    EXPECT_EQ(due(c.mode), c.expected);
  }
}

TEST_F(SharedOpsTest, ADeletedExceptionalDayCountsNothing) {
  today(2025, 3, 12);
  exceptional({{ymd(2025, 3, 17), false}}, true);
  EXPECT_EQ(due("B5"), ymd(2025, 3, 19));
  // Also when deleted records are shown.
  rt::currentTask().settings.deleted = false;
  EXPECT_EQ(due("B5"), ymd(2025, 3, 19));
  rt::currentTask().settings.deleted = true;
}

TEST_F(SharedOpsTest, ClosingTextCountedAndPrintedWithItsEmptyLines) {
  auto g = job();
  R_SAY(20, 0, Value("x"));
  EXPECT_EQ(sales::ESZLAZAR1(Value(true)).numberOr(-1), 0);
  EXPECT_TRUE(sales::ESZLAZAR1().isNil());
  EXPECT_EQ(g->texts.size(), 1u);  // nothing without the file

  marker("ESZALAIR.TXT", "   ");
  EXPECT_EQ(sales::ESZLAZAR1(Value(true)).numberOr(-1), 0);
  sales::ESZLAZAR1();
  EXPECT_EQ(g->texts.size(), 1u);  // nor with a blank one

  marker("ESZALAIR.TXT", "Köszönjük!\r\n\r\nAláírás");
  EXPECT_EQ(rt::callFunction("ESZLAZAR1", {Value(1)}).numberOr(-1), 3);
  EXPECT_EQ(g->texts.size(), 1u);  // counting prints nothing
  rt::callFunction("ESZLAZAR1", std::vector<Value>{});
  EXPECT_TRUE(g->has({22, 5, "Köszönjük!", false}));
  EXPECT_TRUE(g->row(23).empty());  // the empty line keeps its row
  EXPECT_TRUE(g->has({24, 5, "Aláírás", false}));
}

TEST_F(SharedOpsTest, CurrencyCodeIsTheHeadersFifteenthFieldAsStored) {
  order(1, {{"RDEVIZA", Value("EUR")}});
  order(2);
  standOn(1);
  EXPECT_EQ(rt::callFunction("ESZFDEVNEM", std::vector<Value>{}).stringOr(""), "EUR");
  standOn(2);
  EXPECT_EQ(sales::ESZFDEVNEM().stringOr("x"), "   ");
  EXPECT_TRUE(rt::isEmpty(sales::ESZFDEVNEM()));
}

TEST_F(SharedOpsTest, EnvelopeOnlyForAnExistingOrderThatIsNotDeleted) {
  std::vector<Value> asked;
  stand("BORITPR", [&asked](rt::Args a) { return asked.push_back(a[1]), Value(); });
  order(10, {{"RFIZETOKOD", Value(6)}});
  order(11, {}, true);
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false)));
  rt::callFunction("ESZBORITPR", {Value(10)});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].numberOr(0), 6);
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "RENDFEJ");
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "deleted records shown" : "deleted records hidden");
    rt::currentTask().settings.deleted = !shown;
    sales::ESZBORITPR(Value(11));
    sales::ESZBORITPR(Value(99));
    rt::currentTask().settings.deleted = true;
    EXPECT_EQ(asked.size(), 1u);
  }
}

}  // namespace
}  // namespace vab::testing
