// A clerk's first day in the real program, end to end: `vab --create-data` makes the data
// directory of "Demo Kft." on 14 March 2025; the installation adds a user of level 9 to the rights
// table, the seller's site record, the VAT rate 27, the unit "db", the payment modes and the
// receipt movement code. The program runs from its MAIN: the log-in, then through its menus the
// new partner, the new article, the receipt into warehouse 1, the stock list, the invoice with a
// line discount, its print into a PDF, while a second workstation (a second process) saves
// another invoice; then "Kilépés". python3-dbf reads every table afterwards. Pictures of the
// invoice go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "app/menu/zt_modules.h"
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
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "util/identity.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::allTexts;
using testing::entries;
using testing::entryOf;
using testing::fill;
using testing::focusOn;
using testing::has;
using testing::onTop;
using testing::top;

class FirstDay : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    proclog_detail::reset();
    dispatch_detail::reset();
    prices::detail::forgetTotalsDecimals();
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    ::setenv("HCIM", "T1", 1);
    detail::resetIdentity();
    dir_ = testing::freshDir("vab-first-day");
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // Forint totals to whole forints; a printed invoice also goes into a PDF under PDFDIR.
    std::ofstream(dir_ / "KEREKIT.TXT", std::ios::binary) << "0\r\n";
    std::ofstream(dir_ / "SZLAPDF.TXT", std::ios::binary) << "";
    fs::create_directories(dir_ / "PDFDIR");
    testing::useWorkDir(dir_);
    // What the installation sets up before the first day: the seller, the codes and a user.
    testing::startIn(dir_);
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
      spec.file = (dir_ / "ILLETEK.DBF").string();
      const int n = table::workAreas().use(spec);
      table::WorkArea* w = table::workAreas().area(n);
      ASSERT_TRUE(w && w->append());
      w->fieldPut("FKOD", Value(1));
      w->fieldPut("FNEV", Value("Kovács Anna"));
      w->fieldPut("FSZINT", Value(9));
      w->fieldPut("FROGZKOD", Value(4));
      w->fieldPut("FJELSZO", Value(zt::passwordHash("titok")));
      w->commit();
      table::workAreas().close(n);
    }
    table::workAreas().closeAll();
    // The program starts from nothing but its data directory.
    rt::publics::clearAll();
    // The print command of a finished PDF is noted instead of run.
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      printed.push_back(argv);
      return true;
    });
  }

  void TearDown() override {
    os::setCommandStarter(nullptr);
    zt::rights_detail::logOut();
    end_detail::reset();
    ::unsetenv("HCIM");
    detail::resetIdentity();
    prices::detail::forgetTotalsDecimals();
    proclog_detail::reset();
    dispatch_detail::reset();
    ::unsetenv("VAB_WORK_DIR");
    testing::leaveDataDir(dir_);
  }

  // The log-in window's two entries: the user's code and password.
  static void logIn() {
    auto w = testing::mainWindowTitled("Belépés");
    ASSERT_TRUE(w);
    auto fields = gui::test::controls(*w, gui::ControlKind::EntryField);
    ASSERT_EQ(fields.size(), 2u) << allTexts(*w);
    gui::test::sendKeys(fields[0], "1");
    gui::test::sendKey(fields[0], key::Enter);
    gui::test::sendKeys(fields[1], "titok");
    gui::test::sendKey(fields[1], key::Enter);
  }

  // The message box over `below` holds `text`; `letter` answers it.
  static bool answerBox(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& below, const std::string& text,
                        const std::string& letter) {
    auto box = top(t, "", below);
    if (!box || !has(allTexts(*box), text)) {
      ADD_FAILURE() << "no box \"" << text << "\"; on top: " << onTop(t);
      return false;
    }
    return gui::test::answer(*t, letter);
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

  // "Partner felvétele": Próba Bt., its address and tax number, saved; the next empty form left.
  void newPartner(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Partner felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(fillAll(t, *form, {{2, "Próba Bt."}, {3, "Próba"}}));
    // The address lines follow the country, as the form lays them out.
    const int city = addressLine(*form);
    ASSERT_GT(city, 0) << entries(*form);
    ASSERT_TRUE(fillAll(t, *form, {{city, "Budapest"}, {city + 1, "1111"}, {city + 2, "Fő u. 1."}, {10, "12345678-1-42"}}));
    // The next partner's form offers code 2.
    ASSERT_TRUE(saveAndLeaveNext(t, form, [](gui::Window& next) { EXPECT_EQ(testing::shown(next, 1), "2"); }));
  }

  // The push button whose caption, without "~" and the spaces round it, is `caption`.
  static std::shared_ptr<gui::PushButton> button(gui::Window& w, const std::string& caption) {
    for (auto& c : gui::test::controls(w, gui::ControlKind::PushButton)) {
      std::string text = c->caption();
      std::erase(text, '~');
      if (rt::alltrim(text) == caption) return std::dynamic_pointer_cast<gui::PushButton>(c);
    }
    return nullptr;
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
  void newArticle(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Áru felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    // 13: the settlement price the receipt takes; 18: its stock is kept.
    ASSERT_TRUE(fillAll(t, *form, {{1, "A-100"}, {2, "Csavar M6"}, {3, "DB"}, {4, "911"}, {6, "27"}, {13, "600"}, {7, "1000"}, {18, "0"}}));
    ASSERT_TRUE(saveAndLeaveNext(t, form));
  }

  // "Árumozgás felvétele": 10 of A-100 received into warehouse 1 at the settlement price 600.
  void receipt(testing::ProgramDesk& desk) {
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

  // "Készlet adat áttekintése": the stock row of A-100 in warehouse 1; its cells joined by "|".
  std::string stockRow(testing::ProgramDesk& desk) {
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
      row.clear();
      for (int c = 1; c <= b.colCount(); ++c) row += std::string(rt::alltrim(b.cellText(1, c))) + "|";
      gui::test::sendKey(grid, key::Esc);
    }
    gui::test::pumpUntil([&] { return !t->running(); }, 30000);
    for (int i = 0; i < 4 && t->running(); ++i) {
      gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running(); }, 10000);
    }
    return row;
  }

  // "Számla felvétele": an invoice to partner 1 paying by transfer; its first line, 3 of A-100
  // typed by hand from warehouse 1 at its sale price with a 10 % discount, valued on the form.
  // The line saved, the next line form left empty, the lines left: the stock change confirmed,
  // the print declined.
  void invoiceLine(testing::ProgramDesk& desk) {
    FunctionThreadRef t = desk.fromMenu("Számla felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "Számla fejléc adatok");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(fillAll(t, *form, {{23, "1"}, {5, "1"}, {10, "ÁT"}, {2, "20250314"}}));
    // The first number of the year's series, the due date 8 days on.
    EXPECT_EQ(testing::shown(*form, 1), "2025000001");
    EXPECT_TRUE(has(allTexts(*form), "Próba Bt.")) << allTexts(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    EXPECT_EQ(testing::shown(*form, 4), "2025.03.22");
    auto lines = top(t, "2025000001 számú számla tételei", form);
    ASSERT_TRUE(lines) << onTop(t);
    auto add = button(*lines, "Bővít");
    ASSERT_TRUE(add) << allTexts(*lines);
    add->click();
    auto line = top(t, "számla tétel felvitele", lines);
    ASSERT_TRUE(line) << onTop(t);
    ASSERT_TRUE(fill(t, *line, 3, "A-100"));
    // The article's prices offered: its sale price taken into the line.
    auto prices = top(t, "Árak", line);
    ASSERT_TRUE(prices) << onTop(t);
    EXPECT_TRUE(has(allTexts(*prices), "1000.00")) << allTexts(*prices);
    gui::test::sendKey(*t, key::Enter);
    ASSERT_TRUE(fillAll(t, *line, {{12, "1"}, {4, "3"}, {6, "10"}}));
    EXPECT_EQ(testing::shown(*line, 5), "1000.00");
    EXPECT_EQ(testing::shown(*line, 13), "27");
    // Net 2700, VAT 729, gross 3429, in the form's number format.
    EXPECT_TRUE(gui::test::pumpUntil([&] {
      return testing::shown(*line, 18) == "2,700.00" && testing::shown(*line, 20) == "729.00" && testing::shown(*line, 22) == "3,429.00";
    }, 30000)) << entries(*line);
    if (const std::string dir = gui::test::pngDir(); !dir.empty()) gui::test::savePng(*line, dir + "/first-invoice-form.png");
    ASSERT_TRUE(testing::press(t, *line, key::PgDn));
    // The next line form comes up for the same invoice, not a refusal.
    auto next = top(t, "számla tétel felvitele", line);
    ASSERT_TRUE(next) << onTop(t);
    EXPECT_FALSE(has(allTexts(*next), "nincs bizonylat")) << allTexts(*next);
    // Left empty with Esc, as the clerk leaves it (the key goes to whatever reads in the form).
    gui::test::sendKey(*t, key::Esc);
    // Back in the lines, accepted ("Jóváhagy"): Esc there would leave cancelling the invoice.
    lines = top(t, "2025000001 számú számla tételei", next);
    ASSERT_TRUE(lines) << onTop(t);
    auto accept = button(*lines, "Jóváhagy : CTRL+Enter");
    ASSERT_TRUE(accept) << allTexts(*lines);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    accept->click();
    leave(t);
  }

  // Out of a function as the clerk leaves it: the next empty form and the lists with Esc, the
  // stock change confirmed, the print questions answered no.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 12 && t->running(); ++i) {
      if (!gui::test::pumpUntil([&] { return !t->running() || (t->task() && gui::test::readsInput(*t->task())); }, 30000)) break;
      if (!t->running()) break;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : std::string();
      if (has(shown, "Készletmódosítás következik")) gui::test::answer(*t, "I");
      else if (has(shown, "nyomtatás indítható") || has(shown, "nyomtat ?") || has(shown, "Vissza kíván térni")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 30000);
    }
    EXPECT_FALSE(t->running()) << onTop(t);
  }

  fs::path dir_;
  std::vector<std::vector<std::string>> printed;
};

TEST_F(FirstDay, FromTheLogInThroughTheMenusToTheQuit) {
  std::string stuck, stock;
  bool clerkDone = false;
  const std::vector<testing::ProgramStep> steps = {
      {"the log-in", [] { return testing::mainWindowTitled("Belépés") != nullptr; }, [] { logIn(); }},
      {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
       [&] {
         EXPECT_EQ(rt::publics::get("nIllKulcs").numberOr(0), 9);
         EXPECT_EQ(rt::publics::get("TelepSzam").numberOr(0), 1);
         testing::ProgramDesk desk;
         desk.attachToProgram();
         [&] {
           ASSERT_NO_FATAL_FAILURE(newPartner(desk));
           ASSERT_NO_FATAL_FAILURE(newArticle(desk));
           ASSERT_NO_FATAL_FAILURE(receipt(desk));
           stock = stockRow(desk);
           ASSERT_NO_FATAL_FAILURE(invoiceLine(desk));
           clerkDone = true;
         }();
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
  const int code = testing::runProgram(steps, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_TRUE(clerkDone);
  EXPECT_EQ(code, 0);
  // Quit: every table closed.
  EXPECT_TRUE(table::workAreas().usedAreas().empty());
  // The stock list showed the 10 received at 600: 6000 in value.
  EXPECT_EQ(stock.rfind("A-100|Csavar M6|10.00|6,000.00|", 0), 0u) << stock;

  // python3-dbf reads every table of the directory; what the forms took is in them.
  std::vector<std::string> tables;
  for (const auto& e : fs::directory_iterator(dir_))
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
  EXPECT_EQ(testing::readBack(dir_, "PARTNER", "PSZAM,PNEV,PRNEV,PCIM,PADO"),
            std::vector<std::string>{"1|Próba Bt.|Próba|Budapest|1111|Fő u. 1.|||12345678-1-42"});
  EXPECT_EQ(testing::readBack(dir_, "AGTOR", "ASZAM,ANEV,AMEE,AFOKSZ,AAFA,AAR1,AELSZAR,AKESZLKEZ"),
            std::vector<std::string>{"A-100|Csavar M6|DB|911|27|1000.0|600.0|0"});
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM,FMOZGAS,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR"),
            std::vector<std::string>{"1|3|1|2025-03-14|A-100|10.0|600.0"});
  // The invoice as the forms showed it: the first number of the year, gross 3429; its line.
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VEVOKOD,FIZETMOD,SZOSSZEG"),
            std::vector<std::string>{"2025000001|1|ÁT|3429.0"});
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,ARENGEDM,SZTAFA"),
            std::vector<std::string>{"2025000001|1|A-100|3.0|1000.0|10.0|27"});
}

}  // namespace
}  // namespace vab
