// The price grid's rounding modes, the margin/price recalculation after a cell edit, and the
// deletion of one price list, on the shared price table (a row another workstation holds stays)
// and on the grid's own work table.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/grid_rounding.h"
#include "master/prices/price_grid.h"
#include "other_workstation.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

class GridRoundingTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("gridround");
    makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
    openDataDir();
    std::filesystem::create_directories(dir_ / "WORK");
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(800, 2)}},
                           {{"ASZAM", Value("A-2")}, {"AAR1", Value::number(1000, 2)}, {"AAR4", Value::number(400, 2)},
                            {"AELSZAR", Value::number(800, 2)}},
                           {{"ASZAM", Value("A-3")}, {"AAR1", Value::number(50, 2)}},
                       });
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    purchase = table::workAreas().currentArea()->fieldPos("AELSZAR");
    grid = prices::makePriceGridTable("Teszt", false);
  }
  void TearDown() override {
    prices::dropPriceGridTable(grid);
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    closeDataDir();
  }

  table::WorkArea& row(const char* code, double w2, double w3) {
    table::WorkArea& w = *table::workAreas().area(grid.area);
    w.append();
    w.fieldPut(1, Value(code));
    w.fieldPut(2, Value::number(w2, 2));
    w.fieldPut(3, Value::number(w3, 2));
    table::workAreas().select(grid.area);
    return w;
  }

  prices::PriceGridTable grid;
  int purchase = 0;
  std::string workDirWas_;
};

TEST_F(GridRoundingTest, ModeNamesAndStepsWithoutBound) {
  const std::pair<int, const char*> names[] = {{4, "Egy tízezred"}, {3, "Egy ezred"}, {2, "Egy század"}, {1, "Egy tized"},
                                               {0, "Egész számra"}, {-1, "Tizes értékre"}, {-2, "Százas értékre"},
                                               {-3, "Ezres értékre"}, {-4, "Tízezres értékre"}, {5, ""}, {-5, ""}};
  for (const auto& [n, name] : names) EXPECT_EQ(rt::callFunction("KEREKNEV", {Value(n)}).stringOr("?"), name) << n;

  auto win = gui::Window::createDialog("Ártábla", {0, 0}, {400, 300});
  rt::registerFunction("GETLASTWIN1", [win](rt::Args) { return Value(rt::ObjectPtr(win)); });
  std::vector<Value> args{Value(1), Value(1), Value("Ártábla ")};
  std::vector<std::string> titles;
  for (int i = 0; i < 4; ++i) {
    rt::callFunction("KEREK_SET", rt::Args(std::span<Value>(args)));
    titles.push_back(win->title());
  }
  EXPECT_EQ(args[0].numberOr(0), 5);
  EXPECT_EQ(titles, (std::vector<std::string>{"Ártábla Egy század", "Ártábla Egy ezred", "Ártábla Egy tízezred", "Ártábla "}));
  args[1] = Value(-1);
  for (int i = 0; i < 7; ++i) rt::callFunction("KEREK_SET", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(args[0].numberOr(0), -2);
  EXPECT_EQ(win->title(), "Ártábla Százas értékre");
}

TEST_F(GridRoundingTest, AnEditedCellSetsTheOtherColumn) {
  const struct {
    const char* code;
    int column, mode;
    double w2, w3;  // the row after the edit was stored
    double wantW2, wantW3;
  } cases[] = {
      {"A-1", 1, 1, 1000, 0, 1000, 25},       // price over purchase 800
      {"A-1", 1, 1, 1100, 0, 1100, 37.5},     // not rounded
      {"A-1", 2, -2, 500, 30, 1000, 30},      // 1040 to hundreds
      {"A-1", 2, 1, 500, 12.34, 898.7, 12.34},
      {"A-1", 2, 1, 0, 30, 0, 30},            // no price: stays 0
      {"A-1", 1, 1, -100, 5, -100, 12.5},     // price I 1000 - 100 over 800
      {"A-2", 1, 1, -100, 5, -100, -62.5},    // price IV 400 - 100 over 800
      {"A-1", 2, 1, 500, -10, 500, -10},      // a negative margin changes nothing
      {"A-3", 1, 1, 60, 7, 60, 0},            // no purchase price: margin 0
      {"A-3", 2, 1, 60, 20, 0, 20},           // ... and a margin sets the price to 0
      {"A-1", 1, 1, 0.001, 7, 0.0, 7},        // nothing entered
  };
  for (const auto& c : cases) {
    table::WorkArea& w = row(c.code, c.w2, c.w3);
    EXPECT_TRUE(prices::ARHKSZAM(c.column, purchase, c.mode));
    EXPECT_DOUBLE_EQ(w.fieldGet(2).numberOr(-1), c.wantW2) << c.code << " " << c.column << " " << c.w2 << " " << c.w3;
    EXPECT_DOUBLE_EQ(w.fieldGet(3).numberOr(-1), c.wantW3) << c.code << " " << c.column << " " << c.w2 << " " << c.w3;
    EXPECT_EQ(table::workAreas().current(), grid.area);
  }
  table::WorkArea& w = row("A-1", 1000, 7);
  EXPECT_TRUE(rt::callFunction("ARHKSZAM", {Value(1), Value(0), Value(1)}).logicalOr(false));
  EXPECT_DOUBLE_EQ(w.fieldGet(3).numberOr(-1), 7);  // no purchase-price field: nothing
}

TEST_F(GridRoundingTest, DeletingAGridArticleTakesOnlyItsRowsAndKeepsThePlace) {
  const std::pair<const char*, int> rows[] = {{"A-1", 5}, {"A-10", 5}, {"A-1", 6}, {"A-1", 5}, {"A-2", 5}};
  table::WorkArea& w = *table::workAreas().area(grid.area);
  for (const auto& [code, rec] : rows) {
    w.append();
    w.fieldPut(1, Value(code));
    w.fieldPut(4, Value(rec));
  }
  w.setOrder(0);
  w.goTo(3);
  table::workAreas().select(grid.area);
  rt::callFunction("PARTARDEL", {Value("A-1"), Value(5)});
  EXPECT_EQ(w.recNo(), 3u);
  EXPECT_EQ(w.order(), 0);
  std::vector<uint32_t> deleted;
  for (uint32_t r = 1; r <= w.lastRec(); ++r) {
    w.goTo(r);
    if (w.deleted()) deleted.push_back(r);
  }
  EXPECT_EQ(deleted, (std::vector<uint32_t>{1, 4}));
}

// A price list goes whole (every article and last day of that partner and first day), but a
// row that another workstation holds stays in place.
TEST_F(GridRoundingTest, DeletingAPriceListLeavesARowHeldElsewhere) {
  struct P {
    int partner;
    const char* code;
    rt::Date from;
  };
  const P rows[] = {{1, "A-1", d(3, 1)}, {1, "A-2", d(3, 1)}, {1, "A-1", d(4, 1)}, {2, "A-1", d(3, 1)}, {1, "A-3", d(3, 1)}};
  std::vector<Row> seed;
  for (const P& p : rows)
    seed.push_back({{"PAPARTKOD", Value(p.partner)}, {"PACIKKSZ", Value(p.code)}, {"PAKEZDDAT", Value(p.from)},
                    {"PAVEGDAT", Value(p.from + 30)}});
  seedTable("PartAr", seed);
  OtherWorkstation other(data_ / "PARTAR.DBF", OtherWorkstation::Holds::Record, 5);
  ASSERT_TRUE(other.took());
  const Value partar = rt::publics::get("PartAr");
  ASSERT_TRUE(DBSELECT(partar, Value(false), Value(1)));
  prices::PARTARDEL(Value(1), Value(d(3, 1)));
  other.release();
  table::WorkArea& w = *table::workAreas().currentArea();
  std::vector<uint32_t> left;
  for (uint32_t r = 1; r <= w.lastRec(); ++r) {
    w.goTo(r);
    if (!w.deleted()) left.push_back(r);
    EXPECT_FALSE(w.isLocked(r)) << r;
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{3, 4, 5}));
}

}  // namespace
}  // namespace vab::testing
