// The article's selling prices from a new purchase price and its margins, the prices proposed
// for an item from its article, and the checks of an item's unit price.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/access/access.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "purchase/bcalc/bcalc_fixture.h"
#include "purchase/supplies/selling_prices.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BcalcPrices : public BcalcTest {
 protected:
  void SetUp() override {
    start([this] {
      makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(),
                         {{"AHASZON1", 'N', 6, 2}, {"AHASZON2", 'N', 6, 2}, {"AHASZON3", 'N', 6, 2}, {"AHASZON4", 'N', 6, 2},
                          {"AKEREKIT", 'N', 1, 0}});
    });
  }
  // Article A27 with these margins, rounding and prices.
  void article(std::vector<double> margins, double rounding, double price1, double settlement = 800) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value("A27"), false));
    ASSERT_TRUE(w->dbrlock(w->recNo()));
    for (int k = 0; k < 4; ++k) w->fieldPut(w->fieldPos("AHASZON1") + k, Value(margins[static_cast<size_t>(k)], 2));
    w->fieldPut("AKEREKIT", Value(rounding, 0));
    w->fieldPut("AAR1", Value(price1, 2));
    for (const char* f : {"AAR2", "AAR3", "AAR4"}) w->fieldPut(f, Value(1.0, 2));
    w->fieldPut("AELSZAR", Value(settlement, 2));
    w->commit();
    w->dbrunlock(w->recNo());
    table::workAreas().closeAll();
  }
  // "price I, II, III, IV / settlement" of A27 as stored.
  std::string prices() {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value("A27"), false));
    std::string s;
    for (const char* f : {"AAR1", "AAR2", "AAR3", "AAR4"}) s += two(w->fieldGet(f).numberOr(-1)) + " ";
    s += "/ " + two(w->fieldGet("AELSZAR").numberOr(-1));
    table::workAreas().closeAll();
    return s;
  }
  int marginPos() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    const int p = table::workAreas().currentArea()->fieldPos("AHASZON1");
    table::workAreas().closeAll();
    return p;
  }
  // A new value of the article entry: changed or not.
  void activeEntry(bool changed) {
    active_ = fakeObj({{"changed", Value(changed)}});
    form::SETOGETACTIVE(val(active_));
  }
  std::shared_ptr<FakeObj> active_;
};

// New prices from the purchase price and the margins, by the article code (locked here) and by
// the caller's work area (the caller holding the lock); a lower price I asks first, and "N"
// keeps every price, the settlement price too.
TEST_F(BcalcPrices, SellingPricesFromTheMargins) {
  const int pos = marginPos();
  struct Case {
    const char* what;
    std::vector<double> margins;
    double rounding, price1, purchase;
    const char* answer;
    int byArea;  // 0: by the article code, 1: the caller's work-area number, 2: its descriptor
    const char* prices;
    bool asked;
  } cases[] = {
      {"higher price I", {25, 40, 0, 10}, 0, 1200, 1000, "N", 0, "1250.00 1400.00 0.00 1100.00 / 1000.00", false},
      {"the caller's area", {25, 40, 0, 10}, 0, 1200, 1000, "N", 1, "1250.00 1400.00 0.00 1100.00 / 1000.00", false},
      {"the caller's table", {25, 40, 0, 10}, 0, 1300, 1000, "I", 2, "1250.00 1400.00 0.00 1100.00 / 1000.00", true},
      {"lower, refused", {25, 40, 0, 10}, 0, 1300, 1000, "N", 0, "1300.00 1.00 1.00 1.00 / 800.00", true},
      {"lower, accepted", {25, 40, 0, 10}, 0, 1300, 1000, "I", 0, "1250.00 1400.00 0.00 1100.00 / 1000.00", true},
      {"no margin I", {0, 40, 30, 10}, 0, 1, 1000, "I", 0, "1.00 1.00 1.00 1.00 / 800.00", false},
      {"two decimals", {12.5, 0, 0, 0}, 2, 1000, 999.99, "N", 0, "1124.99 0.00 0.00 0.00 / 999.99", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    article(c.margins, c.rounding, c.price1);
    answer = c.answer;
    boxes.clear();
    if (c.byArea) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      ASSERT_TRUE(w->seek(Value("A27"), false));
      ASSERT_TRUE(w->dbrlock(w->recNo()));
      const Value area = c.byArea == 1 ? Value(w->number()) : rt::publics::get("agtor");
      ps::BELADAR_S1(area, Value::number(c.purchase), Value(pos));
      // The lock stays the caller's.
      EXPECT_TRUE(w->isLocked(w->recNo()));
      w->commit();
      w->dbrunlock(w->recNo());
    } else {
      ps::BELADAR_S1(Value(), Value::number(c.purchase), Value(pos), Value("A27"));
    }
    EXPECT_EQ(prices(), c.prices);
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
  }
}

// The question: the article name without its leading blanks (the field's trailing ones stay
// inside the text), the old settlement and selling price, the new ones, and the question.
TEST_F(BcalcPrices, TheQuestionShowsBothPrices) {
  article({25, 0, 0, 0}, 0, 1300);
  ps::BELADAR_S1(Value(), Value::number(1000), Value(marginPos()), Value("A27"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Csavar" + std::string(32, ' ') +
            "|Régi ár : besz.:      800.00 elad.:     1300.00|Új   ár : besz.:     1000.00 elad.:     1250.00"
            "|Kívánja módósítai ?");
}

// An unknown article, or its record held by another workstation: nothing is written.
TEST_F(BcalcPrices, NothingWrittenWithoutTheArticle) {
  article({25, 0, 0, 0}, 0, 100);
  ps::BELADAR_S1(Value(), Value::number(1000), Value(marginPos()), Value("NINCS"));
  EXPECT_EQ(prices(), "100.00 1.00 1.00 1.00 / 800.00");
  {
    OtherWorkstation other(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Record, 1);
    ASSERT_TRUE(other.took());
    boxes.clear();
    ps::BELADAR_S1(Value(), Value::number(1000), Value(marginPos()), Value("A27"));
    EXPECT_FALSE(boxes.empty()) << "the refused lock was told";
  }
  EXPECT_EQ(prices(), "100.00 1.00 1.00 1.00 / 800.00");
}

// The prices proposed in the item form from the article the code entry found.
TEST_F(BcalcPrices, ThePricesProposedFromTheArticle) {
  struct Case {
    const char* what;
    const char* firm;
    const char* article;
    bool femir, changed;
    double typed;
    double price, settlement;
  } cases[] = {
      {"empty entries", "TESZT KFT", "A27", false, false, 0, 120, 120},
      {"a changed code drops the typed price", "TESZT KFT", "A27", false, true, 55, 120, 120},
      {"a typed price stays", "TESZT KFT", "A27", false, false, 55, 55, 0},
      {"no settlement price", "TESZT KFT", "C27", false, false, 0, 0, 0},
      {"FOLIT: the last purchase price", "FOLIT BT", "A27", false, false, 0, 90, 120},
      {"FOLIT without a settlement price", "FOLIT BT", "C27", false, false, 0, 70, 0},
      {"exact settlement prices", "TESZT KFT", "A27", true, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    firm(c.firm);
    rt::publics::set("lFemir", Value(c.femir));
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(c.article), false));
    form(1, c.article, 1, c.typed, 0);
    activeEntry(c.changed);
    EXPECT_TRUE(ps::ELSZARBEIR(Value(true)));
    const auto& g = rt::varRef("aGet")->asArray()->items;
    EXPECT_EQ(two(g[4].numberOr(-1)), two(c.price));
    EXPECT_EQ(two(g[5].numberOr(-1)), two(c.settlement));
  }
}

// Without the form: the current item's empty unit price from its article's settlement price.
TEST_F(BcalcPrices, ThePriceProposedIntoTheItemRecord) {
  header(1);
  const uint32_t empty = item(1, 1, "A27", 1, 0);
  const uint32_t typed = item(1, 2, "A27", 1, 33);
  for (uint32_t rec : {empty, typed}) {
    table::WorkArea* items = onItems(1, rec);
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("A27"), false));
    table::workAreas().select(items->number());
    EXPECT_TRUE(ps::ELSZARBEIR());
    EXPECT_FALSE(items->isLocked(rec));
  }
  table::workAreas().closeAll();
  table::WorkArea* w = onItems(1, empty);
  EXPECT_EQ(w->fieldGet("BEEGYSAR").numberOr(-1), 120);
  w->goTo(typed);
  EXPECT_EQ(w->fieldGet("BEEGYSAR").numberOr(-1), 33);
}

TEST_F(BcalcPrices, WhichUnitPricesAnItemMayHave) {
  struct Case {
    bool credit, femir;
    double price;
    bool ok;
  } cases[] = {{false, false, 0, true},  {false, false, -0.01, false}, {false, true, 0, false}, {false, true, 0.09, false},
               {false, true, 0.1, true}, {true, false, -5, true},      {true, true, -5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(two(c.price) + (c.credit ? " credit" : "") + (c.femir ? " exact" : ""));
    setVar("lJovair", Value(c.credit));
    rt::publics::set("lFemir", Value(c.femir));
    EXPECT_EQ(ps::ARELL_B(Value::number(c.price)), c.ok);
  }
}

// The price entered for the article's latest item becomes its last purchase price; an earlier
// item leaves the article alone; a negative price is refused.
TEST_F(BcalcPrices, TheLatestItemSetsTheLastPurchasePrice) {
  header(1);
  const uint32_t earlier = item(1, 1, "A27", 1, 10);
  item(1, 2, "B5", 1, 10);
  header(2);
  const uint32_t latest = item(2, 1, "A27", 1, 20);
  struct Case {
    uint32_t rec;
    double price;
    bool ok;
    double lastPurchase;
  } cases[] = {{earlier, 44, true, 90}, {latest, -1, false, 90}, {latest, 55.5, true, 55.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rec);
    table::WorkArea* items = onItems(0, c.rec);
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
    table::WorkArea* art = table::workAreas().currentArea();
    art->goTop();
    const uint32_t artRec = art->recNo();
    table::workAreas().select(items->number());
    EXPECT_EQ(ps::ARELL1(Value::number(c.price)), c.ok);
    // The item table and the article table stand where they stood.
    EXPECT_EQ(table::workAreas().current(), items->number());
    EXPECT_EQ(items->recNo(), c.rec);
    EXPECT_EQ(items->order(), 1);
    EXPECT_EQ(art->recNo(), artRec);
    EXPECT_EQ(art->order(), 2);
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("A27"), false));
    EXPECT_EQ(table::workAreas().currentArea()->fieldGet("AUBESZAR").numberOr(-1), c.lastPurchase);
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::testing
