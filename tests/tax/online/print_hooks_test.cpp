// The reporting start day and thresholds, and the print hooks reached through the built official
// print: which invoices get their registration and "Lezárt" rows, the check before the print,
// a reprint, prints before the start day, no log at all, and two stations printing at once.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>

#include "platform/rt/numbers.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "print_hooks_fixture.h"
#include "sales/online/reporting_rules.h"
#include "tax/online/reportability.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using tax::print_hooks_detail::reset;

TEST_F(OnlineHookTest, TheStartDayIsSettledAtTheFirstCallAndTheThresholdsComeFromTheRuleTable) {
  EXPECT_EQ(tax::ONLSZLADAT(), rt::Date::fromYmd(2018, 7, 1));
  marker("OSZTESZT.TXT", "");
  EXPECT_EQ(tax::ONLSZLADAT(), rt::Date::fromYmd(2018, 7, 1));  // kept for the run
  reset();
  EXPECT_EQ(rt::callFunction("ONLSZLADAT").asDate(), rt::Date::fromYmd(2018, 4, 1));
  std::filesystem::remove(data_ / "OSZTESZT.TXT");
  EXPECT_EQ(tax::ONLSZLADAT(), rt::Date::fromYmd(2018, 4, 1));

  const auto& rule = sales::online::reportingRuleAt(rt::clock::today());
  EXPECT_EQ(rt::callFunction("OSBRUTTO_LIMIT").numberOr(0), rule.minTotal);
  EXPECT_EQ(rt::callFunction("OSAFA_LIMIT").numberOr(0), rule.minVat);
  EXPECT_EQ(tax::OSBRUTTO_LIMIT(rt::Date::fromYmd(2018, 7, 1)), 470000);
  EXPECT_EQ(tax::OSAFA_LIMIT(rt::Date::fromYmd(2018, 7, 1)), 100000);
}

// The rule in force on the invoice date decides, for the print's registration and for the
// single send alike: the 2018 thresholds before 2020.07.01, every domestic firm from then,
// every invoice from 2021.01.04 (private persons, foreign buyers, credit notes).
TEST_F(OnlineHookTest, TheRuleInForceOnTheInvoiceDateDecidesWhatIsRegistered) {
  const struct {
    const char* number;
    int payer;
    rt::Date issued;
    double total, vat;
    bool closed;
  } cases[] = {
      {"2020000001", 2, rt::Date::fromYmd(2020, 6, 30), 400000, 85000, false},   // the 2018 rule's last day
      {"2020000002", 2, rt::Date::fromYmd(2020, 7, 1), 100000, 21260, true},     // no value limit
      {"2020000003", 3, rt::Date::fromYmd(2020, 7, 1), 100000, 21260, false},    // a private person ("8")
      {"2020000004", 4, rt::Date::fromYmd(2020, 12, 31), 900000, 0, false},      // a foreign buyer
      {"2021000005", 5, rt::Date::fromYmd(2021, 1, 3), 100000, 21260, false},    // no tax number
      {"2021000006", 5, rt::Date::fromYmd(2021, 1, 4), 100000, 21260, true},
      {"2021000007", 3, rt::Date::fromYmd(2021, 1, 4), 1270, 270, true},
      {"2021000008", 4, rt::Date::fromYmd(2021, 1, 4), 900000, 0, true},
      {"2025000009", 2, {}, 114300, 24300, true},                                 // a domestic firm, 24 300 Ft VAT
      {"2025000010", 2, {}, -12700, -2700, true},                                 // a credit note
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    sale(c.number, c.payer, c.issued.empty() ? 2025 : c.issued.year(), c.total, c.vat, "", c.issued);
    standOn(c.number);
    EXPECT_EQ(tax::OSSZLAKULDENDO().due, c.closed);  // the single send's rule
    checked.clear();
    print(c.number);
    EXPECT_EQ(checked.size(), c.closed ? 1u : 0u);  // the online check before the print
    const auto rows = logRows(c.number);
    if (c.closed) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0], (HookLogRow{c.number, 1, "Lezárt", "WS01", rt::clock::today(), rt::clock::timeString()}));
    } else {
      EXPECT_TRUE(rows.empty());
    }
    // A reprint changes nothing.
    print(c.number);
    EXPECT_EQ(logRows(c.number), rows);
  }
}

// Under the rule of 2018 (invoices dated before 2020.07.01).
TEST_F(OnlineHookTest, OfficialPrintsRegisterAndCloseTheInvoicesThatAreReported) {
  const rt::Date issued = rt::Date::fromYmd(2019, 3, 11);
  logged("2025000009", "DONE");  // reported before this test: a print registers nothing more
  struct Case {
    const char* number;
    int payer, year;
    double total, vat;
    const char* note;
    bool checked;     // the online check ran before the print
    bool closed;      // a "Lezárt" row is there afterwards
  } cases[] = {
      {"2025000001", 2, 2025, 500000, 100000, "", true, true},              // due: checked, registered, closed
      {"2025000002", 2, 2025, 500000, 99999.99, "", false, false},          // a fillér under the VAT threshold
      {"2025000003", 2, 2016, 500000, 100000, "", false, true},             // not checked (2016), closed by its VAT
      {"2025000004", 2, 2025, -500000, -99999, "S:2025000001", true, true}, // storno of a logged invoice
      {"2025000005", 2, 2025, -500000, -99999, "S:2024000777", false, false},  // ... of one the log does not know
      {"2025000006", 3, 2025, 500000, 100000, "", false, false},            // a private person ("8")
      {"2025000007", 4, 2025, 5000000, 1350000, "", false, false},          // a foreign partner
      {"2025000008", 5, 2025, 500000, 100000, "", false, false},            // domestic, no tax number
      {"2025000009", 2, 2025, 500000, 100000, "", false, false},            // "DONE" in the log already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    sale(c.number, c.payer, c.year, c.total, c.vat, c.note, issued);
    checked.clear();
    const size_t before = logRows(c.number).size();
    print(c.number);
    EXPECT_EQ(headerField(c.number, "SZLAPLD").numberOr(0), 1);  // printed officially
    EXPECT_EQ(checked.size(), c.checked ? 1u : 0u);
    const auto rows = logRows(c.number);
    if (c.closed) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0], (HookLogRow{c.number, 1, "Lezárt", "WS01", rt::clock::today(), rt::clock::timeString()}));
    } else {
      EXPECT_EQ(rows.size(), before);
    }
  }
  // The print left the header table current on its invoice.
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->alias(), "SZLAFEJ");
  EXPECT_EQ(std::string(rt::rtrim(h->fieldGet(1).stringOr(""))), "2025000009");

  // A reprint an hour later, and the hook called again: the closed row stays as it was.
  const auto closedRow = logRows("2025000001");
  rt::clock::setFixedLocal(2025, 3, 10, 11);
  print("2025000001");
  EXPECT_EQ(headerField("2025000001", "SZLAPLD").numberOr(0), 2);
  standOn("2025000001");
  tax::ONLSZLANYOMOK();
  EXPECT_EQ(logRows("2025000001"), closedRow);
}

TEST_F(OnlineHookTest, TheCheckBeforeThePrintAndTheRegistrationRow) {
  logged("2025000101", "Lezárt");
  logged("2025000101", "DONE");
  logged("2025000101", "RECEIVED");
  logged("2025000102", "Lezárt");
  logged("2025000102", "RECEIVED");
  logged("2025000102", "ABORTED");
  logged("2025000103", "DONE.");  // a settled duplicate counts as a report
  const struct {
    const char* number;
    const char* note;
    bool over, kell;
  } cases[] = {
      {"2025000101", "", true, false},                  // a "DONE" row among others
      {"2025000102", "", true, true},                   // only "Lezárt", "RECEIVED", "ABORTED"
      {"2025000103", "", true, false},
      {"2025000104", "", true, true},                   // no row at all
      {"2025000105", "", false, false},                 // below the thresholds, ordinary
      {"2025000106", "S:2025000102", false, true},      // storno of an invoice the log knows
      {"2025000107", "H:2025000102 javítás", false, true},  // corrective likewise
      {"2025000108", "S:2025000999", false, false},     // storno of one it does not know
  };
  for (const auto& c : cases) {
    sale(c.number, 2, 2025, 100000, 21260, c.note);
    standOn(c.number);
    EXPECT_EQ(tax::ONLSZLAKELL(c.over), c.kell) << c.number;
    EXPECT_EQ(rt::callFunction("ONLSZLAKELL", {Value(c.over)}).logicalOr(!c.kell), c.kell) << c.number;
  }
  // Registration: a row without sub-number and station; a second call writes nothing.
  standOn("2025000104");
  EXPECT_FALSE(tax::ONLSZLAVOLT());
  tax::ONLSZLABEJEGYZ();
  tax::ONLSZLABEJEGYZ();
  EXPECT_EQ(logRows("2025000104"), (std::vector<HookLogRow>{{"2025000104", -1, "", "", rt::clock::today(), rt::clock::timeString()}}));
  EXPECT_TRUE(tax::ONLSZLAVOLT());
  // An invoice that already has a row gets no registration row.
  standOn("2025000102");
  tax::ONLSZLABEJEGYZ();
  EXPECT_EQ(logRows("2025000102").size(), 3u);
  // The hooks leave the header table on its record.
  table::WorkArea* h = table::workAreas().currentArea();
  EXPECT_EQ(h->alias(), "SZLAFEJ");
  EXPECT_EQ(std::string(rt::rtrim(h->fieldGet(1).stringOr(""))), "2025000102");
}

TEST_F(OnlineHookTest, WithoutTheLogTheHooksAnswerNoAndWriteNothing) {
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "OSSZAMLA.DBF");
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().stem().string()) == "OSSZAMLA") std::filesystem::remove(e.path());
  sale("2025000201", 2, 2025, 500000, 100000);
  standOn("2025000201");
  EXPECT_FALSE(tax::ONLSZLAKELL(true));
  EXPECT_FALSE(tax::ONLSZLAVOLT());
  print("2025000201");
  EXPECT_TRUE(checked.empty());
  EXPECT_FALSE(std::filesystem::exists(data_ / "OSSZAMLA.DBF"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OnlineHookTest, PrintsBeforeTheStartDayLeaveNoClosedRowForTheWholeRun) {
  rt::clock::setFixedLocal(2018, 6, 30, 10);
  sale("2018000001", 2, 2018, 500000, 100000, "", rt::Date::fromYmd(2018, 6, 30));
  print("2018000001");
  EXPECT_TRUE(checked.empty());
  EXPECT_TRUE(logRows().empty());
  // The run goes on past the start day: the hook stays off until the program starts again.
  rt::clock::setFixedLocal(2018, 7, 2, 10);
  sale("2018000002", 2, 2018, 500000, 100000, "", rt::Date::fromYmd(2018, 7, 2));
  print("2018000002");
  for (const auto& r : logRows()) EXPECT_NE(r.result, "Lezárt") << r.number;
  reset();
  sale("2018000003", 2, 2018, 500000, 100000, "", rt::Date::fromYmd(2018, 7, 2));
  print("2018000003");
  const auto rows = logRows("2018000003");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].result, "Lezárt");
}

// The print log's counter reset is refused for an invoice the report log knows.
TEST_F(OnlineHookTest, ThePrintLogRefusesAnInvoiceTheReportLogKnows) {
  sale("2025000701", 2, 2019, 500000, 100000, "", rt::Date::fromYmd(2019, 3, 11));
  sale("2025000702", 2, 2019, 100000, 21260, "", rt::Date::fromYmd(2019, 3, 11));  // below the 2018 rule's VAT
  print("2025000701");
  print("2025000702");
  ASSERT_EQ(logRows("2025000701").size(), 1u);
  ASSERT_TRUE(logRows("2025000702").empty());
  for (const auto& [number, refused] : {std::pair{"2025000701", true}, std::pair{"2025000702", false}}) {
    boxes.clear();
    standOn(number);
    rt::callFunction("SZNYDOK", {Value(1)});
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Bejelentett számla !"), refused ? 1 : 0) << number;
  }
}

// A station killed before any write of the close leaves the registration row or the whole
// closed row, never a mixture; the hook run again closes it.
TEST_F(OnlineHookTest, ACloseKilledBeforeAnyWriteLeavesTheRowWholeEitherWay) {
  sale("2025000801", 2, 2025, 500000, 100000);
  bool finished = false;
  for (int n = 1; n < 40 && !finished; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().stem().string()) == "OSSZAMLA") std::filesystem::remove(e.path());
    makeCatalogueTable("OSSZAMLA", (data_ / "OSSZAMLA.DBF").string());
    standOn("2025000801");
    tax::ONLSZLABEJEGYZ();
    table::workAreas().closeAll();
    const pid_t kid = elsewhere([this, n] {
      int writes = 0;
      const auto kill = [&writes, n] {
        if (++writes == n) ::_exit(42);
      };
      standOn("2025000801");
      table::DbfFile::setWriteHook(kill);
      table::IndexFile::setWriteHook(kill);
      tax::ONLSZLANYOMOK();
      table::workAreas().closeAll();
      return 0;
    });
    const int rc = reap(kid);
    ASSERT_TRUE(rc == 42 || rc == 0) << rc;
    finished = rc == 0;
    const auto rows = logRows("2025000801");
    ASSERT_EQ(rows.size(), 1u);
    const HookLogRow registered{"2025000801", -1, "", "", rt::clock::today(), "10:00:00"};
    const HookLogRow closed{"2025000801", 1, "Lezárt", "WS01", rt::clock::today(), "10:00:00"};
    EXPECT_TRUE(rows[0] == registered || rows[0] == closed);
    if (finished) {
      EXPECT_EQ(rows[0], closed);
    }
    standOn("2025000801");
    tax::ONLSZLANYOMOK();
    EXPECT_EQ(logRows("2025000801"), std::vector<HookLogRow>{closed});
  }
  EXPECT_TRUE(finished);
}

// Two stations print their invoices at the same moment: every invoice gets its closed row,
// each with the key of the station that printed it.
TEST_F(OnlineHookTest, TwoStationsPrintingAtOnceEachLeaveTheirRows) {
  constexpr int kEach = 12;
  for (const char* prefix : {"20251", "20252"})
    for (int i = 0; i < kEach; ++i) sale((prefix + rt::strZero(i, 5)).c_str(), 2, 2025, 500000, 100000);
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (const char* ws : {"MENTWS07", "MENTWS08"}) {
    kids.push_back(elsewhere([this, ws] {
      tax::station_key_detail::reset();
      tax::print_hooks_detail::reset();
      access_detail::setRetryWait({});
      stationFile(ws);
      textOutput();
      const std::string out = (dir_ / (std::string(ws) + ".prn")).string();
      stand("SETDEVICEP", [out](rt::Args) {
        print::PrinterDevice::setPrintFile(out);
        return Value();
      });
      if (!waitFor(dir_ / "GO")) return 2;
      const std::string prefix = ws[7] == '7' ? "20251" : "20252";
      for (int i = 0; i < kEach; ++i) print((prefix + rt::strZero(i, 5)).c_str());
      table::workAreas().closeAll();
      return 0;
    }));
  }
  touch(dir_ / "GO");
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  std::map<std::string, std::set<std::string>> closedBy;
  for (const auto& r : logRows())
    if (r.result == "Lezárt" && r.sub == 1) closedBy[r.station].insert(r.number);
  ASSERT_EQ(closedBy["WS07"].size(), static_cast<size_t>(kEach));
  ASSERT_EQ(closedBy["WS08"].size(), static_cast<size_t>(kEach));
  EXPECT_TRUE(closedBy["WS07"].count("2025100000"));
  EXPECT_TRUE(closedBy["WS08"].count("2025200011"));
  EXPECT_EQ(logRows().size(), 2u * kEach);  // one row per invoice: registration and close are one
}

}  // namespace
}  // namespace vab::testing
