// Euro rates of a day after the special-day moves, the built-in rates of 2015/2016, the running
// sums of the screen list, and a partner's bank amounts no invoice link has taken up.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "finance/debtors/euro_rates.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/macro.h"
#include "util/holidays.h"

namespace vab::testing {
namespace {

namespace dd = finance::debtors;
using rt::Date;

class DswRatesTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    if (!std::filesystem::exists(data_ / "UNNEP.DBF")) makeCatalogueTable("UNNEP", (data_ / "UNNEP.DBF").string());
    // The rate model in use and its rates: stand-ins, whether or not the currency module is here.
    replace("DEVTIP", [this](rt::Args) { return model == 0 ? Value() : Value(model); });
    replace("DEVARF", [this](rt::Args a) {
      const auto it = tableRates.find(a[2].asDate().dtos());
      return Value::number(a[1].stringOr("") == "EUR" && it != tableRates.end() ? it->second : 0);
    });
    // The bank-rate query as it answers: the day's rate, else the latest earlier one with its day
    // (quiet in the pair form), else the message of no data at all and 0.
    replace("ARFVISZFL", [this](rt::Args a) {
      const Date asked = a[3].asDate();
      Date known = asked;
      double rate = 0;
      for (const auto& [day, r] : bankRates)
        if (Date::stod(day) <= asked) known = Date::stod(day), rate = r;
      if (bankRates.empty() && !a[6].logicalOr(false)) boxes.push_back("|Az adott bankra és devizára nincsen adat !");
      if (a.count() >= 9) a.ref(9) = Value(known);
      const Value plain = Value::array({Value::number(rate), Value::number(rate), Value::number(0)});
      return known == asked && rate != 0 ? plain : a[6].logicalOr(false) ? Value::array({plain, Value(known)}) : plain;
    });
  }
  void TearDown() override {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) rt::registerFunction(*it);
    for (const std::string& n : added_) rt::unregisterFunction(n);
    SlinkTest::TearDown();
  }
  void replace(const std::string& name, rt::NativeFn f) {
    if (const rt::FunctionInfo* old = rt::findFunction(name)) replaced_.push_back(*old);
    else added_.insert(name);
    rt::registerFunction(name, std::move(f));
  }
  void exceptional(Date d, bool working) { add("UNNEP", {{"KIVNAP", Value(d)}, {"MUNKANAP", Value(working)}}); }

  int model = 1;
  std::map<std::string, double> tableRates, bankRates;
  std::vector<rt::FunctionInfo> replaced_;
  std::set<std::string> added_;
};

TEST_F(DswRatesTest, TheBuiltInRatesHoldTheKnownDaysOnly) {
  const std::pair<Date, double> cases[] = {
      {date(2015, 1, 5), 319.14},   {date(2015, 1, 15), 321.34},  {date(2015, 1, 16), 321.16},
      {date(2015, 1, 17), 321.16},  {date(2015, 1, 19), 318.20},  {date(2015, 4, 3), 299.76},
      {date(2015, 4, 7), 299.32},   {date(2015, 4, 15), 296.10},  {date(2015, 6, 3), 312.00},
      {date(2015, 8, 7), 310.45},   {date(2015, 8, 8), 310.45},   {date(2015, 8, 19), 309.20},
      {date(2015, 8, 24), 314.57},  {date(2015, 12, 11), 317.63}, {date(2015, 12, 12), 317.63},
      {date(2015, 12, 23), 314.13}, {date(2015, 12, 28), 314.59}, {date(2015, 12, 31), 313.12},
      {date(2016, 1, 4), 315.68},   {date(2016, 2, 9), 311.40},
      // Days without a row: before, after, weekends, holidays, a day not held, the empty date.
      {date(2015, 1, 2), 1},        {date(2015, 1, 4), 1},        {date(2015, 1, 10), 1},
      {date(2015, 4, 6), 1},        {date(2015, 5, 1), 1},        {date(2016, 1, 1), 1},
      {date(2016, 2, 10), 1},       {date(2015, 3, 2), 1},        {Date(), 1},
  };
  for (const auto& [day, rate] : cases) EXPECT_EQ(fill(dd::ARF2015(day)), fill(rate)) << day.dtos();
  EXPECT_EQ(rt::macroEval("Arf2015(SToD('20160209'))").numberOr(0), 311.40);
}

TEST_F(DswRatesTest, TheDayMovesOffSpecialDaysAndWeekendsBeforeTheRate) {
  tableRates = {{"20231023", 390.10}, {"20231021", 389.00}, {"20231030", 391.00}, {"20240805", 395.00},
                {"20230316", 380.00}};
  exceptional(date(2024, 8, 2), false);  // a Friday given as a rest day
  const struct {
    const char* name;
    Date day;
    bool saturdayWorks;  // 2023.10.21 listed as a working Saturday
    Date want;
    double rate;
  } cases[] = {
      {"day after a Friday due date: the Saturday goes to Monday", date(2023, 10, 21), false, date(2023, 10, 23), 390.10},
      {"a working Saturday stays", date(2023, 10, 21), true, date(2023, 10, 21), 389.00},
      {"a Sunday goes to Monday", date(2023, 10, 29), false, date(2023, 10, 30), 391.00},
      {"a Friday rest day: Saturday, then Monday", date(2024, 8, 2), false, date(2024, 8, 5), 395.00},
      {"a public holiday: the next day", date(2023, 3, 15), false, date(2023, 3, 16), 380.00},
      {"no rate in the tables, none built in", date(2017, 3, 1), false, date(2017, 3, 1), 0},
      {"no rate in the tables, the built-in one", date(2015, 1, 5), false, date(2015, 1, 5), 319.14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.saturdayWorks) exceptional(date(2023, 10, 21), true);
    table::workAreas().closeAll();
    Date day;
    EXPECT_EQ(fill(dd::BSZKDEV(c.day, &day), 5), fill(c.rate, 5));
    EXPECT_EQ(day, c.want);
  }
  // Without the exceptional-days table both special-day tests say no.
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "UNNEP.DBF");
  EXPECT_FALSE(SPECSZOMBAT(date(2023, 10, 21)));
  EXPECT_FALSE(SPECMUNKANAP(date(2024, 8, 2)));
  Date day;
  EXPECT_EQ(dd::BSZKDEV(date(2023, 10, 21), &day), 390.10);
  EXPECT_EQ(day, date(2023, 10, 23));
}

TEST_F(DswRatesTest, ExceptionalDaysOfTheTableAsSpecialDays) {
  exceptional(date(2024, 8, 2), false);   // Friday, rest day
  exceptional(date(2024, 8, 10), true);   // Saturday, working day
  exceptional(date(2024, 8, 12), true);   // Monday, working day
  exceptional(date(2024, 8, 4), false);   // Sunday, rest day
  add("UNNEP", {{"KIVNAP", Value(date(2024, 8, 17))}, {"MUNKANAP", Value(true)}}, true);  // deleted
  table::workAreas().closeAll();
  const struct {
    Date day;
    bool restWeekday, workingWeekend;
  } cases[] = {
      {date(2024, 8, 2), true, false},  {date(2024, 8, 10), false, true}, {date(2024, 8, 12), false, false},
      {date(2024, 8, 4), false, false}, {date(2024, 8, 17), false, false}, {date(2024, 8, 5), false, false},
      {Date(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day.dtos());
    EXPECT_EQ(SPECMUNKANAP(c.day), c.restWeekday);
    EXPECT_EQ(SPECSZOMBAT(c.day), c.workingWeekend);
  }
  EXPECT_TRUE(rt::macroEval("SpecSzombat(SToD('20240810')) .AND. SpecMunkaNap(SToD('20240802'))").logicalOr(false));
}

TEST_F(DswRatesTest, UnderTheBankRateModelOnlyTheDaysOwnRateCounts) {
  model = 2;
  table::workAreas().closeAll();
  bankRates = {{"20150102", 309.00}};
  Date day;
  EXPECT_EQ(dd::BSZKDEV(date(2015, 1, 5), &day), 319.14) << "an earlier day's rate is dropped";
  EXPECT_EQ(day, date(2015, 1, 5));
  bankRates = {{"20150102", 309.00}, {"20150105", 310.00}};
  EXPECT_EQ(dd::BSZKDEV(date(2015, 1, 3), &day), 310.00) << "Saturday to Monday, the bank's rate";
  // No EUR rate of the bank at all: said once in a list run, every row gets 0.
  bankRates.clear();
  {
    rt::PrivateScope run;
    run.declare("lArfNincs", Value(false));
    EXPECT_EQ(dd::BSZKDEV(date(2017, 3, 1), &day), 0);
    EXPECT_EQ(rt::macroEval("BSzKDev(SToD('20170302'))").numberOr(-1), 0);
    EXPECT_EQ(boxes.size(), 1u);
  }
  // Outside a list run each call says it.
  EXPECT_EQ(dd::BSZKDEV(date(2017, 3, 1), &day), 0);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(DswRatesTest, TheScreenListCountsEachKeyOnceAndShowsRunningSums) {
  tableRates = {{"20231023", 390.10}, {"20231030", 391.00}};
  const std::string path = (data_ / "WDSL.DBF").string();
  table::createTable(path, {{"KULCS", 'C', 30, 0}});
  table::OpenSpec spec;
  spec.file = path;
  table::WorkArea* w = table::workAreas().area(table::workAreas().use(spec));
  for (const char* key : {"SZÁLLÍTÓ A 20231020", "SZÁLLÍTÓ A 20231020", "SZÁLLÍTÓ B 20231027", "\xC3\xBFÖsszesen:"}) {
    w->append();
    w->fieldPut(1, Value(key));
  }
  w->commit();
  w->unlockAll();
  struct Step {
    uint32_t row;
    bool sum;
    double result, running;
    Date day;
  };
  auto run = [&](const std::vector<Step>& steps) {
    rt::PrivateScope scope;
    scope.declare("nOsszeg", Value(0));
    for (const Step& s : steps) {
      SCOPED_TRACE("row " + std::to_string(s.row));
      w->goTo(s.row);
      Date day = date(2000, 1, 1);
      EXPECT_EQ(fill(dd::SLKIEGARF(Value(1), &day, Value(s.sum)), 5), fill(s.result, 5));
      EXPECT_EQ(fill(rt::macroEval("nOsszeg").numberOr(-1), 5), fill(s.running, 5));
      EXPECT_EQ(day, s.day);
    }
  };
  run({{1, true, 390.10, 390.10, date(2023, 10, 23)},
       {2, true, 390.10, 390.10, date(2023, 10, 23)},  // the same key again
       {3, false, 391.00, 390.10, date(2023, 10, 30)},
       {3, true, 391.00, 781.10, date(2023, 10, 30)},
       {1, true, 390.10, 781.10, date(2023, 10, 23)},  // scrolled back
       {4, true, 781.10, 781.10, Date()},
       {4, false, 0, 781.10, Date()}});
  // A new run of the list starts its sums afresh.
  run({{1, true, 390.10, 390.10, date(2023, 10, 23)}});
  // The value column of a total row: 40 euros at each counted rate.
  rt::PrivateScope scope;
  scope.declare("nOsszeg", Value(0));
  scope.declare("dArfDat", Value(Date()));
  for (uint32_t r : {1u, 3u}) {
    w->goTo(r);
    rt::macroEval("SLKiegArf(1, @dArfDat, .T.)");
  }
  w->goTo(4);
  EXPECT_EQ(fill(rt::macroEval("Round(40*SLKiegArf(1, @dArfDat, .T.), 2)").numberOr(-1)), "31244.00");
}

class DswBankAmountTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    rt::publics::set("bankbiz", makeDescriptor({"BANKBIZ", "Bankbizonylat", false, {}}, {}, {},
                                               {ix("BB_SSZ", "BBSORSZAM"), ix("BB_KIV", "BBKIVONAT"), ix("BB_PAR", "BBPARNER")}));
  }
  void doc(int serial, int partner, const char* kind, Date day, double amount, FinMoneyFields more = {},
           int statementNo = 0, bool deleted = false) {
    more.push_back({"BBSORSZAM", Value(serial)});
    more.push_back({"BBKIVONAT", Value(statementNo)});
    more.push_back({"BBTIPUS", Value(kind)});
    more.push_back({"BBDATUM", Value(day)});
    more.push_back({"BBPARNER", Value(partner)});
    more.push_back({"BBOSSZEG", Value(amount, 2)});
    add("bankbiz", more, deleted);
  }
};

TEST_F(DswBankAmountTest, UnmatchedBankAmountsOfAPartnerUpToADay) {
  const FinMoneyFields euro{{"BBDEVIZA", Value("EUR")}, {"BBDEVERTEK", Value(10.0, 2)}, {"BBDEVSZORZ", Value(30.0, 5)}};
  statement(1, date(2023, 10, 10));
  statement(2, date(2023, 11, 5));
  doc(1, 5, "+UT", date(2023, 10, 9), 1000, {}, 1);
  salesLink("S1", 1, 400);
  doc(2, 5, "+UT", date(2023, 10, 9), 300, euro);
  salesLink("S2", 2, 3);
  doc(3, 5, "-UT", date(2023, 10, 9), 300, euro);
  add("bszamban", {{"BSZAMSZAM", Value(77)}, {"BBIZSZAM", Value(3)}, {"BERTEK", Value(3.0, 2)}});
  doc(4, 5, "-UT", date(2023, 10, 9), 500, {{"BBKOZLEM", Value("havi bankköltség")}});
  doc(5, 5, "-UT", date(2023, 10, 9), 50, {{"BBKOZLEM", Value("Bankköltség")}});
  doc(6, 5, "+UT", date(2023, 10, 9), 999, {}, 0, true);
  doc(7, 5, "+UT", date(2023, 10, 1), 800, {}, 2);  // its statement is after the day
  doc(8, 5, "+UT", date(2023, 10, 9), 100);
  salesLink("S3", 8, 100);
  doc(9, 9, "+UT", date(2023, 10, 9), 300, euro);
  salesLink("S4", 9, 3);
  doc(10, 10, "-UT", date(2023, 10, 9), 300, euro);
  salesLink("S5", 10, 3);
  doc(11, 6, "+UT", date(2023, 12, 1), 700);
  add("kszamban", {{"KSZAMSZAM", Value("S9")}, {"KBIZBANK", Value(1)}, {"KERTEK", Value(600.0, 2)}}, true);
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  const int area = table::workAreas().current();
  const struct {
    int partner;
    const char* want;  // "NIL" when the partner has no bank document
  } cases[] = {{5, "550.00"}, {9, "210.00"}, {10, "-210.00"}, {6, "0.00"}, {8, "NIL"}};
  // Partner 5: 600 + 210 - 210 - 50; the bank cost with a small b, the deleted document and link,
  // the late statement and the fully linked document aside.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partner);
    const Value r = dd::BIPIVOBANK(Value(c.partner), Value(date(2023, 10, 31)));
    EXPECT_EQ(r.isNil() ? std::string("NIL") : fill(r.numberOr(-1)), c.want);
    EXPECT_EQ(table::workAreas().current(), area);
  }
  EXPECT_EQ(rt::macroEval("BipivoBank(9, SToD('20231031'))").numberOr(-1), 210);
}

}  // namespace
}  // namespace vab::testing
