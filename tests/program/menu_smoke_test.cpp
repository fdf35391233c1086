// Every function row of the menu plan, as a clerk meets it in the real program on the demo firm
// (`vab --create-data DIR --demo`) and on a real firm's new data directory (`vab --create-data DIR
// --firm NAME --site N`): logged in as the owner, each row is chosen through the menu bar one
// after the other; its window is waited for, a list gets Ins, Enter and Down, a form
// Enter and PgDn, a question is answered no (yes once the clerk is leaving, and the other way
// when it comes again), and everything is left with Esc. A row fails on a runtime error box, a
// "Tranzakció hiba", a message that a table is missing, an end with no window and no message, a function that never reads or does
// not close. Rows that say they need a later part of the system pass and are printed; so do, on
// the real firm, rows of a part that its firm switches on by putting the part's table there and
// that say so. One test
// per submenu of the plan, so that ctest runs them side by side; a row joins by being in the plan.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/menutable.h"
#include "app/menu/proclog.h"
#include "app/menu/zt_modules.h"
#include "app/start/end_of_run.h"
#include "master/prices/decimals.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "program/clerk_state.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/invoice_print/print_switches.h"
#include "ui/entry/xget.h"
#include "util/identity.h"
#include "pdf_printer.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using menugen_detail::PlanItem;
using testing::FunctionThreadRef;
using testing::allTexts;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string withoutTilde(std::string s) {
  std::erase(s, '~');
  return std::string(rt::alltrim(s));
}

// The submenus of the plan in plan order.
std::vector<std::string> planMenus() {
  std::vector<std::string> out;
  for (const PlanItem& i : menugen_detail::planItems())
    if (std::find(out.begin(), out.end(), i.menu) == out.end()) out.push_back(i.menu);
  return out;
}

// A test name of the submenu's caption: its letters without accents.
std::string asciiName(const std::string& caption) {
  static const std::map<std::string, char> kPlain = {{"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ö", 'o'}, {"ő", 'o'}, {"ú", 'u'},
                                                     {"ü", 'u'}, {"ű", 'u'}, {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ö", 'O'},
                                                     {"Ő", 'O'}, {"Ú", 'U'}, {"Ü", 'U'}, {"Ű", 'U'}};
  std::string out;
  for (size_t i = 0; i < caption.size();) {
    const unsigned char c = static_cast<unsigned char>(caption[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) out += static_cast<char>(c);
      ++i;
      continue;
    }
    const auto it = kPlain.find(caption.substr(i, 2));
    if (it != kPlain.end()) out += it->second;
    i += 2;
  }
  return out.empty() ? "Menu" : out;
}

// Counts the windows Qt shows: a work-in-progress window is seen though it never waits for a key.
class ShownWindows : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) ++shown;
    return false;
  }
  int shown = 0;
};

// What the rows say when a table they work on is not in the data directory.
// (Files that come from outside, an import or a branch's copy, are not the firm's tables.)
const char* const kTableMissing[] = {"ebben a telepítésben nincs", "táblája nincs meg", "nincs használatban", "(BESZALL) nincs meg",
                                     "indexe nincs meg",           "jegyzék állomány nem található",
                                     "Nincs pénztár megadva",      "leírása hiányzik",
                                     "Nincs partner kedvezmény állomány", "nincsenek árfolyam táblák"};

// What the rows of a part say on a firm that has not switched it on: the part's table is not
// in this installation, or not in use. The real firm passes with them; the demo, which has every
// part on, does not.
const char* const kPartOff[] = {"ebben a telepítésben nincs",
                                "nincs használatban",
                                "Nincs partner kedvezmény állomány",
                                "nincsenek árfolyam táblák",
                                "A beszállítás-adminisztráció (BESZALL) nincs meg",
                                "rendelésszám szerinti indexe nincs meg (SZLAFRSZ.TXT)"};

// What one row came to.
struct RowRun {
  std::string caption;
  std::string row;
  std::vector<std::string> faults;
  std::string trace;  // what the clerk met and pressed, for a fault's message
  bool later = false;  // it said that it needs a later part of the system
  std::string off;     // the real firm: what it said of its part being off
};

// A fresh demo firm (or a real firm's new data directory) made by the command line as README
// gives it, the program about to start on it: dated from the day it was made, the run-wide
// switches of an earlier test forgotten, and nothing outside the program started (a PDF shown, a
// mail program).
void startOnANewFirm(const std::string& name, fs::path& dir, bool demo) {
  gui::test::app();
  dir = testing::freshDir(name);
  if (demo) ASSERT_EQ(testing::runVab({"--create-data", dir.string(), "--firm", "Demo Kft.", "--site", "1", "--demo"}), 0);
  else ASSERT_EQ(testing::runVab({"--create-data", dir.string(), "--firm", "Minta Kereskedelmi Kft.", "--site", "1"}), 0);
  rt::clock::setFixed(std::nullopt);
  const rt::Date today = rt::clock::today();
  sales::print_switches_detail::reset();
  proclog_detail::reset();
  dispatch_detail::reset();
  prices::detail::forgetTotalsDecimals();
  rt::clock::setFixedLocal(today.year(), today.month(), today.day(), 10);
  ::setenv("HCIM", "T1", 1);
  detail::resetIdentity();
  testing::useWorkDir(dir);
  testing::startIn(dir);
  table::workAreas().closeAll();
  rt::publics::clearAll();
  os::setCommandStarter([](const std::vector<std::string>&) { return true; });
}
void startOnTheDemoFirm(const std::string& name, fs::path& dir) { startOnANewFirm(name, dir, true); }

// The owner (user 1) logs in.
testing::ProgramStep ownerLogsIn() {
  return {"the log-in", [] { return testing::mainWindowTitled("Belépés") != nullptr; },
          [] {
            auto w = testing::mainWindowTitled("Belépés");
            auto fields = gui::test::controls(*w, gui::ControlKind::EntryField);
            ASSERT_EQ(fields.size(), 2u) << allTexts(*w);
            gui::test::sendKeys(fields[0], "1");
            gui::test::sendKey(fields[0], key::Enter);
            gui::test::sendKeys(fields[1], "demo");
            gui::test::sendKey(fields[1], key::Enter);
          }};
}

class MenuSmoke : public ::testing::TestWithParam<std::string> {
 protected:
  // The demo firm, or a real firm's new data directory.
  virtual bool demo() const { return true; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startOnANewFirm(std::string(demo() ? "vab-smoke-" : "vab-smoke-real-") + asciiName(GetParam()), dir_, demo()));
  }
  void TearDown() override {
    testing::forgetClerkState();
    testing::leaveDataDir(dir_);
  }

  // The row's item chosen in its submenu of the menu bar; false when the bar has no such item.
  static bool choose(testing::ProgramDesk& desk, const PlanItem& item) {
    std::function<bool(gui::MenuBase&, bool)> pick = [&](gui::MenuBase& m, bool inMenu) {
      for (int i = 1; i <= m.numItems(); ++i) {
        const gui::MenuItem* it = m.getItem(i);
        if (!it) continue;
        if (it->submenu) {
          const bool ours = withoutTilde(it->caption) == item.menu || withoutTilde(it->submenu->title()) == item.menu;
          if (pick(*it->submenu, ours)) return true;
        } else if (inMenu && withoutTilde(it->caption) == item.caption) {
          return m.selectItem(i);
        }
      }
      return false;
    };
    return desk.bar && pick(*desk.bar, false);
  }

  static QFileDialog* fileDialog() {
    for (QWidget* x : QApplication::topLevelWidgets())
      if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) return d;
    return nullptr;
  }

  // The row run as the clerk runs it: see the top of the file.
  static RowRun runRow(testing::ProgramDesk& desk, const PlanItem& item, bool demo) {
    RowRun out;
    out.caption = item.caption;
    out.row = item.menu + " > " + item.caption + " (" + item.call + ")";
    const auto fault = [&](const std::string& what) { out.faults.push_back(what); };
    // A box's text judged: a runtime error, a transaction error, a part not there yet.
    const auto judge = [&](const std::string& texts) {
      if (has(texts, "vab Error Message")) fault("runtime error: " + texts);
      if (has(texts, "Tranzakció hiba")) fault("transaction error: " + texts);
      if (has(texts, "nem érhető el ebben a változatban")) out.later = true;
      // The demo firm keeps every table of every part: a row that finds one missing has not
      // done its work. A real firm keeps those of the parts it has on: a row may only say that
      // its part is off.
      bool off = false;
      if (!demo)
        for (const char* o : kPartOff)
          if (has(texts, o)) off = true;
      if (off && out.off.empty()) out.off = texts;
      for (const char* missing : kTableMissing)
        if (has(texts, missing) && !off) fault("a table is missing: " + texts);
    };

    // Every run so far by its task: a thread object is reused, each run gets a task of its own.
    std::map<THREAD_R*, rt::Task*> before;
    for (auto& t : testing::functionThreads()) before[t.get()] = t->task();
    FunctionThreadRef started;
    bool sawWindow = false;
    std::vector<std::string> mainBoxes;
    std::set<std::shared_ptr<gui::Window>> mainSeen;  // kept alive: no address comes back
    rt::Task& mainTask = rt::currentTask();
    ShownWindows shown;
    QApplication::instance()->installEventFilter(&shown);
    struct Unfilter {
      ShownWindows* f;
      ~Unfilter() { QApplication::instance()->removeEventFilter(f); }
    } unfilter{&shown};
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!started)
        for (auto& t : testing::functionThreads())
          if (t->task() && (!before.count(t.get()) || before[t.get()] != t->task())) started = t;
      if (started && started->task())
        if (auto w = gui::Window::topWindowOf(*started->task()); w && w->isVisible()) sawWindow = true;
      // The main thread's boxes (the dispatcher's refusals, its errors) read and answered.
      auto w = gui::Window::topWindowOf(mainTask);
      if (w && w != desk.root && w->isVisible() && !mainSeen.count(w) && gui::test::readsInput(mainTask)) {
        mainSeen.insert(w);
        mainBoxes.push_back(allTexts(*w));
        gui::postKey(mainTask, key::Enter);
      }
    });
    watch.start();
    if (!choose(desk, item)) {
      fault("no such item in the menu bar");
      return out;
    }
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
    gui::test::pumpUntil([&] { return started != nullptr; }, 3000);

    if (started) {
      rt::Task* task = started->task();
      // Counted by title: a function that asks again opens a new window of the same title.
      std::map<std::string, int> visits;
      std::vector<std::shared_ptr<gui::Window>> keep;
      bool leaving = false;
      for (int actions = 0; started->running(); ++actions) {
        std::shared_ptr<gui::Window> w;
        QFileDialog* files = nullptr;
        const bool ready = gui::test::pumpUntil([&] {
          if (!started->running()) return true;
          if ((files = fileDialog())) return true;
          w = gui::Window::topWindowOf(*task);
          return gui::test::readsInput(*task) && (!w || w->isVisible());
        }, 60000);
        if (!started->running()) break;
        if (!ready) {
          fault("does not read: " + testing::onTop(started));
          break;
        }
        if (actions > 40) {
          fault("does not close: " + testing::onTop(started));
          break;
        }
        if (files) {
          sawWindow = true;
          QMetaObject::invokeMethod(files, "reject");
          continue;
        }
        if (!w) {
          gui::test::sendKey(*started, key::Esc);
          leaving = true;
          continue;
        }
        sawWindow = true;
        keep.push_back(w);
        const int visit = visits[w->title()]++;
        const std::string texts = allTexts(*w);
        judge(texts);
        std::shared_ptr<entry::TdcXget> focused;
        for (auto& c : gui::test::controls(*w))
          if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && x->hasFocus()) focused = x;
        auto grid = testing::gridOf(*w);
        const auto note = [&](const char* kind, const std::string& pressed) {
          out.trace += "\n      " + w->title() + " [" + kind + " " + std::to_string(visit) + "] " + pressed;
        };
        if (focused) {
          // A form: what it offers taken, saved, left.
          const int k = visit == 0 ? key::Enter : visit == 1 ? key::PgDn : key::Esc;
          leaving = k == key::Esc;
          note("form", std::to_string(k));
          gui::test::sendKey(focused, k);
        } else if (grid) {
          // A list: a new line, Enter on it, a row down, left.
          static const int kKeys[] = {key::Ins, key::Enter, key::Down};
          const int k = visit < 3 ? kKeys[visit] : key::Esc;
          leaving = k == key::Esc;
          note("list", std::to_string(k));
          gui::test::sendKey(grid, k);
        } else if (visit < 2 && gui::buttonByLetter(*w, "I") && gui::buttonByLetter(*w, "N")) {
          // A question: no while entering, yes while leaving; asked again, the other answer
          // (the question may be whether to go back).
          const char* answer = (visit == 0) != leaving ? "N" : "I";
          note("question", answer);
          gui::test::answer(*started, answer);
        } else {
          note("box", visit < 2 ? "Enter" : "Esc");
          gui::test::sendKey(*started, visit < 2 ? key::Enter : key::Esc);
        }
      }
      if (!started->lastError().empty()) fault("ended with an error: " + started->lastError());
    }
    // The main thread's boxes that the row brought.
    gui::test::pumpUntil([&] { return !gui::test::readsInput(mainTask) || gui::Window::topWindowOf(mainTask) == desk.root; }, 2000);
    watch.stop();
    if (shown.shown > static_cast<int>(mainBoxes.size())) sawWindow = true;
    for (const std::string& b : mainBoxes) judge(b);
    if (!started && mainBoxes.empty()) fault("no window and no message");
    if (started && !sawWindow && mainBoxes.empty()) fault("ended with no window and no message");
    if (!started && !mainBoxes.empty() && !out.later && out.off.empty()) fault("refused: " + mainBoxes.front());
    return out;
  }

  void everyRow();

  fs::path dir_;
};

TEST_P(MenuSmoke, EveryRowOpensTakesAnEntryAndCloses) { everyRow(); }

void MenuSmoke::everyRow() {
  std::vector<PlanItem> rows;
  for (const PlanItem& i : menugen_detail::planItems())
    if (i.menu == GetParam()) rows.push_back(i);
  ASSERT_FALSE(rows.empty());
  std::vector<RowRun> runs;
  std::string stuck, quit;
  const bool onDemo = demo();
  std::vector<testing::ProgramStep> steps = {
      testing::cashVoucherSettingStep(),
      {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
       [&] {
         testing::ProgramDesk desk;
         desk.attachToProgram();
         for (const PlanItem& i : rows) runs.push_back(runRow(desk, i, onDemo));
         EXPECT_TRUE(desk.select("Kilépés"));
       }},
      {"the quit question", [] { return testing::mainWindowTitled("Kilép") != nullptr; },
       [&] {
         auto w = testing::mainWindowTitled("Kilép");
         quit = allTexts(*w);
         if (auto b = gui::buttonByLetter(*w, "I")) b->click();
       }},
  };
  // A real firm's new data directory has no users yet: the owner starts without a log-in.
  if (onDemo) steps.insert(steps.begin(), ownerLogsIn());
  testing::runProgram(steps, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  // Every function left: none still running at the quit.
  EXPECT_FALSE(has(quit, "még aktív")) << quit;

  std::vector<std::string> later, off;
  for (const RowRun& r : runs) {
    if (r.later) later.push_back(r.row);
    if (!r.off.empty()) off.push_back(r.row + ": " + std::string(rt::alltrim(r.off)));
    std::string faults;
    for (const std::string& f : r.faults) faults += "\n    " + f;
    if (!faults.empty()) faults += "\n    the clerk's way:" + r.trace;
    EXPECT_TRUE(r.faults.empty()) << r.row << faults;
  }
  EXPECT_EQ(runs.size(), rows.size());
  std::cout << "[ smoke    ] " << GetParam() << ": " << runs.size() << " rows\n";
  for (const std::string& r : later) std::cout << "[ later    ] " << r << "\n";
  for (const std::string& r : off) std::cout << "[ off      ] " << r << "\n";
}

// The same rows on a real firm's new data directory.
class RealFirmMenuSmoke : public MenuSmoke {
 protected:
  bool demo() const override { return false; }
};

TEST_P(RealFirmMenuSmoke, EveryRowOpensTakesAnEntryAndCloses) { everyRow(); }

// The order aids of "Áruk", each run whole from the menu of the real program on the demo firm
// with a customer order of its first partner added: the questions answered as the clerk answers
// them, the print read back from the graphic printer (a printer that writes a PDF file), the
// recent prices from their box.
class MenuWholeRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startOnTheDemoFirm("vab-smoke-whole-runs", dir_));
    keptProvider_ = printerProvider();
    setPrinterProvider(testing::pdfPrinter("Irodai", pdf()));
  }
  void TearDown() override {
    setPrinterProvider(keptProvider_);
    testing::forgetClerkState();
    testing::leaveDataDir(dir_);
  }
  std::string pdf() const { return (dir_ / "printed.pdf").string(); }

  // The one-field question titled `title` (another window than `previous`) answered with `typed`
  // and Page Down; the question's window, null when it did not come.
  static std::shared_ptr<gui::Window> answer(const FunctionThreadRef& t, const std::string& title, const std::string& typed,
                                             const std::shared_ptr<gui::Window>& previous = nullptr) {
    auto ask = testing::top(t, title, previous);
    if (!ask) return nullptr;
    std::shared_ptr<entry::TdcXget> field;
    for (auto& c : gui::test::controls(*ask))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && !field) field = x;
    if (!field || !gui::test::pumpUntil([&] { return field->hasFocus() && gui::test::readsInput(*t->task()); })) return nullptr;
    gui::test::sendKeys(field, typed);
    gui::test::sendKey(field, key::PgDn);
    return ask;
  }
  // The run ended, its print questions answered "Nyomtat"; the printed text, "" when it did not
  // end.
  std::string printedAtTheEnd(const FunctionThreadRef& t) const {
    for (int i = 0; i < 10 && t->running(); ++i) {
      gui::test::pumpUntil([&] { return !t->running() || has(testing::onTop(t), "Visszalép"); }, 30000);
      if (t->running() && has(testing::onTop(t), "Visszalép") && gui::test::waitReading(*t)) gui::test::answer(*t, "N");
    }
    if (!gui::test::pumpUntil([&] { return !t->running(); })) return "";
    return print::test::pdfText(pdf()).toStdString();
  }

  fs::path dir_;
  PrinterProvider keptProvider_;
};

TEST_F(MenuWholeRuns, TheOrderAidsOfTheArticlesMenuDoTheirWork) {
  const double order = 2026100900;
  std::map<std::string, std::string> printed;
  std::string prices, stuck, quit;
  const auto run = [&](testing::ProgramDesk& desk, const std::string& row, const std::function<bool(const FunctionThreadRef&)>& answers) {
    fs::remove(pdf());
    FunctionThreadRef t = desk.fromMenu(row);
    ASSERT_TRUE(t) << row;
    ASSERT_TRUE(answers(t)) << row << ": " << testing::onTop(t);
    printed[row] = printedAtTheEnd(t);
    EXPECT_EQ(t->lastError(), "") << row;
  };
  const std::vector<testing::ProgramStep> steps = {
      ownerLogsIn(),
      testing::cashVoucherSettingStep(),
      {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
       [&] {
         testing::seedFields("rendfej", {{{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value::number(order)},
                                          {"RRENDDAT", rt::Value(rt::clock::today())}, {"RVEVOKOD", rt::Value(1)},
                                          {"RFIZETOKOD", rt::Value(1)}, {"RFIZETMOD", rt::Value("ÁT")}}});
         testing::seedFields("rendtet", {{{"RTRENDSZAM", rt::Value::number(order)}, {"RTTETSZ", rt::Value(1)},
                                          {"RTCIKKSZAM", rt::Value("K-003")}, {"RTMENNY", rt::Value::number(40, 2)}},
                                         {{"RTRENDSZAM", rt::Value::number(order)}, {"RTTETSZ", rt::Value(2)},
                                          {"RTCIKKSZAM", rt::Value("S-004")}, {"RTMENNY", rt::Value::number(1.5, 2)}}});
         // The graphic printer, printing at once.
         rt::publics::set("SMGrafic", rt::Value(true));
         rt::publics::set("SMPdf", rt::Value(false));
         rt::publics::set("SMSpool", rt::Value(true));
         rt::publics::set("SMPRTIP_G", rt::Value("Irodai"));
         testing::ProgramDesk desk;
         desk.attachToProgram();
         const std::string number = "2026100900";
         run(desk, "Gyártási lista", [&](const FunctionThreadRef& t) { return answer(t, "Gyártási lista", number) != nullptr; });
         run(desk, "Ládajegyek", [&](const FunctionThreadRef& t) {
           auto asked = answer(t, "Ládajegyek", number);
           // One white crate; the copies dialog's offer of one ticket taken.
           auto crates = asked ? answer(t, "Ládajegyek", "1", asked) : nullptr;
           return crates && answer(t, "Láda (fehér) ládajegy példány", "", crates) != nullptr;
         });
         run(desk, "Ládacímke", [&](const FunctionThreadRef& t) { return answer(t, "Ládacímke", number) != nullptr; });
         {
           FunctionThreadRef t = desk.fromMenu("Utolsó árak");
           ASSERT_TRUE(t);
           auto first = answer(t, "Utolsó árak", "S-004");
           ASSERT_TRUE(first) << testing::onTop(t);
           ASSERT_TRUE(answer(t, "Utolsó árak", "2", first)) << testing::onTop(t);
           ASSERT_TRUE(gui::test::pumpUntil([&] { return has(testing::onTop(t), "utolsó árai"); })) << testing::onTop(t);
           prices = testing::onTop(t);
           ASSERT_TRUE(gui::test::waitReading(*t));
           gui::test::sendKey(*t, key::Enter);
           ASSERT_TRUE(gui::test::pumpUntil([&] { return !t->running(); })) << testing::onTop(t);
         }
         EXPECT_TRUE(desk.select("Kilépés"));
       }},
      {"the quit question", [] { return testing::mainWindowTitled("Kilép") != nullptr; },
       [&] {
         auto w = testing::mainWindowTitled("Kilép");
         quit = allTexts(*w);
         if (auto b = gui::buttonByLetter(*w, "I")) b->click();
       }},
  };
  testing::runProgram(steps, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_FALSE(has(quit, "még aktív")) << quit;
  const std::map<std::string, std::vector<std::string>> expected = {
      {"Gyártási lista", {"2026100900 sz. rendelés", "Kovács és Társa Építőipari Kft.", "Csavar M8x40 horganyzott", "40.00",
                          "Mérőszalag 5 m", "1.50"}},
      {"Ládajegyek", {"LÁDAJEGY", "Kovács és Társa", "Budapest 1134 Váci út 12.", "Rend.sz:2026100900", "Láda (fehér) : 1/1"}},
      {"Ládacímke", {"Kovács", "Építőipari", "Budapest", "1134", "Váci út 12."}},
  };
  for (const auto& [row, parts] : expected)
    for (const std::string& part : parts) EXPECT_TRUE(has(printed[row], part)) << row << ": " << part << "\n" << printed[row];
  // The demo's second invoice sold S-004 to partner 2 at 2400 less 10 per cent.
  EXPECT_TRUE(has(prices, "2400.00 Számla ( Eng:10.0 ")) << prices;
  // Its first invoice, printed when the demo was made, names the seller's address and its postal
  // address, each once.
  const std::string invoice = print::test::pdfText(
      (dir_ / "PDFDIR" / ("S" + std::to_string(rt::clock::today().year()) + "000001.pdf")).string()).toStdString();
  const auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = invoice.find(part); at != std::string::npos; at = invoice.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("1051 Budapest, Fő tér 1."), 1u) << invoice;
  EXPECT_EQ(count("1364 Budapest, Pf. 45."), 1u) << invoice;
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuSmoke, ::testing::ValuesIn(planMenus()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return asciiName(i.param); });
INSTANTIATE_TEST_SUITE_P(Menus, RealFirmMenuSmoke, ::testing::ValuesIn(planMenus()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return asciiName(i.param); });

}  // namespace
}  // namespace vab
