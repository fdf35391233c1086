#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"

using namespace vab;
using namespace vab::gui;

namespace {

QApplication& app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static int argc = 1;
  static char name[] = "vab_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

rt::BlockPtr block(std::function<rt::Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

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
      {"down inside page", &Browse::down, 2, 2, 0},
      {"page down keeps the cursor row", &Browse::pageDown, 12, 2, 10},
      {"up", &Browse::up, 11, 1, 0},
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

}  // namespace
