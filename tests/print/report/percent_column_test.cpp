// The percentage column: its values as numbers, the total taken from the screen list's total
// row, where it goes and where it does not, the browse state it extends, and the remembered
// column of each task.
#include "print/report/percent_column.h"

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "print/lists/query_fixture.h"
#include "print/print_area_support.h"
#include "ui/browse/columns.h"
#include "ui/browse/kbrowse_registry.h"

namespace vab::test {
namespace {

// A browse state with the arrays the percentage column extends.
class State : public rt::Object {
 public:
  std::string className() const override { return "BROWSEDATA"; }
  Value getMember(std::string_view name) override {
    auto it = members.find(rt::upperName(name));
    return it == members.end() ? Value() : it->second;
  }
  std::map<std::string, Value> members;
};

class PercentTest : public QueryTest {
 protected:
  void SetUp() override {
    gui::test::app();
    QueryTest::SetUp();
    saved_ = browse::saveKBrowse();
    // Rows 1-3 and the total row 4 (60); an index puts row 2 last.
    area_ = makeBase({{"A", 10, date(2024, 1, 1), true},
                      {"Z", 20, date(2024, 1, 2), true},
                      {"B", 30, date(2024, 1, 3), true},
                      {"Összesen:", 60, date(2024, 1, 4), true}});
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir_ / "TNEV.NTX").string();
    ic.keyText = "NEV";
    table::workAreas().area(area_)->createIndex(ic);
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("nSLastRec", Value(4));
    grid_ = std::make_shared<gui::BrowseControl>();
    for (int f : {1, 2}) {
      auto c = browse::newColumn(false);
      c->column()->dataBlock = rt::CodeBlock::fromFunction([f](rt::Args) { return table::workAreas().need("t").fieldGet(f); });
      c->xFldSpec = Value(f);
      c->adopt(grid_->browse().addColumn(*c->column()), grid_->browse());
      cols_.push_back(c);
    }
    browse::registerKBrowse(Value(rt::ObjectPtr(grid_)), Value());
    state_ = std::make_shared<State>();
    for (const char* m : {"AFLDSPECW", "AFLDSPECSAV", "AFLDSPEC"}) state_->members[m] = arr({Value(1), Value(2)});
    state_->members["ABMEZOEDIT"] = arr({Value(true), Value(true)});
    state_->members["ACOLUMN"] = arr({Value(rt::ObjectPtr(cols_[0])), Value(rt::ObjectPtr(cols_[1]))});
    state_->members["ACOLUMNPARAM"] = arr({Value(), Value()});
    window_ = gui::Window::createDialog("Lista", {0, 0}, {400, 300});
    window_->cargo = Value(rt::ObjectPtr(state_));
    getwin_ = std::make_unique<StandIn>("GETWIN", [this](rt::Args) { return Value(rt::ObjectPtr(window_)); });
  }
  void TearDown() override {
    getwin_.reset();
    window_->destroy();
    grid_->destroy();
    cols_.clear();
    browse::restoreKBrowse(saved_);
    BRSZAZPOS(true, Value());
    scope_.reset();
    QueryTest::TearDown();
  }
  // Column `c`'s values down the rows in the table's order.
  std::vector<double> values(int c) {
    std::vector<double> out;
    table::WorkArea& w = *table::workAreas().area(area_);
    auto col = grid_->browse().getColumn(c);
    for (w.goTop(); !w.eof(); w.skip()) out.push_back((*col->dataBlock)().asNumber());
    return out;
  }
  std::shared_ptr<browse::BrowseColumnR> object(int c) {
    return std::dynamic_pointer_cast<browse::BrowseColumnR>(grid_->browse().getColumn(c)->object.lock());
  }
  int area_ = 0;
  std::shared_ptr<gui::BrowseControl> grid_;
  std::vector<std::shared_ptr<browse::BrowseColumnR>> cols_;
  std::shared_ptr<State> state_;
  std::shared_ptr<gui::Window> window_;

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
  std::unique_ptr<StandIn> getwin_;
  browse::KBrowseSlots saved_;
};

TEST(PercentValueTest, SharesAreNumbersRoundedToTwoDecimals) {
  struct Case {
    double total;
    Value v;
    double want;
  } cases[] = {
      {3, Value(1), 33.33}, {3, Value(2), 66.67}, {1, Value(2500), 250000}, {-2, Value(1), -50},
      {0, Value(5), 0}, {200, Value("1,000"), 500}, {100, Value(), 0},
  };
  for (auto& c : cases) {
    const Value v = c.v;
    const Value link(rt::CodeBlock::fromFunction([v](rt::Args) { return v; }));
    EXPECT_DOUBLE_EQ(BR_OSZLADAT(c.total, link), c.want) << c.total;
    EXPECT_DOUBLE_EQ(rt::evalBlock(BR_OSZLGEN(c.total, link)).asNumber(), c.want);
  }
}

// The total comes from the total row, not from the last row of the order shown.
TEST_F(PercentTest, TheColumnGoesAfterItsSourceWithSharesOfTheTotalRow) {
  grid_->browse().setColPos(2);
  BRSZAZ();
  ASSERT_EQ(grid_->browse().colCount(), 3);
  EXPECT_EQ(grid_->browse().getColumn(3)->heading, "Százalék");
  EXPECT_EQ(rt::debugString(object(3)->aSzazalek), "{2}");
  EXPECT_TRUE(object(2)->aSzazalek.logicalOr(false));
  // In NEV order: A, B, Z, Összesen.
  EXPECT_EQ(values(3), (std::vector<double>{16.67, 50, 33.33, 100}));
  EXPECT_EQ(rt::debugString(state_->members["AFLDSPECW"].asArray()->at(3).asArray()->at(1)), "\"Százalék\"");
  EXPECT_EQ(state_->members["AFLDSPEC"].asArray()->size(), 3u);
  EXPECT_FALSE(state_->members["ABMEZOEDIT"].asArray()->at(3).logicalOr(true));
  EXPECT_TRUE(state_->members["ACOLUMNPARAM"].asArray()->at(3).isNil());
}

TEST_F(PercentTest, NoSecondColumnForTheSameSource) {
  grid_->browse().setColPos(2);
  BRSZAZ();
  for (int at : {2, 3}) {
    grid_->browse().setColPos(at);
    BRSZAZ();
    EXPECT_EQ(grid_->browse().colCount(), 3) << at;
  }
  // Column 1 is right before column 2, not before a percentage column: it gets its own.
  BRSZAZPOS(true, Value(), Value(rt::ObjectPtr(cols_[0])));
  EXPECT_EQ(BRSZAZPOS().numberOr(0), 1);
  BRSZAZ();
  EXPECT_EQ(grid_->browse().colCount(), 4);
  EXPECT_EQ(rt::debugString(object(2)->aSzazalek), "{1}");
  EXPECT_TRUE(BRSZAZPOS().isNil());
}

TEST_F(PercentTest, EachTaskRemembersItsOwnColumn) {
  BRSZAZPOS(true, Value(2));
  {
    rt::Task other("other");
    rt::TaskScope in(other);
    EXPECT_TRUE(BRSZAZPOS().isNil());
    BRSZAZPOS(true, Value(5));
    EXPECT_EQ(BRSZAZPOS().numberOr(0), 5);
    BRSZAZPOS(true, Value());
  }
  EXPECT_EQ(BRSZAZPOS().numberOr(0), 2);
}

}  // namespace
}  // namespace vab::test
