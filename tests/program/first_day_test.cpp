// A clerk's first day in the real program, end to end: `vab --create-data` makes the data
// directory of "Demo Kft." on 14 March 2025; the installation adds two users of level 9 to the
// rights table, the seller's site record, the VAT rate 27, the unit "db", the payment modes and
// the receipt movement code. The program runs from its MAIN: the log-in, then through its menus
// the new partner, the new article, the receipt into warehouse 1, the stock list, the invoice
// with a line discount and its print into a PDF, while a second workstation (this test program
// again, in a process of its own) saves another invoice; then the stock and the turnover of the
// article, the day's invoice list into a PDF and a CSV file, and "Kilépés". python3-dbf reads
// every table afterwards. Then the demo firm that `./dev run` makes, and the README's first
// invoice walked on it by hand; its pictures go to VAB_GUI_PNG_DIR. Both days run twice: with the
// firm's tables as files of the data directory, and on a database of a PostgreSQL server that
// the station's VAB_DATABASE names (made there by `vab --create-data URL`), where python3-dbf
// reads them as `vab --copy-data` brings them back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <iostream>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "app/menu/zt_modules.h"
#include "database_server.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "master/prices/decimals.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "program/clerk_state.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/invoice_print/print_switches.h"
#include "util/identity.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::allTexts;
using testing::button;
using testing::entries;
using testing::entryOf;
using testing::fill;
using testing::focusOn;
using testing::has;
using testing::onTop;
using testing::top;

// Where the firm's tables are kept.
enum class Tables { Files, Server };

std::string tablesName(const ::testing::TestParamInfo<Tables>& i) { return i.param == Tables::Files ? "Files" : "Server"; }

// The ways of a clerk through the program, the same at either workstation.
class ClerkDesk : public ::testing::Test {
 protected:
  // The firm made by the program's own `vab --create-data TARGET ARGS...`: TARGET `dir`, or with
  // the tables on the server a new database of the test server, `dir` then the station's folder
  // that gets the data directory's other files, and the station's tables are on that database
  // from then on. The program's exit code.
  int createFirm(const fs::path& dir, std::vector<std::string> args) {
    if (tables_ == Tables::Files) {
      args.insert(args.begin(), {"--create-data", dir.string()});
      return testing::runVab(args);
    }
    if (!db_) db_ = std::make_unique<testing::TestDatabase>();
    EXPECT_TRUE(db_->ok()) << db_->error();
    if (!db_->ok()) return -1;
    fs::create_directories(dir);
    args.insert(args.begin(), {"--create-data", db_->location()});
    const int code = testing::runVab(args, dir);
    setServerDatabase(db_->location());
    return code;
  }

  // The firm's tables where python3-dbf reads them: the data directory `dir`, or what
  // `--copy-data` brings back of the server database into a folder under `dir` (every table
  // checked against the server's record by record).
  fs::path tablesToRead(const fs::path& dir) {
    table::workAreas().closeAll();
    if (tables_ == Tables::Files) return dir;
    const fs::path back = dir / "FROM-SERVER";
    fs::remove_all(back);
    EXPECT_EQ(testing::runVab({"--copy-data", db_->location(), back.string()}), 0);
    return back;
  }

  // The settings a second workstation's process of this firm needs beside its data directory.
  std::map<std::string, std::string> stationSettings() const {
    if (tables_ == Tables::Files) return {};
    return {{"VAB_DATABASE", db_->location()}};
  }

  // The station's tables back to files; the server database dropped.
  void leaveTables() {
    setServerDatabase(std::nullopt);
    db_.reset();
  }

  Tables tables_ = Tables::Files;
  std::unique_ptr<testing::TestDatabase> db_;

  // What one invoice line is typed with (3 of A-100 from warehouse 1 at its sale price, less
  // `discount` %) and the totals the line form must show for it.
  struct Sale {
    std::string quantity, discount, net, vat, gross;
    std::string picture;  // the line form's picture, under VAB_GUI_PNG_DIR, when named
  };

  // What both workstations set up before the program starts: the day at `hour`, the workstation
  // `station`, the data directory, its work files in `work`, no publics left of the set-up, the
  // print command of a finished PDF noted.
  void startDesk(const fs::path& dir, const fs::path& work, const char* station, int hour) {
    gui::test::app();
    sales::print_switches_detail::reset();
    proclog_detail::reset();
    dispatch_detail::reset();
    prices::detail::forgetTotalsDecimals();
    rt::clock::setFixedLocal(2025, 3, 14, hour);
    ::setenv("HCIM", station, 1);
    detail::resetIdentity();
    testing::useWorkDir(work);
    testing::startIn(dir);
  }

  void program() {
    table::workAreas().closeAll();
    rt::publics::clearAll();
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      printed.push_back(argv);
      return true;
    });
  }

  void endDesk() {
    testing::forgetClerkState();
  }

  // The log-in window's two entries: the user's code and password.
  static void logIn(const std::string& user, const std::string& password) {
    auto w = testing::mainWindowTitled("Belépés");
    ASSERT_TRUE(w);
    auto fields = gui::test::controls(*w, gui::ControlKind::EntryField);
    ASSERT_EQ(fields.size(), 2u) << allTexts(*w);
    gui::test::sendKeys(fields[0], user);
    gui::test::sendKey(fields[0], key::Enter);
    gui::test::sendKeys(fields[1], password);
    gui::test::sendKey(fields[1], key::Enter);
  }

  // The program's steps around what the clerk does once it has started (`work`, which runs
  // its functions from `desk`): the log-in of `user`, then, after the work, "Kilépés" and its
  // question answered yes. MAIN's exit code; `stuck` names a step that never came.
  static int day(const std::string& user, const std::string& password, const std::function<void(testing::ProgramDesk&)>& work,
                 std::string& stuck) {
    const std::vector<testing::ProgramStep> steps = {
        {"the log-in", [] { return testing::mainWindowTitled("Belépés") != nullptr; }, [&] { logIn(user, password); }},
        testing::cashVoucherSettingStep(),
        {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
         [&] {
           EXPECT_EQ(rt::publics::get("nIllKulcs").numberOr(0), 9);
           EXPECT_EQ(rt::publics::get("TelepSzam").numberOr(0), 1);
           testing::ProgramDesk desk;
           desk.attachToProgram();
           work(desk);
           EXPECT_TRUE(desk.select("Kilépés"));
         }},
        {"the quit question", [] { return testing::mainWindowTitled("Kilép") != nullptr; },
         [] {
           auto w = testing::mainWindowTitled("Kilép");
           EXPECT_TRUE(has(allTexts(*w), "Valóban ki akar lépni ?")) << allTexts(*w);
           EXPECT_FALSE(has(allTexts(*w), "még aktív")) << "a function left open: " << allTexts(*w);
           if (auto b = gui::buttonByLetter(*w, "I")) b->click();
         }},
    };
    return testing::runProgram(steps, stuck);
  }

  // The fields typed one after another, each left with Enter; false at the first one refused.
  static bool fillAll(const FunctionThreadRef& t, gui::Window& w, const std::vector<std::pair<int, std::string>>& typing) {
    for (const auto& [field, text] : typing)
      if (!fill(t, w, field, text)) return false;
    return true;
  }

  // The form saved with PgDn; the next empty form it opens, seen by `look`, left with Esc, and the
  // function with it. False when the save or the leaving did not come about.
  static bool saveAndLeaveNext(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form,
                               const std::function<void(gui::Window&)>& look = {}) {
    if (!testing::press(t, *form, key::PgDn)) return false;
    auto next = top(t, "", form);
    EXPECT_TRUE(next) << entries(*form) << " | " << onTop(t);
    if (!next) return false;
    if (look) look(*next);
    gui::test::sendKey(*t, key::Esc);
    const bool ended = gui::test::waitThreadEnd(*t, 60000);
    EXPECT_TRUE(ended) << onTop(t);
    return ended;
  }

  // The rows a list shows, each its cells trimmed and joined by "|".
  static std::vector<std::string> rowsOf(gui::Browse& b) {
    std::vector<std::string> rows;
    for (int r = 1; r <= b.filledRows(); ++r) {
      std::string row;
      for (int c = 1; c <= b.colCount(); ++c) row += std::string(rt::alltrim(b.cellText(r, c))) + "|";
      rows.push_back(row);
    }
    return rows;
  }

  // Out of a function as the clerk leaves it: the next empty form and the lists with Esc, the
  // stock change confirmed. With `print` the invoice's print is asked for and made official
  // ("H"), the totals after it left; without, the print questions are answered no. The texts
  // of the windows answered.
  static std::vector<std::string> leave(const FunctionThreadRef& t, bool print = false) {
    std::vector<std::string> seen;
    for (int i = 0; i < 16 && t->running(); ++i) {
      if (!gui::test::pumpUntil([&] { return !t->running() || (t->task() && gui::test::readsInput(*t->task())); }, 60000)) break;
      if (!t->running()) break;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : std::string();
      seen.push_back(shown);
      if (has(shown, "Készletmódosítás következik")) gui::test::answer(*t, "I");
      else if (print && has(shown, "nyomtatás indítható")) gui::test::answer(*t, "I");
      else if (print && w && w->title().rfind("Számla nyomtatás", 0) == 0) gui::test::sendKey(*t, 'H');
      else if (has(shown, "nyomtatás indítható") || has(shown, "nyomtat ?") || has(shown, "Vissza kíván térni")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 60000);
    }
    EXPECT_FALSE(t->running()) << onTop(t);
    return seen;
  }

  // "Számla felvétele": an invoice to partner 1 paying by transfer, which must get `number`; its
  // line, A-100 typed by hand from warehouse 1 at its sale price as `sale` gives it, valued on the
  // form. The line saved, the next line form left empty, the lines accepted, the stock change
  // confirmed; printed with `print`.
  // Who an invoice goes to and when: the customer's code and name, the invoice date as typed
  // (yyyymmdd) and the due date the form must give it.
  struct Buyer {
    std::string code = "1", name = "Próba Bt.", date = "20250314", due = "2025.03.22";
  };

  static void invoice(testing::ProgramDesk& desk, const std::string& number, const Sale& sale, bool print) {
    invoice(desk, number, sale, print, Buyer());
  }
  static void invoice(testing::ProgramDesk& desk, const std::string& number, const Sale& sale, bool print, const Buyer& buyer) {
    FunctionThreadRef t = desk.fromMenu("Számla felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "Számla fejléc adatok");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(fillAll(t, *form, {{23, "1"}, {5, buyer.code}, {10, "ÁT"}, {2, buyer.date}}));
    // The number of the year's series, the due date 8 days on.
    EXPECT_EQ(testing::shown(*form, 1), number);
    // ... and it stands inside the window, beside the last row of entries.
    if (auto e = testing::entryOf(*form, 1)) {
      double lowest = 1e9;
      for (auto& c : gui::test::controls(*form))
        if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && x != e) lowest = std::min(lowest, x->position().y);
      EXPECT_TRUE(e->isVisible());
      EXPECT_EQ(e->position().y, lowest) << testing::entries(*form);
    } else {
      ADD_FAILURE() << "no number entry: " << testing::entries(*form);
    }
    EXPECT_TRUE(has(allTexts(*form), buyer.name)) << allTexts(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    EXPECT_EQ(testing::shown(*form, 4), buyer.due);
    // The lines open with the form of their first, empty line at once.
    auto line = top(t, "számla tétel felvitele", form);
    ASSERT_TRUE(line) << onTop(t);
    EXPECT_FALSE(has(allTexts(*line), "nincs bizonylat")) << allTexts(*line);
    ASSERT_TRUE(fill(t, *line, 3, "A-100"));
    // The article's prices offered: its sale price taken into the line.
    auto prices = top(t, "Árak", line);
    ASSERT_TRUE(prices) << onTop(t);
    EXPECT_TRUE(has(allTexts(*prices), "1000.00")) << allTexts(*prices);
    gui::test::sendKey(*t, key::Enter);
    std::vector<std::pair<int, std::string>> typing = {{12, "1"}, {4, sale.quantity}};
    if (!sale.discount.empty()) typing.emplace_back(6, sale.discount);
    ASSERT_TRUE(fillAll(t, *line, typing));
    EXPECT_EQ(testing::shown(*line, 5), "1000.00");
    EXPECT_EQ(testing::shown(*line, 13), "27");
    // Net, VAT and gross in the form's number format.
    EXPECT_TRUE(gui::test::pumpUntil([&] {
      return testing::shown(*line, 18) == sale.net && testing::shown(*line, 20) == sale.vat && testing::shown(*line, 22) == sale.gross;
    }, 30000)) << entries(*line);
    if (const std::string dir = gui::test::pngDir(); !dir.empty() && !sale.picture.empty()) gui::test::savePng(*line, dir + "/" + sale.picture);
    ASSERT_TRUE(testing::press(t, *line, key::PgDn));
    // The next line form comes up for the same invoice, not a refusal.
    auto next = top(t, "számla tétel felvitele", line);
    ASSERT_TRUE(next) << onTop(t);
    EXPECT_FALSE(has(allTexts(*next), "nincs bizonylat")) << allTexts(*next);
    // Left empty with Esc, as the clerk leaves it (the key goes to whatever reads in the form).
    gui::test::sendKey(*t, key::Esc);
    // Back in the lines, accepted ("Jóváhagy"): Esc there would leave cancelling the invoice.
    auto lines = top(t, number + " számú számla tételei", next);
    ASSERT_TRUE(lines) << onTop(t);
    auto accept = button(*lines, "Jóváhagy : CTRL+Enter");
    ASSERT_TRUE(accept) << allTexts(*lines);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    accept->click();
    const std::vector<std::string> seen = leave(t, print);
    if (print) {
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& x) { return x.rfind("Számla nyomtatás", 0) == 0; }))
          << ::testing::PrintToString(seen);
    }
  }

  // The first address line's field: the entry after the country's (field 4).
  static int addressLine(gui::Window& w) {
    bool afterCountry = false;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
        const Value sub = x->member("Subscript");
        const int field = sub.isArray() && !sub.asArray()->items.empty() ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : 0;
        if (afterCountry) return field;
        afterCountry = field == 4;
      }
    return 0;
  }

  // "Áru felvétele": A-100, its unit, VAT 27 and sale price 1000, saved; the next form left.
  static void newArticle(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Áru felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    // 13: the settlement price the receipt takes; 18: its stock is kept.
    ASSERT_TRUE(fillAll(t, *form, {{1, "A-100"}, {2, "Csavar M6"}, {3, "DB"}, {4, "911"}, {6, "27"}, {13, "600"}, {7, "1000"}, {18, "0"}}));
    ASSERT_TRUE(saveAndLeaveNext(t, form));
  }

  // "Árumozgás felvétele": 10 of A-100 received into warehouse 1 at the settlement price 600.
  static void receipt(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Árumozgás felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(fillAll(t, *form, {{2, "3"}, {4, "1"}, {6, "A-100"}, {7, "10"}}));
    // Without exact settlement prices the receipt takes the article's: 600, worth 6000.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::shown(*form, 8) == "600.00"; }, 30000)) << entries(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    auto next = top(t, "", form);
    ASSERT_TRUE(next) << entries(*form) << " | " << onTop(t);
    EXPECT_TRUE(has(allTexts(*next), "Bizonylatot nyomtat ?")) << allTexts(*next);
    // No voucher printed; the next empty form left.
    leave(t);
  }

  // "Készlet adat áttekintése": the stock row of `article` in warehouse 1, its cells joined by "|".
  static std::string stockRow(testing::ProgramDesk& desk, const std::string& article = "A-100") {
    FunctionThreadRef t = desk.fromMenu("Készlet adat áttekintése");
    if (!t) return "no thread";
    // The selection: warehouse 1, every article.
    auto choice = top(t, "Készlet adat áttekintése");
    if (!choice) return "no selection: " + onTop(t);
    auto fields = gui::test::controls(*choice, gui::ControlKind::EntryField);
    if (fields.size() != 2 || !gui::test::waitReading(*t, 30000)) return "no selection entries: " + allTexts(*choice);
    gui::test::sendKey(fields[0], key::Home);
    gui::test::sendKey(fields[0], key::Del);
    gui::test::sendKeys(fields[0], "1");
    gui::test::sendKey(fields[0], key::PgDn);
    auto list = top(t, "", choice);
    if (!list) return "no list: " + onTop(t);
    std::string row = "no grid: " + allTexts(*list);
    if (auto grid = testing::gridOf(*list)) {
      gui::Browse& b = grid->browse();
      gui::test::pumpUntil([&] { return b.filledRows() >= 1; }, 30000);
      const std::vector<std::string> rows = rowsOf(b);
      const auto it = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(article + "|", 0) == 0; });
      row = it != rows.end() ? *it : "no row of " + article + ": " + ::testing::PrintToString(rows);
      gui::test::sendKey(grid, key::Esc);
    }
    leave(t);
    return row;
  }

  std::vector<std::vector<std::string>> printed;
};

class FirstDay : public ClerkDesk, public ::testing::WithParamInterface<Tables> {
 protected:
  void SetUp() override {
    tables_ = GetParam();
    dir_ = testing::freshDir("vab-first-day");
    gui::test::app();
    ASSERT_EQ(createFirm(dir_, {"--firm", "Demo Kft.", "--site", "1"}), 0);
    // Forint totals to whole forints; a printed invoice also goes into a PDF under PDFDIR.
    std::ofstream(dir_ / "KEREKIT.TXT", std::ios::binary) << "0\r\n";
    std::ofstream(dir_ / "SZLAPDF.TXT", std::ios::binary) << "";
    // The installation's cash customer is partner 190: the first partner, code 1, is an ordinary
    // one (without the list the invoices take 1 and 190 for cash customers).
    std::ofstream(dir_ / "KPVEVO.TXT", std::ios::binary) << "190\r\n";
    fs::create_directories(dir_ / "PDFDIR");
    startDesk(dir_, dir_, "T1", 10);
    // What the installation sets up before the first day: the seller, the codes and the users.
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    ASSERT_NO_FATAL_FAILURE(testing::sellerSiteRecord());
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}},
                                   {{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}}});
    // The chart of accounts holds the customers' and suppliers' accounts the partner form proposes
    // and the sales account of the articles.
    testing::seedFields("foksz", {{{"FOKSZAM", Value("311")}, {"FOKNEV", Value("Vevők")}, {"FOKKARTON", Value(true)}},
                                  {{"FOKSZAM", Value("454")}, {"FOKNEV", Value("Szállítók")}, {"FOKKARTON", Value(true)}},
                                  {{"FOKSZAM", Value("911")}, {"FOKNEV", Value("Belföldi értékesítés")}, {"FOKKARTON", Value(true)}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("meegys", {{{"KOD", Value("DB")}, {"NEV", Value("darab")}}});
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Bevételezés")}, {"MOZGJELL", Value("+")}}});
    testing::addCatalogueTables(dir_, {"ILLETEK"});
    {
      table::OpenSpec spec;
      spec.file = realPath("ILLETEK.DBF");
      const int n = table::workAreas().use(spec);
      table::WorkArea* w = table::workAreas().area(n);
      for (const auto& [code, name, password] : {std::tuple{1, "Kovács Anna", "titok"}, std::tuple{2, "Szabó Béla", "titok2"}}) {
        ASSERT_TRUE(w && w->append());
        w->fieldPut("FKOD", Value(code));
        w->fieldPut("FNEV", Value(name));
        w->fieldPut("FSZINT", Value(9));
        w->fieldPut("FROGZKOD", Value(4));
        w->fieldPut("FJELSZO", Value(zt::passwordHash(password)));
        w->commit();
      }
      table::workAreas().close(n);
    }
    // The program starts from nothing but its data directory.
    program();
  }

  void TearDown() override {
    endDesk();
    testing::leaveDataDir(dir_);
    leaveTables();
  }

  // "Partner felvétele": Próba Bt., its address and tax number, saved as partner 1 (the form
  // offers it); the next empty form left.
  void newPartner(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Partner felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    EXPECT_EQ(testing::shown(*form, 1), "1");
    ASSERT_TRUE(fillAll(t, *form, {{2, "Próba Bt."}, {3, "Próba"}}));
    // The address lines follow the country, as the form lays them out.
    const int city = addressLine(*form);
    ASSERT_GT(city, 0) << entries(*form);
    ASSERT_TRUE(fillAll(t, *form, {{city, "Budapest"}, {city + 1, "1111"}, {city + 2, "Fő u. 1."}, {10, "12345678-1-42"}}));
    // Stored as partner 1: the next partner's form offers code 2.
    ASSERT_TRUE(saveAndLeaveNext(t, form, [](gui::Window& next) { EXPECT_EQ(testing::shown(next, 1), "2"); }));
  }

  // "Árutörzs", F4 on A-100: the article's turnover lists over all sites. From their menu
  // "Kiszállítása", the invoice lines, and "Egyéb forgalma", the other movements: each list's
  // title, rows and footings, the list left back to the menu.
  std::vector<std::string> turnover(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Árutörzs");
    if (!t) return {"no thread"};
    auto articles = top(t, "");
    if (!articles) return {"no articles: " + onTop(t)};
    std::vector<std::string> shown;
    for (int entry : {2, 3}) {
      gui::test::sendKey(*t, key::fn(4));
      auto menu = top(t, "Csavar M6", articles);
      if (!menu) return {"no turnover menu: " + onTop(t)};
      for (int i = 1; i < entry; ++i) {
        gui::test::sendKey(*t, key::Down);
        gui::test::waitReading(*t, 30000);
      }
      gui::test::sendKey(*t, key::Enter);
      auto list = top(t, "", menu);
      if (!list) return {"no list: " + onTop(t)};
      shown.push_back(list->title());
      if (auto grid = testing::gridOf(*list)) {
        gui::Browse& b = grid->browse();
        gui::test::pumpUntil([&] { return b.filledRows() >= 1; }, 30000);
        for (const std::string& r : rowsOf(b)) shown.push_back(r);
        for (int c = 1; c <= b.colCount(); ++c)
          if (!rt::alltrim(b.footingText(c)).empty()) shown.push_back("footing " + std::to_string(c) + " " + std::string(rt::alltrim(b.footingText(c))));
      } else {
        shown.push_back("no grid: " + allTexts(*list));
      }
      // Back to the menu, and from it to the articles.
      gui::test::sendKey(*t, key::Esc);
      if (!top(t, "Csavar M6", list)) return {"no menu again: " + onTop(t)};
      gui::test::sendKey(*t, key::Esc);
      if (!gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == articles && gui::test::readsInput(*t->task()); }, 30000))
        return {"not back: " + onTop(t)};
    }
    leave(t);
    return shown;
  }

  // The second workstation: this test program again, in a process of its own, on the same data
  // directory with its own work files, clerk 2 at workstation T2 saving an invoice of 2 pieces;
  // its output when it fails.
  void secondWorkstation() {
    testing::SecondStation other("VAB_FIRST_DAY_DIR", dir_, "FirstDaySecondWorkstation.*", stationSettings());
    ASSERT_TRUE(other.started());
    other.finish(240000);
  }

  // "Számlák áttekintése": the day's invoices, their rows and the footing of the total column;
  // then the list through the list generator (Ctrl+Q) into "NAPI.PDF" (the list type without
  // subtotals, the save dialog answered with that name) and into "NAPI.CSV" (";" the workstation's
  // separator of delimited text).
  std::vector<std::string> invoiceList(testing::ProgramDesk& desk) {
    std::vector<std::string> shown;
    FunctionThreadRef t = desk.fromMenu("Számlák áttekintése");
    if (!t) return {"no thread"};
    auto list = top(t, "");
    if (!list) return {"no list: " + onTop(t)};
    auto grid = testing::gridOf(*list);
    if (!grid) return {"no grid: " + allTexts(*list)};
    gui::Browse& b = grid->browse();
    gui::test::pumpUntil([&] { return b.filledRows() >= 2; }, 30000);
    shown = rowsOf(b);
    for (int c = 1; c <= b.colCount(); ++c)
      if (rt::alltrim(b.footingText(c)) != "") shown.push_back("footing " + std::to_string(c) + " " + std::string(rt::alltrim(b.footingText(c))));
    listInto(t, list, "P");
    rt::publics::set("SMTabChar", Value(";"));
    listInto(t, list, "T");
    gui::test::sendKey(grid, key::Esc);
    leave(t);
    return shown;
  }

  // Ctrl+Q in `list`: the output dialog answered with the name "NAPI" and `letter`, the list type
  // without subtotals; a save dialog is given the PDF's name in the data directory, a written PDF
  // offered is looked at ("M"). Back in the list when done.
  void listInto(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& list, const std::string& letter) {
    gui::test::sendKey(*t, key::ctrlLetter('Q'));
    auto dialog = top(t, "Lista eredmény irányítása", list);
    ASSERT_TRUE(dialog) << onTop(t);
    auto fields = gui::test::controls(*dialog, gui::ControlKind::EntryField);
    ASSERT_EQ(fields.size(), 2u) << allTexts(*dialog);
    for (const auto& [field, text] : {std::pair{fields[0], std::string("NAPI")}, std::pair{fields[1], letter}}) {
      ASSERT_TRUE(gui::test::pumpUntil([&] { return field->hasFocus() && gui::test::readsInput(*t->task()); }, 30000)) << allTexts(*dialog);
      gui::test::sendKey(field, key::Home);
      for (int i = 0; i < 10; ++i) gui::test::sendKey(field, key::Del);
      gui::test::sendKeys(field, text);
      gui::test::sendKey(field, field == fields[0] ? key::Enter : key::PgDn);
    }
    const std::string pdf = (dir_ / "NAPI.pdf").string();
    for (int i = 0; i < 8; ++i) {
      QFileDialog* save = nullptr;
      std::shared_ptr<gui::Window> w;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        for (QWidget* x : QApplication::topLevelWidgets())
          if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) save = d;
        w = gui::Window::topWindowOf(*t->task());
        return save || (w && w != dialog && gui::test::readsInput(*t->task()));
      }, 60000)) << onTop(t);
      if (save) {
        save->selectFile(QString::fromStdString(pdf));
        QMetaObject::invokeMethod(save, "accept");
        continue;
      }
      if (w == list) return;
      const std::string texts = allTexts(*w);
      if (has(texts, "A nyomtatott lista típusa")) gui::test::sendKey(*t, key::Enter);
      // Too wide for a portrait page: landscape.
      else if (has(texts, "szűkösen fér el")) gui::test::answer(*t, "F");
      else if (has(texts, "PDF")) gui::test::answer(*t, "M");
      else FAIL() << "on top: " << texts;
      gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != w; }, 30000);
    }
    FAIL() << "not back in the list: " << onTop(t);
  }

  fs::path dir_;
};

// The second workstation of the first day, run by FirstDay in a process of its own while the first
// clerk's program runs: clerk 2 logs in at workstation T2 on the same data directory
// (VAB_FIRST_DAY_DIR) and saves an invoice of 2 pieces of A-100, which takes the next number.
class FirstDaySecondWorkstation : public ClerkDesk {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("VAB_FIRST_DAY_DIR");
    if (!dir) GTEST_SKIP() << "the second workstation of FirstDay, which runs it";
    work_ = testing::freshDir("vab-first-day-T2");
    startDesk(dir, work_, "T2", 11);
    program();
  }
  void TearDown() override {
    if (work_.empty()) return;
    // A failure's error logs go to the output the first workstation shows.
    if (HasFailure())
      for (const fs::path& d : {work_, fs::path(std::getenv("VAB_FIRST_DAY_DIR"))})
        for (const auto& e : fs::recursive_directory_iterator(d))
          if (e.path().filename().string().rfind("XP", 0) == 0) std::cout << e.path() << ":\n" << testing::fileBytes(e.path()) << "\n";
    endDesk();
    testing::leaveDataDir(work_);
  }
  fs::path work_;
};

TEST_P(FirstDay, FromTheLogInThroughTheMenusToTheQuit) {
  std::string stuck, stock, stockAfter;
  std::vector<std::string> turnover, invoices;
  bool clerkDone = false;
  const int code = day("1", "titok", [&](testing::ProgramDesk& desk) {
    ASSERT_NO_FATAL_FAILURE(newPartner(desk));
    ASSERT_NO_FATAL_FAILURE(newArticle(desk));
    ASSERT_NO_FATAL_FAILURE(receipt(desk));
    stock = stockRow(desk);
    // 3 pieces less 10 %, printed.
    ASSERT_NO_FATAL_FAILURE(invoice(desk, "2025000001", {"3", "10", "2,700.00", "729.00", "3,429.00", ""}, true));
    // The second workstation saves its invoice while this one stays in the program.
    ASSERT_NO_FATAL_FAILURE(secondWorkstation());
    stockAfter = stockRow(desk);
    turnover = this->turnover(desk);
    invoices = invoiceList(desk);
    clerkDone = true;
  }, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_TRUE(clerkDone);
  EXPECT_EQ(code, 0);
  // Quit: every table closed.
  EXPECT_TRUE(table::workAreas().usedAreas().empty());
  // The stock list showed the 10 received at 600: 6000 in value.
  EXPECT_EQ(stock.rfind("A-100|Csavar M6|10.00|6,000.00|", 0), 0u) << stock;
  // The printed invoice: seller, buyer with its tax number, number, dates, the line, the VAT of
  // its rate, the totals in figures and in words.
  const std::string invoicePdf = (dir_ / "PDFDIR" / "S2025000001.pdf").string();
  ASSERT_TRUE(fs::is_regular_file(invoicePdf));
  const std::string text = testing::tool("pdftotext", {"-layout", QString::fromStdString(invoicePdf), "-"});
  for (const char* part : {"Demo Kft.", "1051 Budapest, Fő tér 1.", "12345678-2-42", "Próba Bt.", "Budapest", "1111", "Fő u. 1.",
                           "12345678-1-42", "2025000001", "2025.03.14", "2025.03.22", "Csavar M6", "A-100", "3.00", "900.00",
                           "2700.00", "Ált. forgalmi adó (27 %) :", "729.00", "2,700.00", "3,429.00",
                           "azaz Háromezer-négyszázhuszonkilenc Forint"})
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  // The faces embedded, the bold one only where the layout asks for it: the net total is bold,
  // the VAT row under it regular again, the gross total and the amount in words bold.
  const std::string fonts = testing::tool("pdffonts", {QString::fromStdString(invoicePdf)});
  for (const char* face : {"LiberationMono ", "LiberationMono-Bold "}) {
    const size_t at = fonts.find(face);
    ASSERT_NE(at, std::string::npos) << fonts;
    EXPECT_TRUE(has(fonts.substr(at, fonts.find('\n', at) - at), " yes ")) << "not embedded: " << fonts;
  }
  for (const auto& [word, bold] : {std::pair{"Csavar M6", 0}, std::pair{"2,700.00", 1}, std::pair{"729.00", 0}, std::pair{"3,429.00", 1},
                                   std::pair{"Háromezer-négyszázhuszonkilenc", 1}})
    EXPECT_EQ(testing::boldIn(invoicePdf, word), bold) << word;

  // After the two invoices 5 are left at 600. The turnover lists of the article: the invoice
  // lines of 3 and 2 going out, 5 in all, and the receipt of 10 coming in.
  EXPECT_EQ(stockAfter.rfind("A-100|Csavar M6|5.00|3,000.00|", 0), 0u) << stockAfter;
  const auto shownIn = [](const std::vector<std::string>& rows, const std::string& part) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return has(r, part); });
  };
  for (const char* part : {"A-100 Csavar M6 kiszállításai", "2025000001|1|2025.03.14|Próba|3.00|1,800.00|2,700.00|",
                           "2025000002|1|2025.03.14|Próba|2.00|1,200.00|2,000.00|", "footing 5 5.00", "footing 7 4700.00",
                           "Csavar M6  forgalma", "|2025.03.14|10.00|600.00|"})
    EXPECT_TRUE(shownIn(turnover, part)) << part << "\n" << ::testing::PrintToString(turnover);
  // The day's two invoices in their list on the screen, in the PDF (shown to the clerk) and in
  // the CSV file, with their total: consecutive numbers, the first workstation's first.
  ASSERT_GE(invoices.size(), 2u);
  EXPECT_EQ(invoices[0], "2025000001|1|2025.03.14|2025.03.14|Próba||3,429.00|3,429.00|2025.03.22|ÁT|Próba|2|0||");
  EXPECT_EQ(invoices[1], "2025000002|1|2025.03.14|2025.03.14|Próba||2,540.00|2,540.00|2025.03.22|ÁT|Próba|2|0||");
  const std::string listPdf = (dir_ / "NAPI.pdf").string();
  EXPECT_EQ(printed, (std::vector<std::vector<std::string>>{{"xdg-open", listPdf}}));
  const std::string list = testing::tool("pdftotext", {"-layout", QString::fromStdString(listPdf), "-"});
  for (const char* part : {"Demo Kft.", "Számlaszám", "2025000001", "3,429.00", "2025000002", "2,540.00", "Db:2", "5,969.00"})
    EXPECT_TRUE(has(list, part)) << part << "\n" << list;
  ASSERT_TRUE(fs::exists(dir_ / "NAPI.CSV"));
  QProcess csv;
  csv.start("/usr/bin/python3", {"-c",
                                 "import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='cp852',errors='replace',newline=''),delimiter=';'))\n"
                                 "body=[r for r in rows if r and r[0].strip().startswith('2025')]\n"
                                 "print(len(body), [r[0].strip() for r in body], round(sum(float(r[6].replace(',','.')) for r in body)))\n",
                                 QString::fromStdString((dir_ / "NAPI.CSV").string())});
  ASSERT_TRUE(csv.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(csv.readAllStandardOutput()).trimmed().toStdString(), "2 ['2025000001', '2025000002'] 5969")
      << csv.readAllStandardError().toStdString() << testing::fileBytes(dir_ / "NAPI.CSV");

  // python3-dbf reads every table of the directory; what the forms took is in them.
  const fs::path stored = tablesToRead(dir_);
  std::vector<std::string> tables;
  for (const auto& e : fs::directory_iterator(stored))
    if (rt::upper(e.path().extension().string()) == ".DBF") tables.push_back(e.path().string());
  ASSERT_GE(tables.size(), 46u);
  const char* script = R"PY(
import sys, dbf
bad = []
for name in sys.argv[1:]:
    try:
        t = dbf.Table(name, codepage='cp852')
        t.open(dbf.READ_ONLY)
        for r in t:
            pass
        t.close()
    except Exception as e:
        bad.append(name + ': ' + str(e))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)PY";
  EXPECT_EQ(table::testing::runPython((dir_ / "all.py").string(), script, tables), 0);
  // A table the clerk's work wrote is on the server alone: nothing of it in the station's folder.
  if (tables_ == Tables::Server) {
    EXPECT_FALSE(fs::exists(dir_ / "SZLAFEJ.DBF"));
  }
  EXPECT_EQ(testing::readBack(stored, "PARTNER", "PSZAM,PNEV,PRNEV,PCIM,PADO"),
            std::vector<std::string>{"1|Próba Bt.|Próba|Budapest|1111|Fő u. 1.|||12345678-1-42"});
  EXPECT_EQ(testing::readBack(stored, "AGTOR", "ASZAM,ANEV,AMEE,AFOKSZ,AAFA,AAR1,AELSZAR,AKESZLKEZ"),
            std::vector<std::string>{"A-100|Csavar M6|DB|911|27|1000.0|600.0|0"});
  EXPECT_EQ(testing::readBack(stored, "FORG", "FSZAM,FMOZGAS,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR"),
            std::vector<std::string>{"1|3|1|2025-03-14|A-100|10.0|600.0"});
  // The invoices as the forms showed them: the first number of the year, gross 3429, and the
  // second workstation's next one, gross 2540; their lines.
  EXPECT_EQ(testing::readBack(stored, "SZLAFEJ", "SZAMLSZAM,VEVOKOD,FIZETMOD,SZOSSZEG"),
            (std::vector<std::string>{"2025000001|1|ÁT|3429.0", "2025000002|1|ÁT|2540.0"}));
  EXPECT_EQ(testing::readBack(stored, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,ARENGEDM,SZTAFA"),
            (std::vector<std::string>{"2025000001|1|A-100|3.0|1000.0|10.0|27", "2025000002|1|A-100|2.0|1000.0|0.0|27"}));
}

INSTANTIATE_TEST_SUITE_P(Tables, FirstDay, ::testing::Values(Tables::Files, Tables::Server), tablesName);

TEST_F(FirstDaySecondWorkstation, SavesAnInvoiceOfTwoBesideTheFirst) {
  std::string stuck;
  bool done = false;
  const int code = day("2", "titok2", [&](testing::ProgramDesk& desk) {
    ASSERT_NO_FATAL_FAILURE(invoice(desk, "2025000002", {"2", "", "2,000.00", "540.00", "2,540.00", ""}, false));
    done = true;
  }, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_TRUE(done);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(table::workAreas().usedAreas().empty());
}


// The demo firm as `./dev run` makes it (`vab --create-data DIR --demo`), and a new user following
// the README's "A first invoice" on it by hand, on the day it is made: nothing is set up by the
// test. The owner logs in, records a partner through "Ország" H as the form offers it, the
// article A-100, its receipt and an invoice after the demo's two (their lines already in the
// shared line table, which the new invoice's line browse must not take for its own), and prints
// it into PDFDIR.
class DemoFirm : public ClerkDesk, public ::testing::WithParamInterface<Tables> {
 protected:
  void SetUp() override {
    tables_ = GetParam();
    dir_ = testing::freshDir("vab-demo-firm");
    gui::test::app();
    // The README's command: the demo names its firm and site itself.
    ASSERT_EQ(createFirm(dir_, {"--demo"}), 0);
    // The demo's documents are dated from the day it was made: the real one, at 10.
    rt::clock::setFixed(std::nullopt);
    const rt::Date today = rt::clock::today();
    startDesk(dir_, dir_, "T1", 10);
    rt::clock::setFixedLocal(today.year(), today.month(), today.day(), 10);
    program();
  }
  void TearDown() override {
    endDesk();
    testing::leaveDataDir(dir_);
    leaveTables();
  }

  // "Partner felvétele": the code the form offers, Próba Bt. with Enter through "Ország" as the
  // form offers it (no code error, no picker), its address and tax number; the code it took.
  static void newPartner(testing::ProgramDesk& desk, std::string& code) {
    FunctionThreadRef t = desk.fromMenu("Partner felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    code = testing::shown(*form, 1);
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(fillAll(t, *form, {{2, "Próba Bt."}, {3, "Próba"}, {4, ""}}));
    EXPECT_EQ(testing::shown(*form, 4), "H");
    const int city = addressLine(*form);
    ASSERT_GT(city, 0) << entries(*form);
    // The next field is reached on the form itself: the country was taken.
    // The demo firm checks tax numbers: one whose check digit holds.
    ASSERT_TRUE(fillAll(t, *form, {{city, "Budapest"}, {city + 1, "1111"}, {city + 2, "Fő u. 1."}, {10, "11223346-1-42"}}));
    ASSERT_TRUE(saveAndLeaveNext(t, form));
  }

  fs::path dir_;
};

TEST_P(DemoFirm, TheReadmesFirstInvoiceByHand) {
  // Never made over what is there.
  EXPECT_EQ(createFirm(dir_, {"--firm", "Demo Kft.", "--site", "1", "--demo"}), 2);
  // A real firm's name is never guessed.
  const fs::path noFirm = dir_.parent_path() / (dir_.filename().string() + "-no-firm");
  EXPECT_EQ(testing::runVab({"--create-data", noFirm.string(), "--site", "1"}), 2);
  EXPECT_FALSE(fs::exists(noFirm));
  const rt::Date today = rt::clock::today();
  const std::string year = std::to_string(today.year());
  const rt::Date dueDay = today + 8;
  char due[16];
  std::snprintf(due, sizeof due, "%04d.%02d.%02d", dueDay.year(), dueDay.month(), dueDay.day());
  std::string stuck, partner, stock;
  bool done = false;
  const int code = day("1", "demo", [&](testing::ProgramDesk& desk) {
    ASSERT_NO_FATAL_FAILURE(newPartner(desk, partner));
    ASSERT_NO_FATAL_FAILURE(newArticle(desk));
    ASSERT_NO_FATAL_FAILURE(receipt(desk));
    stock = stockRow(desk);
    // The third invoice of the year: the demo firm's two came first.
    // The README's pictures are taken on the files.
    const std::string picture = tables_ == Tables::Files ? "first-invoice-form.png" : "";
    ASSERT_NO_FATAL_FAILURE(invoice(desk, year + "000003", {"3", "10", "2,700.00", "729.00", "3,429.00", picture}, true,
                                    {partner, "Próba Bt.", today.dtos(), due}));
    done = true;
  }, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_TRUE(done);
  EXPECT_EQ(code, 0);
  // The form offered the code after the demo's four partners (190 is the cash customer's own).
  EXPECT_EQ(partner, "5");
  EXPECT_EQ(stock.rfind("A-100|Csavar M6|10.00|6,000.00|", 0), 0u) << stock;
  const std::string invoicePdf = (dir_ / "PDFDIR" / ("S" + year + "000003.pdf")).string();
  ASSERT_TRUE(fs::is_regular_file(invoicePdf));
  const std::string text = testing::tool("pdftotext", {"-layout", QString::fromStdString(invoicePdf), "-"});
  for (const std::string& part : {std::string("Demo Kft."), std::string("12345676-2-42"), std::string("Próba Bt."), year + "000003",
                                  std::string("Csavar M6"), std::string("729.00"), std::string("3,429.00")})
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  // The printed page, for the README.
  if (const std::string pictures = gui::test::pngDir(); !pictures.empty() && tables_ == Tables::Files)
    testing::tool("pdftoppm", {"-png", "-r", "60", "-singlefile", QString::fromStdString(invoicePdf),
                               QString::fromStdString(pictures + "/first-invoice-print")});
  // The partner of country H beside the demo's, the invoice after the demo's two, each stored
  // whole with its own lines.
  const fs::path stored = tablesToRead(dir_);
  const std::vector<std::string> partners = testing::readBack(stored, "PARTNER", "PSZAM,PNEV,PORSZ");
  EXPECT_NE(std::find(partners.begin(), partners.end(), partner + "|Próba Bt.|H"), partners.end()) << ::testing::PrintToString(partners);
  EXPECT_EQ(testing::readBack(stored, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG"),
            (std::vector<std::string>{year + "000001|32766.0", year + "000002|23292.0", year + "000003|3429.0"}));
  EXPECT_EQ(testing::readBack(stored, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY"),
            (std::vector<std::string>{year + "000001|1|K-003|100.0", year + "000001|2|K-004|100.0", year + "000001|3|K-005|100.0",
                                      year + "000001|4|S-010|2.0", year + "000002|1|S-001|2.0", year + "000002|2|S-004|3.0",
                                      year + "000002|3|K-006|200.0", year + "000003|1|A-100|3.0"}));
  // The demo's invoices printed into PDFDIR when it was made.
  for (const char* n : {"000001", "000002"}) {
    const fs::path pdf = dir_ / "PDFDIR" / ("S" + year + n + ".pdf");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
    EXPECT_TRUE(has(testing::tool("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"}), year + n)) << pdf;
  }
  // The demo's receipt of its nineteen stock-kept articles numbered before the clerk's; Austria
  // an EU member with its VAT-number pattern, Switzerland not one.
  const std::vector<std::string> movements = testing::readBack(stored, "FORG", "FSZAM,FMOZGAS,FCIKK");
  ASSERT_EQ(movements.size(), 20u);
  EXPECT_EQ(movements.front(), "1|3|K-001");
  EXPECT_EQ(movements.back(), "20|3|A-100");
  const std::vector<std::string> eu = testing::readBack(stored, "EUORSZAG", "EUORKOD,EUADOSZ");
  EXPECT_NE(std::find(eu.begin(), eu.end(), "AT|ATU99999999"), eu.end());
  EXPECT_EQ(std::find_if(eu.begin(), eu.end(), [](const std::string& r) { return r.rfind("CH|", 0) == 0; }), eu.end());
}

INSTANTIATE_TEST_SUITE_P(Tables, DemoFirm, ::testing::Values(Tables::Files, Tables::Server), tablesName);

}  // namespace
}  // namespace vab
