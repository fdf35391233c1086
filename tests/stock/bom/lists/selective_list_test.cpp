// The selective bill-of-materials list: the passes of criteria, query and browse until the
// criteria are left empty, the column set, sums and row colours by the argument, the producible
// quantity of the row's product, and criteria that match nothing.
#include "stock/bom/lists/bom_lists_fixture.h"
#include "stock/bom/selective_list.h"

namespace vab::testing {
namespace {

class BomSelective : public BomListTest {
 protected:
  void SetUp() override {
    BomListTest::SetUp();
    bill({row("P", "S", 2), row("P", "M1", 3), row("S", "M1", 1), row("S", "M2", 4)});
    seed("raktar", {stock(2, "M1", 40), stock(2, "M2", 40)});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BrowseSeen b;
      b.title = TableDesc(a[1]).title();
      b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      b.columns = a[4];
      b.sums = a[5];
      b.enter = a[12];
      b.area = a[13];
      b.edit = a[14];
      b.rows = shownRows(a[13]);
      browses.push_back(b);
      colours.push_back(a[8]);
      if (inBrowse) inBrowse();
      return Value();
    });
  }
  std::vector<Value> colours;
};

TEST_F(BomSelective, ColumnsSumsAndColoursFollowTheArgument) {
  struct Case {
    Value arg;
    int args;
    size_t columns;
    bool sums, colour;
  };
  const std::vector<Case> cases{{Value(), 1, 3, false, false}, {Value(0), 1, 8, true, true}, {Value(0), 2, 8, false, true},
                                {Value(1), 1, 8, false, false}};
  for (const Case& c : cases) {
    browses.clear();
    colours.clear();
    criteria = {oneCriterion()};
    bom::BEEP_LEV(c.arg, c.args);
    ASSERT_EQ(browses.size(), 1u);
    const BrowseSeen& b = browses[0];
    EXPECT_EQ(b.columns.asArray()->size(), c.columns) << c.columns;
    EXPECT_EQ(b.sums.isArray(), c.sums);
    if (c.sums) {
      EXPECT_EQ(marks(b.sums), (std::vector<std::string>{"7", "8"}));
    }
    EXPECT_EQ(colours[0].isArray(), c.colour);
    EXPECT_EQ(marks(b.edit), std::vector<std::string>(c.columns, "F")) << "nothing is edited";
  }
}

TEST_F(BomSelective, RowsShowNamesStockAndTheProductsProducibleQuantity) {
  criteria = {oneCriterion(), oneCriterion()};
  take = [](table::WorkArea& w) { return rt::rtrim(w.fieldGet(1).stringOr("")) == "P" || rt::rtrim(w.fieldGet(2).stringOr("")) == "M2"; };
  std::vector<std::vector<std::string>> painted;
  inBrowse = [&]() -> Value {
    const Value cols = browses.back().columns;
    table::WorkArea* work = table::workAreas().area(static_cast<int>(browses.back().area.numberOr(0)));
    table::WorkArea* rows = table::workAreas().currentArea();
    for (work->goTop(); !work->eof(); work->skip(1)) {
      rows->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      const Value mark = rt::evalBlock(colours.back().asArray()->at(1));
      painted.push_back({std::string(rt::rtrim(rows->fieldGet(1).stringOr(""))), std::string(rt::rtrim(cell(cols.asArray()->at(2)).stringOr(""))),
                         std::string(rt::rtrim(rows->fieldGet(2).stringOr(""))), std::string(rt::rtrim(cell(cols.asArray()->at(4)).stringOr(""))),
                         rt::fixedText(cell(cols.asArray()->at(7)).numberOr(-1), 2), rt::fixedText(cell(cols.asArray()->at(8)).numberOr(-1), 0),
                         rt::fixedText(mark.asArray()->at(1).numberOr(0), 0)});
    }
    return {};
  };
  bom::BEEP_LEV(Value(0));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(dialogs.size(), 3u) << "the criteria come back after each browse";
  // P's rows and S's row of M2; the producible quantity is the row's product's; a component with
  // its own bill (S) in the first colour pair.
  const std::vector<std::vector<std::string>> once{{"P", "Asztal", "S", "Lap", "0.00", "5", "1"},
                                                   {"P", "Asztal", "M1", "Csavar", "40.00", "5", "3"},
                                                   {"S", "Lap", "M2", "Deszka", "40.00", "10", "3"}};
  ASSERT_EQ(painted.size(), 6u);
  EXPECT_EQ(std::vector<std::vector<std::string>>(painted.begin(), painted.begin() + 3), once);
  EXPECT_EQ(browses[0].title, "Beépülési jegyzék leválogatás (feltétel)");
  EXPECT_EQ(TableDesc(rt::publics::get("beepul")).title(), "Beépülési jegyzék") << "the title is the task's while the browse is open";
  const std::string view = rt::callFunction("LMG", {Value(3)}).stringOr("");
  EXPECT_TRUE(browses[0].help.ends_with("," + view));
  // The criteria: product and component checked as article numbers, the quantity with its picture.
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].title, "Beépülési jegyzék leválogatás");
  EXPECT_EQ(marks(dialogs[0].fields), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(dialogs[0].attrs.asArray()->at(3).asArray()->at(3).stringOr(""), "9999999.99");
  EXPECT_TRUE(dialogs[0].attrs.asArray()->at(2).asArray()->at(2).isBlock());
  // The selection tables went with their browses.
  for (const std::string& f : workFiles()) EXPECT_FALSE(f.starts_with("WD")) << f;
}

TEST_F(BomSelective, CriteriaMatchingNothingSayNoDataAndAskAgain) {
  criteria = {oneCriterion()};
  take = [](table::WorkArea&) { return false; };
  bom::BEEP_LEV(Value(0));
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(dialogs.size(), 2u);
}

}  // namespace
}  // namespace vab::testing
