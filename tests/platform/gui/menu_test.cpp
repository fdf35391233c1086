#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/menu.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

using namespace vab;
using namespace vab::gui;
using vab::gui::test::app;

namespace {

rt::BlockPtr block(std::function<rt::Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

// A window with a bar and a "~Fájl" menu, made in a function thread that runs its own loop.
struct MenuFixture : ::testing::Test {
  struct Run {
    int item;
    bool checked;
    rt::Task* task;
    bool fiber;
  };
  std::vector<Run> runs;
  std::vector<std::pair<int, int>> otherEvents;  // code, mp1
  rt::Task* owner = nullptr;
  std::shared_ptr<Window> win;
  std::shared_ptr<MenuBar> bar;
  std::shared_ptr<Menu> file;
  std::shared_ptr<FunctionThread> thread;
  bool ready = false;
  bool done = false;

  static constexpr int kUserEvent = ev::User + 5;

  void SetUp() override {
    app();
    thread = test::startThread([this] {
      owner = &rt::currentTask();
      win = Window::createDialog("Főmenü", {80, 80}, {480, 320});
      bar = MenuBar::create(*win);
      file = std::make_shared<Menu>();
      file->setTitle("~Fájl");
      auto record = block([this](rt::Args a) {
        runs.push_back({static_cast<int>(a[1].asInt()), a[2].asLogical(), &rt::currentTask(), inFiber()});
        return rt::Value();
      });
      file->addItem("~Nyitás\tCtrl+O", rt::Value(record));                 // 1
      file->addItem("~Mentés", rt::Value(record), 0, menu::Disabled);       // 2
      file->addItem("", rt::Value(), menu::Separator);                      // 3
      // The block flips its own check mark, as the settings items do.
      file->addItem("~Rácsvonalak", rt::Value(block([this](rt::Args a) {   // 4
                      runs.push_back({static_cast<int>(a[1].asInt()), a[2].asLogical(), &rt::currentTask(), inFiber()});
                      auto m = std::dynamic_pointer_cast<MenuBase>(a[3].asObject());
                      m->checkItem(static_cast<int>(a[1].asInt()), !a[2].asLogical());
                      return rt::Value();
                    })));
      file->addItem("~Esemény", rt::Value(kUserEvent));                     // 5
      file->addItem("~Vége", rt::Value(block([this](rt::Args) {             // 6
                      done = true;
                      return rt::Value();
                    })));
      bar->addSubmenu(file);
      bar->addItem("~Súgó", rt::Value(record));
      win->show();
      ready = true;
      while (!done) {
        Event e = nextEvent(5000);
        if (e.code == ev::None) break;
        if (e.code == kUserEvent) otherEvents.emplace_back(e.code, static_cast<int>(e.mp1.asInt()));
        dispatchEvent(e);
      }
      win->destroy();
    });
    ASSERT_TRUE(test::pumpUntil([this] { return ready; }));
  }

  void TearDown() override {
    if (!done && file) {
      file->selectItem(6);
    }
    test::waitThreadEnd(*thread);
  }

  bool waitRuns(size_t n) {
    return test::pumpUntil([&] { return runs.size() >= n; }, 3000);
  }

  void sendQtKey(QWidget* to, int qtKey, Qt::KeyboardModifiers m, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qtKey, m, text);
    QApplication::sendEvent(to, &press);
  }
};

TEST_F(MenuFixture, MenuAltLetterOpensAndLetterRunsBlockInOwnerFiber) {
  // Alt+F anywhere in the window opens "Fájl"; N in the open menu picks "Nyitás".
  sendQtKey(win->drawingArea().widget(), Qt::Key_F, Qt::AltModifier, "f");
  EXPECT_TRUE(file->isOpen());
  sendQtKey(file->qmenu(), Qt::Key_N, Qt::NoModifier, "n");
  ASSERT_TRUE(waitRuns(1));
  EXPECT_EQ(runs[0].item, 1);
  EXPECT_EQ(runs[0].task, owner);
  EXPECT_TRUE(runs[0].fiber);
  EXPECT_FALSE(file->isOpen());
  // A letter no item has does nothing.
  sendQtKey(win->drawingArea().widget(), Qt::Key_Q, Qt::AltModifier, "q");
  EXPECT_FALSE(file->isOpen());
}

TEST_F(MenuFixture, MenuDriverKeysAndDirectSelection) {
  // Through the owner's queue, as the test driver posts keys.
  test::sendKey(file, 'n');
  ASSERT_TRUE(waitRuns(1));
  EXPECT_EQ(runs[0].item, 1);
  test::sendKey(bar, key::altLetter('S'));  // a plain item on the bar
  ASSERT_TRUE(waitRuns(2));
  EXPECT_EQ(runs[1].item, 2);  // "Súgó" is item 2 of the bar
  EXPECT_EQ(runs[1].task, owner);
  // An item with an event code posts that event to the owner.
  EXPECT_TRUE(file->selectItem(5));
  ASSERT_TRUE(test::pumpUntil([&] { return !otherEvents.empty(); }, 3000));
  EXPECT_EQ(otherEvents[0], std::make_pair(static_cast<int>(kUserEvent), 5));
}

TEST_F(MenuFixture, MenuDisabledItemsAndSeparatorsDoNotRun) {
  EXPECT_FALSE(file->selectItem(2));
  EXPECT_FALSE(file->selectItem(3));
  EXPECT_FALSE(file->selectItem(99));
  EXPECT_EQ(file->itemByLetter(U'm'), 0);
  EXPECT_FALSE(file->selectByLetter(U'M'));
  EXPECT_FALSE(file->qmenu()->actions()[1]->isEnabled());
  // A selection that was already queued when the item got disabled is dropped.
  EXPECT_TRUE(file->selectItem(1));
  file->disableItem(1);
  postEvent(file, ev::ItemSelected, 2);
  test::pump(50);
  EXPECT_TRUE(runs.empty());
  // Enabled again, it runs.
  file->enableItem(2);
  EXPECT_TRUE(file->isItemEnabled(2));
  EXPECT_TRUE(file->selectByLetter(U'm'));
  ASSERT_TRUE(waitRuns(1));
  EXPECT_EQ(runs[0].item, 2);
}

TEST_F(MenuFixture, MenuCheckMarksToggle) {
  EXPECT_FALSE(file->isItemChecked(4));
  for (bool expected : {true, false, true}) {
    size_t before = runs.size();
    // Qt's own trigger (a click) toggles a checkable action itself: the item's state must win.
    file->qmenu()->actions()[3]->trigger();
    ASSERT_TRUE(waitRuns(before + 1));
    EXPECT_EQ(runs.back().checked, !expected);  // the block saw the state before its flip
    EXPECT_EQ(file->isItemChecked(4), expected);
    EXPECT_EQ(file->qmenu()->actions()[3]->isChecked(), expected);
  }
  file->uncheckItem(4);
  EXPECT_FALSE(file->qmenu()->actions()[3]->isChecked());
}

TEST_F(MenuFixture, MenuBarSitsAboveTheDrawingArea) {
  auto areaTop = [&] { return win->drawingArea().widget()->geometry().top(); };
  ASSERT_GT(bar->height(), 0);
  EXPECT_TRUE(test::pumpUntil([&] { return areaTop() == bar->height(); }, 2000));
  win->widget()->resize(600, 400);
  ASSERT_TRUE(test::pumpUntil([&] { return win->drawingArea().widget()->height() == 400 - bar->height(); }, 2000));
  EXPECT_EQ(areaTop(), bar->height());
  EXPECT_EQ(bar->qmenuBar()->width(), 600);
  EXPECT_EQ(MenuBar::create(*win), bar);  // one bar per window
}

TEST_F(MenuFixture, MenuOwnerDrawnBarItems) {
  auto settings = std::make_shared<ImageMenu>();
  settings->barText = "Beállítások";
  settings->setTitle("~Beállítások     ");  // the blanks widen the bar item
  settings->create();
  settings->addItem("~Nyomtató", rt::Value(), 0, menu::OwnerDraw);
  bar->addSubmenu(settings, menu::OwnerDraw);
  bar->setOwnerDrawn(true);
  QFontMetrics fm(bar->qmenuBar()->font());
  Size s = bar->measureBarItem(3);
  EXPECT_EQ(s.width, fm.horizontalAdvance(QStringLiteral("Beállítások     ")) + 5);
  EXPECT_EQ(s.height, fm.averageCharWidth() + 10);
  QRect r = bar->qmenuBar()->actionGeometry(bar->qmenuBar()->actions()[2]);
  EXPECT_EQ(r.width(), static_cast<int>(s.width));
  // Alt+B opens the image menu from the owner-drawn bar as well.
  EXPECT_EQ(bar->openByLetter(U'b'), settings);
  EXPECT_TRUE(settings->isOpen());
  settings->close();
  if (!test::pngDir().empty()) test::savePng(*win, test::pngDir() + "/menu_bar.png");
}

TEST_F(MenuFixture, MenuNestedSubmenuByLetters) {
  auto lists = std::make_shared<Menu>();
  lists->setTitle("~Listák");
  lists->addItem("~Forgalom", rt::Value(block([this](rt::Args a) {
                   runs.push_back({100 + static_cast<int>(a[1].asInt()), false, &rt::currentTask(), inFiber()});
                   return rt::Value();
                 })));
  file->addSubmenu(lists);
  EXPECT_EQ(file->qmenu()->actions().back()->text().toStdString(), "&Listák");
  lists->setTitle("~Listák, kimutatások");  // a later title shows on the parent's item
  EXPECT_EQ(file->qmenu()->actions().back()->text().toStdString(), "&Listák, kimutatások");
  EXPECT_FALSE(file->selectItem(file->numItems()));  // a submenu item is opened, not picked
  test::sendKey(bar, key::altLetter('F'));
  ASSERT_TRUE(test::pumpUntil([&] { return file->isOpen(); }, 2000));
  test::sendKey(file, 'l');
  ASSERT_TRUE(test::pumpUntil([&] { return lists->isOpen(); }, 2000));
  // "Listák" was made here, in the main task: its key and its pick come to this task's queue.
  test::sendKey(lists, 'f');
  ASSERT_TRUE(test::pumpUntil([&] {
    while (pendingEvents()) dispatchEvent(nextEvent(0));
    return !runs.empty();
  }, 2000));
  EXPECT_EQ(runs[0].item, 101);
  EXPECT_EQ(runs[0].task, &rt::currentTask());
  EXPECT_FALSE(runs[0].fiber);
  EXPECT_FALSE(lists->isOpen());
  EXPECT_FALSE(file->isOpen());
}

TEST_F(MenuFixture, MenuPopupAndItemMarked) {
  std::vector<int> marked;
  file->itemMarkedBlock = rt::Value(block([&](rt::Args a) {
    if (&rt::currentTask() == owner) marked.push_back(static_cast<int>(a[1].asInt()));
    return rt::Value();
  }));
  file->popup(win->drawingArea(), {20, 200});
  EXPECT_TRUE(file->isOpen());
  file->qmenu()->setActiveAction(file->qmenu()->actions()[3]);
  ASSERT_TRUE(test::pumpUntil([&] { return !marked.empty(); }, 2000));
  EXPECT_EQ(marked.back(), 4);
  EXPECT_TRUE(file->selectByLetter(U'r'));
  ASSERT_TRUE(waitRuns(1));
  EXPECT_EQ(runs[0].item, 4);
  EXPECT_FALSE(file->isOpen());
}

TEST(MenuModel, CaptionsAccelerators) {
  struct Case {
    std::string caption;
    const char* qt;
    char32_t letter;
  };
  const Case cases[] = {
      {"~Fájl", "&Fájl", U'F'},
      {"Be~állítások", "Be&állítások", U'Á'},
      {"Ki && be", "Ki &&&& be", 0},
      {"Nyomtat\tCtrl+P", "Nyomtat\tCtrl+P", 0},
      {"Ár\t~x", "Ár\t&x", 0},  // the shortcut text holds no accelerator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(menuCaptionToQt(c.caption).toStdString(), c.qt);
    EXPECT_EQ(menuAccelerator(c.caption), c.letter);
  }
}

TEST(MenuModel, BarBelongsToItsWindowOnly) {
  app();
  auto a = Window::createDialog("A", {0, 0}, {200, 100});
  auto barA = MenuBar::create(*a);
  EXPECT_EQ(MenuBar::of(*a), barA);
  a->destroy();
  for (int i = 0; i < 5; ++i) {
    auto b = Window::createDialog("B", {0, 0}, {200, 100});
    EXPECT_EQ(MenuBar::of(*b), nullptr);
    auto barB = MenuBar::create(*b);
    EXPECT_NE(barB, barA);
    b->destroy();
  }
}

// A submenu may outlive the bar or menu it hangs on (or be taken off it): touching it then
// must not reach the one that is gone.
TEST(MenuModel, SubmenuOutlivesWhatItHangsOn) {
  app();
  clearEvents();
  auto sub = std::make_shared<Menu>();
  sub->setTitle("~Fájl");
  sub->addItem("~Vége", rt::Value());
  auto inner = std::make_shared<Menu>();
  inner->setTitle("~Export");
  inner->addItem("~Szöveg", rt::Value());
  {
    auto win = Window::createDialog("Főablak", {0, 0}, {300, 200});
    auto bar = MenuBar::create(*win);
    bar->addSubmenu(sub);
    auto middle = std::make_shared<Menu>();
    middle->addSubmenu(inner);
    win->destroy();
  }
  sub->setTitle("~Állomány");
  EXPECT_TRUE(sub->selectByLetter(U'V'));
  inner->setTitle("~Kivitel");
  EXPECT_TRUE(inner->selectByLetter(U'S'));
  // Taken off a menu that still exists, the submenu no longer updates that menu's item.
  auto taken = std::make_shared<Menu>();
  taken->setTitle("~Régi");
  auto owner = std::make_shared<Menu>();
  owner->addSubmenu(taken);
  owner->delItem(1);
  owner->addItem("~Új", rt::Value());
  taken->setTitle("~Más");
  EXPECT_EQ(owner->qmenu()->actions()[0]->text().toStdString(), "&Új");
  EXPECT_EQ(pendingEvents(), 2u);  // the two picks, for the main task's loop
  clearEvents();
}

TEST(MenuModel, ItemListEditing) {
  app();
  Menu m;
  m.addItem("~Egy", rt::Value());
  m.addItem("~Kettő", rt::Value());
  m.insItem(1, MenuItem{"~Nulla", {}, 0, menu::Checked, nullptr, {}});
  ASSERT_EQ(m.numItems(), 3);
  EXPECT_EQ(m.getItem(1)->caption, "~Nulla");
  EXPECT_TRUE(m.isItemChecked(1));
  EXPECT_TRUE(m.qmenu()->actions()[0]->isChecked());
  m.delItem(2);
  EXPECT_EQ(m.getItem(2)->caption, "~Kettő");
  EXPECT_EQ(m.qmenu()->actions().size(), 2);
  EXPECT_EQ(m.qmenu()->actions()[1]->text().toStdString(), "&Kettő");
  EXPECT_EQ(m.itemByLetter(U'k'), 2);
  EXPECT_EQ(m.getItem(3), nullptr);
  // Through the object interface, as compiled texts reach it.
  rt::Value desc = rt::Value::array({"~Három", rt::Value(), rt::Value(), rt::Value(menu::Disabled)});
  rt::Value argv[] = {desc};
  EXPECT_EQ(m.callMethod("addItem", rt::Args(std::span<rt::Value>(argv))).asInt(), 3);
  EXPECT_FALSE(m.isItemEnabled(3));
  EXPECT_EQ(m.className(), "XbpMenu");
}

TEST(MenuImage, MeasuresBarAndItems) {
  app();
  QFontMetrics fm(QApplication::font());
  int fw = fm.averageCharWidth(), fh = fm.height();
  {
    ImageMenu plain;
    plain.create();
    EXPECT_EQ(plain.barWidth(), 0);
    EXPECT_EQ(plain.itemWidth(), 0);
    plain.addItem("", rt::Value(), menu::Separator);
    plain.addItem("~Nyomtató\tCtrl+P", rt::Value());
    plain.addItem("", rt::Value(), menu::Separator);
    EXPECT_EQ(plain.measureItem(1).width, 0);  // measured before any wider item
    Size item = plain.measureItem(2);
    QString joined = QStringLiteral("NyomtatóCtrl+P");
    int expected = fm.horizontalAdvance(joined) + static_cast<int>(fw * joined.size() * 0.05) + 8 * fw + 20;
    EXPECT_EQ(item.width, expected);
    EXPECT_EQ(item.height, fh + 10);
    EXPECT_EQ(plain.measureItem(3).width, expected);
    EXPECT_EQ(plain.measureItem(3).height, 5);
    EXPECT_EQ(plain.className(), "XbpImageMenu");
  }
  {
    ImageMenu settings;
    settings.barText = "Beállítások";
    settings.create();
    EXPECT_GT(settings.barWidth(), 0);
    EXPECT_EQ(settings.itemWidth(),
              settings.barWidth() + fm.horizontalAdvance(QStringLiteral("Beállítások")) + 8 * fw + 15);
  }
  // The room for item images follows the mere existence of MENUIMAGE, whatever its value.
  EXPECT_EQ(rt::callFunction("IMAGEBOXSIZE").asInt(), 0);
  rt::publics::create("MENUIMAGE", rt::Value());
  EXPECT_EQ(ImageMenu::imageBoxSize(), 16);
  EXPECT_EQ(rt::callFunction("IMAGEBOXSIZE").asInt(), 16);
  rt::publics::release("MENUIMAGE");
  EXPECT_EQ(ImageMenu::imageBoxSize(), 0);
}

TEST(MenuImage, PaintsSideBarAndHighlight) {
  app();
  ImageMenu m;
  m.barText = "Beállítások";
  m.create();
  m.addItem("~Nyomtató választás", rt::Value());
  m.addItem("", rt::Value(), menu::Separator);
  m.addItem("~Betűméret\tCtrl+B", rt::Value(), 0, menu::Disabled);
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::darkGreen);
  MenuItem withImage{"~Képes", {}, 0, menu::Checked, nullptr, img};
  m.addItem(withImage);
  m.qmenu()->popup(QPoint(100, 100));
  m.qmenu()->setActiveAction(m.qmenu()->actions()[0]);
  QImage shot = m.qmenu()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Left edge: the side bar; the first item's highlight; the page colour elsewhere.
  EXPECT_EQ(shot.pixelColor(1, shot.height() / 2), m.selColor);
  QRect first = m.qmenu()->actionGeometry(m.qmenu()->actions()[0]);
  EXPECT_GE(first.left(), m.barWidth());
  EXPECT_EQ(shot.pixelColor(first.right() - 8, first.center().y() + 3), m.selColor);
  QRect last = m.qmenu()->actionGeometry(m.qmenu()->actions()[3]);
  EXPECT_EQ(shot.pixelColor(last.left() + 12, last.center().y()), QColor(Qt::darkGreen));
  EXPECT_EQ(shot.pixelColor(shot.width() - 2, 2), QColor(245, 245, 255));
  if (!test::pngDir().empty()) shot.save(QString::fromStdString(test::pngDir() + "/image_menu.png"));
  m.close();
}

}  // namespace
