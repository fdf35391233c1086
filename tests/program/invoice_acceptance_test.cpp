// An invoice as the clerk meets it, over a data directory made by `vab --create-data`, on
// 10 March 2025, with forint totals to whole forints ("KEREKIT.TXT" 0), January closed in the
// period table, the VAT rates 27, 18 and 5 %, an article at each rate and the partner 1
// "Teszt Kft." paying by "ÁT" (transfer, 8 days). The menu starts the real header editor and
// line editor, their forms, checks, totals, lists and message boxes in function threads of the
// program, typed into and answered as the clerk would: three lines of 100.40 at "27", "18" and
// " 5" go through the line form into the line browse, which stores them under the number it
// draws. Two workstations are two processes that accept their lines at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
#include "second_station.h"
#include "station_process.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::allTexts;
using testing::button;
using testing::entryOf;
using testing::focusOn;
using testing::onTop;
using testing::runVab;
using testing::top;
using testing::type;
using testing::entries;
using testing::shown;

rt::Date day(int m, int d) { return rt::Date::fromYmd(2025, m, d); }

// The header saved with PgDn (`entry` has the focus): the line editor opens with the form of
// the first line. Three lines of 1 at 100.40, of, whose VAT codes are "27",
// "18" and " 5", typed one after another, each valued on its form and saved; the next, empty,
// form left with Esc. The lines' browse under the number the header form showed, once it reads;
// its accept button in `accept`. Empty, with the step that failed reported, when a screen did
// not come.
std::shared_ptr<gui::Window> typeLines(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form, int entry,
                                       const std::string& number, std::shared_ptr<gui::PushButton>& accept) {
  accept = nullptr;
  gui::test::sendKey(entryOf(*form, entry), key::PgDn);
  std::shared_ptr<gui::Window> was = form;
  for (const auto& [article, code] : {std::pair{"A-1", "27"}, std::pair{"A-2", "18"}, std::pair{"A-3", "5"}}) {
    auto line = top(t, "számla tétel felvitele", was);
    if (!line) {
      ADD_FAILURE() << "no line form for " << article << ": " << onTop(t);
      return nullptr;
    }
    if (!testing::fill(t, *line, 3, article)) return nullptr;
    // The article's prices offered: the first one taken, typed over below.
    auto prices = top(t, "Árak", line);
    if (!prices) {
      ADD_FAILURE() << "no price box: " << onTop(t);
      return nullptr;
    }
    gui::test::sendKey(*t, key::Enter);
    for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{12, "1"}, {4, "1"}, {5, "100,40"}})
      if (!testing::fill(t, *line, field, text)) return nullptr;
    // The line valued on its form at the article's rate: 100.40 net.
    EXPECT_TRUE(gui::test::pumpUntil([&] { return shown(*line, 13) == code && shown(*line, 18) == "100.40"; })) << entries(*line);
    if (!testing::press(t, *line, key::PgDn)) return nullptr;
    was = line;
  }
  auto next = top(t, "számla tétel felvitele", was);
  if (!next) {
    ADD_FAILURE() << "no next line form: " << onTop(t);
    return nullptr;
  }
  gui::test::sendKey(*t, key::Esc);
  auto lines = top(t, number + " számú számla tételei", next);
  if (!lines) {
    ADD_FAILURE() << "no lines of " << number << ": " << onTop(t);
    return nullptr;
  }
  accept = button(*lines, "Jóváhagy : CTRL+Enter");
  if (!accept) ADD_FAILURE() << allTexts(*lines);
  return accept ? lines : nullptr;
}

// The lines accepted: past the stock change (confirmed), the window that asks for the print.
std::shared_ptr<gui::Window> acceptLines(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& lines,
                                         const std::shared_ptr<gui::PushButton>& accept) {
  accept->click();
  std::shared_ptr<gui::Window> was = lines;
  for (int i = 0; i < 4; ++i) {
    auto box = top(t, "", was);
    if (!box) return nullptr;
    const std::string text = allTexts(*box);
    if (text.find("Készletmódosítás következik") == std::string::npos) return box;
    gui::test::answer(*t, "I");
    was = box;
  }
  return nullptr;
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
    // An article at each rate, none of them kept in stock.
    testing::seedFields("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Próba áru")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AKESZLKEZ", Value("N")}},
                                  {{"ASZAM", Value("A-2")}, {"ANEV", Value("Próba étel")}, {"AMEE", Value("db")}, {"AAFA", Value("18")},
                                   {"AKESZLKEZ", Value("N")}},
                                  {{"ASZAM", Value("A-3")}, {"ANEV", Value("Próba könyv")}, {"AMEE", Value("db")}, {"AAFA", Value(" 5")},
                                   {"AKESZLKEZ", Value("N")}}});
    // January closed by the journal closing.
    testing::seedFields("naplo", {{{"NKEZDNAP", Value(day(1, 1))}, {"NVEGNAP", Value(day(1, 31))}}});
    table::workAreas().closeAll();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }

  // Until the form: a new invoice for customer 1 from the menu. The form's window.
  std::shared_ptr<gui::Window> newInvoiceForm(FunctionThreadRef& t) {
    t = desk_.fromMenu("Számla felvétele");
    if (!t) return nullptr;
    return top(t, "Számla fejléc adatok");
  }

  // The stored invoices as python3-dbf reads them.
  std::vector<std::string> invoices() { return testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,FIZHAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZOSSZEG,LKESZ"); }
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
  // Saved: the three lines typed into the line editor and accepted, stored under the number the
  // form showed; the totals come to 351, the print is offered.
  std::shared_ptr<gui::PushButton> accept;
  auto lines = typeLines(t, form, 3, provisional, accept);
  ASSERT_TRUE(lines) << onTop(t);
  box = acceptLines(t, lines, accept);
  ASSERT_TRUE(box) << onTop(t);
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
  // The line editor asks once more before it cancels the lines.
  auto again = top(t, "TÖRLÉS", box);
  ASSERT_TRUE(again) << onTop(t);
  EXPECT_NE(allTexts(*again).find("Valóban törölni akarja ?"), std::string::npos) << allTexts(*again);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(top(t, "Számla fejléc adatok", again)) << onTop(t);
  // Still listed under its number; python3-dbf reads its deletion mark.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return cancelled.filledRows() == 1; }));
  EXPECT_EQ(std::string(rt::alltrim(cancelled.cellText(1, 1))), provisional);
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
  EXPECT_EQ(invoices(), std::vector<std::string>{provisional + "|2025-03-10|2025-03-18|1|1|ÁT|351.0|2|*"});
  // Its lines with it.
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,ELEGYSAR,SZTAFA"),
            (std::vector<std::string>{provisional + "|1|100.4|27|*", provisional + "|2|100.4|18|*", provisional + "|3|100.4|5|*"}));
}

// One of the two workstations of the test below, in a process of its own on the data directory
// the test names; it meets the other in the folder the test names. Skipped when run by itself.
class InvoiceStation : public InvoiceAcceptance {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("VAB_INVOICE_STATIONS_DIR");
    if (!dir) GTEST_SKIP() << "a workstation of InvoiceAcceptance.TwoWorkstationsSavingAtOnceGetConsecutiveNumbers, which runs it";
    begin("vab-accept-invoice-station", 2025, 3, 10);
    own_ = dir_;
    dir_ = dir;
    meet_ = std::getenv("VAB_INVOICE_STATIONS_MEET");
    name_ = std::getenv("VAB_INVOICE_STATION");
    openData();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }
  void TearDown() override {
    if (own_.empty()) return;
    // What is removed at the end is the station's own folder, never the shared data.
    dir_ = own_;
    InvoiceAcceptance::TearDown();
  }
  fs::path own_, meet_;
  std::string name_;
};

// The station's road: the invoice's header and lines filled, then, once both stations are there,
// the lines accepted. Its report, "provisional/stored", in the meeting folder.
TEST_F(InvoiceStation, AcceptsItsLinesBesideTheOther) {
  FunctionThreadRef t;
  auto form = newInvoiceForm(t);
  ASSERT_TRUE(form) << (t ? t->lastError() : "no thread");
  ASSERT_TRUE(type(t, *form, 23, "1"));
  ASSERT_TRUE(type(t, *form, 5, "1"));
  ASSERT_TRUE(focusOn(t, *form, 22));
  for (int field : {22, 7, 6, 10}) ASSERT_TRUE(type(t, *form, field, ""));
  ASSERT_TRUE(focusOn(t, *form, 2));
  const std::string provisional = shown(*form, 1);
  std::shared_ptr<gui::PushButton> accept;
  auto lines = typeLines(t, form, 2, provisional, accept);
  ASSERT_TRUE(lines) << onTop(t);
  testing::touch(meet_ / ("ready-" + name_));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fs::exists(meet_ / "go"); }, 180000));
  auto box = acceptLines(t, lines, accept);
  ASSERT_TRUE(box) << onTop(t);
  ASSERT_NE(allTexts(*box).find("A nyomtatás indítható ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << t->lastError();
  table::workAreas().closeAll();
  std::string stored;
  for (const std::string& row : invoices()) stored += row.substr(0, row.find('|')) + ",";
  testing::touch(meet_ / ("report-" + name_), provisional + "/" + stored);
}

// Two workstations, each this test program again in a process of its own, fill a new invoice
// with its lines and accept them at once: both see the same provisional number on the form, and
// the line editor stores them under consecutive numbers.
TEST_F(InvoiceAcceptance, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers) {
  table::workAreas().closeAll();
  // Both with their lines typed, then both let on at once.
  const std::vector<std::string> reports =
      testing::stationsAtOnce("VAB_INVOICE_STATIONS_DIR", dir_, "InvoiceStation.*", "VAB_INVOICE_STATIONS_MEET", "VAB_INVOICE_STATION");
  ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(reports);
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
