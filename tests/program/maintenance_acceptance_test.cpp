// The four-digit years in the real program, from its MAIN: a data directory made by
// `vab --create-data` whose invoice and supply identifiers are 8 wide (an installation from
// before the widening), and the file "KONV2000.TXT" that brings the question forward. The start
// asks; "I" converts the identifiers ("9912345" becomes "199912345", python3-dbf reads it), the
// program says so and ends. The next start uses four-digit years without asking, and its
// clean-up removes yesterday's work copy of workstation B while today's of C stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/start/end_of_run.h"
#include "app/start/startup.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "other_workstation.h"
#include "program/clerk_state.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "tools/maintenance/year_path.h"
#include "util/identity.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::allTexts;

// The work tables ("WD...") written since `since` in the list machinery's work directory and in
// the data directory.
std::vector<std::string> workTablesSince(const fs::path& data, fs::file_time_type since) {
  std::vector<std::string> out;
  const std::string root = rt::callFunction("RDRIVE").stringOr("");
  for (const fs::path& d : {fs::path(root), data, data / "WORK"}) {
    std::error_code ec;
    if (d.empty() || !fs::is_directory(d, ec)) continue;
    for (const auto& e : fs::directory_iterator(d, ec))
      if (rt::upper(e.path().filename().string()).starts_with("WD") && fs::last_write_time(e.path(), ec) >= since)
        out.push_back(e.path().string());
  }
  return out;
}

// The visible window of the main thread that shows `text`.
std::shared_ptr<gui::Window> boxShowing(const std::string& text) {
  for (auto& w : gui::Window::windowsOf(rt::currentTask()))
    if (w->isVisible() && allTexts(*w).find(text) != std::string::npos) return w;
  return nullptr;
}

class YearConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::freshDir("vab-y2k");
    gui::test::app();
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    desk();
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    for (const auto& [var, field] : {std::pair{"szlafej", 1}, std::pair{"szlatet", 1}, std::pair{"bszfej", 2}}) {
      const Value d = rt::publics::get(var);
      ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
      std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
      DB_IO(d, DBIO_CLOSE);
      f[static_cast<size_t>(field - 1)].len = 8;
      ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
    }
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("9912345")}, {"VEVOKOD", Value(1)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("9912345")}, {"CIKKSZAM", Value("A-100")}}});
    std::ofstream(dir_ / "KONV2000.TXT") << "";
    // Work copies of two workstations' invoices: B's from yesterday, C's from today.
    for (const char* f : {"SZLAFEJB.DBF", "SZLATETB.DBF", "SZLAFEJC.DBF", "SZLATETC.DBF"}) std::ofstream(dir_ / f) << "x";
    for (const char* f : {"SZLAFEJB.DBF", "SZLATETB.DBF"})
      fs::last_write_time(dir_ / f, fs::file_time_type::clock::now() - std::chrono::hours(30));
    table::workAreas().closeAll();
    rt::publics::clearAll();
  }
  void TearDown() override {
    testing::forgetClerkState();
    testing::leaveDataDir(dir_);
  }
  void desk() {
    testing::useWorkDir(dir_);
    ::setenv("HCIM", "T1", 1);
    detail::resetIdentity();
    testing::startIn(dir_);
  }
  // The program's next start from nothing but its data directory.
  void restart() {
    testing::forgetClerkState();
    table::workAreas().closeAll();
    rt::publics::clearAll();
    rt::currentTask().settings.century = false;
    rt::currentTask().settings.dateFormat = "yy.mm.dd";
    desk();
  }
  std::string readByPython(const char* file, int field) {
    const std::string out = (dir_ / "py.out").string();
    const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
n = int(sys.argv[3])
with open(sys.argv[2], 'w') as o:
    o.write(str(t.field_info(t.field_names[n]).length) + ':' + ','.join(str(r[n]).strip() for r in t))
)PY", {(dir_ / file).string(), out, std::to_string(field - 1)});
    EXPECT_EQ(rc, 0);
    std::ifstream in(out);
    std::string s;
    std::getline(in, s);
    return s;
  }
  fs::path dir_;
};

TEST_F(YearConversion, TheStartAsksConvertsAndEndsAndTheNextStartUsesFourDigitYears) {
  std::string stuck, done;
  const int code = testing::runProgram(
      {{"the conversion question", [] { return boxShowing("A 2000. év kezeléséhez") != nullptr; },
        [] {
          auto w = boxShowing("A 2000. év kezeléséhez");
          EXPECT_NE(allTexts(*w).find("Kívánja most elvégezni ?"), std::string::npos) << allTexts(*w);
          if (auto b = gui::buttonByLetter(*w, "I")) b->click();
        }},
       {"the conversion done", [] { return boxShowing("sikeresen elvégezte") != nullptr; },
        [&] {
          auto w = boxShowing("sikeresen elvégezte");
          done = allTexts(*w);
          gui::test::sendKey(w, gui::key::Enter);
        }}},
      stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(code, 0);
  EXPECT_NE(done.find("A program sikeresen elvégezte a szükséges konverziókat."), std::string::npos) << done;
  EXPECT_EQ(readByPython("SZLAFEJ.DBF", 1), "10:199912345");
  EXPECT_EQ(readByPython("SZLATET.DBF", 1), "10:199912345");
  EXPECT_EQ(readByPython("BSZFEJ.DBF", 2), "10:");
  EXPECT_FALSE(fs::exists(dir_ / "KONV2000.TXT"));

  restart();
  std::string format;
  const int again = testing::runProgram(
      {testing::cashVoucherSettingStep(),
       {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
        [&] {
          format = rt::currentTask().settings.dateFormat;
          EXPECT_TRUE(rt::publics::get("lEv2000").logicalOr(false));
          testing::ProgramDesk desk;
          desk.attachToProgram();
          EXPECT_TRUE(desk.select("Kilépés"));
        }},
       {"the quit question", [] { return testing::mainWindowTitled("Kilép") != nullptr; },
        [] {
          if (auto b = gui::buttonByLetter(*testing::mainWindowTitled("Kilép"), "I")) b->click();
        }}},
      stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(again, 0);
  EXPECT_EQ(format, "yyyy.mm.dd");
  EXPECT_FALSE(fs::exists(dir_ / "SZLAFEJB.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "SZLATETB.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "SZLAFEJC.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "SZLATETC.DBF"));
}

// The non-moving articles from their row of the System menu, at right level 1, over a data
// directory made by `vab --create-data`: the real date dialog takes 2025.01.01, and the real
// picker lists the articles without stock and without a line since then, with where their
// earlier lines are. A line on the day itself is a movement; stock keeps an article off.
class NonMovingAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-nonmoving", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}},
                                  {{"ASZAM", Value("A2")}, {"ANEV", Value("Körte")}},
                                  {{"ASZAM", Value("A3")}, {"ANEV", Value("Szilva")}},
                                  {{"ASZAM", Value("A4")}, {"ANEV", Value("Barack")}}});
    const rt::Date day = rt::Date::fromYmd(2025, 1, 1);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("SZ-1")}, {"SZALLDAT", Value(day)}},
                                    {{"SZAMLSZAM", Value("SZ-2")}, {"SZALLDAT", Value(day - 1)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("SZ-1")}, {"CIKKSZAM", Value("A1")}},
                                    {{"SZAMLSZM", Value("SZ-2")}, {"CIKKSZAM", Value("A3")}},
                                    {{"SZAMLSZM", Value("SZ-2")}, {"CIKKSZAM", Value("A3")}}});
    testing::seedFields("forg", {{{"FCIKK", Value("A3")}, {"FDATUM", Value(day - 40)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A4")}, {"RNYITOKM", Value::number(2, 3)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(1));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
};

TEST_F(NonMovingAcceptance, TheDayAskedAndTheArticlesWithoutStockOrLinesSinceListed) {
  testing::FunctionThreadRef t = desk_.fromMenu("Nem mozgó áruk");
  ASSERT_TRUE(t);
  std::vector<std::string> rows;
  std::string title;
  [&] {
    auto form = testing::top(t, "Nem mozgó áruk");
    ASSERT_TRUE(form) << testing::onTop(t);
    std::shared_ptr<entry::TdcXget> day;
    for (auto& c : gui::test::controls(*form))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) day = x;
    ASSERT_TRUE(day) << allTexts(*form);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return day->hasFocus(); }) && gui::test::waitReading(*t));
    gui::test::sendKeys(day, "20250101");
    gui::test::sendKey(day, gui::key::PgDn);
    auto list = testing::top(t, "óta nem mozó áruk listája", form);
    ASSERT_TRUE(list) << testing::onTop(t);
    title = list->title();
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 2; })) << allTexts(*list);
    rows = testing::rowsOf(*grid, 3);
    gui::test::sendKey(grid, gui::key::Esc);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  EXPECT_NE(title.find("2025.01.01 óta nem mozó áruk listája !"), std::string::npos) << title;
  EXPECT_EQ(rows, (std::vector<std::string>{"A2|Körte|", "A3|Szilva|Számla:2,Forgalom:1"}));
}

// The invoice settlement list from its menu row: the real criteria window and sort dialog
// accepted as they are, the real list of the two invoices, and the paid amount typed into its
// cell. 1001 on an invoice of 1000 is refused: the record keeps its amount, status and date.
// 1000 is accepted: status 6 and today as the settlement date come with it.
class SettlementListAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-settlement-list", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}}});
    const rt::Date day = rt::Date::fromYmd(2025, 2, 10);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("SZ-1")}, {"SZALLDAT", Value(day)}, {"VEVOKOD", Value(7, 0)},
                                     {"SZOSSZEG", Value::number(1000, 2)}, {"LKESZ", Value(2)}},
                                    {{"SZAMLSZAM", Value("SZ-2")}, {"SZALLDAT", Value(day)}, {"VEVOKOD", Value(7, 0)},
                                     {"SZOSSZEG", Value::number(500, 2)}, {"UTALANDO", Value::number(500, 2)}, {"LKESZ", Value(6)},
                                     {"PUTELJDAT", Value(day)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(1));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
  // The stored paid amount, status and settlement date of an invoice.
  static std::string stored(const char* number) {
    std::string out;
    const Value d = rt::publics::get("szlafej");
    if (!DBSELECT(d, Value(false), Value(1))) return "?";
    table::WorkArea* a = table::workAreas().currentArea();
    if (a->seek(Value(number), false))
      out = rt::str(a->fieldGet(16).numberOr(0), 10, 2) + "|" + std::to_string(static_cast<int>(a->fieldGet(13).numberOr(0))) + "|" +
            a->fieldGet(18).asDate().dtos();
    DB_IO(d, DBIO_CLOSE);
    return std::string(rt::alltrim(out));
  }
  // The stored reference number of an invoice.
  static std::string reference(const char* number) {
    const Value d = rt::publics::get("szlafej");
    if (!DBSELECT(d, Value(false), Value(1))) return "?";
    table::WorkArea* a = table::workAreas().currentArea();
    const std::string out = a->seek(Value(number), false) ? std::string(rt::alltrim(a->fieldGet(7).stringOr(""))) : "?";
    DB_IO(d, DBIO_CLOSE);
    return out;
  }
  static std::shared_ptr<entry::TdcXget> editor(const testing::FunctionThreadRef& t, gui::Window& w) {
    std::shared_ptr<entry::TdcXget> e;
    gui::test::pumpUntil([&] {
      for (auto& c : gui::test::controls(w))
        if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && !x->destroyed() && x->hasFocus()) e = x;
      return e != nullptr;
    });
    return e && gui::test::waitReading(*t) ? e : nullptr;
  }
  // The criteria and the sort order taken as they stand (PgDn, PgDn): the list's window and its
  // grid, once both invoices are shown.
  static void toTheList(const testing::FunctionThreadRef& t, std::shared_ptr<gui::Window>& list,
                        std::shared_ptr<gui::BrowseControl>& grid) {
    auto form = testing::top(t, "Számla pénzügyi teljesítés lista");
    ASSERT_TRUE(form) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::PgDn);
    auto sort = testing::top(t, "Rendezettség", form);
    ASSERT_TRUE(sort) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::PgDn);
    list = testing::top(t, "Számla pénzügyi teljesítés lista", sort);
    ASSERT_TRUE(list) << testing::onTop(t);
    grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*list);
  }
};

TEST_F(SettlementListAcceptance, APaidAmountAboveTheInvoiceIsRefusedAndASettlingOneBringsStatusAndDate) {
  testing::FunctionThreadRef t = desk_.fromMenu("Számlák pénzügyi teljesítése");
  ASSERT_TRUE(t);
  std::vector<std::string> rows, refused;
  [&] {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    ASSERT_NO_FATAL_FAILURE(toTheList(t, list, grid));
    gui::Browse& b = grid->browse();
    rows = testing::rowsOf(*grid, 6);
    ASSERT_EQ(std::string(rt::alltrim(b.cellText(1, 1))), "SZ-1");
    for (int i = 0; i < 2; ++i) gui::test::sendKey(grid, gui::key::Right);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.colPos() == 3; })) << b.colPos();
    gui::test::sendKey(grid, gui::key::Enter);
    auto paid = editor(t, *list);
    ASSERT_TRUE(paid) << testing::onTop(t);
    gui::test::sendKeys(paid, "1001");
    gui::test::sendKey(paid, gui::key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return paid->destroyed() || !paid->hasFocus(); }));
    // The editor goes on to the settlement date: left with Esc, back to the paid amount.
    if (auto next = editor(t, *list); next && next != paid) gui::test::sendKey(next, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitReading(*t));
    refused.push_back(stored("SZ-1"));
    while (b.colPos() > 3) {
      const int at = b.colPos();
      gui::test::sendKey(grid, gui::key::Left);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return b.colPos() < at; })) << b.colPos();
    }
    gui::test::sendKey(grid, gui::key::Enter);
    paid = editor(t, *list);
    ASSERT_TRUE(paid) << testing::onTop(t);
    gui::test::sendKeys(paid, "1000");
    gui::test::sendKey(paid, gui::key::Enter);
    // The editor goes on to the settlement date, which stays as the accepted amount made it.
    auto date = editor(t, *list);
    if (date && date != paid) gui::test::sendKey(date, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitReading(*t));
    gui::test::sendKey(grid, gui::key::Esc);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  // Number, amount, paid, settlement date, outstanding, status.
  EXPECT_EQ(rows, (std::vector<std::string>{"SZ-1|1,000.00|0.00|.  .|1,000.00|2", "SZ-2|500.00|500.00|2025.02.10|0.00|6"}));
  EXPECT_EQ(refused, (std::vector<std::string>{"0.00|2|"}));
  EXPECT_EQ(stored("SZ-1"), "1000.00|6|20250314");
  EXPECT_EQ(stored("SZ-2"), "500.00|6|20250210");
}

// Enter on a row's invoice number opens that invoice for viewing.
TEST_F(SettlementListAcceptance, EnterOnTheInvoiceNumberOpensTheInvoiceForViewing) {
  std::vector<std::string> viewed;
  standIn("SZAMLAKARB", [&](rt::Args a) {
    viewed.push_back(std::string(rt::alltrim(a[1].stringOr(""))) + "|" + rt::fixedText(a[2].numberOr(0), 0));
    return Value();
  });
  testing::FunctionThreadRef t = desk_.fromMenu("Számlák pénzügyi teljesítése");
  ASSERT_TRUE(t);
  [&] {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    ASSERT_NO_FATAL_FAILURE(toTheList(t, list, grid));
    ASSERT_TRUE(testing::cursorOnto(grid, "SZ-2", gui::key::Down));
    gui::test::sendKey(grid, gui::key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << testing::onTop(t);
    ASSERT_TRUE(gui::test::waitReading(*t));
    gui::test::sendKey(grid, gui::key::Esc);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  EXPECT_EQ(viewed, (std::vector<std::string>{"SZ-2|4"}));
}

// Criteria nothing meets: the no-data message, the list ends, and no work table is left.
TEST_F(SettlementListAcceptance, NothingMeetingTheCriteriaSaysSoAndLeavesNoWorkTable) {
  const fs::file_time_type start = fs::file_time_type::clock::now();
  testing::FunctionThreadRef t = desk_.fromMenu("Számlák pénzügyi teljesítése");
  ASSERT_TRUE(t);
  std::string said;
  [&] {
    auto form = testing::top(t, "Számla pénzügyi teljesítés lista");
    ASSERT_TRUE(form) << testing::onTop(t);
    std::shared_ptr<entry::TdcXget> first;
    for (auto& c : gui::test::controls(*form))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && !first) first = x;
    ASSERT_TRUE(first && testing::focusEntry(first)) << allTexts(*form);
    gui::test::sendKeys(first, "ZZ");
    gui::test::sendKey(first, gui::key::PgDn);
    auto sort = testing::top(t, "Rendezettség", form);
    ASSERT_TRUE(sort) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::PgDn);
    auto message = testing::top(t, "", sort);
    ASSERT_TRUE(message) << testing::onTop(t);
    said = allTexts(*message);
    gui::test::sendKey(*t, gui::key::Enter);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  EXPECT_NE(said.find("Nincs a kérésnek megfelelő adat"), std::string::npos) << said;
  EXPECT_EQ(workTablesSince(dir_, start), std::vector<std::string>{});
}

// Two stations at the settlement list. The other station changes the first invoice while the
// list shows it (status 7 and a reference number): the paid amount typed here is judged and
// written on the record as it now stands, the other's values kept. While the other station
// holds the second invoice's record, its paid cell is refused with the lock message and the
// record stays as it was.
TEST_F(SettlementListAcceptance, AnotherStationsChangeIsKeptAndItsHeldRecordRefused) {
  const fs::path heads = dir_ / "SZLAFEJ.DBF";
  // The other station's write of the first invoice, done and let go before the edit here.
  const auto changeFirst = [heads] {
    table::OpenSpec spec;
    spec.file = heads.string();
    spec.alias = "OTHER";
    if (!table::workAreas().use(spec)) return false;
    table::WorkArea* wa = table::workAreas().currentArea();
    if (!wa->dbrlock(1)) return false;
    wa->goTo(1);
    if (rt::alltrim(wa->fieldGet(1).stringOr("")) != "SZ-1") return false;
    wa->fieldPut(7, Value("HIV-B"));
    wa->fieldPut(13, Value(7));
    wa->commit();
    wa->unlockAll();
    return true;
  };
  testing::FunctionThreadRef t = desk_.fromMenu("Számlák pénzügyi teljesítése");
  ASSERT_TRUE(t);
  std::string lockBox;
  [&] {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    ASSERT_NO_FATAL_FAILURE(toTheList(t, list, grid));
    gui::Browse& b = grid->browse();
    {
      testing::OtherWorkstation other(changeFirst);
      ASSERT_TRUE(other.took());
    }
    for (int i = 0; i < 2; ++i) gui::test::sendKey(grid, gui::key::Right);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.colPos() == 3; })) << b.colPos();
    gui::test::sendKey(grid, gui::key::Enter);
    auto paid = editor(t, *list);
    ASSERT_TRUE(paid) << testing::onTop(t);
    gui::test::sendKeys(paid, "1000");
    gui::test::sendKey(paid, gui::key::Enter);
    // The editor goes on to the settlement date: left with Esc.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return paid->destroyed() || !paid->hasFocus(); }));
    if (auto date = editor(t, *list); date && date != paid) {
      gui::test::sendKey(date, gui::key::Esc);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return date->destroyed(); }));
    }
    ASSERT_TRUE(gui::test::waitReading(*t));

    testing::OtherWorkstation holder(heads, testing::OtherWorkstation::Holds::Record, 2);
    ASSERT_TRUE(holder.took());
    while (b.colPos() > 3) {
      const int at = b.colPos();
      gui::test::sendKey(grid, gui::key::Left);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return b.colPos() < at; })) << b.colPos();
    }
    ASSERT_TRUE(testing::cursorOnto(grid, "SZ-2", gui::key::Down));
    gui::test::sendKey(grid, gui::key::Enter);
    auto box = testing::top(t, "Tranzakció hiba", list);
    ASSERT_TRUE(box) << testing::onTop(t);
    lockBox = allTexts(*box);
    auto no = gui::buttonByLetter(*box, "N");
    ASSERT_TRUE(no) << lockBox;
    no->click();
    ASSERT_TRUE(testing::top(t, "Számla pénzügyi teljesítés lista")) << testing::onTop(t);
    gui::test::sendKey(grid, gui::key::Esc);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  EXPECT_NE(lockBox.find("kizárólagos használat alatt"), std::string::npos) << lockBox;
  // Paid in full on the record as the other station left it: its status 7 stays, its reference too.
  EXPECT_EQ(stored("SZ-1"), "1000.00|7|20250314");
  EXPECT_EQ(reference("SZ-1"), "HIV-B");
  EXPECT_EQ(stored("SZ-2"), "500.00|6|20250210");
}

// The stored line values list from its menu row, over invoice lines that keep their values
// (TNETTO, TAFA, TAFAKOD): the real criteria window and sort dialog accepted as they are, and the
// real list with the stored values beside the value at settlement price (0 for a negative unit
// price) and their totals.
class StoredLineValuesAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-stored-values", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    const Value d = rt::publics::get("szlatet");
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    f.push_back({"TAFAKOD", 'C', 2, 0});
    f.push_back({"TNETTO", 'N', 12, 2});
    f.push_back({"TAFA", 'N', 12, 2});
    ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
    const rt::Date day = rt::Date::fromYmd(2025, 2, 10);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("SZ-1")}, {"SZALLDAT", Value(day)}, {"VEVOKOD", Value(7, 0)}}});
    const auto line = [](int no, const char* article, double qty, double unit, double settlement, double net) {
      return testing::FieldValues{{"SZAMLSZM", Value("SZ-1")}, {"TETSZ", Value(no)}, {"CIKKSZAM", Value(article)},
                                  {"ELMENNY", Value::number(qty, 2)}, {"ELEGYSAR", Value::number(unit, 2)},
                                  {"ELSZAMAR", Value::number(settlement, 2)}, {"TNETTO", Value::number(net, 2)},
                                  {"TAFA", Value::number(net * 0.27, 2)}, {"TAFAKOD", Value("27")}};
    };
    testing::seedFields("szlatet", {line(1, "A1", 2, 15, 10, 30), line(2, "A2", 2, -5, 10, -10)});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(1));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
};

TEST_F(StoredLineValuesAcceptance, TheLinesWithTheirStoredValuesAndTheValueAtSettlementPrice) {
  const fs::file_time_type start = fs::file_time_type::clock::now();
  testing::FunctionThreadRef t = desk_.fromMenu("Tárolt tételértékek listája");
  ASSERT_TRUE(t);
  std::vector<std::string> rows;
  std::string title;
  [&] {
    auto form = testing::top(t, "Állományban rögzített tétel értékek leválogatása");
    ASSERT_TRUE(form) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::PgDn);
    auto sort = testing::top(t, "Rendezettség", form);
    ASSERT_TRUE(sort) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::PgDn);
    auto list = testing::top(t, "Állományban rögzített tétel értékek leválogatása", sort);
    ASSERT_TRUE(list) << testing::onTop(t);
    title = list->title();
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*list);
    rows = testing::rowsOf(*grid, 12);
    gui::test::sendKey(grid, gui::key::Esc);
  }();
  for (int i = 0; i < 8 && t->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  EXPECT_TRUE(title.starts_with("Állományban rögzített tétel értékek leválogatása")) << title;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("|A1|"), std::string::npos) << rows[0];
  EXPECT_TRUE(rows[0].ends_with("|30.00|8.10|27|10.00|20.00")) << rows[0];
  EXPECT_TRUE(rows[1].ends_with("|-10.00|-2.70|27|10.00|0.00")) << rows[1];
  // The work table is gone with the list.
  EXPECT_EQ(workTablesSince(dir_, start), std::vector<std::string>{});
}

// The year's data from its row of the System menu beside other functions. While the invoice
// settlement list's criteria window is open the switch is refused and the path list stays; a
// function opened while the year box is shown refuses the choice as well; with no other window
// the box offers the archive years, and 2015 puts "A2015/" before the list and the year into
// the root window's title. A background task, which keeps no window, does not stand in the way.
class YearPathAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-year-path", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    for (const char* d : {"A2014", "A2015"}) fs::create_directories(dir_ / d);
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(1));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    tools::year_path_detail::reset();
    PATHGEN();
    base_ = path();
    desk_.open();
    desk_.root->cargo = Value("VAB");
  }
  void TearDown() override {
    DeskTest::TearDown();
    SETPATH(Value());
    tools::year_path_detail::reset();
  }
  static std::vector<std::string> path() {
    std::vector<std::string> out;
    const Value p = GETPATH();
    if (p.isArray())
      for (const Value& v : p.asArray()->items) out.push_back(v.stringOr("?"));
    return out;
  }
  // The function sent Esc until it has ended.
  static void end(const testing::FunctionThreadRef& t) {
    for (int i = 0; i < 8 && t->running(); ++i)
      if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << testing::onTop(t);
  }
  // The invoice settlement list started from the menu, its criteria window open.
  testing::FunctionThreadRef otherFunction() {
    testing::FunctionThreadRef t = desk_.fromMenu("Számlák pénzügyi teljesítése");
    if (t && !testing::top(t, "Számla pénzügyi teljesítés lista")) ADD_FAILURE() << testing::onTop(t);
    return t;
  }
  // The texts of the window the year switch shows on top of `not_`, which is answered with Enter.
  static std::string answered(const testing::FunctionThreadRef& t, const std::shared_ptr<gui::Window>& not_ = nullptr) {
    auto w = testing::top(t, "", not_);
    if (!w) return "no window: " + testing::onTop(t);
    const std::string texts = allTexts(*w);
    gui::test::sendKey(*t, gui::key::Enter);
    return texts;
  }
  // The box's entry `caption` clicked; whether there is one.
  static bool choose(gui::Window& box, const std::string& caption) {
    for (auto& c : gui::test::controls(box))
      if (auto b = std::dynamic_pointer_cast<gui::PushButton>(c); b && b->caption().find(caption) != std::string::npos) {
        b->click();
        return true;
      }
    return false;
  }
  std::vector<std::string> base_;
};

TEST_F(YearPathAcceptance, RefusedWhileAnotherFunctionIsOpenAndChosenWhenNoneIs) {
  const std::string refusal = "csak akkor váltható";
  testing::FunctionThreadRef other = otherFunction();
  ASSERT_TRUE(other);
  testing::FunctionThreadRef t = desk_.fromMenu("Adatév választása");
  ASSERT_TRUE(t);
  EXPECT_NE(answered(t).find(refusal), std::string::npos);
  end(t);
  EXPECT_EQ(path(), base_);
  end(other);

  // Opened while the box is shown, the other function refuses the year chosen in it.
  t = desk_.fromMenu("Adatév választása");
  ASSERT_TRUE(t);
  auto box = testing::top(t, "Válasszon");
  ASSERT_TRUE(box) << testing::onTop(t);
  EXPECT_NE(allTexts(*box).find("2015 év"), std::string::npos) << allTexts(*box);
  other = otherFunction();
  ASSERT_TRUE(other);
  ASSERT_TRUE(choose(*box, "2015 év")) << allTexts(*box);
  EXPECT_NE(answered(t, box).find(refusal), std::string::npos);
  end(t);
  EXPECT_EQ(path(), base_);
  EXPECT_EQ(desk_.root->title(), "VAB");
  end(other);

  // No other window: 2015, the newest after the current data, is chosen.
  t = desk_.fromMenu("Adatév választása");
  ASSERT_TRUE(t);
  ASSERT_TRUE(box = testing::top(t, "Válasszon")) << testing::onTop(t);
  ASSERT_TRUE(choose(*box, "2015 év")) << allTexts(*box);
  end(t);
  std::vector<std::string> want{"A2015/"};
  want.insert(want.end(), base_.begin(), base_.end());
  EXPECT_EQ(path(), want);
  EXPECT_EQ(desk_.root->title(), "VAB" + std::string(15, ' ') + "2015 év");
}

TEST_F(YearPathAcceptance, ABackgroundTaskWithoutWindowDoesNotStandInTheWay) {
  // A task of the program's own, as the start-up starts one, waiting in its loop until the end.
  struct Background {
    std::shared_ptr<THREAD_R> th = std::make_shared<THREAD_R>();
    std::shared_ptr<bool> stop = std::make_shared<bool>(false);
    Background() {
      Value registry = rt::publics::get("aThread");
      if (!registry.isArray()) rt::publics::set("aThread", registry = Value::array());
      registry.asArray()->items.push_back(Value(rt::ObjectPtr(th)));
      th->lHatterben = Value(true);
      th->start(std::function<void()>([stop = stop] {
        while (!*stop) gui::sleep(20);
      }));
    }
    ~Background() {
      *stop = true;
      EXPECT_TRUE(gui::test::waitThreadEnd(*th));
    }
  } background;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return background.th->running(); }));
  testing::FunctionThreadRef t = desk_.fromMenu("Adatév választása");
  ASSERT_TRUE(t);
  auto box = testing::top(t, "Válasszon");
  EXPECT_TRUE(box) << testing::onTop(t);
  gui::test::sendKey(*t, gui::key::Esc);
  end(t);
  EXPECT_EQ(path(), base_);
}

}  // namespace
}  // namespace vab
