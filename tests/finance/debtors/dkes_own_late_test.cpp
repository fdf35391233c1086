// The own late payments: supplier invoices paid after their due date in plain calendar days,
// the columns with and without a rate model, the screen list's rate columns by sort order, the
// interest and business-line ranges, and the form in front of the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "finance/debtors/dkes_fixture.h"
#include "finance/debtors/late_payers.h"

namespace vab::finance::debtors::dkes_test {

using testing::DkesTest;
using rt::Value;

namespace {

class DkesOwnLate : public DkesTest {
 protected:
  std::vector<std::string> shown;
  void own(Criteria c = {}) {
    c.rows = 10;
    runList(c, BKESES_LEV);
  }
};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST_F(DkesOwnLate, CalendarDaysWithoutWorkingDayCorrection) {
  purchase({1, date(2023, 10, 20), date(2023, 10, 21)});   // Friday due, paid Saturday: 1 day
  purchase({2, date(2023, 10, 21), date(2023, 10, 23)});   // Saturday due, paid Monday (a holiday): 2 days
  purchase({3, date(2023, 10, 20), date(2023, 10, 20)});   // on the due date
  purchase({4, rt::Date(), date(2023, 10, 23)});           // no due date
  purchase({5, date(2023, 10, 2), date(2023, 10, 23), 1, 5});               // not fully settled
  purchase({6, date(2023, 10, 2), date(2023, 10, 23), 1, 6, 1000, "J:7"});  // credit note
  purchase({7, date(2023, 10, 2), date(2023, 10, 23), 1, 6, 0.5});          // below 1
  purchase({8, date(2023, 10, 2), date(2023, 10, 23), 1, 6, 1000, "", date(2023, 10, 2), 0, true});  // deleted
  own();
  ASSERT_EQ(browses.size(), 1u);
  const testing::DkesBrowse& b = browses[0];
  EXPECT_EQ(sorted(b.numbers), (std::vector<std::string>{"1", "2"}));
  for (size_t i = 0; i < b.numbers.size(); ++i) EXPECT_EQ(b.rows[i][5].numberOr(0), b.numbers[i] == "1" ? 1 : 2) << b.numbers[i];
  // No rate model: fourteen columns, the value and the value in currency totalled.
  EXPECT_EQ(b.headings, (std::vector<std::string>{"look-up 7", "field 2", "field 1", "field 5", "field 19", "Késés;(nap)",
                                                  "Számla;összege", "field 10", "field 3", "field 4", "field 16", "field 7",
                                                  "field 20", "Számla érték;devizában"}));
  EXPECT_EQ(b.sums, (std::vector<std::string>{"Számla;összege", "Számla érték;devizában"}));
  EXPECT_EQ(b.help, "Kilép:Esc,Enter:Számla,F5:Szállítói egyenlegközlő levél");
  // Interest is not asked when no interest range is given.
  EXPECT_TRUE(kkamatCalls.empty());
  EXPECT_EQ(workFilesLeft(), 0u);
}

TEST_F(DkesOwnLate, RateColumnsAndTheScreenListBySortOrder) {
  purchase({1, date(2023, 10, 20), date(2023, 10, 25), 1});
  purchase({2, date(2023, 10, 20), date(2023, 10, 26), 2});
  rateModel = Value(1);
  own();
  ASSERT_EQ(browses.size(), 1u);
  const testing::DkesBrowse& b = browses[0];
  ASSERT_EQ(b.headings.size(), 16u);
  EXPECT_EQ(b.headings[14], "Árfolyam");
  EXPECT_EQ(b.headings[15], "Árfolyam;napja");
  // The rate of the day after the due date, and that day; asked once for the day both rows share.
  for (const auto& row : b.rows) {
    EXPECT_EQ(row[14].numberOr(0), 385.12345);
    ASSERT_TRUE(row[15].isDate());
    EXPECT_EQ(row[15].asDate().dtos(), "20231021");
  }
  EXPECT_EQ(rateDays, (std::vector<std::string>{"20231021"}));
  // Sorted by supplier and due date: the key ends in the due date; the screen list gets the
  // rate, its day and the 40-euro value at positions 4 to 6, the running sum starts at 0.
  ASSERT_EQ(b.keys.size(), 2u);
  EXPECT_TRUE(b.keys[0].ends_with(" 20231020"));
  EXPECT_NE(b.keys[0], b.keys[1]);  // namesakes apart
  ASSERT_TRUE(b.fldKieg.isArray());
  const auto& extra = b.fldKieg.asArray()->items;
  ASSERT_EQ(extra.size(), 3u);
  std::vector<std::string> names;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(extra[i].asArray()->at(1).numberOr(0), static_cast<double>(i + 4));
    names.push_back(extra[i].asArray()->at(2).asArray()->at(1).stringOr(""));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Árfolyam", "Árfolyam;napja", "Érték"}));
  EXPECT_EQ(b.nOsszeg.numberOr(-1), 0);
  // The columns as the screen list evaluates them: the rate, the day it set, 40 times the summed rate.
  const Value rate = extra[0].asArray()->at(2).asArray()->at(2).asBlock()->call({});
  const Value day = extra[1].asArray()->at(2).asArray()->at(2).asBlock()->call({});
  const Value value = extra[2].asArray()->at(2).asArray()->at(2).asBlock()->call({});
  EXPECT_EQ(rate.numberOr(0), 400.5);
  EXPECT_EQ(day.asDate().dtos(), "20231023");
  EXPECT_EQ(value.numberOr(0), 16020);
  EXPECT_EQ(slCalls, (std::vector<bool>{false, true}));
  // Sorted by supplier name: no screen-list columns, no running sum; Esc in the box sorts by due date.
  browses.clear();
  sortChoice = 2;
  own();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_TRUE(browses[0].fldKieg.isNil());
  EXPECT_TRUE(browses[0].nOsszeg.isNil());
  EXPECT_FALSE(browses[0].keys[0].ends_with("20231020"));
  browses.clear();
  sortChoice = 0;
  own();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_TRUE(browses[0].fldKieg.isArray());
}

// Under the bank-rate model a bank without EUR rates is said once per run, not once per day.
TEST_F(DkesOwnLate, TheMissingBankRateIsSaidOncePerRun) {
  restore("BSZKDEV");
  if (!rt::findFunction("BSZKDEV")) GTEST_SKIP() << "the due-date rates are not in this build";
  purchase({1, date(2023, 10, 2), date(2023, 10, 5), 1});
  purchase({2, date(2023, 10, 9), date(2023, 10, 12), 2});
  rateModel = Value(2);
  std::vector<bool> quiet;
  replace("ARFVISZFL", [&quiet](rt::Args a) {
    quiet.push_back(!rt::isEmpty(a[6]));
    a.ref(9) = a[3];
    return Value::array({Value(0)});
  });
  for (int run = 0; run < 2; ++run) {
    quiet.clear();
    own();
    EXPECT_EQ(quiet, (std::vector<bool>{false, true})) << "run " << run;
  }
}

// The screen list's columns over its own rows (the sort key first, a total row labelled), with
// the program's own rates: each item row its rate and 40 euros at it, the total row 40 times the
// rates counted so far; painting the rows again counts nothing twice.
TEST_F(DkesOwnLate, ScreenListValuesAndRunningTotalWithTheBuiltInRates) {
  restore("BSZKDEV");
  restore("SLKIEGARF");
  if (!rt::findFunction("BSZKDEV") || !rt::findFunction("SLKIEGARF")) GTEST_SKIP() << "the due-date rates are not in this build";
  purchase({1, date(2015, 1, 4), date(2015, 1, 10), 1});   // the day after: Monday 2015.01.05, 319.14
  purchase({2, date(2016, 2, 8), date(2016, 2, 10), 2});   // the day after: 2016.02.09, 311.40
  Value columns;
  std::vector<std::string> keys;
  replace("KODBROWSE", [&](rt::Args a) {
    columns = var("SLFldKieg");
    table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    for (w->goTop(); !w->eof(); w->skip(1)) keys.push_back(w->fieldGet(2).stringOr(""));
    // The screen list's own table: the key, then the rows it shows.
    const std::string path = (data_ / "SLTEST.DBF").string();
    table::createTable(path, {{"KULCS", 'C', 60, 0}});
    table::OpenSpec spec;
    spec.file = path;
    EXPECT_TRUE(table::workAreas().use(spec));
    table::WorkArea* sl = table::workAreas().currentArea();
    for (const std::string& k : keys) {
      sl->append();
      sl->fieldPut(1, Value(k));
    }
    sl->append();
    sl->fieldPut(1, Value(rt::chr(255) + "Összesen:"));
    for (int pass = 0; pass < 2; ++pass)
      for (sl->goTop(); !sl->eof(); sl->skip(1)) {
        std::string row;
        for (size_t i = 1; i <= 3; ++i) {
          const Value v = columns.asArray()->at(i).asArray()->at(2).asArray()->at(2).asBlock()->call({});
          row += (i > 1 ? "|" : "") + (v.isDate() ? v.asDate().dtos() : rt::fixedText(v.numberOr(0), 2));
        }
        shown.push_back(row);
      }
    table::workAreas().close(sl->number());
    return Value();
  });
  own();
  ASSERT_EQ(keys.size(), 2u);
  const std::vector<std::string> once{"319.14|20150105|12765.60", "311.40|20160209|12456.00", "0.00|        |25221.60"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(shown, twice);
}

TEST_F(DkesOwnLate, CriteriaOfTheForm) {
  purchase({1, date(2023, 10, 2), date(2023, 10, 5), 1, 6, 1000, "", date(2023, 9, 1)});   // 3 days, domestic
  purchase({2, date(2023, 10, 2), date(2023, 10, 12), 3, 6, 1000, "", date(2023, 9, 5)});  // 10 days, foreign supplier
  interest = {{"2", 8}};
  struct Case {
    const char* what;
    bool devizas;
    testing::DkesTest::Criteria c;
    std::vector<std::string> listed;  // empty: the no-data message
  } cases[] = {
      {"nothing given", true, {}, {"1", "2"}},
      {"only the first performance date", true, {.dAlsD = Value(date(2023, 9, 5))}, {"2"}},
      {"days 1 to 5", true, {.alsn = Value(1), .felsn = Value(5)}, {"1"}},
      {"suppliers 3 on", true, {.partTol = Value(3), .partIg = Value(9)}, {"2"}},
      {"foreign suppliers", true, {.lBelf = Value("E")}, {"2"}},
      {"domestic suppliers", true, {.lBelf = Value("B")}, {"1"}},
      {"without foreign-currency handling all are domestic", false, {.lBelf = Value("E")}, {}},
      {"interest from 1 up, on the supplier computation", true, {.ertTol = Value(1), .ertIg = Value(9999999)}, {"2"}},
      {"a business line, headers without the field: nothing to select by", true, {.line1 = Value(3)}, {"1", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("DEVIZAS", Value(c.devizas));
    browses.clear();
    noData = 0;
    own(c.c);
    if (c.listed.empty()) {
      EXPECT_TRUE(browses.empty());
      EXPECT_EQ(noData, 1);
      continue;
    }
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(sorted(browses[0].numbers), c.listed);
  }
  EXPECT_NE(std::find(kkamatCalls.begin(), kkamatCalls.end(), "2 B"), kkamatCalls.end());
  EXPECT_EQ(std::count(kkamatCalls.begin(), kkamatCalls.end(), "2 A"), 0);
  EXPECT_EQ(workFilesLeft(), 0u);
}

TEST_F(DkesOwnLate, TheBusinessLineOnTheSupplierHeadersField) {
  supplierTable(true);
  purchase({1, date(2023, 10, 2), date(2023, 10, 5), 1, 6, 1000, "", date(2023, 9, 1), 3});
  purchase({2, date(2023, 10, 2), date(2023, 10, 5), 1, 6, 1000, "", date(2023, 9, 1), 4});
  own({.line1 = Value(3), .line2 = Value(3)});
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"1"}));
  EXPECT_EQ(browses[0].title, "Lista" + rt::chr(255) + "Kirend. : 3 - 3");
}

TEST_F(DkesOwnLate, FormRunsTheListOrSaysThereAreNoSupplierInvoices) {
  purchase({1, date(2023, 10, 2), date(2023, 10, 5), 1});
  const std::string before = rt::currentTask().settings.dateFormat;
  // Esc: no list, the date format back.
  readKey = 27;
  BKESES_BE();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(rt::currentTask().settings.dateFormat, before);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Teljesítés dátuma   "), labels.end());
  // Accepted as it stands: every own late payment, under the form's title.
  readKey = 3;
  BKESES_BE(Value(5));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"1"}));
  EXPECT_EQ(browses[0].title, "Késedelmes kifizetések listája");
  // Reversed days refused in the field.
  browses.clear();
  typed = {{"alsn", Value(5)}, {"felsn", Value(2)}};
  BKESES_BE();
  EXPECT_EQ(refused, (std::vector<std::string>{"felsn"}));
  EXPECT_TRUE(browses.empty());
  // Without the supplier headers: the message, no form.
  rt::publics::set("bszlafej", Value());
  reads = 0;
  BKESES_BE();
  EXPECT_EQ(reads, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("A szállítói számlák nincsenek nyilvántartva"), std::string::npos);
}

}  // namespace vab::finance::debtors::dkes_test
