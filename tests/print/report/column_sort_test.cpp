// Sorting a browse by its current column: the key of each kind of column, the progress window
// from 200 records, the index's own name in the work directory, and the index gone with its
// browse.
#include "print/report/column_sort.h"

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "print/lists/query_fixture.h"
#include "print/print_area_support.h"
#include "ui/browse/columns.h"
#include "ui/browse/kbrowse_registry.h"
#include "util/hungarian.h"

namespace vab::test {
namespace {

class ColumnSortTest : public QueryTest {
 protected:
  void SetUp() override {
    gui::test::app();
    QueryTest::SetUp();
    work_ = dir_ / "wrk";
    std::filesystem::create_directories(work_);
    rdrive_ = std::make_unique<StandIn>("RDRIVE", [this](rt::Args) { return Value(work_.string() + "/"); });
    mozi_ = std::make_unique<StandIn>("MOZIZ", [this](rt::Args a) {
      progress.push_back(a[1].stringOr("?") + (a[2].isString() ? " " + a[2].asString() : ""));
      return Value(false);
    });
    saved_ = browse::saveKBrowse();
  }
  void TearDown() override {
    if (grid_) grid_->destroy();
    grid_.reset();
    cols_.clear();
    browse::restoreKBrowse(saved_);
    mozi_.reset();
    rdrive_.reset();
    QueryTest::TearDown();
  }
  void records(int n) {
    std::vector<BaseRecord> recs;
    const char* names[] = {"delta", "Alfa", "charlie", "Bravo"};
    for (int i = 0; i < n; ++i) recs.push_back({names[i % 4], static_cast<double>(n - i), date(2024, 1, 1 + i % 28), i % 2 == 0});
    area_ = makeBase(recs);
  }
  // A browse of NEV, SZAM, DATUM, a computed text and a computed number column.
  void browseOn() {
    grid_ = std::make_shared<gui::BrowseControl>();
    auto add = [this](const Value& spec, std::function<Value()> value) {
      auto c = browse::newColumn(false);
      c->column()->dataBlock = rt::CodeBlock::fromFunction([value](rt::Args) { return value(); });
      c->xFldSpec = spec;
      c->adopt(grid_->browse().addColumn(*c->column()), grid_->browse());
      cols_.push_back(c);
    };
    auto field = [](int f) { return [f] { return table::workAreas().need("t").fieldGet(f); }; };
    add(Value(1), field(1));
    add(Value(2), field(2));
    add(Value(3), field(3));
    add(arr({Value("Fordított"), Value()}), [] {
      return Value(std::string(rt::rtrim(table::workAreas().need("t").fieldGet(1).stringOr(""))) + "x");
    });
    add(arr({Value("Dupla"), Value()}), [] { return Value::number(2 * table::workAreas().need("t").fieldGet(2).asNumber()); });
    browse::registerKBrowse(Value(rt::ObjectPtr(grid_)), Value());
  }
  Value columnList() {
    std::vector<Value> v;
    for (auto& c : cols_) v.push_back(c->xFldSpec);
    return arr(v);
  }
  std::vector<std::string> walk(int f) {
    std::vector<std::string> out;
    table::WorkArea& w = *table::workAreas().area(area_);
    for (w.goTop(); !w.eof(); w.skip()) out.push_back(std::string(rt::rtrim(w.fieldGet(f).stringOr("?"))));
    return out;
  }
  std::filesystem::path work_;
  std::vector<std::string> progress;
  std::shared_ptr<gui::BrowseControl> grid_;
  std::vector<std::shared_ptr<browse::BrowseColumnR>> cols_;
  int area_ = 0;

 private:
  std::unique_ptr<StandIn> rdrive_, mozi_;
  browse::KBrowseSlots saved_;
};

TEST_F(ColumnSortTest, EachKindOfColumnGetsItsKey) {
  records(8);
  browseOn();
  struct Case {
    int col;
    bool object;
    std::string key;
  } cases[] = {
      {1, false, "HUpper(NEV)"}, {2, false, "SZAM"}, {3, false, "DATUM"},
      {4, false, "SWS_Func(4)"}, {5, false, "SWS_Func(5)"},
      {4, true, "SWS_FuncH(4)"}, {5, true, "SWS_Func(5)"}, {1, true, "HUpper(NEV)"},
  };
  table::WorkArea& w = *table::workAreas().area(area_);
  for (auto& c : cases) {
    grid_->browse().setColPos(c.col == 1 ? 2 : 1);  // the column object decides, not the cursor
    if (!c.object) grid_->browse().setColPos(c.col);
    const std::string path = c.object ? SWSORT(Value(), Value(rt::ObjectPtr(cols_[static_cast<size_t>(c.col - 1)])))
                                      : SWSORT(Value("WS101010"), columnList());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(w.orderKey(), c.key) << c.col << c.object;
    EXPECT_EQ(std::filesystem::path(path).parent_path(), work_);
    EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with(c.object ? "TESZT" : "WS101010"));
  }
  EXPECT_TRUE(progress.empty());
}

TEST_F(ColumnSortTest, TheRowsFollowTheNewOrder) {
  records(4);
  browseOn();
  grid_->browse().setColPos(1);
  SWSORT(Value("WS1"), columnList());
  EXPECT_EQ(walk(1), (std::vector<std::string>{"Alfa", "Bravo", "charlie", "delta"}));
  SWSORT(Value(), Value(rt::ObjectPtr(cols_[3])));
  EXPECT_EQ(walk(1), (std::vector<std::string>{"Alfa", "Bravo", "charlie", "delta"}));
  SWSORT(Value(), Value(rt::ObjectPtr(cols_[4])));
  EXPECT_EQ(walk(1), (std::vector<std::string>{"Bravo", "charlie", "Alfa", "delta"}));
}

TEST_F(ColumnSortTest, TwoHundredRecordsShowTheProgressWindow) {
  records(199);
  browseOn();
  SWSORT(Value("WS1"), columnList());
  EXPECT_TRUE(progress.empty());
  table::workAreas().closeAll();
  std::filesystem::remove(dir_ / "TESZT.DBF");
  std::filesystem::remove(dir_ / "TESZT.DBT");
  records(200);
  SWSORT(Value("WS1"), columnList());
  EXPECT_EQ(progress, (std::vector<std::string>{"E Ideiglenes", "U"}));
}

// Two sorts under one name get two files; closing the browse drops and deletes them and gives
// the table its order back.
TEST_F(ColumnSortTest, TheIndexGoesWithItsBrowse) {
  records(6);
  table::WorkArea& w = *table::workAreas().area(area_);
  table::WorkArea::IndexCreate own;
  own.bagPath = (dir_ / "TSZAM.NTX").string();
  own.keyText = "SZAM";
  w.createIndex(own);
  browseOn();
  grid_->browse().setColPos(4);
  const std::string a = SWSORT(Value("WS2"), columnList());
  const std::string b = SWSORT(Value("WS2"), columnList());
  EXPECT_NE(a, b);
  EXPECT_EQ(w.orderCount(), 3);
  grid_->destroy();
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_EQ(w.orderCount(), 1);
  EXPECT_EQ(w.order(), 1);
  EXPECT_EQ(w.orderKey(), "SZAM");
  // The key functions read nothing once the browse is gone.
  browse::restoreKBrowse({});
  EXPECT_TRUE(SWS_FUNC(1).isNil());
  EXPECT_EQ(SWS_FUNCH(4).stringOr("?"), "");
}

TEST_F(ColumnSortTest, KeyFunctionsReadTheCurrentBrowse) {
  records(2);
  browseOn();
  table::workAreas().area(area_)->goTo(2);
  EXPECT_EQ(SWS_FUNC(2).asNumber(), 1);
  EXPECT_EQ(SWS_FUNCH(4).stringOr("?"), HUPPER("Alfax"));
  EXPECT_EQ(SWS_FUNCA(4).stringOr("?"), "ALFAX");
  EXPECT_TRUE(SWS_FUNC(9).isNil());
}

}  // namespace
}  // namespace vab::test
