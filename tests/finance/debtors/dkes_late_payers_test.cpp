// The late payers' lists over the sales and the supplier invoice headers, and their form: which
// invoices are late, the columns and keys the browse gets, the criteria of the form and the
// work table gone after the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "finance/debtors/late_payers.h"
#include "other_workstation.h"
#include "finance/debtors/dkes_fixture.h"

namespace vab::finance::debtors::dkes_test {

using testing::DkesTest;
using rt::Value;

namespace {

class DkesLatePayers : public DkesTest {};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Due Friday 2023.10.20 or Saturday 10.21 (moved to Tuesday 10.24: Monday 10.23 is a holiday).
TEST_F(DkesLatePayers, OnlyInvoicesSettledAfterTheMovedDueDateCount) {
  sale({"S-DUE", date(2023, 10, 20), date(2023, 10, 20)});               // on the due date
  sale({"S-MOVED", date(2023, 10, 21), date(2023, 10, 24)});             // first working day after a weekend due date
  sale({"S-NEXT", date(2023, 10, 21), date(2023, 10, 25)});              // the day after: counted from the day before
  sale({"S-LATE", date(2023, 10, 21), date(2023, 10, 26)});              // 1 day late
  sale({"S-NODUE", rt::Date(), date(2023, 10, 26)});                     // no due date
  sale({"S-OPEN", date(2023, 10, 2), date(2023, 10, 26), 1, 5});         // not fully settled
  sale({"S-CREDIT", date(2023, 10, 2), date(2023, 10, 26), 1, 6, 1000, "Jóváírás 12"});
  sale({"S-DELETED", date(2023, 10, 2), date(2023, 10, 26), 1, 6, 1000, "", " ", 0, true});
  sale({"S-LONG", date(2000, 1, 3), date(2027, 10, 26)});                // 10000 days and more: not cut to 4 digits
  interest = {{"S-LATE", 12.344}};
  runList({}, KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  const testing::DkesBrowse& b = browses[0];
  EXPECT_EQ(sorted(b.numbers), (std::vector<std::string>{"S-LATE", "S-LONG"}));
  for (size_t i = 0; i < b.numbers.size(); ++i) {
    SCOPED_TRACE(b.numbers[i]);
    const double days = b.rows[i][4].numberOr(-1);
    if (b.numbers[i] == "S-LATE") {
      EXPECT_EQ(days, 1);
      EXPECT_EQ(b.rows[i][5].numberOr(0), 12.34);  // interest kept to the fillér
      EXPECT_EQ(b.rows[i][6].numberOr(0), 1000);
    } else {
      EXPECT_EQ(days, date(2027, 10, 25).julian() - date(2000, 1, 3).julian());
      EXPECT_GT(days, 9999);
    }
  }
  // The customers' columns, interest and value totalled.
  EXPECT_EQ(b.headings, (std::vector<std::string>{"look-up 6", "field 1", "field 4", "field 18", "Késés;(nap)", "Kamat;összege",
                                                  "Számla;összege", "field 10", "field 2", "field 3", "field 13", "field 6"}));
  EXPECT_EQ(b.sums, (std::vector<std::string>{"Kamat;összege", "Számla;összege"}));
  EXPECT_EQ(b.title, "Lista");
  EXPECT_NE(b.help.find("F5:Kamatterhelő levél"), std::string::npos);
  EXPECT_EQ(workFilesLeft(), 0u);
  EXPECT_FALSE(std::filesystem::exists(b.workFile));
}

TEST_F(DkesLatePayers, CriteriaRangesSelect) {
  sale({"S-1", date(2023, 10, 2), date(2023, 10, 6), 1});              // 3 days, interest 0
  sale({"S-2", date(2023, 10, 2), date(2023, 10, 12), 2, 6, 2000, "", " ", 50});  // 9 days, interest 5, currency
  sale({"S-3", date(2023, 10, 9), date(2023, 10, 12), 3});             // 2 days, interest 1
  interest = {{"S-2", 5}, {"S-3", 1}};
  struct Case {
    const char* what;
    testing::DkesTest::Criteria c;
    std::vector<std::string> listed;
  } cases[] = {
      {"nothing given", {}, {"S-1", "S-2", "S-3"}},
      {"interest from 1 up: no interest drops out", {.ertTol = Value(1), .ertIg = Value(9999999)}, {"S-2", "S-3"}},
      {"only the least interest: exactly that much", {.ertTol = Value(1)}, {"S-3"}},
      {"interest 1 to 2", {.ertTol = Value(1), .ertIg = Value(2)}, {"S-3"}},
      {"only the first due date: exactly that day", {.dAlsD = Value(date(2023, 10, 9))}, {"S-3"}},
      {"only the second due date: on or before it", {.dFelsD = Value(date(2023, 10, 8))}, {"S-1", "S-2"}},
      {"only the least days late: exactly that many", {.alsn = Value(2)}, {"S-3"}},
      {"days 3 to 9", {.alsn = Value(3), .felsn = Value(9)}, {"S-1", "S-2"}},
      {"partners 2 to 3", {.partTol = Value(2), .partIg = Value(3)}, {"S-2", "S-3"}},
      {"export: with a value in currency", {.lBelf = Value("E")}, {"S-2"}},
      {"domestic", {.lBelf = Value("B")}, {"S-1", "S-3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    browses.clear();
    noData = 0;
    runList(c.c, KESES_LEV);
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(sorted(browses[0].numbers), c.listed);
  }
  // Nothing matches: the message once, no browse.
  browses.clear();
  runList({.alsn = Value(100)}, KESES_LEV);
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(workFilesLeft(), 0u);
}

// The same road over the program's own working-day corrections and late interest (no rate
// table: the yearly rate of "KKAMATSZ.TXT" on the invoice amount from the day after the moved
// due date).
TEST_F(DkesLatePayers, WithTheProgramsOwnCorrectionsAndInterest) {
  for (const char* n : {"KORRFH", "KORRTDAT", "KKAMAT"}) restore(n);
  if (!rt::findFunction("KORRFH") || !rt::findFunction("KKAMAT")) GTEST_SKIP() << "the working-day routines are not in this build";
  marker("KKAMATSZ.TXT", "10\r\n");
  sale({"S-MOVED", date(2023, 10, 21), date(2023, 10, 24), 1, 6, 100000});
  sale({"S-NEXT", date(2023, 10, 21), date(2023, 10, 25), 1, 6, 100000});
  sale({"S-LATE", date(2023, 10, 21), date(2023, 10, 26), 1, 6, 100000});
  runList({.ertTol = Value(1), .ertIg = Value(9999999)}, KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"S-LATE"}));
  EXPECT_EQ(browses[0].rows[0][4].numberOr(-1), 1);
  // One day late (KESNAP), two days of interest from the day after the due date to the payment,
  // both counted, as the rate table counts them: Round(2 × 10 × 100000 / 365 / 100).
  EXPECT_EQ(browses[0].rows[0][5].numberOr(0), 55);
}

// Two partners of one short name keep their own group: short name, then code, in the key that
// orders the rows and bounds each letter.
TEST_F(DkesLatePayers, NamesakesNeverShareAGroupAndF5WritesToThePartnerOfTheRow) {
  sale({"S-K2", date(2023, 10, 2), date(2023, 10, 12), 2});
  sale({"S-K1", date(2023, 10, 2), date(2023, 10, 12), 1});
  sale({"S-A3", date(2023, 10, 2), date(2023, 10, 12), 3});
  pressed = {-4, -4};
  runList({}, KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  const testing::DkesBrowse& b = browses[0];
  EXPECT_EQ(b.numbers, (std::vector<std::string>{"S-A3", "S-K1", "S-K2"}));
  ASSERT_EQ(b.keys.size(), 3u);
  EXPECT_NE(b.keys[1], b.keys[2]);
  EXPECT_EQ(rt::left(b.keys[1], 6), "Kovács");
  // F5 twice on the first row: the letter to its partner; the print choices of the first come back.
  EXPECT_EQ(letters, (std::vector<std::string>{"KAMATTER 3", "KAMATTER 3 again"}));
}

// Another workstation holding an invoice or the whole header table: the list reads beside it.
TEST_F(DkesLatePayers, AListReadsBesideAnotherWorkstationsLocks) {
  sale({"S-LATE", date(2023, 10, 2), date(2023, 10, 12)});
  table::workAreas().closeAll();
  for (auto holds : {testing::OtherWorkstation::Holds::Record, testing::OtherWorkstation::Holds::File}) {
    SCOPED_TRACE(holds == testing::OtherWorkstation::Holds::Record ? "record" : "file");
    testing::OtherWorkstation other(data_ / "SZLAFEJ.DBF", holds, 1);
    ASSERT_TRUE(other.took());
    browses.clear();
    runList({}, KESES_LEV);
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"S-LATE"}));
    EXPECT_EQ(workFilesLeft(), 0u);
  }
}

TEST_F(DkesLatePayers, TheBusinessLineSelectsOnTheInvoicesOwnField) {
  sale({"S-L3", date(2023, 10, 2), date(2023, 10, 12), 1, 6, 1000, "", "3"});
  sale({"S-L4", date(2023, 10, 2), date(2023, 10, 12), 1, 6, 1000, "", "4"});
  runList({.line1 = Value(3)}, KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"S-L3"}));
  EXPECT_NE(browses[0].title.find(rt::chr(255) + "Kirend. : 3"), std::string::npos);
  // Only the second code: no condition and no title suffix.
  browses.clear();
  runList({.line2 = Value(3)}, KESES_LEV);
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].numbers.size(), 2u);
  EXPECT_EQ(browses[0].title, "Lista");
}

TEST_F(DkesLatePayers, SupplierSideOverTheSupplierHeaders) {
  purchase({101, date(2023, 10, 21), date(2023, 10, 26), 1});  // 1 day late after the moved due date
  purchase({102, date(2023, 10, 21), date(2023, 10, 25), 1});  // the day after the moved due date: not late
  purchase({103, date(2023, 10, 2), date(2023, 10, 26), 2, 6, 1000, "J:55"});  // credit note
  purchase({104, date(2023, 10, 2), date(2023, 10, 26), 2, 5});               // open
  interest = {{"101", 7}};
  pressed = {-4};
  runList({}, KESES_LEVS);
  ASSERT_EQ(browses.size(), 1u);
  const testing::DkesBrowse& b = browses[0];
  EXPECT_EQ(b.numbers, (std::vector<std::string>{"101"}));
  EXPECT_EQ(b.rows[0][4].numberOr(-1), 1);
  EXPECT_EQ(b.rows[0][5].numberOr(0), 7);
  EXPECT_EQ(b.headings, (std::vector<std::string>{"look-up 7", "field 1", "field 5", "field 19", "Késés;(nap)", "Kamat;összege",
                                                  "Számla;összege", "field 10", "field 3", "field 4", "field 2", "field 16", "field 7"}));
  // The interest is the supplier form of the computation.
  EXPECT_NE(std::find(kkamatCalls.begin(), kkamatCalls.end(), "101 B"), kkamatCalls.end());
  EXPECT_EQ(std::count(kkamatCalls.begin(), kkamatCalls.end(), "101 A"), 0);
  // The balance letter goes to the partner of header field 6.
  EXPECT_EQ(letters, (std::vector<std::string>{"SZEGYENL 11"}));
  EXPECT_EQ(b.help, "Kilép:Esc,Enter:Számla");
  EXPECT_EQ(workFilesLeft(), 0u);
}

TEST_F(DkesLatePayers, WithoutSupplierInvoicesTheSupplierSideSaysSoAndEnds) {
  rt::publics::set("bszlafej", Value());
  KESES_BE(Value(), Value(true));
  runList({}, KESES_LEVS);
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(browses.empty());
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& b : boxes) EXPECT_NE(b.find("A szállítói számlák nincsenek nyilvántartva"), std::string::npos);
}

TEST_F(DkesLatePayers, AMissingWorkingDayRoutineIsNamedAndNothingIsListed) {
  sale({"S-LATE", date(2023, 10, 2), date(2023, 10, 12)});
  remove("KORRFH");
  runList({}, KESES_LEV);
  EXPECT_TRUE(browses.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("(KORRFH)"), std::string::npos);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
}

// The form: its checks, its rows, and the list it runs on acceptance.
TEST_F(DkesLatePayers, FormChecksTheRangesAndTheDomesticLetterByLanguage) {
  struct Case {
    const char* what;
    int language;
    std::map<std::string, Value> typed;
    const char* refused;  // nullptr: accepted
  } cases[] = {
      {"reversed due dates", 1, {{"dAlsD", Value(date(2023, 10, 9))}, {"dFelsD", Value(date(2023, 10, 8))}}, "dFelsD"},
      {"second due date empty", 1, {{"dAlsD", Value(date(2023, 10, 9))}}, nullptr},
      {"reversed days", 1, {{"alsn", Value(5)}, {"felsn", Value(4)}}, "felsn"},
      {"reversed interest", 1, {{"nErtTol", Value(5)}, {"nErtIg", Value(4)}}, "nErtIg"},
      {"Hungarian B", 1, {{"lBelf", Value("b")}}, nullptr},
      {"Hungarian I", 1, {{"lBelf", Value("I")}}, "lBelf"},
      {"German I", 2, {{"lBelf", Value("I")}}, nullptr},
      {"German B", 2, {{"lBelf", Value("B")}}, "lBelf"},
      {"English E", 3, {{"lBelf", Value("E")}}, nullptr},
  };
  rt::publics::set("lAgExport", Value(true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("R_Nyelv", Value(c.language));
    typed = c.typed;
    refused.clear();
    browses.clear();
    noData = 0;
    KESES_BE();
    if (c.refused) {
      EXPECT_EQ(refused, (std::vector<std::string>{c.refused}));
      EXPECT_EQ(noData, 0);  // Esc after the refusal: no list
    } else {
      EXPECT_TRUE(refused.empty());
      EXPECT_EQ(noData, 1);  // accepted: the list ran (on no invoices)
    }
  }
  rt::publics::set("R_Nyelv", Value(1));
}

TEST_F(DkesLatePayers, FormRowsFollowTheInstallation) {
  const std::string before = rt::currentTask().settings.dateFormat;
  // Neither export accounts nor business lines: four rows.
  readKey = 27;
  KESES_BE();
  EXPECT_EQ(fields, (std::vector<std::string>{"dAlsD", "dFelsD", "alsn", "felsn", "PartTol", "PartIg", "nErtTol", "nErtIg"}));
  EXPECT_EQ(rt::currentTask().settings.dateFormat, before);
  // Export accounts and business lines on the sales side (the field is there): both rows.
  rt::publics::set("lAgExport", Value(true));
  businessLines = true;
  labels.clear();
  KESES_BE();
  EXPECT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields.back(), "nUzletagB1");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Kirend. kód         "), labels.end());
  // The supplier headers carry no business line: no such row there; the supplier texts.
  labels.clear();
  KESES_BE(Value(), Value(true));
  EXPECT_EQ(fields.back(), "lBelf");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Szállító partner kódja"), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Kirend. kód         "), labels.end());
  // With the field, the row comes, and an accepted form runs the supplier list.
  supplierTable(true);
  purchase({201, date(2023, 10, 2), date(2023, 10, 12), 1, 6, 1000, "", date(2023, 10, 2), 3});
  readKey = 3;
  KESES_BE(Value(), Value(true));
  EXPECT_EQ(fields.back(), "nUzletagB1");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Késedelmes kifizetések listája");
  EXPECT_EQ(browses[0].numbers, (std::vector<std::string>{"201"}));
}

}  // namespace vab::finance::debtors::dkes_test
