#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"

using namespace vab;
using namespace vab::gui;
using vab::gui::test::app;

namespace {

rt::BlockPtr block(std::function<rt::Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

// The grid's mouse, wheel and key handling queues its moves for the owner task (here the main
// task): one turn of the owner's loop runs them.
void ownerTurn() { EXPECT_EQ(nextEvent(0).code, ev::None); }

// A table of `size` rows whose row n holds n: the browse must never read more than it shows.
struct Synthetic {
  long size;
  long pos = 1;
  long reads = 0;  // data-block calls

  BrowseSource source() {
    BrowseSource s;
    s.skipBlock = block([this](rt::Args a) {
      long want = static_cast<long>(a[1].asInt());
      long to = std::clamp(pos + want, 1L, std::max(size, 1L));
      long moved = to - pos;
      pos = to;
      return rt::Value(moved);
    });
    s.goTopBlock = block([this](rt::Args) { pos = 1; return rt::Value(); });
    s.goBottomBlock = block([this](rt::Args) { pos = std::max(size, 1L); return rt::Value(); });
    s.posBlock = block([this](rt::Args) { return rt::Value(pos); });
    s.lastPosBlock = block([this](rt::Args) { return rt::Value(size); });
    s.goPosBlock = block([this](rt::Args a) { pos = std::clamp<long>(static_cast<long>(a[1].asInt()), 1, size); return rt::Value(); });
    return s;
  }
  rt::BlockPtr value() {
    return block([this](rt::Args) { ++reads; return rt::Value(pos); });
  }
};

struct BrowseFixture : ::testing::Test {
  void make(long size, int rows = 10) {
    app();
    data = std::make_unique<Synthetic>(Synthetic{size});
    b = std::make_unique<Browse>();
    b->widget()->resize(400, 300);
    b->setRowCount(rows);
    b->setSource(data->source());
    BrowseColumn c;
    c.heading = "Sor";
    c.width = 8;
    c.dataBlock = data->value();
    b->addColumn(c);
    b->goTop();
  }
  // The cursor row shows the row the source stands on.
  void expectInStep() {
    ASSERT_GE(b->rowPos(), 1);
    ASSERT_LE(b->rowPos(), b->filledRows());
    EXPECT_EQ(b->cellValue(b->rowPos(), 1).asInt(), data->pos);
  }
  std::unique_ptr<Synthetic> data;
  std::unique_ptr<Browse> b;
};

TEST_F(BrowseFixture, BrowseMillionRowsReadsOnlyVisibleRows) {
  make(1'000'000, 10);
  EXPECT_EQ(data->reads, 10);
  expectInStep();

  struct Move {
    const char* name;
    void (Browse::*op)();
    long pos;     // where the source stands afterwards
    int rowPos;   // where the cursor is
    long maxReads;
  };
  const Move moves[] = {
      // A move inside the page reads the row it lands on (to see that it is the row shown).
      {"down inside page", &Browse::down, 2, 2, 1},
      {"page down keeps the cursor row", &Browse::pageDown, 12, 2, 10},
      {"up", &Browse::up, 11, 1, 1},
      {"up scrolls", &Browse::up, 10, 1, 1},
      {"page up", &Browse::pageUp, 1, 1, 10},
      {"bottom", &Browse::goBottom, 1'000'000, 10, 10},
      {"page up from bottom", &Browse::pageUp, 999'990, 10, 10},
      {"down", &Browse::down, 999'991, 10, 1},
      {"top", &Browse::goTop, 1, 1, 10},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    long before = data->reads;
    (b.get()->*m.op)();
    b->stabilize();
    EXPECT_EQ(data->pos, m.pos);
    EXPECT_EQ(b->rowPos(), m.rowPos);
    EXPECT_LE(data->reads - before, m.maxReads);
    EXPECT_EQ(b->filledRows(), 10);
    expectInStep();
  }
  // The page around the bottom holds the last ten rows in order.
  b->goBottom();
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(b->cellText(r, 1), std::to_string(999'990 + r));
  EXPECT_LT(data->reads, 200);
}

TEST_F(BrowseFixture, BrowseHitsTopAndBottom) {
  make(1'000'000, 10);
  b->up();
  EXPECT_TRUE(b->hitTop());
  b->pageUp();
  EXPECT_TRUE(b->hitTop());
  EXPECT_EQ(data->pos, 1);
  b->down();
  EXPECT_FALSE(b->hitTop());
  b->goBottom();
  long reads = data->reads;
  b->down();
  EXPECT_TRUE(b->hitBottom());
  b->pageDown();
  EXPECT_TRUE(b->hitBottom());
  EXPECT_EQ(data->reads, reads);
  EXPECT_EQ(data->pos, 1'000'000);
  expectInStep();
}

// A page move that runs out of rows fills the page from above and keeps the source in step.
TEST_F(BrowseFixture, BrowseShortLastPageFillsFromAbove) {
  make(25, 10);
  b->pageDown();  // cursor on row 1 of 11..20
  EXPECT_EQ(data->pos, 11);
  b->pageDown();  // 21 is the target: the page shows 16..25
  EXPECT_EQ(data->pos, 21);
  EXPECT_EQ(b->cellText(1, 1), "16");
  EXPECT_EQ(b->cellText(10, 1), "25");
  EXPECT_EQ(b->rowPos(), 6);
  expectInStep();
  b->pageDown();
  EXPECT_EQ(data->pos, 25);
  expectInStep();
}

TEST_F(BrowseFixture, BrowseSourceSmallerThanPage) {
  make(4, 10);
  EXPECT_EQ(b->filledRows(), 4);
  b->goBottom();
  EXPECT_EQ(b->filledRows(), 4);
  EXPECT_EQ(b->rowPos(), 4);
  expectInStep();
  b->down();
  EXPECT_TRUE(b->hitBottom());

  make(0, 10);
  EXPECT_EQ(b->filledRows(), 0);
  EXPECT_EQ(data->reads, 0);
  b->down();
  EXPECT_TRUE(b->hitBottom());
}

TEST_F(BrowseFixture, BrowseRefreshRereadsWhatWasAsked) {
  make(1000, 10);
  b->down();
  b->down();
  long reads = data->reads;
  b->refreshCurrent();
  b->stabilize();
  EXPECT_EQ(data->reads, reads + 1);
  expectInStep();
  b->refreshAll();
  b->stabilize();
  EXPECT_EQ(data->reads, reads + 11);
  EXPECT_EQ(b->rowPos(), 3);
  expectInStep();
}

rt::BlockPtr constant(rt::Value v) {
  return block([v](rt::Args) { return v; });
}

TEST(BrowseColumns, WidthsAndPicturesInCellTexts) {
  app();
  Browse b;
  b.widget()->resize(600, 200);
  b.setRowCount(3);
  Synthetic data{3};
  b.setSource(data.source());
  struct Case {
    const char* heading;
    int width;
    std::string picture;
    rt::Value value;
    std::string text;
  };
  const Case cases[] = {
      {"Összeg", 10, "999,999.99", rt::Value(1234.5, 1), "  1,234.50"},
      {"Negatív", 10, "999,999.99", rt::Value(-12.25, 2), "    -12.25"},
      {"Kód", 5, "@!", rt::Value("abc"), "ABC"},
      {"Megnevezés", 0, "", rt::Value("x"), "x"},
      {"Darab", 4, "", rt::Value(7.0, 2), "7.00"},
      {"Dátum", 10, "", rt::Value(rt::Date::fromYmd(2026, 12, 17)), "2026.12.17"},
      {"Üres", 10, "@Z 999,999.99", rt::Value(0.0, 2), "          "},
      {"Aktív", 1, "", rt::Value(true), "T"},
  };
  for (const Case& c : cases) {
    BrowseColumn col;
    col.heading = c.heading;
    col.width = c.width;
    col.picture = c.picture;
    col.dataBlock = constant(c.value);
    b.addColumn(col);
  }
  b.goTop();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].heading);
    EXPECT_EQ(b.cellText(1, i + 1), cases[i].text);
    EXPECT_EQ(b.headingText(i + 1), cases[i].heading);
  }
  // Widths count characters of the grid font: the heading sets a width of 0 ("Megnevezés" is
  // ten characters, as wide as the width-10 column), and no heading is cut where its letters
  // are wider than the digits counted (3 pixels of room each side).
  QFontMetrics fm(b.font());
  int cw = fm.horizontalAdvance(QLatin1Char('0'));
  EXPECT_EQ(b.columnPixelWidth(1) - b.columnPixelWidth(3), 5 * cw);
  EXPECT_EQ(b.columnPixelWidth(4), std::max(b.columnPixelWidth(1), fm.horizontalAdvance(QString("Megnevezés")) + 6));
  b.getColumn(2)->widthPixels = 33;
  b.configure();
  EXPECT_EQ(b.columnPixelWidth(2), 33);
}

TEST(BrowseColumns, ColorBlocksPerCellAndPerRow) {
  app();
  Browse b;
  b.widget()->resize(400, 300);
  b.setRowCount(4);
  Synthetic data{100};
  b.setSource(data.source());
  BrowseColumn num;
  num.dataBlock = data.value();
  // Even rows in entry 3 (entry 4 under the cursor).
  num.colorBlock = block([](rt::Args a) {
    return a[1].asInt() % 2 == 0 ? rt::Value::array({3, 4}) : rt::Value::array({1, 2});
  });
  b.addColumn(num);
  BrowseColumn plain;
  plain.dataBlock = constant("x");
  b.addColumn(plain);
  b.setRowColorBlock(block([&data](rt::Args) { return data.pos == 3 ? rt::Value(5) : rt::Value(); }));
  b.goTop();
  EXPECT_EQ(b.cellColorIndex(1, 1), 2);  // the cursor cell, odd row
  EXPECT_EQ(b.cellColorIndex(2, 1), 3);
  EXPECT_EQ(b.cellColorIndex(3, 1), 1);
  EXPECT_EQ(b.cellColorIndex(3, 2), 5);  // the row colour where the column has none
  EXPECT_EQ(b.cellColorIndex(2, 2), 1);
  b.down();
  EXPECT_EQ(b.cellColorIndex(2, 1), 4);
  EXPECT_EQ(b.cellColorIndex(1, 1), 1);
  // An index beyond the table is held to it.
  b.setColors({{Qt::black, Qt::white}, {Qt::white, Qt::blue}});
  EXPECT_EQ(b.cellColorIndex(2, 1), 2);
}

TEST(BrowseColumns, FrozenColumnStaysWhileScrollingRight) {
  app();
  Browse b;
  b.widget()->resize(300, 200);
  b.setRowCount(3);
  Synthetic data{10};
  b.setSource(data.source());
  for (int i = 1; i <= 12; ++i) {
    BrowseColumn c;
    c.heading = "Oszlop" + std::to_string(i);
    c.width = 10;
    c.dataBlock = constant(i);
    b.addColumn(c);
  }
  b.setLeftFrozen(1);
  b.goTop();
  EXPECT_EQ(b.leftVisible(), 2);
  for (int i = 0; i < 11; ++i) b.right();
  EXPECT_EQ(b.colPos(), 12);
  EXPECT_GT(b.leftVisible(), 2);
  EXPECT_EQ(b.leftFrozen(), 1);
  b.left();
  EXPECT_EQ(b.colPos(), 11);
  b.setColPos(1);  // the frozen column is reachable without scrolling back
  EXPECT_GT(b.leftVisible(), 2);
  b.setColPos(2);
  EXPECT_EQ(b.leftVisible(), 2);
}

// The grid's own mouse and key handling, outside a window (notices go to the sink).
TEST_F(BrowseFixture, BrowseMouseAndKeysMoveTheCursor) {
  make(1000, 8);
  b->widget()->resize(400, 400);
  b->widget()->show();
  std::vector<std::pair<BrowseNotice, int>> notices;
  b->setNoticeSink([&](BrowseNotice n, const rt::Value& mp1, const rt::Value&) {
    notices.emplace_back(n, static_cast<int>(mp1.numberOr(0)));
  });
  QWidget* vp = static_cast<QAbstractScrollArea*>(b->widget())->viewport();
  QFontMetrics fm(b->font());
  int head = fm.height() + 6, rowH = fm.height() + 4;
  auto click = [&](QEvent::Type t, int y) {
    QPointF at(10, y);
    QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  };
  click(QEvent::MouseButtonPress, head + 3 * rowH + 2);  // row 4
  EXPECT_EQ(b->rowPos(), 1);  // not yet: the owner moves
  ownerTurn();
  EXPECT_EQ(b->rowPos(), 4);
  expectInStep();
  click(QEvent::MouseButtonDblClick, head + 3 * rowH + 2);
  ownerTurn();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, BrowseNotice::ItemSelected);
  EXPECT_EQ(notices[0].second, 4);
  click(QEvent::MouseButtonPress, 3);  // the heading
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].first, BrowseNotice::HeaderClicked);
  EXPECT_EQ(notices[1].second, 1);

  QWheelEvent wheel(QPointF(10, 40), vp->mapToGlobal(QPointF(10, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vp, &wheel);
  ownerTurn();
  EXPECT_EQ(data->pos, 7);  // three rows down
  expectInStep();

  auto key = [&](int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, qtKey, m, text);
    QApplication::sendEvent(b->widget(), &e);
    ownerTurn();
  };
  key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(data->pos, 1000);
  key(Qt::Key_Up);
  EXPECT_EQ(data->pos, 999);
  expectInStep();
  key(Qt::Key_F, Qt::NoModifier, "f");  // no edit block: not the grid's key
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[2].first, BrowseNotice::KeyNotHandled);
  EXPECT_EQ(notices[2].second, 'f');
  // With an edit block, Enter and characters start the edit on the current cell.
  std::vector<int> edits;
  b->setCellEditBlock(block([&](rt::Args a) {
    edits.push_back(static_cast<int>(a[1].asInt()));
    EXPECT_EQ(data->pos, 999);
    return rt::Value(key::Enter);
  }));
  key(Qt::Key_Return);
  key(Qt::Key_7, Qt::NoModifier, "7");
  EXPECT_EQ(edits, (std::vector<int>{key::Enter, '7'}));
  EXPECT_EQ(notices.size(), 3u);
}

// In a window of a function thread: keys go through the owner's queue, the data block runs
// with the owner task current, and a heading click and a pick reach the owner's loop.
TEST(BrowseControlTest, BrowseEventsReachTheOwnerTask) {
  app();
  Synthetic data{1'000'000};
  rt::Task* owner = nullptr;
  bool foreignRead = false;
  std::shared_ptr<BrowseControl> brw;
  int picked = 0;
  long pickedPos = 0;
  int headerCol = 0;
  bool ready = false;
  auto t = test::startThread([&] {
    owner = &rt::currentTask();
    auto win = Window::createDialog("Tételek", {100, 100}, {420, 320});
    brw = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {420, 320});
    Browse& b = brw->browse();
    b.setSource(data.source());
    BrowseColumn c;
    c.heading = "Sor";
    c.width = 9;
    c.dataBlock = block([&](rt::Args) {
      if (&rt::currentTask() != owner) foreignRead = true;
      return rt::Value(data.pos);
    });
    b.addColumn(c);
    b.setRowCount(10);
    b.goTop();
    win->show();
    brw->setFocus();
    ready = true;
    for (;;) {
      Event e = nextEvent(5000);
      if (e.code == ev::None) break;
      if (e.code == brw::HeaderClick) headerCol = static_cast<int>(e.mp1.asInt());
      if (e.code == ev::ItemSelected && e.target == brw) {
        picked = static_cast<int>(e.mp1.asInt());
        pickedPos = data.pos;
        break;
      }
      dispatchEvent(e);
    }
    win->destroy();
  });
  ASSERT_TRUE(test::pumpUntil([&] { return ready; }));
  // Moves from the main task: the blocks still run as the owner.
  {
    rt::Task other("other");
    rt::TaskScope ts(other);
    brw->browse().pageDown();
  }
  EXPECT_FALSE(foreignRead);
  test::sendKey(brw, key::Down);
  test::sendKey(brw, key::Down);
  test::sendKey(brw, key::ctrl(key::PgDn));
  test::sendKey(brw, key::Up);
  ASSERT_TRUE(test::pumpUntil([&] { return data.pos == 999'999; }));
  QWidget* vp = static_cast<QAbstractScrollArea*>(brw->widget())->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 3), vp->mapToGlobal(QPointF(5, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
  test::sendKey(brw, key::Enter);
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(headerCol, 1);
  EXPECT_EQ(picked, brw->browse().rowPos());
  EXPECT_EQ(picked, 9);
  EXPECT_EQ(pickedPos, 999'999);
  EXPECT_FALSE(foreignRead);
  EXPECT_LT(data.reads, 100);
}

// Painting, the mouse, the wheel and the scroll bar never run the owner's blocks on the GUI
// thread's own stack: they run in the owner's fiber, so a wait inside one (a lock retry) yields
// as anywhere in that thread, and a quit raised in one ends that thread.
TEST(BrowseControlTest, BlocksRunInTheOwnersFiberWhateverAsksForRows) {
  app();
  struct Quit : std::exception {
    const char* what() const noexcept override { return "quit"; }
  };
  Synthetic data{1000};
  int number = 0;
  std::vector<std::string> outside;  // blocks that ran elsewhere
  bool quitNext = false;
  long rowsDone = 0;  // rows read to the end: the owner waits for input again after a move's read
  std::shared_ptr<BrowseControl> brw;
  bool ready = false;
  auto t = test::startThread([&] {
    number = threadNumber();
    auto mine = [&](const char* what) {
      if (!inFiber() || threadNumber() != number) outside.push_back(what);
    };
    auto win = Window::createDialog("Készlet", {100, 100}, {420, 320});
    brw = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {420, 320});
    Browse& b = brw->browse();
    BrowseSource src = data.source();
    rt::BlockPtr skip = src.skipBlock;
    src.skipBlock = block([&, skip](rt::Args a) {
      mine("skip");
      return (*skip)(a[1]);
    });
    b.setSource(src);
    BrowseColumn c;
    c.heading = "Sor";
    c.width = 9;
    c.dataBlock = block([&](rt::Args) {
      mine("data");
      ++data.reads;
      sleep(1);  // a wait, as a record-lock retry makes
      if (quitNext) throw Quit();
      return rt::Value(data.pos);
    });
    c.colorBlock = block([&](rt::Args) {
      mine("colour");
      ++rowsDone;
      return rt::Value(1);
    });
    b.addColumn(c);
    b.setRowCount(10);
    b.goTop();
    win->show();
    ready = true;
    for (;;) dispatchEvent(nextEvent());
  });
  ASSERT_TRUE(test::pumpUntil([&] { return ready; }));
  Browse& b = brw->browse();
  QAbstractScrollArea* area = static_cast<QAbstractScrollArea*>(brw->widget());
  QWidget* vp = area->viewport();
  long reads = data.reads;
  // A repaint after a refresh: painting shows what it has and asks the owner to read.
  b.refreshAll();
  vp->repaint();
  ASSERT_TRUE(test::pumpUntil([&] { return data.reads >= reads + 10 && b.filledRows() == 10; }));
  // A click on row 4, the wheel, a scroll-bar step.
  QFontMetrics fm(b.font());
  QPointF at(10, fm.height() + 6 + 3 * (fm.height() + 4) + 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Each move reads the row it lands on; input that comes while a block waits is not taken.
  long done = rowsDone;
  QApplication::sendEvent(vp, &press);
  ASSERT_TRUE(test::pumpUntil([&] { return data.pos == 4 && rowsDone > done; }));
  QWheelEvent wheel(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  done = rowsDone;
  QApplication::sendEvent(vp, &wheel);
  ASSERT_TRUE(test::pumpUntil([&] { return data.pos == 7 && rowsDone >= done + 3; }));
  area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_TRUE(test::pumpUntil([&] { return data.pos == 17; }));
  EXPECT_EQ(b.rowPos(), 7);
  EXPECT_TRUE(outside.empty()) << outside.front();
  // A quit raised while the owner reads for a repaint ends the owner's thread, not the program,
  // and nobody swallows it.
  quitNext = true;
  b.refreshAll();
  vp->repaint();
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "quit");
  EXPECT_TRUE(outside.empty());
}

// Enter on an empty browse picks nothing, as a double click on no row does.
TEST_F(BrowseFixture, BrowseEnterOnAnEmptySourcePicksNothing) {
  make(0, 10);
  int picks = 0;
  b->setNoticeSink([&](BrowseNotice n, const rt::Value&, const rt::Value&) { picks += n == BrowseNotice::ItemSelected; });
  EXPECT_TRUE(b->handleKey(key::Enter));
  EXPECT_EQ(picks, 0);
  make(3, 10);
  b->setNoticeSink([&](BrowseNotice n, const rt::Value&, const rt::Value&) { picks += n == BrowseNotice::ItemSelected; });
  EXPECT_TRUE(b->handleKey(key::Enter));
  EXPECT_EQ(picks, 1);
}

TEST(BrowseControlTest, BrowsePngOfAWindow) {
  app();
  Synthetic data{50};
  auto win = Window::createDialog("Cikkek", {50, 50}, {520, 300});
  auto brw = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {520, 300});
  Browse& b = brw->browse();
  b.setSource(data.source());
  BrowseColumn code;
  code.heading = "Kód";
  code.footing = "Össz.";
  code.width = 6;
  code.dataBlock = data.value();
  code.colorBlock = block([](rt::Args a) { return a[1].asInt() % 3 == 0 ? rt::Value::array({3, 4}) : rt::Value(); });
  b.addColumn(code);
  BrowseColumn name;
  name.heading = "Megnevezés;(magyarul)";
  name.width = 20;
  name.dataBlock = block([&](rt::Args) { return rt::Value("Árvíztűrő " + std::to_string(data.pos)); });
  b.addColumn(name);
  BrowseColumn amount;
  amount.heading = "Összeg";
  amount.footing = "123,456.00";
  amount.width = 12;
  amount.picture = "999,999.99";
  amount.dataBlock = block([&](rt::Args) { return rt::Value(data.pos * 1234.5, 2); });
  b.addColumn(amount);
  b.setLeftFrozen(1);
  win->show();
  b.goTop();
  b.down();
  b.right();
  EXPECT_GT(b.filledRows(), 5);
  std::string dir = (QDir::tempPath() + "/vab_brw_png_" + QString::number(QCoreApplication::applicationPid())).toStdString();
  QDir().mkpath(QString::fromStdString(dir));
  std::string path = dir + "/browse.png";
  ASSERT_TRUE(test::savePng(*win, path));
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 520);
  // The cursor cell is painted in the cursor colour somewhere in the picture.
  QColor cursorBg = b.colors()[1].bg;
  bool found = false;
  for (int y = 0; y < img.height() && !found; y += 2)
    for (int x = 0; x < img.width() && !found; x += 2) found = img.pixelColor(x, y) == cursorBg;
  EXPECT_TRUE(found);
  if (!test::pngDir().empty()) test::savePng(*win, test::pngDir() + "/browse.png");
  QDir(QString::fromStdString(dir)).removeRecursively();
  win->destroy();
}

// The vertical bar follows the ordinal position; dragging its thumb goes there.
TEST_F(BrowseFixture, BrowseScrollBarFollowsPosition) {
  make(1'000'000, 10);
  b->widget()->show();
  QScrollBar* v = static_cast<QAbstractScrollArea*>(b->widget())->verticalScrollBar();
  EXPECT_EQ(v->value(), 0);
  b->goBottom();
  EXPECT_EQ(v->value(), v->maximum());
  EXPECT_EQ(v->maximum(), 1000);  // a thousand steps whatever the size
  long reads = data->reads;
  v->setSliderPosition(500);
  ownerTurn();
  EXPECT_NEAR(data->pos, 500'000, 1000);
  EXPECT_LE(data->reads - reads, 10);
  expectInStep();
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ownerTurn();
  expectInStep();
  v->triggerAction(QAbstractSlider::SliderToMinimum);
  ownerTurn();
  EXPECT_EQ(data->pos, 1);
  expectInStep();
}

TEST_F(BrowseFixture, BrowseColumnResizeByDraggingAndHeadingDoubleClick) {
  make(100, 5);
  BrowseColumn second;
  second.heading = "Második";
  second.width = 10;
  second.dataBlock = constant("y");
  b->addColumn(second);
  b->widget()->resize(500, 300);
  b->widget()->show();
  std::vector<std::pair<int, int>> heads;
  b->setNoticeSink([&](BrowseNotice n, const rt::Value& mp1, const rt::Value& mp2) {
    if (n == BrowseNotice::HeaderClicked) heads.emplace_back(static_cast<int>(mp1.asInt()), static_cast<int>(mp2.asInt()));
  });
  QWidget* vp = static_cast<QAbstractScrollArea*>(b->widget())->viewport();
  auto mouse = [&](QEvent::Type t, int x, int y, Qt::MouseButtons held) {
    QPointF at(x, y);
    QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  };
  int w1 = b->columnPixelWidth(1);
  mouse(QEvent::MouseButtonPress, w1, 4, Qt::LeftButton);
  mouse(QEvent::MouseMove, w1 + 30, 4, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, w1 + 30, 4, Qt::NoButton);
  EXPECT_EQ(b->columnPixelWidth(1), w1 + 30);
  EXPECT_EQ(b->getColumn(1)->widthPixels, w1 + 30);
  EXPECT_TRUE(heads.empty());  // a drag is no click
  // The second column moved with the border; its cell is where the painting puts it.
  QRect cell = b->cellRect(1, 2);
  EXPECT_EQ(cell.left() - vp->geometry().left(), w1 + 30);
  mouse(QEvent::MouseButtonDblClick, w1 + 60, 4, Qt::LeftButton);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0], std::make_pair(2, 2));

  // Hit tests in the coordinates the control's mouse events carry (y up from the bottom).
  int h = vp->height();
  QRect c32 = cell.translated(-vp->geometry().topLeft());  // row 1, column 2 in the area
  auto hit = b->hitTest({double(c32.center().x()), double(h - c32.center().y())});
  EXPECT_EQ(hit.area, Browse::Hit::Data);
  EXPECT_EQ(hit.row, 1);
  EXPECT_EQ(hit.col, 2);
  hit = b->hitTest({5, double(h - 3)});
  EXPECT_EQ(hit.area, Browse::Hit::Heading);
  EXPECT_EQ(hit.col, 1);
  hit = b->hitTest({double(vp->width() - 2), double(h - c32.center().y())});
  EXPECT_EQ(hit.area, Browse::Hit::Data);
  EXPECT_EQ(hit.col, 0);
  hit = b->hitTest({5, 1});  // below the last filled row
  EXPECT_EQ(hit.area, Browse::Hit::None);
}

// A block fault in the grid's own mouse handling stays there; a browse that outlives its owner
// task keeps what it shows and runs no block.
TEST(BrowseControlTest, BrowseSurvivesFaultsAndItsOwnersEnd) {
  app();
  Synthetic data{100};
  std::unique_ptr<Browse> b;
  auto t = test::startThread([&] {
    b = std::make_unique<Browse>();
    b->widget()->resize(300, 200);
    b->setRowCount(4);
    b->setSource(data.source());
    BrowseColumn c;
    c.dataBlock = block([&](rt::Args) {
      ++data.reads;
      if (data.pos == 6) rt::throwError(rt::makeError(rt::EG_READ, "read", "Read error"));
      return rt::Value(data.pos);
    });
    b->addColumn(c);
    b->goTop();
  });
  ASSERT_TRUE(test::waitThreadEnd(*t));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->ownerTask(), nullptr);
  EXPECT_EQ(b->filledRows(), 4);
  // A column added now has no colours read for it: its cells take the table's defaults.
  BrowseColumn late;
  late.dataBlock = constant(1);
  b->addColumn(late);
  for (int r = 1; r <= 4; ++r)
    for (int col = 1; col <= 2; ++col) EXPECT_GE(b->cellColorIndex(r, col), 1) << r << "," << col;
  EXPECT_FALSE(b->widget()->grab().isNull());
  long reads = data.reads;
  b->goBottom();
  b->down();
  EXPECT_FALSE(b->stabilize());
  EXPECT_EQ(data.reads, reads);
  EXPECT_EQ(b->filledRows(), 4);
  EXPECT_EQ(b->cellText(1, 1), "1");

  // The same block in a live task: the wheel reaches the faulty row without leaving Qt.
  Synthetic live{100};
  Browse g;
  g.widget()->resize(300, 200);
  g.setRowCount(4);
  g.setSource(live.source());
  BrowseColumn c;
  c.dataBlock = block([&](rt::Args) {
    if (live.pos == 6) rt::throwError(rt::makeError(rt::EG_READ, "read", "Read error"));
    return rt::Value(live.pos);
  });
  g.addColumn(c);
  g.goTop();
  g.widget()->show();
  QWidget* vp = static_cast<QAbstractScrollArea*>(g.widget())->viewport();
  QWheelEvent wheel(QPointF(10, 40), vp->mapToGlobal(QPointF(10, 40)), QPoint(), QPoint(0, -240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vp, &wheel);
  ownerTurn();
  // Business code moving there sees the fault.
  g.goTop();
  for (int i = 0; i < 4; ++i) g.down();
  EXPECT_EQ(live.pos, 5);
  EXPECT_THROW(g.down(), rt::RuntimeError);
  // The source went back to the cursor row, and the page is whole.
  EXPECT_EQ(live.pos, 5);
  EXPECT_EQ(g.rowPos(), 4);
  EXPECT_EQ(g.filledRows(), 4);
  EXPECT_EQ(g.cellValue(4, 1).asInt(), 5);
}

TEST_F(BrowseFixture, BrowseHeadingColourTooltipsAndRowHeight) {
  make(100, 0);  // rows from the widget's height
  b->widget()->resize(300, 300);
  b->widget()->show();
  b->refreshAll();
  b->stabilize();
  int rowsByFont = b->rowCount();
  b->setRowHeight(40);
  b->stabilize();
  EXPECT_LT(b->rowCount(), rowsByFont);
  EXPECT_EQ(b->filledRows(), b->rowCount());
  EXPECT_EQ(b->cellRect(2, 1).height(), 40);
  expectInStep();

  auto col = b->getColumn(1);
  col->headingColor = 0x0000C0;  // red in the runtime's RGB numbering (R + G*256 + B*65536)
  col->headingTooltip = "Rendezés";
  col->dataTooltip = "Enter: választás";
  b->configure();
  QImage shot = b->widget()->grab().toImage();
  QWidget* vp = static_cast<QAbstractScrollArea*>(b->widget())->viewport();
  EXPECT_EQ(shot.pixelColor(vp->geometry().left() + 2, vp->geometry().top() + 2), QColor(0xC0, 0, 0));
  QHelpEvent head(QEvent::ToolTip, QPoint(5, 3), vp->mapToGlobal(QPoint(5, 3)));
  QApplication::sendEvent(vp, &head);
  EXPECT_EQ(QToolTip::text().toStdString(), "Rendezés");
  QPoint inData = b->cellRect(2, 1).center() - vp->geometry().topLeft();
  QHelpEvent data(QEvent::ToolTip, inData, vp->mapToGlobal(inData));
  QApplication::sendEvent(vp, &data);
  EXPECT_EQ(QToolTip::text().toStdString(), "Enter: választás");
}

// Keys the grid does not use keep their usual meaning: Tab goes on to the next control.
TEST(BrowseControlTest, BrowseTabMovesTheFocusOn) {
  app();
  Synthetic d1{10}, d2{10};
  auto win = Window::createDialog("Két lista", {50, 50}, {400, 300});
  auto first = makeControl<BrowseControl>(win->drawingArea(), {0, 150}, {400, 150});
  auto second = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {400, 150});
  for (auto [c, d] : {std::pair{first, &d1}, std::pair{second, &d2}}) {
    c->browse().setSource(d->source());
    BrowseColumn col;
    col.dataBlock = d->value();
    c->browse().addColumn(col);
    c->browse().goTop();
  }
  win->show();
  win->widget()->activateWindow();
  QApplication::setActiveWindow(win->widget());
  ASSERT_TRUE(first->setFocus());
  ASSERT_TRUE(test::pumpUntil([&] { return first->hasFocus(); }, 2000));
  test::sendKey(first, key::Down);
  test::sendKey(first, key::Tab);
  // The main task's loop: take the keys and hand them back.
  while (pendingEvents()) dispatchEvent(nextEvent(0));
  ASSERT_TRUE(test::pumpUntil([&] { return second->hasFocus(); }, 2000));
  EXPECT_EQ(d1.pos, 2);
  EXPECT_EQ(d2.pos, 1);
  win->destroy();
}

// The grid and its columns by name, as compiled texts and generic code reach them.
TEST(BrowseControlTest, BrowseMembersAndMethodsByName) {
  app();
  Synthetic d{1000};
  auto win = Window::createDialog("Név szerint", {0, 0}, {400, 300});
  auto c = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {400, 300});
  c->browse().setRowCount(10);
  rt::Value src = rt::Value(d.source().skipBlock);
  c->setMember("skipBlock", src);
  c->setMember("goTopBlock", rt::Value(d.source().goTopBlock));
  c->setMember("goBottomBlock", rt::Value(d.source().goBottomBlock));
  BrowseColumn col;
  col.heading = "Sor";
  col.dataBlock = d.value();
  c->browse().addColumn(col);
  auto call = [&](const char* m, std::vector<rt::Value> args = {}) {
    return c->callMethod(m, rt::Args(std::span<rt::Value>(args)));
  };
  call("goTop");
  call("down");
  call("pageDown");
  EXPECT_EQ(c->getMember("rowPos").asInt(), 2);
  EXPECT_EQ(d.pos, 12);
  call("goBottom");
  call("forceStable");
  EXPECT_EQ(d.pos, 1000);
  EXPECT_EQ(c->getMember("rowPos").asInt(), 10);
  call("down");
  EXPECT_TRUE(c->getMember("hitBottom").asLogical());
  EXPECT_EQ(c->getMember("colCount").asInt(), 1);
  EXPECT_TRUE(c->getMember("skipBlock").isBlock());
  // Through the column object: a picture change shows after the next stabilize.
  rt::Value column = call("getColumn", {1});
  ASSERT_TRUE(column.isObject());
  EXPECT_EQ(column.asObject()->getMember("heading").asString(), "Sor");
  column.asObject()->setMember("picture", rt::Value("@Z 9,999"));
  call("forceStable");
  EXPECT_EQ(c->browse().cellText(10, 1), "1,000");
  EXPECT_TRUE(call("getColumn", {5}).isNil());
  EXPECT_EQ(c->className(), "XbpBrowse");
  win->destroy();
}

// A column's data area: a control placed at its CellRect covers that cell of the grid, clicks
// beside it still reach the grid, it follows the column when columns scroll, and it goes with
// its column.
TEST(BrowseControlTest, BrowseDataAreaPlacesAChildOverACell) {
  app();
  Synthetic d{50};
  auto win = Window::createDialog("Cella", {0, 0}, {200, 300});
  win->show();
  auto c = makeControl<BrowseControl>(win->drawingArea(), {0, 0}, {200, 300});
  c->browse().setSource(d.source());
  for (const char* h : {"Egy", "Kettő", "Három"}) {
    BrowseColumn col;
    col.heading = h;
    col.width = 8;
    col.dataBlock = d.value();
    c->browse().addColumn(col);
  }
  c->browse().stabilize();
  QWidget* vp = c->browse().viewport();
  auto over = [&](int row, int col) {
    std::vector<rt::Value> arg{col};
    rt::Value column = c->callMethod("GetColumn", rt::Args(std::span<rt::Value>(arg)));
    arg = {row};
    rt::Value area = column.asObject()->getMember("DataArea");
    EXPECT_EQ(area.asObject()->className(), "XbpCellGroup");
    const rt::Value r = area.asObject()->callMethod("CellRect", rt::Args(std::span<rt::Value>(arg)));
    auto at = [&](size_t i) { return r.asArray()->at(i).numberOr(0); };
    auto field = makeControl<EntryField>(*std::dynamic_pointer_cast<Control>(area.asObject()), {at(1), at(2)},
                                         {at(3) - at(1), at(4) - at(2)});
    return std::pair{field, r};
  };
  struct Case {
    int row, col;
    bool panEnd;  // the grid scrolled to its last column first
  } cases[] = {{1, 1, false}, {3, 2, false}, {2, 3, true}};
  for (const Case& k : cases) {
    if (k.panEnd) {
      c->browse().panEnd();
      c->browse().stabilize();
    }
    auto [field, r] = over(k.row, k.col);
    EXPECT_EQ(field->widget()->parentWidget(), vp);
    EXPECT_EQ(field->widget()->geometry().translated(vp->geometry().topLeft()), c->browse().cellRect(k.row, k.col))
        << k.row << "," << k.col << " " << rt::debugString(r);
    field->destroy();
  }
  // A click beside the field is the grid's: row 4 becomes the cursor row.
  c->browse().panHome();
  c->browse().stabilize();
  auto [field, r] = over(1, 1);
  ASSERT_FALSE(field->widget()->geometry().isEmpty());
  const QPoint beside = c->browse().cellRect(4, 1).center() - vp->geometry().topLeft();
  QMouseEvent press(QEvent::MouseButtonPress, beside, vp->mapToGlobal(beside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, beside, vp->mapToGlobal(beside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &release);
  Event e;
  while ((e = nextEvent(0)).code != ev::None) dispatchEvent(e);
  c->browse().stabilize();
  EXPECT_EQ(c->browse().rowPos(), 4);
  // The column leaves: its area and the field on it go; a column in no control has none.
  auto gone = c->browse().getColumn(1);
  auto area = columnDataArea(gone);
  ASSERT_TRUE(area);
  c->browse().delColumn(1);
  EXPECT_TRUE(area->destroyed());
  EXPECT_TRUE(field->destroyed());
  EXPECT_EQ(columnDataArea(gone), nullptr);
  EXPECT_EQ(columnDataArea(std::make_shared<BrowseColumn>()), nullptr);
  win->destroy();
}

}  // namespace
