// A code table browse as the program builds it: a new data directory with its dictionary, twelve
// ledger accounts browsed through KODBROWSE in a function thread of the program, with the real
// generator, bar and layout. The window fits the rows, the active order's heading is highlighted
// and tells about the double click, the bar shows its buttons and re-flows when narrowed, the
// heading's right click opens its menu, Ctrl+S filters on a value and Alt+S ends it, Ctrl+L opens
// the column chooser, and a click on a button acts like its key. Pictures go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "db/dict/catalogue.h"
#include "ui/browse/kodbrowse.h"
#include "ui/browse/menus.h"
#include "ui/entry/xget.h"
#include "new_data_dir.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

class BrowseAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-browse");
    static const char* const accounts[][2] = {
        {"311", "Vevők"},          {"381", "Pénztár"},        {"384", "Bankszámla"},     {"454", "Szállítók"},
        {"466", "Előzetes ÁFA"},   {"467", "Fizetendő ÁFA"},  {"511", "Anyagköltség"},   {"529", "Egyéb szolgáltatás"},
        {"811", "Értékcsökkenés"}, {"861", "Egyéb ráfordítás"}, {"911", "Belföldi árbevétel"}, {"971", "Kapott kamatok"}};
    std::vector<std::vector<Value>> rows;
    for (const auto& a : accounts) rows.push_back({Value(a[0]), Value(a[1])});
    testing::seed(rt::publics::get("foksz"), rows);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  static void png(gui::Control& c, const std::string& name) {
    if (!gui::test::pngDir().empty()) gui::test::savePng(c, gui::test::pngDir() + "/accept-browse-" + name + ".png");
  }
  static std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
    return nullptr;
  }
  // The buttons of the bar, in creation order.
  static std::vector<std::shared_ptr<gui::Control>> bar(gui::Window& w) {
    return gui::test::controls(w, gui::ControlKind::PushButton);
  }
  static std::shared_ptr<gui::Control> button(gui::Window& w, const std::string& caption) {
    for (auto& b : bar(w))
      if (b->caption() == caption) return b;
    return nullptr;
  }
  static size_t barRows(gui::Window& w) {
    std::set<double> ys;
    for (auto& b : bar(w))
      if (b->isVisible()) ys.insert(b->position().y);
    return ys.size();
  }
  // The top window of the thread whose title contains `title`.
  static std::shared_ptr<gui::Window> windowOf(gui::FunctionThread& t, const std::string& title) {
    std::shared_ptr<gui::Window> found;
    gui::test::pumpUntil([&] {
      auto w = t.task() ? gui::Window::topWindowOf(*t.task()) : nullptr;
      if (w && w->title().find(title) != std::string::npos) found = w;
      return found != nullptr;
    });
    // Keys go once the window reads: it lets through what came before.
    return found && gui::test::waitReading(t) ? found : nullptr;
  }

  fs::path dir_;
};

TEST_F(BrowseAcceptance, ACodeTableBrowseWithItsBarMenusFilterAndChooser) {
  // The mail settings table is there: with the program's mail module the row menu offers mail.
  {
    const db::CatalogueTable* t = db::Catalogue::builtin().table("ZT_MAIL");
    ASSERT_TRUE(t);
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((dir_ / "ZT_MAIL.DBF").string(), fields);
  }
  browse::menus_detail::reset();
  struct Reset {
    ~Reset() { browse::menus_detail::reset(); }
  } resetMail;
  Value result;
  std::string failure;
  // A function thread of the program, as the menu starts one.
  auto t = std::make_shared<THREAD_R>();
  t->start([&] {
    try {
      const Value desc = rt::publics::get("foksz");
      if (!DBSELECT(desc, Value(false), Value(2))) return;
      table::workAreas().currentArea()->goTop();
      browse::KodBrowseCall c;
      Value specs = Value::array({Value(1), Value(2), Value(5)}), fit(true);
      c.aDataBase = desc;
      c.aAblak = Value::array({Value(2), Value(10), Value(20), Value(60), Value(), Value(true), Value(3), Value(1)});
      c.title = Value::array({Value("Főkönyvi számok"), Value("Kilép:Esc,Választ:Enter,F5:Megtekint")});
      c.fldSpec = &specs;
      c.nKodFNo = Value(1);
      c.fitRec = &fit;
      result = browse::KODBROWSE(c);
      DB_IO(desc, DBIO_CLOSE);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  auto w = gui::test::waitWindow(*t, "Főkönyvi számok");
  ASSERT_TRUE(w) << failure;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
  auto grid = gridOf(*w);
  ASSERT_TRUE(grid);

  // The height fits the twelve rows; the code column is the active order's.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 12; })) << grid->browse().filledRows() << " of " << grid->browse().rowCount();
  EXPECT_LE(grid->browse().rowCount(), 14);
  auto code = grid->browse().getColumn(1);
  EXPECT_EQ(code->headingColor, 250 + (250 << 8) + (170 << 16));
  EXPECT_NE(code->headingTooltip.find("Dupla kattintással"), std::string::npos) << code->headingTooltip;
  EXPECT_NE(grid->browse().getColumn(2)->headingColor, code->headingColor) << "only the active order's heading";

  // The bar: the information button first, then one button per entry.
  auto buttons = bar(*w);
  ASSERT_GE(buttons.size(), 4u);
  EXPECT_TRUE(button(*w, " Kilép : Esc "));
  EXPECT_TRUE(button(*w, " Választ : Enter "));
  auto view = button(*w, " Megtekint : F5 ");
  ASSERT_TRUE(view);
  EXPECT_LT(buttons.front()->position().x, button(*w, " Kilép : Esc ")->position().x) << "the information button leads";
  EXPECT_EQ(barRows(*w), 1u);
  png(*w, "window");

  // Narrowed, the bar flows into two rows.
  const gui::Size wide = w->size();
  w->setSize({440, wide.height});
  EXPECT_TRUE(gui::test::pumpUntil([&] { return barRows(*w) == 2; })) << barRows(*w);
  png(*w, "narrow");
  w->setSize(wide);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return barRows(*w) == 1; }));

  // The heading's right click opens the column menu.
  gui::Point heading{-1, -1};
  for (double y = 0; y < grid->size().height && heading.x < 0; ++y) {
    const auto h = grid->browse().hitTest({5, y});
    if (h.area == gui::Browse::Hit::Heading && h.col == 1) heading = {5, y};
  }
  ASSERT_GE(heading.x, 0);
  gui::postEvent(grid, gui::ev::RbDown, Value::array({Value::number(heading.x), Value::number(heading.y)}));
  QMenu* menu = nullptr;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  EXPECT_EQ(menu->title().toStdString(), "Opciók");
  png(*w, "heading-menu");
  menu->hide();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

  // A data row's right click opens the row menu, its last entry the mail of the mail module.
  gui::Point dataRow{-1, -1};
  for (double y = 0; y < grid->size().height && dataRow.x < 0; ++y)
    if (grid->browse().hitTest({5, y}).area == gui::Browse::Hit::Data) dataRow = {5, y};
  ASSERT_GE(dataRow.x, 0);
  gui::postEvent(grid, gui::ev::RbDown, Value::array({Value::number(dataRow.x), Value::number(dataRow.y)}));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  std::vector<std::string> entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries.push_back(a->text().toStdString());
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries.back().find("Interneten továbbít ( Ctrl+X )"), std::string::npos) << entries.back();
  menu->hide();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

  // Ctrl+S asks for a value of the code column and shows only the matching row; Alt+S ends it.
  gui::test::sendKey(grid, 19);
  auto filter = windowOf(*t, "szűrés (Ctrl+S : Be , Alt+S : Ki)");
  ASSERT_TRUE(filter);
  png(*filter, "filter");
  std::vector<std::shared_ptr<entry::TdcXget>> fields;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    fields.clear();
    for (auto& c : gui::test::controls(*filter))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
    return !fields.empty();
  }));
  fields[0]->setFocus();
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKeys(fields[0], "384");
  gui::test::sendKey(fields[0], key::PgDn);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << grid->browse().filledRows();
  png(*w, "filtered");
  gui::test::sendKey(grid, key::altLetter('S'));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 12; })) << grid->browse().filledRows();
  EXPECT_EQ(code->headingColor, 250 + (250 << 8) + (170 << 16)) << "the headings come back with the rows";

  // Ctrl+L opens the column chooser.
  gui::test::sendKey(grid, 12);
  auto chooser = windowOf(*t, "Lista oszlopok kiválasztása");
  ASSERT_TRUE(chooser);
  auto rows = gridOf(*chooser);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return rows->browse().filledRows() == 3; })) << "a row per column";
  png(*chooser, "chooser");
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return chooser->destroyed() || !chooser->isVisible(); }));
  ASSERT_TRUE(gui::test::waitReading(*t));

  // A click on a button acts like its key: from the top one row down, Választ picks the second
  // account.
  gui::test::sendKey(grid, key::ctrl(key::PgUp));
  gui::test::sendKey(grid, key::Down);
  gui::postEvent(button(*w, " Választ : Enter "), gui::ev::Activate);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(failure, "");
  ASSERT_TRUE(result.isArray());
  ASSERT_EQ(result.asArray()->size(), 1u);
  EXPECT_EQ(rt::alltrim(result.asArray()->items[0].stringOr("")), "381");
}

// A new data directory's text patterns table is described, so that the tools menu's
// "Szövegminták" opens it.
TEST_F(BrowseAcceptance, TheTextPatternsTableOfANewDataDirectoryIsDescribed) {
  ASSERT_TRUE(fs::exists(dir_ / "SZMINTA.DBF"));
  const Value desc = rt::publics::get("szminta");
  ASSERT_TRUE(desc.isArray());
  EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  DB_IO(desc, DBIO_CLOSE);
}

}  // namespace
}  // namespace vab
