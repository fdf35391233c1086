// The report processing screen over a small invoice table and its report log: which invoices it
// lists and with what state, the start records it keeps in "OSKezdRn.txt" (menu run, exit run,
// broken marker files), the exit check that stays silent when everything is reported and else
// lists and sends, F9 settling an invoice reported twice, and F7's question and rights check.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "log_fixture.h"
#include "other_workstation.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "tax/exports/invoice_number.h"
#include "tax/online/log_tables.h"
#include "tax/online/report_check.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kF6 = -5, kF7 = -6, kF9 = -8;

struct ListShown {
  std::string title, help;
  std::vector<std::string> headings;
  std::vector<std::vector<Value>> rows;  // after the keys pressed
};

class TaxReportCheckTest : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    openDataDir();
    ASSERT_TRUE(tax::OSSZLADBF());
    rt::clock::setFixedLocal(2019, 9, 13, 10, 0, 0);  // a Friday, under the reporting rule of 2018
    today = rt::clock::today();
    rt::publics::set("nIllKulcs", Value(9));
    // The reporting rules where their own module is not part of this program yet.
    if (!rt::functionExists("ONLSZLADAT")) rt::registerFunction("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
    if (!rt::functionExists("OSBRUTTO_LIMIT")) rt::registerFunction("OSBRUTTO_LIMIT", [](rt::Args) { return Value(470000); });
    if (!rt::functionExists("OSAFA_LIMIT")) rt::registerFunction("OSAFA_LIMIT", [](rt::Args) { return Value(100000); });
    if (!rt::functionExists("OSMUNKANAP"))
      rt::registerFunction("OSMUNKANAP", [](rt::Args a) {
        int n = 0;
        for (rt::Date d = a[1].asDate(); d.julian() < rt::clock::today().julian(); d = rt::Date::fromJulian(d.julian() + 1))
          if (d.dow() != 1 && d.dow() != 7) ++n;
        return Value(n);
      });
    if (!rt::functionExists("ELOZMBEJEL"))
      rt::registerFunction("ELOZMBEJEL", [](rt::Args) {
        table::WorkArea* w = table::workAreas().currentArea();
        if (rt::callFunction("SPECSZLA").numberOr(0) == 0) return Value(false);
        const std::string referred = tax::exports::SZSZAMKERES(w->fieldGet("SZMEGJ").stringOr(""));
        bool open = true;
        return Value(tax::BEJELVOLT(referred, &open) && !open &&
                     w->fieldGet(2).asDate().julian() > rt::Date::fromYmd(2019, 3, 31).julian());
      });
    if (!rt::functionExists("OSPOTBEJEL"))
      rt::registerFunction("OSPOTBEJEL", [](rt::Args a) {
        a[1].asArray()->at(6) = Value("Pótbeküld");
        return Value();
      });
    // Totals from the header and the VAT given here: the invoices have no lines.
    rt::registerFunction("SZLAOSSZR", [this](rt::Args a) {
      const std::string n(rt::rtrim(a[1].stringOr("")));
      const double gross = totals_[n];
      return Value(a[2].logicalOr(false) ? gross - vat_[n] : gross, 2);
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isString() && a[1].asString() == "E") progress.push_back(a[2].stringOr(""));
      return Value(true);
    });
    rt::registerFunction("ONLSZLATASK", [this](rt::Args a) { return taskRuns.push_back(a[1]), Value(); });
    rt::registerFunction("ONLSZLAKULD", [this](rt::Args a) {
      annulled.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + (a[3].logicalOr(false) ? " annul" : "") +
                         (a[5].isString() ? " " + a[5].asString() + ": " + a[4].stringOr("") : ""));
      return Value();
    });
    // The annulment form as the owner fills it in (NIL: left with Esc).
    rt::registerFunction("ONLSZLAERVENYT", [this](rt::Args) { return annulmentForm; });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string q = a[3].stringOr("");
      messages.push_back(q);
      letters.push_back(a[5].stringOr(""));
      for (const auto& [part, letter] : answers)
        if (q.find(part) != std::string::npos) return Value(letter);
      return Value("");
    });
    if (const rt::FunctionInfo* f = rt::findFunction("BVALASZT")) realPicker = *f;
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      ListShown s;
      s.title = a[2].asArray()->at(1).stringOr("");
      s.help = a[2].asArray()->at(2).stringOr("");
      for (const Value& h : a[4].asArray()->items) s.headings.push_back(h.stringOr(""));
      const auto& rows = a[3].asArray()->items;
      for (const auto& [rowNo, key] : presses) {
        const Value handler = rt::callFunction("SETKEY_R", {Value(key)});
        std::vector<Value> args{rows.at(static_cast<size_t>(rowNo - 1)), Value()};
        if (handler.isBlock()) handler.asBlock()->call(rt::Args(std::span<Value>(args)));
      }
      for (const Value& r : rows) s.rows.push_back(r.asArray()->items);
      for (int k : {kF2, kF3, kF4, kF6, kF7, kF9}) keys[k] = rt::callFunction("SETKEY_R", {Value(k)}).isBlock();
      shown.push_back(s);
      return Value();
    });
    addPartner(5, "Alfa", "H", "12345678-2-42");
    addPartner(6, "Magán", "H", "81234567");
    addPartner(9, "Zeta", "D", "DE123");
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }

  void addPartner(int code, const char* name, const char* country, const char* tax) {
    appendRecord("partner", std::vector<std::pair<const char*, Value>>{
                                {"PSZAM", Value(code)}, {"PRNEV", Value(name)}, {"PORSZ", Value(country)}, {"PADO", Value(tax)}});
  }
  void invoice(const std::string& n, double gross, double vat, int payer = 5, int printed = 1, const std::string& note = "") {
    totals_[n] = gross;
    vat_[n] = vat;
    appendRecord("szlafej", std::vector<std::pair<const char*, Value>>{
                                {"SZAMLSZAM", Value(n)}, {"SZALLDAT", Value(today)}, {"SZAMLDAT", Value(today)},
                                {"FIZETOKOD", Value(payer)}, {"SZOSSZEG", Value(gross, 2)}, {"SZLAPLD", Value(printed)},
                                {"SZMEGJ", Value(note)}});
  }
  // A row of the log; `kind` the request it answers (0: the print's or a queued row).
  void logRow(const std::string& n, const std::string& result, int daysAgo = 0, int kind = 0, const std::string& answer = {}) {
    appendRecord("OSSZAMLA", std::vector<std::pair<const char*, Value>>{
                                 {"OSSZLASZAM", Value(n)}, {"OSALSZAM", Value(1)}, {"OSDATUM", Value(today - daysAgo)},
                                 {"OSIDO", Value("09:00:00")}, {"OSEREDM", Value(result)}, {"OSVALASZ1", Value(kind)},
                                 {"OSVALASZ2", Value(answer)}});
  }
  std::string result(uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA")));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    return std::string(rt::rtrim(w->fieldGet(5).stringOr("")));
  }
  uint32_t lastLogRecord() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA")));
    return table::workAreas().currentArea()->lastRec();
  }
  std::string marker() {
    std::ifstream in(data_ / "OSKezdRn.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void run(const Value& atExit = {}) {
    table::workAreas().closeAll();
    tax::OSFELADELL(atExit);
  }
  // The status of each listed invoice in the last list shown.
  std::map<std::string, std::string> states() const {
    std::map<std::string, std::string> out;
    if (shown.empty()) return out;
    for (const auto& r : shown.back().rows) out[std::string(rt::rtrim(r[0].stringOr("")))] = r[5].stringOr("");
    return out;
  }

  // The invoices of most tests, in record order: what the log says makes their state.
  void standardInvoices() {
    invoice("2024000001", 600000, 127000);            // 1 queued today
    invoice("2024000002", 600000, 127000);            // 2 reported
    invoice("2024000003", 600000, -127000);           // 3 reported, then queued again
    invoice("2024000004", 600000, 127000);            // 4 reported, queued, reported
    invoice("2024000005", 600000, 100000);            // 5 rejected, at the VAT threshold
    invoice("2024000006", 600000, 99999);             // 6 below the VAT threshold
    invoice("2024000007", 600000, 127000, 6);         // 7 a private person
    invoice("2024000008", 600000, 127000, 9);         // 8 abroad
    invoice("2024000009", 600000, 127000);            // 9 queued five working days ago
    invoice("2024000010", 600000, 127000, 5, 0);      // 10 never printed
    logRow("2024000001", "Lezárt");
    logRow("2024000002", "Lezárt", 1);
    logRow("2024000002", "DONE");
    logRow("2024000003", "DONE", 2);
    logRow("2024000003", "");
    queuedAgain3 = lastLogRecord();
    logRow("2024000004", "DONE", 3);
    logRow("2024000004", "");
    logRow("2024000004", "DONE");
    logRow("2024000005", "ABORTED");
    logRow("2024000009", "Lezárt", 7);
    logRow("6PEOLFSEMK", "DONE");
    table::workAreas().closeAll();
  }

  rt::Date today;
  std::map<std::string, double> totals_, vat_;
  std::vector<std::pair<int, int>> presses;  // {list row, key}
  std::map<std::string, std::string> answers;
  std::vector<std::string> progress, annulled, letters;
  Value annulmentForm;
  std::vector<Value> taskRuns;
  std::vector<ListShown> shown;
  std::map<int, bool> keys;
  uint32_t queuedAgain3 = 0;
  std::optional<rt::FunctionInfo> realPicker;
};

TEST_F(TaxReportCheckTest, MenuRunListsTheDueInvoicesWithTheirStates) {
  standardInvoices();
  run();
  ASSERT_EQ(shown.size(), 1u);
  const auto& s = shown.back();
  EXPECT_EQ(s.title, "Online számla bejelentés kimutatás");
  EXPECT_NE(s.help.find(",F3:Utólagos bejelentés,F4:Számla forgalom naplója,F6:Számla megtekintése,F9:Újraküldött számlák lerendezése"),
            std::string::npos) << s.help;
  ASSERT_EQ(s.headings.size(), 9u);
  EXPECT_EQ(s.headings[1], "Partner neve");
  EXPECT_EQ(s.headings[3], "Számla;bruttó");
  EXPECT_EQ(s.headings[5], "Státusz");
  EXPECT_EQ(s.headings[8], "");
  const std::map<std::string, std::string> want = {
      {"2024000001", "Újraküld."}, {"2024000002", "Beküldött"}, {"2024000003", "2x bejel."},
      {"2024000004", "Beküldött"}, {"2024000005", "Küldendő "},
      // Queued longer ago than the background task sends: to be sent, until F3 queues it anew.
      {"2024000009", "Küldendő "}};
  EXPECT_EQ(states(), want);
  // A row: number, partner, date, gross, VAT content, status, log date and time, queued records.
  const auto& r3 = s.rows[2];
  EXPECT_EQ(rt::rtrim(r3[1].stringOr("")), "Alfa");
  EXPECT_EQ(r3[4].numberOr(0), -127000);
  EXPECT_EQ(r3[7].stringOr(""), "09:00:00");
  ASSERT_EQ(r3[8].asArray()->size(), 1u);
  EXPECT_EQ(r3[8].asArray()->at(1).numberOr(0), queuedAgain3);
  // Reported, queued and reported again: settled, its queued record still noted.
  EXPECT_EQ(s.rows[3][8].asArray()->size(), 1u);
  EXPECT_EQ(s.rows[0][7].stringOr(""), "09:00:00");
  EXPECT_EQ(s.rows[4][6].stringOr(""), std::string(10, ' ')) << "a rejected row sets no date";
  // The whole table was scanned with the progress window; the unsent invoices run the task's
  // exit pass, and the next exit check starts at the first invoice not accepted yet (record 1,
  // queued today).
  EXPECT_EQ(progress, (std::vector<std::string>{"Számlák feldolgozása", "Adatbeküldések feldolgozása"}));
  EXPECT_EQ(marker(), "1\r\n1");
  ASSERT_EQ(taskRuns.size(), 1u);
  EXPECT_TRUE(taskRuns[0].logicalOr(false));
  // The first month of reporting: the reminder.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Kérjük ellenőrizze a számlák meglétét a NAV online rendszerében is !|(Az ellenőrzést a működés első hónapjában célszerű elvégezni !)"),
            messages.end());
}

TEST_F(TaxReportCheckTest, F9SettlesTheSecondReportAndTheNextRunSeesItReported) {
  standardInvoices();
  presses = {{1, kF9}};
  run();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(states()["2024000003"], "Beküldött");
  EXPECT_EQ(result(queuedAgain3), "DONE.");
  // "DONE." is a successful report to every test.
  bool open = true;
  EXPECT_TRUE(tax::BEJELVOLT("2024000003", &open));
  EXPECT_FALSE(open);
  shown.clear();
  presses = {{1, kF9}};
  run();
  EXPECT_EQ(states()["2024000003"], "Beküldött");
  EXPECT_EQ(result(queuedAgain3), "DONE.");
}

TEST_F(TaxReportCheckTest, F9LeavesARowAnotherStationHolds) {
  standardInvoices();
  {
    OtherWorkstation other(data_ / "OSSZAMLA.DBF", OtherWorkstation::Holds::Record, queuedAgain3);
    ASSERT_TRUE(other.took());
    presses = {{1, kF9}};
    run();
    EXPECT_EQ(states()["2024000003"], "2x bejel.");
    table::workAreas().closeAll();
    EXPECT_EQ(result(queuedAgain3), "");
  }
  shown.clear();
  run();
  EXPECT_EQ(states()["2024000003"], "Beküldött");
  EXPECT_EQ(result(queuedAgain3), "DONE.");
}

TEST_F(TaxReportCheckTest, ExitRunStartsAtTheFirstUnsentAndIsSilentWhenAllIsReported) {
  standardInvoices();
  run();
  shown.clear();
  taskRuns.clear();
  progress.clear();
  messages.clear();
  // At exit from record 1 on: every invoice not accepted yet (the queued one too), no progress
  // for so few, no reminder.
  run(Value(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(states(), (std::map<std::string, std::string>{
                          {"2024000001", "Újraküld."}, {"2024000005", "Küldendő "}, {"2024000009", "Küldendő "}}));
  EXPECT_EQ(progress, std::vector<std::string>{"Adatbeküldések feldolgozása"});
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(taskRuns.size(), 1u);
  // Queued anew today (what F3 writes on the invoice's last row): the background task's again.
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA")));
  {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet(1).stringOr("")) != "2024000009";) w->skip(1);
    ASSERT_FALSE(w->eof());
    ASSERT_TRUE(w->rlock());
    w->fieldPut(3, Value(today));
    w->commit();
    w->unlockAll();
  }
  shown.clear();
  run(Value(true));
  EXPECT_EQ(states(), (std::map<std::string, std::string>{
                          {"2024000001", "Újraküld."}, {"2024000005", "Küldendő "}, {"2024000009", "Újraküld."}}));
  // All reported: the exit check shows nothing and sends nothing; the next start moves on.
  logRow("2024000001", "DONE");
  logRow("2024000005", "DONE");
  logRow("2024000009", "DONE");
  shown.clear();
  taskRuns.clear();
  run(Value(true));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(taskRuns.empty());
  EXPECT_EQ(marker(), "1\r\n8");
}

// Leaving the program names every invoice whose report is not accepted yet, the ones whose
// sending failed first: a failed exchange ("Újraküld."), a transaction left waiting; then the
// one never sent. The accepted one is not named.
TEST_F(TaxReportCheckTest, ExitCheckNamesEveryInvoiceNotAcceptedFailedFirst) {
  invoice("2024000011", 600000, 127000);  // closed by its print, not sent yet
  invoice("2024000012", 600000, 127000);  // its token exchange failed
  invoice("2024000013", 600000, 127000);  // accepted
  invoice("2024000014", 600000, 127000);  // posted, its status query failed
  logRow("2024000011", "Lezárt");
  logRow("2024000012", "Lezárt");
  logRow("2024000012", "", 0, 5, "Hiba: tokenExchange: HTTP 500: busy");
  logRow("2024000013", "Lezárt");
  logRow("2024000013", "TX1", 0, 1, "OK");
  logRow("2024000013", "DONE", 0, 3, "DONE");
  logRow("2024000014", "Lezárt");
  logRow("2024000014", "TX2", 0, 1, "OK");
  logRow("2024000014", "TX2", 0, 3, "Hiba: queryTransactionStatus: nincs válasz");
  table::workAreas().closeAll();
  run(Value(true));
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& r : shown.back().rows) listed.emplace_back(std::string(rt::rtrim(r[0].stringOr(""))), r[5].stringOr(""));
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"2024000012", "Újraküld."}, {"2024000014", "Újraküld."}, {"2024000011", "Újraküld."}}));
  ASSERT_EQ(taskRuns.size(), 1u);
  EXPECT_TRUE(taskRuns[0].logicalOr(false));
}

TEST_F(TaxReportCheckTest, MarkerFileCases) {
  // Line 1 beyond the table: ignored, the scan from record 1, line 1 the first found.
  invoice("2024000001", 100, 0);  // not due
  invoice("2024000002", 600000, 127000);
  invoice("2024000003", 600000, 127000);
  logRow("2024000002", "DONE");
  logRow("2024000003", "DONE");
  std::ofstream(data_ / "OSKezdRn.txt", std::ios::binary) << "99\r\nxyz";
  run();
  EXPECT_EQ(states(), (std::map<std::string, std::string>{{"2024000002", "Beküldött"}, {"2024000003", "Beküldött"}}));
  // Three records: the next start is the record count minus 2; nothing unsent keeps it.
  EXPECT_EQ(marker(), "2\r\n1");
  // An empty list: the message from the menu, silence at exit.
  shown.clear();
  messages.clear();
  vat_["2024000002"] = vat_["2024000003"] = 10;
  run();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(messages, std::vector<std::string>{"Nem volt a NAV rendszerébe beküldendő számla !"});
  messages.clear();
  run(Value(true));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(TaxReportCheckTest, TwoRecordsGiveANextStartTheNextReadRejects) {
  invoice("2024000001", 600000, 127000);
  invoice("2024000002", 600000, 127000);
  logRow("2024000001", "DONE");
  logRow("2024000002", "DONE");
  run();
  EXPECT_EQ(marker(), "1\r\n0");
  shown.clear();
  run(Value(true));  // from record 1 again: both found reported, nothing shown
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(taskRuns.empty());
  // No log table: silence at exit, the reason from the menu, no marker file either way.
  table::workAreas().closeAll();
  fs::remove(data_ / "OSSZAMLA.DBF");
  fs::remove(data_ / "OSKezdRn.txt");
  messages.clear();
  run(Value(true));
  EXPECT_TRUE(messages.empty());
  run();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nem találhatók"), std::string::npos) << messages[0];
  EXPECT_FALSE(fs::exists(data_ / "OSKezdRn.txt"));
}

TEST_F(TaxReportCheckTest, CorrectiveInvoiceOfAReportedOne) {
  invoice("2024000001", 600000, 127000);
  logRow("2024000001", "DONE");
  invoice("2024000002", 50000, 2000, 5, 1, "H:2024000001");
  invoice("2024000003", 50000, 2000, 5, 1, "S:2024000001");
  run();
  EXPECT_EQ(states(), (std::map<std::string, std::string>{{"2024000001", "Beküldött"}, {"2024000002", "Küldendő "}}));
}

TEST_F(TaxReportCheckTest, F7AsksNamingTheInvoiceAndNeedsFullRights) {
  standardInvoices();
  // Refused: the clerk says no (No is proposed), or the rights are not full.
  answers = {{"2024000005", "N"}};
  presses = {{5, kF7}};
  run();
  EXPECT_TRUE(annulled.empty());
  ASSERT_FALSE(letters.empty());
  const auto q = std::find_if(messages.begin(), messages.end(), [](const std::string& m) { return m.find("2024000005") != std::string::npos; });
  ASSERT_NE(q, messages.end());
  EXPECT_NE(q->find("érvénytelenítés"), std::string::npos) << *q;
  EXPECT_EQ(letters[static_cast<size_t>(q - messages.begin())], "NI");
  answers = {{"2024000005", "I"}};
  rt::publics::set("nIllKulcs", Value(5));
  messages.clear();
  run();
  EXPECT_TRUE(annulled.empty());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Az adott funkció kezdeményezésére nem illetékes !"), messages.end());
  // Full rights and yes, in German too: the annulment request.
  rt::publics::set("nIllKulcs", Value(9));
  answers = {{"2024000005", "J"}};
  run();
  // The annulment form left with Esc: nothing is sent.
  EXPECT_TRUE(annulled.empty());
  annulmentForm = Value::array({Value("ERRATIC_INVOICE_NUMBER"), Value("Elírt sorszám")});
  run();
  EXPECT_EQ(annulled, std::vector<std::string>{"2024000005 annul ERRATIC_INVOICE_NUMBER: Elírt sorszám"});
  for (int k : {kF2, kF3, kF4, kF6, kF7, kF9}) EXPECT_TRUE(keys[k]) << k;
}

TEST_F(TaxReportCheckTest, TheRealListWithItsColumnsAndF9) {
  standardInvoices();
  ASSERT_TRUE(realPicker);
  rt::registerFunction(*realPicker);
  // A function thread of the program, as the menu starts one.
  auto t = std::make_shared<THREAD_R>();
  t->start([this] { run(); });
  auto w = gui::test::waitWindow(*t, "Online számla bejelentés kimutatás");
  if (!w) {
    auto top = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    ADD_FAILURE() << "ended " << t->lastError() << !t->running() << " top " << (top ? top->title() : "none") << " msgs " << messages.size()
                  << (messages.empty() ? "" : messages.back()) << " shown " << shown.size();
  }
  ASSERT_TRUE(w);
  std::shared_ptr<gui::BrowseControl> grid;
  for (auto& c : gui::test::controls(*w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) grid = g;
  ASSERT_TRUE(grid);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 6; })) << b.filledRows();
  // The ninth element, the queued log records under an empty heading, is no column to show.
  EXPECT_EQ(b.colCount(), 8);
  auto status = [&](int row) { return std::string(rt::alltrim(b.cellText(row, 6))); };
  EXPECT_EQ(std::string(rt::alltrim(b.cellText(3, 1))), "2024000003");
  EXPECT_EQ(status(3), "2x bejel.");
  EXPECT_EQ(std::string(rt::alltrim(b.cellText(3, 4))), "600,000");
  gui::test::sendKey(grid, gui::key::fn(9));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return status(3) == "Beküldött"; })) << status(3);
  for (int i = 0; i < 5 && !gui::test::waitThreadEnd(*t, 500); ++i) gui::test::sendKey(grid, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(result(queuedAgain3), "DONE.");
}

}  // namespace
}  // namespace vab::testing
