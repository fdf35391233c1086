// The warehouses of an article: the rows its stock records give, the turnover key on a row, the
// key given back after the browse, and an article without any stock record.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/movement_prints/stock_places.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using lookup::common::F4;

class StockPlacesTest : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    seedMasters();
    seed("tphely", {{{"TPSZAM", Value(3)}, {"TPNEV", Value("Hármas raktár")}}});
    // Article A-100 lies in warehouses 3 and 1 (stored in that order), near articles around it.
    seed("raktar", {stock(3, "A-100", 4), stock(2, "B-200", 1), stock(1, "A-100", 2), stock(1, "A-1000", 9), stock(5, "A-10", 1)});
    rt::registerFunction("FORGLISTA", [this](rt::Args a) {
      turnover.push_back(std::to_string(a[1].asInt()) + "/" + std::string(rt::rtrim(a[2].stringOr(""))));
      return Value();
    });
  }
  // The rows the browse shows: from where it is opened on, while the bottom block lets it.
  static std::vector<std::string> rowsOf(const BrowseSeen& b) {
    std::vector<std::string> rows;
    table::WorkArea* w = table::workAreas().currentArea();
    const uint32_t at = w->recNo();
    for (; !w->eof() && !rt::evalBlock(b.bottom).logicalOr(true); w->skip(1))
      rows.push_back(std::to_string(w->fieldGet(1).asInt()) + "/" + std::string(rt::rtrim(w->fieldGet(2).stringOr(""))));
    w->goTo(at);
    w->skip(-1);
    EXPECT_TRUE(rt::evalBlock(b.top).logicalOr(false)) << "the record before the first row lies outside";
    w->goTo(at);
    return rows;
  }
  std::vector<std::string> turnover;
};

TEST_F(StockPlacesTest, TheArticlesWarehousesWithTheirNamesAndTheTurnoverKey) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  const int caller = table::workAreas().current();
  const Value before = rt::Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value("before"); }));
  lookup::common::setKey(F4, before);
  std::vector<std::string> rows;
  inBrowse = [&] {
    rows = rowsOf(browses.back());
    // F4 on the row of warehouse 3, the first in the index (stored first).
    EXPECT_EQ(table::workAreas().currentArea()->fieldGet(1).asInt(), 3);
    rt::evalBlock(lookup::common::keyOf(F4));
    return Value();
  };
  stock::RAKLISTM(Value("A-100"));
  ASSERT_EQ(browses.size(), 1u);
  const BrowseSeen& b = browses[0];
  EXPECT_EQ(rows, (std::vector<std::string>{"3/A-100", "1/A-100"}));
  EXPECT_EQ(b.title, "Árukészlet");
  EXPECT_TRUE(b.help.ends_with(",F4:Forgalom a raktárban")) << b.help;
  ASSERT_EQ(b.columns.asArray()->size(), 2u);
  EXPECT_EQ(b.columns.asArray()->at(1).numberOr(0), 1);
  const Value site = b.columns.asArray()->at(2);
  ASSERT_TRUE(site.isArray());
  EXPECT_EQ(TableDesc(site.asArray()->at(1)).alias(), TableDesc(rt::publics::get("tphely")).alias());
  EXPECT_EQ(site.asArray()->at(2).numberOr(0), 1);
  EXPECT_EQ(site.asArray()->at(3).numberOr(0), 2);
  EXPECT_EQ(b.window.asArray()->at(1).numberOr(0), 3);
  EXPECT_EQ(b.window.asArray()->at(4).numberOr(0), 54);
  for (const Value& e : b.edit.asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  EXPECT_EQ(turnover, std::vector<std::string>{"3/A-100"});
  // Afterwards F4 does what it did before, and the caller's table is current again.
  EXPECT_EQ(rt::evalBlock(lookup::common::keyOf(F4)).stringOr(""), "before");
  EXPECT_EQ(table::workAreas().current(), caller);
  EXPECT_TRUE(boxes.empty());
  lookup::common::setKey(F4, Value());
}

TEST_F(StockPlacesTest, AnArticleWithoutStockRecordsIsSaidAndOpensNothing) {
  for (const char* article : {"C-300", "A-1"}) {
    boxes.clear();
    stock::RAKLISTM(Value(article));
    EXPECT_EQ(boxes, std::vector<std::string>{"Nincs készlete"}) << article;
  }
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(rt::isEmpty(lookup::common::keyOf(F4)));
}

}  // namespace
}  // namespace vab::testing
