// Menus, dispatch and a generated entry form together, as the program runs them, with the real
// entry fields: a new data directory with its dictionary, a seeded menu table and the processing
// log; the root window's menus; a menu item and a quick-start button start the maintenance of
// the payment modes in a function thread of their own; its generated form shows labels, entry
// fields and its buttons, F2 in a numeric entry brings the calculator whose sum lands in the
// entry, PgDn writes the record, Esc leaves it unchanged and a failing VALID
// turns the field pale yellow and keeps the form open. Pictures go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <set>

#include "app/menu/dispatch.h"
#include "app/menu/mainbar.h"
#include "app/menu/menutable.h"
#include "app/menu/proclog.h"
#include "app/menu/quickstart.h"
#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "ui/entry/xget.h"
#include "ui/form/form_input.h"
#include "ui/form/form_values.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

const long kPaleYellow = gui::rgbColor(250, 250, 170);

class MenuFormsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept14");
    // Services of subsystems not built yet: the highlight colour of the browse construction
    // and the field headings of the code tables, as their descriptions give them.
    rt::registerFunction("AKTINDEXCOLOR", [](rt::Args) { return Value::number(static_cast<double>(kPaleYellow)); });
    rt::registerFunction("FEJGEN", [](rt::Args a) {
      const Value list = a[1].isArray() && a[1].asArray()->size() >= 2 ? a[1].asArray()->at(2) : Value();
      const int n = static_cast<int>(a[2].numberOr(0));
      if (list.isArray() && n >= 1 && n <= static_cast<int>(list.asArray()->size()) && list.asArray()->at(n).isString())
        return list.asArray()->at(n);
      return Value(" ");
    });
    testing::seed(rt::publics::get("fizmod"), {{Value("01"), Value("Készpénz"), Value("Fizetve"), Value(0)},
                    {Value("02"), Value("Átutalás"), Value("Banki átutalással"), Value(8)}});
    testing::seed(MENUDBF(), {{Value("MENU"), Value("Menü")},
                     {Value("MENU"), Value("Törzsek")},
                     {Value("MENU1"), Value("Fizetési módok"), Value("FizModKarb()"), Value("*"), Value(3)},
                     {Value("MENU1"), Value("Hiányzó"), Value("Nincsilyen()"), Value(" "), Value(0)},
                     {Value("MENU1"), Value("Rendszergazda"), Value("FizModKarb(1)"), Value(" "), Value(9)}});
    const db::CatalogueTable* log = db::Catalogue::builtin().table("FELDNAPL");
    std::vector<table::FieldDef> fields;
    for (const auto& f : log->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((dir_ / "FELDNAPL.DBF").string(), fields);
    rt::publics::set("nIllKulcs", Value(5));
    registerMaintenance();
  }
  void TearDown() override {
    for (auto& t : threads())
      if (t->running()) gui::test::sendKey(*t, key::Esc);
    gui::test::pumpUntil([&] {
      for (auto& t : threads())
        if (t->running()) return false;
      return true;
    }, 3000);
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    rt::unregisterFunction("FIZMODKARB");
    rt::unregisterFunction("AKTINDEXCOLOR");
    rt::unregisterFunction("FEJGEN");
    table::workAreas().closeAll();
    // The log's table belongs to this data directory: the next test finds its own.
    proclog_detail::reset();
    dispatch_detail::reset();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  std::vector<std::string> row(const std::string& file, uint32_t rec) {
    table::OpenSpec spec;
    spec.file = (dir_ / (file + ".DBF")).string();
    spec.alias = "READ";
    const int n = table::workAreas().use(spec, table::workAreas().freeArea());
    table::WorkArea* w = table::workAreas().area(n);
    std::vector<std::string> out;
    if (rec <= w->lastRec()) {
      w->goTo(rec);
      for (int f = 1; f <= w->fieldCount(); ++f) {
        const Value v = w->fieldGet(f);
        out.push_back(v.isDate() ? v.asDate().dtos() : v.isNumeric() ? std::to_string(v.asInt()) : std::string(rt::rtrim(v.stringOr(""))));
      }
    }
    table::workAreas().close(n);
    return out;
  }
  uint32_t rows(const std::string& file) {
    table::OpenSpec spec;
    spec.file = (dir_ / (file + ".DBF")).string();
    spec.alias = "COUNT";
    const int n = table::workAreas().use(spec, table::workAreas().freeArea());
    const uint32_t r = table::workAreas().area(n)->lastRec();
    table::workAreas().close(n);
    return r;
  }

  // The maintenance of a payment mode as the business code does it: the record, aGet, the form,
  // and on acceptance the write-back under the record lock. The name must not be empty. Menu
  // rows start it: an entry point.
  void registerMaintenance() {
    rt::registerEntryPoint("FIZMODKARB", [](rt::Args) {
      const Value desc = rt::publics::get("fizmod");
      if (!DBSELECT(desc, Value(false), Value(1))) return Value();
      table::workAreas().currentArea()->goTop();
      rt::PrivateScope scope;
      scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(table::workAreas().currentArea()->fieldCount()))));
      const Value notEmpty(rt::CodeBlock::fromFunction([](rt::Args a) {
        const Value v = a[1].isObject() ? a[1].asObject()->callMethod("CurrentVal", {}) : Value();
        return Value(!rt::alltrim(v.stringOr("")).empty());
      }, "{|o| !Empty(o:CurrentVal())}"));
      const Value fields = Value::array({Value::array({Value(1)}), Value::array({Value(2), Value(), notEmpty}),
                                         Value::array({Value(3)}), Value::array({Value(4)})});
      AGETGEN(desc, fields, 2);
      Value finish, winPos;
      FormCall c;
      c.aDataBase = desc;
      c.aAblak = Value::array({3, 5, 10, 60, Value(), Value(true), 3, 1});
      c.cCim = Value("Fizetési mód karbantartás");
      c.aField = fields;
      c.nJel = 2;
      c.lFinish = &finish;
      c.xWinPos = &winPos;
      if (AGETINP(c) == 3 && DB_IO(desc, DBIO_RLOCK)) {
        AGETFELD(fields, 2);
        DB_IO(desc, DBIO_COMMIT);
        DB_IO(desc, DBIO_UNLOCK);
      }
      AGETMEGJR();
      ABLAKZAR();
      DB_IO(desc, DBIO_CLOSE);
      return Value();
    }, 0, 1);
  }

  std::shared_ptr<gui::MenuBar> buildMenus(Value& quick) {
    root_ = gui::Window::createDialog("VAB", {0, 0}, {900, 600});
    root_->show();
    ROOTWINDOW(root_);
    auto bar = gui::MenuBar::create(*root_);
    bar->addItem("~Info", Value());
    CREATEMENUSYSTEM(bar, quick);
    return bar;
  }
  static std::shared_ptr<gui::Menu> sub(gui::MenuBase& m, int pos) {
    return m.getItem(pos) ? m.getItem(pos)->submenu : nullptr;
  }
  static void runMainQueue() {
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  }
  std::vector<std::shared_ptr<THREAD_R>> threads() {
    std::vector<std::shared_ptr<THREAD_R>> out;
    const Value reg = rt::publics::get("aThread");
    if (reg.isArray())
      for (const Value& v : reg.asArray()->items)
        if (auto t = std::dynamic_pointer_cast<THREAD_R>(v.isObject() ? v.asObject() : nullptr)) out.push_back(t);
    return out;
  }
  // The form window of a running maintenance thread, once its entry fields are there.
  std::shared_ptr<gui::Window> formOf(const std::shared_ptr<THREAD_R>& t) {
    std::shared_ptr<gui::Window> w;
    const bool ok = gui::test::pumpUntil([&] {
      w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
      return w && w->title().find("Fizetési mód") != std::string::npos && entries(*w).size() == 4;
    });
    return ok ? w : nullptr;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> entries(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  static void png(gui::Control& c, const std::string& name) {
    if (!gui::test::pngDir().empty()) gui::test::savePng(c, gui::test::pngDir() + "/accept14-" + name + ".png");
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
};

TEST_F(MenuFormsAcceptance, MenuItemAndQuickStartOpenTheGeneratedFormWithRealEntryFields) {
  Value quick;
  auto bar = buildMenus(quick);
  // Info, processing, settings, tools, and the saved lists (a new data directory has their table).
  ASSERT_EQ(bar->numItems(), 5);
  EXPECT_EQ(sub(*bar, 2)->title(), "~Menü");
  EXPECT_EQ(sub(*bar, 3)->title(), "~Beállítások");
  EXPECT_EQ(sub(*bar, 4)->title(), "~Segédeszközök");
  EXPECT_EQ(sub(*bar, 5)->title(), "~Listák, kimutatások");
  png(*root_, "root");
  auto masters = sub(*sub(*bar, 2), 1);
  ASSERT_TRUE(masters);
  ASSERT_EQ(masters->numItems(), 3);

  // The item starts the maintenance in a thread of its own; the log gets its start row.
  ASSERT_TRUE(masters->selectItem(1));
  runMainQueue();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return threads().size() == 1; }));
  auto form = formOf(threads()[0]);
  ASSERT_TRUE(form);
  ASSERT_TRUE(gui::test::waitReading(*threads()[0]));
  const auto shown = gui::test::texts(*form);
  for (const char* label : {"Kód", "Fizetési mód", "Kiírt szöveg", "Banki nap"})
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return rt::alltrim(s) == label; })) << label;
  auto fields = entries(*form);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(rt::rtrim(fields[1]->getEditBuffer()), "Készpénz");
  std::vector<std::string> buttons;
  for (auto& b : gui::test::controls(*form, gui::ControlKind::PushButton)) buttons.emplace_back(rt::alltrim(b->caption()));
  for (const char* b : {"Mégse", "OK", "Súgó"})
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), b), buttons.end()) << b;
  png(*form, "fizmod-form");
  auto log = row("FELDNAPL", 1);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("/VAB"), std::string::npos);
  EXPECT_EQ(log[4], "FizModKarb()");
  EXPECT_EQ(log[3], "");

  // The main window stays usable meanwhile: the missing function and the level above the
  // user's are refused in boxes of the main thread.
  std::vector<std::string> boxes;
  std::set<std::shared_ptr<gui::Window>> seen;  // kept alive: no address comes back
  // Each refusal box of the main thread is read and answered while it waits.
  auto refused = [&](int item) {
    rt::Task& task = rt::currentTask();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto w = gui::Window::topWindowOf(task);
      // Answered once it reads: a box lets through what came before.
      if (!w || w == root_ || seen.count(w) || !gui::test::readsInput(task)) return;
      seen.insert(w);
      std::string all = w->title();
      for (auto& c : gui::test::controls(*w, gui::ControlKind::Static)) all += "|" + gui::test::textOf(*c);
      boxes.push_back(all);
      png(*w, "refusal-" + std::to_string(boxes.size()));
      gui::postKey(task, key::Enter);
    });
    timer.start();
    EXPECT_TRUE(masters->selectItem(item));
    runMainQueue();
    timer.stop();
  };
  refused(2);
  refused(3);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("A kívánt funkció nem aktivizálható !"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Illetékességi szint hiba"), std::string::npos) << boxes[1];
  EXPECT_EQ(threads().size(), 1u);

  // A failing VALID turns the field pale yellow and keeps the form open.
  auto name = fields[1];
  name->setFocus();
  gui::test::sendKey(name, key::Home);
  for (int i = 0; i < 20; ++i) gui::test::sendKey(name, key::Del);
  gui::test::sendKey(name, key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return name->colorBG() == kPaleYellow; }));
  EXPECT_TRUE(threads()[0]->running());
  png(*form, "fizmod-valid");
  gui::test::sendKeys(name, "Bankkártya");
  // F2 in the numeric entry opens the calculator; its sum lands in the entry.
  auto days = fields[3];
  days->setFocus();
  gui::test::sendKey(days, key::fn(2));
  std::shared_ptr<gui::Window> calc;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    calc = gui::Window::topWindowOf(*threads()[0]->task());
    return calc && calc->title() == "Számológép";
  }));
  ASSERT_TRUE(gui::test::waitReading(*threads()[0]));
  auto sum = gui::test::controls(*calc, gui::ControlKind::EntryField).front();
  gui::test::sendKeys(sum, "3*4+3");
  gui::test::sendKey(sum, key::Enter);
  gui::test::sendKey(sum, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(days->getEditBuffer()) == "15"; }));
  // Corrected, PgDn writes the record and the form ends with its end row.
  ASSERT_TRUE(gui::test::waitReading(*threads()[0]));
  gui::test::sendKey(days, key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !threads()[0]->running(); }));
  EXPECT_EQ(row("FIZMOD", 1)[1], "Bankkártya");
  EXPECT_EQ(row("FIZMOD", 1)[3], "15");
  EXPECT_EQ(row("FIZMOD", 2)[1], "Átutalás");
  log = row("FELDNAPL", 1);
  EXPECT_EQ(log[3].size(), 8u);
  EXPECT_EQ(rows("FELDNAPL"), 1u);

  // The quick-start button starts the same function; Esc leaves the record as it was.
  BOOKMARKPUSHB(quick);
  std::shared_ptr<gui::Control> button;
  for (auto& c : gui::test::controls(*root_, gui::ControlKind::PushButton))
    if (c->caption().find("Fizetési módok") != std::string::npos) button = c;
  ASSERT_TRUE(button);
  png(*root_, "quickstart");
  std::dynamic_pointer_cast<gui::PushButton>(button)->click();
  runMainQueue();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return threads().size() == 1 && threads()[0]->running(); }));
  form = formOf(threads()[0]);
  ASSERT_TRUE(form);
  ASSERT_TRUE(gui::test::waitReading(*threads()[0]));
  fields = entries(*form);
  fields[1]->setFocus();
  gui::test::sendKeys(fields[1], "XYZ");
  gui::test::sendKey(fields[1], key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !threads()[0]->running(); }));
  EXPECT_EQ(row("FIZMOD", 1)[1], "Bankkártya");
  EXPECT_EQ(row("FIZMOD", 1)[3], "15");
  EXPECT_EQ(rows("FELDNAPL"), 2u);
  EXPECT_EQ(row("FELDNAPL", 2)[4], "FizModKarb()");
}

}  // namespace
}  // namespace vab
