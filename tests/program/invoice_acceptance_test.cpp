// An invoice as the clerk meets it, over a data directory made by `vab --create-data`, on
// 10 March 2025, with forint totals to whole forints ("KEREKIT.TXT" 0), January closed in the
// period table, the VAT rates 27, 18 and 5 % and the partner 1 "Teszt Kft." paying by "ÁT"
// (transfer, 8 days). The menu starts the real header editor, its form, checks, totals, list
// and message boxes in function threads of the program, typed into and answered as the clerk
// would. The line editor is not part of the program yet: a stand-in of this test takes its
// place for the run and stores three lines of 100.40 at "27", "18" and " 5" under the number
// it draws as the line editor will. Two workstations are two processes that save at once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/new_data_dir.h"
#include "program/form_driver.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::allTexts;
using testing::entryOf;
using testing::focusOn;
using testing::onTop;
using testing::runVab;
using testing::top;
using testing::type;
using testing::entries;
using testing::shown;

rt::Date day(int m, int d) { return rt::Date::fromYmd(2025, m, d); }

// The line editor until it is part of the program: for a new document it draws the final
// number through the numbering of the header table, moves the header from the work copy into
// the header table under it, writes the three lines and erases the work copy; cancelling and
// viewing report the lines the document has.
Value lineEditorStandIn(rt::Args a) {
  const int mode = static_cast<int>(a[2].numberOr(0));
  const Value header = rt::publics::get("szlafej"), lines = rt::publics::get("szlatet");
  auto& areas = table::workAreas();
  if (mode != 1) {
    int count = 0;
    if (DBSELECT(lines, Value(false), Value(1)))
      if (table::WorkArea* w = areas.currentArea(); w->seek(a[1], false))
        for (; !w->eof() && w->fieldGet(1).stringOr("") == a[1].stringOr(""); w->skip()) ++count;
    return Value(count);
  }
  table::WorkArea* work = areas.area(static_cast<int>(a[6].numberOr(0)));
  if (!work) return Value(0);
  work->goTop();
  std::vector<std::pair<std::string, Value>> values;
  for (int n = 1; n <= work->fieldCount(); ++n) values.emplace_back(work->fieldName(n), work->fieldGet(n));
  const int workArea = work->number();
  if (!DBSELECT(header, Value(false), Value(1))) return Value(0);
  Value aGet;
  rt::findVar("aGet", aGet);
  std::vector<Value> draw{Value(1), aGet, Value(1), Value(1), aGet.asArray()->at(2), Value(), Value(), Value(), Value(), Value(true)};
  if (!rt::callFunction("SZLASZGEN", rt::Args(std::span<Value>(draw))).logicalOr(false)) return Value(0);
  const Value number = aGet.asArray()->at(1);
  if (!DB_IO(header, DBIO_APPEND)) return Value(0);
  for (auto& [name, v] : values) areas.currentArea()->fieldPut(name, v);
  areas.currentArea()->fieldPut(1, number);
  DB_IO(header, DBIO_COMMIT);
  DB_IO(header, DBIO_UNLOCK);
  const uint32_t stored = areas.currentArea()->recNo();
  const int headerArea = areas.current();
  if (!DBSELECT(lines, Value(false), Value(1))) return Value(0);
  const char* codes[] = {"27", "18", " 5"};
  for (int i = 0; i < 3; ++i) {
    if (!DB_IO(lines, DBIO_APPEND)) return Value(0);
    table::WorkArea* l = areas.currentArea();
    l->fieldPut("SZAMLSZM", number);
    l->fieldPut("TETSZ", Value(i + 1));
    l->fieldPut("CIKKSZAM", Value("A-1"));
    l->fieldPut("ELMENNY", Value::number(1, 2));
    l->fieldPut("ELEGYSAR", Value::number(100.4, 2));
    l->fieldPut("SZTAFA", Value(codes[i]));
  }
  DB_IO(lines, DBIO_COMMIT);
  DB_IO(lines, DBIO_UNLOCK);
  areas.select(workArea);
  rt::callFunction("SZERASE_C", {Value(workArea)});
  areas.select(headerArea);
  areas.currentArea()->goTo(stored);
  return Value(3);
}

class InvoiceAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-invoice", 2025, 3, 10);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "KEREKIT.TXT", std::ios::binary) << "0\r\n";
    openData();
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}},
                                   {{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}},
                                 {{"FAKOD", Value("18")}, {"FASZAZ", Value::number(18, 2)}},
                                 {{"FAKOD", Value(" 5")}, {"FASZAZ", Value::number(5, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Próba áru")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}}});
    // January closed by the journal closing.
    testing::seedFields("naplo", {{{"NKEZDNAP", Value(day(1, 1))}, {"NVEGNAP", Value(day(1, 31))}}});
    table::workAreas().closeAll();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    // The line editor's stand-in for this run; whatever was registered comes back afterwards.
    if (const rt::FunctionInfo* f = rt::findFunction("SZTETKARB")) lineEditor_ = *f;
    rt::registerFunction("SZTETKARB", lineEditorStandIn, 0, 7);
    desk_.open();
  }

  void restore() override {
    rt::unregisterFunction("SZTETKARB");
    if (lineEditor_) rt::registerFunction(*lineEditor_);
  }

  // Until the form: a new invoice for customer 1 from the menu. The form's window.
  std::shared_ptr<gui::Window> newInvoiceForm(FunctionThreadRef& t) {
    t = desk_.fromMenu("Számla felvétele");
    if (!t) return nullptr;
    return top(t, "Számla fejléc adatok");
  }

  // The stored invoices as python3-dbf reads them.
  std::vector<std::string> invoices() { return testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,FIZHAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZOSSZEG,LKESZ"); }

  std::optional<rt::FunctionInfo> lineEditor_;
};

TEST_F(InvoiceAcceptance, ANewInvoiceIsStoredListedRefusedOncePrintedAndCancelled) {
  FunctionThreadRef t;
  auto form = newInvoiceForm(t);
  ASSERT_TRUE(form) << (t ? t->lastError() : "no thread");
  // The site (the installation has no site marker), then the customer: it fills the payer, the
  // payer's mode and the mode the due date, 8 days on.
  ASSERT_TRUE(type(t, *form, 23, "1"));
  ASSERT_TRUE(type(t, *form, 5, "1"));
  ASSERT_TRUE(focusOn(t, *form, 22));
  EXPECT_NE(allTexts(*form).find("Teszt Kft."), std::string::npos) << allTexts(*form);
  EXPECT_EQ(shown(*form, 6), "1");
  ASSERT_TRUE(type(t, *form, 22, ""));
  ASSERT_TRUE(type(t, *form, 7, ""));
  ASSERT_TRUE(type(t, *form, 6, ""));
  ASSERT_TRUE(focusOn(t, *form, 10));
  EXPECT_EQ(shown(*form, 10), "ÁT");
  ASSERT_TRUE(type(t, *form, 10, ""));
  ASSERT_TRUE(focusOn(t, *form, 2));
  EXPECT_EQ(shown(*form, 4), "2025.03.18");
  // A January date: the closed period refuses it once; the clerk stays in the field.
  ASSERT_TRUE(type(t, *form, 2, "20250115"));
  auto box = top(t, "", form);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Lezárt időszak !"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "O"));
  ASSERT_TRUE(type(t, *form, 2, "20250310"));
  ASSERT_TRUE(focusOn(t, *form, 3));
  const std::string provisional = shown(*form, 1);
  // Saved: the line editor stores the lines, the totals come to 351, the print is offered.
  gui::test::sendKey(entryOf(*form, 3), key::PgDn);
  box = top(t, "", form);
  ASSERT_TRUE(box) << entries(*form) << "; on top: " << onTop(t);
  EXPECT_NE(allTexts(*box).find("A nyomtatás indítható ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
  EXPECT_EQ(invoices(), std::vector<std::string>{provisional + "|2025-03-10|2025-03-18|1|1|ÁT|351.0|2"});
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,ELEGYSAR,SZTAFA"),
            (std::vector<std::string>{provisional + "|1|100.4|27", provisional + "|2|100.4|18", provisional + "|3|100.4|5"}));
  for (const auto& e : fs::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path() << " left behind";

  // Listed with its total.
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  t = listFromMenu("Számlák áttekintése", "Számla fejléc adatok", list, grid);
  ASSERT_TRUE(t && list && grid);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; }));
  EXPECT_EQ(std::string(rt::alltrim(b.cellText(1, 1))), provisional);
  EXPECT_EQ(std::string(rt::alltrim(b.cellText(1, 7))), "351.00");
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();

  // Printed once: a change is refused.
  {
    const Value desc = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
    table::workAreas().currentArea()->fieldPut("SZLAPLD", Value(1));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    table::workAreas().closeAll();
  }
  t = listFromMenu("Számla módosítása", "Számla fejléc adatok", list, grid);
  ASSERT_TRUE(t && list && grid);
  gui::test::sendKey(grid, key::Enter);
  box = top(t, "", list);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Kinyomtatott számla már nem módosítható !"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "O"));
  ASSERT_TRUE(top(t, "Számla fejléc adatok", box));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();

  // Cancelled: the printed invoice's warning, then the header is marked deleted, its number kept.
  t = listFromMenu("Számla sztornózása", "Számla fejléc adatok", list, grid);
  ASSERT_TRUE(t && list && grid);
  gui::Browse& cancelled = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return cancelled.filledRows() == 1; }));
  gui::test::sendKey(grid, key::Enter);
  box = top(t, "FIGYELEM", list);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("ellenkező esetben ÁFA visszaélés követhető el !"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(top(t, "Számla fejléc adatok", box)) << onTop(t);
  // Still listed under its number; python3-dbf reads its deletion mark.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return cancelled.filledRows() == 1; }));
  EXPECT_EQ(std::string(rt::alltrim(cancelled.cellText(1, 1))), provisional);
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
  EXPECT_EQ(invoices(), std::vector<std::string>{provisional + "|2025-03-10|2025-03-18|1|1|ÁT|351.0|2|*"});
}

// Two workstations fill a new invoice each and save at once: both see the same provisional
// number on the form, and the line editor stores them under consecutive numbers.
TEST_F(InvoiceAcceptance, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers) {
  table::workAreas().closeAll();
  int ready[2], go[2], said[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(said), 0);
  std::vector<pid_t> stations;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The station's road; what it reports: "provisional/stored", or why it stopped.
      std::string report = "?";
      FunctionThreadRef t;
      auto form = newInvoiceForm(t);
      if (form && type(t, *form, 23, "1") && type(t, *form, 5, "1") && focusOn(t, *form, 22)) {
        for (int field : {22, 7, 6, 10}) type(t, *form, field, "");
        if (focusOn(t, *form, 2)) {
          const std::string provisional = shown(*form, 1);
          char c = 'r';
          (void)!::write(ready[1], &c, 1);
          (void)!::read(go[0], &c, 1);
          gui::test::sendKey(entryOf(*form, 2), key::PgDn);
          auto box = top(t, "", form);
          if (box && allTexts(*box).find("A nyomtatás indítható ?") != std::string::npos && gui::test::answer(*t, "N") &&
              gui::test::waitThreadEnd(*t, 30000)) {
            table::workAreas().closeAll();
            std::string stored;
            for (const std::string& row : invoices()) stored += row.substr(0, row.find('|')) + ",";
            report = provisional + "/" + stored;
          } else {
            report = "no print question: " + (box ? allTexts(*box) : t->lastError());
          }
        } else {
          report = "no date entry";
        }
      } else {
        report = "no form: " + (t ? t->lastError() : std::string("no thread"));
      }
      report += "\n";
      (void)!::write(said[1], report.c_str(), report.size());
      ::_exit(0);
    }
    stations.push_back(pid);
  }
  ::close(ready[1]);
  ::close(said[1]);
  // Both forms filled up to the date, then both saved at once.
  for (int k = 0; k < 2; ++k) {
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "a station did not reach its form";
  }
  (void)!::write(go[1], "gg", 2);
  std::string got;
  for (char buf[256]; std::count(got.begin(), got.end(), '\n') < 2;) {
    const ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  for (pid_t p : stations) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> reports;
  for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) reports.push_back(got.substr(at, nl - at));
  ASSERT_EQ(reports.size(), 2u) << got;
  for (const std::string& r : reports) EXPECT_NE(r.find('/'), std::string::npos) << r;
  EXPECT_EQ(reports[0].substr(0, reports[0].find('/')), reports[1].substr(0, reports[1].find('/'))) << "the same provisional number";

  const std::vector<std::string> rows = invoices();
  ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
  std::vector<std::string> numbers;
  for (const std::string& r : rows) numbers.push_back(r.substr(0, r.find('|')));
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers[0].size(), numbers[1].size());
  EXPECT_EQ(std::stoll(numbers[1]), std::stoll(numbers[0]) + 1) << numbers[0] << " " << numbers[1];
  for (const std::string& r : rows) EXPECT_NE(r.find("|351.0|2"), std::string::npos) << r;
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM").size(), 6u);
}

}  // namespace
}  // namespace vab
