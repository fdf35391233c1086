// Storing and deleting an incoming supply: the number from the supply counter of the delivery
// date's year, the header and items stored, the items posted (settlement price, article's last
// purchase, order items' delivered quantities, stock) and taken back whole by the delete.
#include <gtest/gtest.h>

#include "bpost_fixture.h"
#include "stock/maintenance/stock_rebuild.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using Store = BpostTest;

TEST_F(Store, ASaveDrawsTheNumberStoresAndPosts) {
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}, {"N1", 1, 300}});
  const std::string next = counterText();
  Value number;
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  EXPECT_EQ(DATATOSTRV(number), next);
  EXPECT_NE(counterText(), next);  // the counter passed it
  EXPECT_EQ(count("bszfej", number), 1);
  EXPECT_EQ(items(number), (std::vector<std::string>{"A1 4.00 1000.00 100.00|", "A2 8.00 20.00 50.00|", "N1 1.00 300.00 0.00|"}));
  EXPECT_EQ(stock("A1"), 9);
  EXPECT_EQ(stock("A2"), 8);
  EXPECT_EQ(stock("N1"), 0);
  // Price and currency of the last purchase together, with its date.
  EXPECT_EQ(field("agtor", 1, "AUBESZAR"), 1000);
  EXPECT_EQ(rt::rtrim(fieldValue("agtor", 1, "ABESZDEV").stringOr("")), "HUF");
  EXPECT_EQ(fieldValue("agtor", 1, "AUBESZDAT").asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(field("agtor", 3, "AUBESZAR"), 300);
  EXPECT_TRUE(journals().empty());
}

TEST_F(Store, ADeleteGivesEverythingBack) {
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  Value number;
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  EXPECT_EQ(delivered(1), 4);
  EXPECT_EQ(delivered(2), 8);
  EXPECT_EQ(stock("A1"), 9);
  ASSERT_EQ(sup::deleteSupply(number), sup::SupplyOutcome::Written);
  EXPECT_EQ(delivered(1), 0);
  EXPECT_EQ(delivered(2), 0);
  EXPECT_EQ(stock("A1"), 5);
  EXPECT_EQ(stock("A2"), 0);
  EXPECT_TRUE(items(number).empty());
  EXPECT_EQ(count("bszfej", number), 0);
  EXPECT_TRUE(journals().empty());
  table::workAreas().closeAll();
  stock::KESZLREG(false);
  EXPECT_EQ(stock("A1"), 5);
}

TEST_F(Store, GrossAndForeignPrices) {
  struct Case {
    const char* currency;
    double rate;
    bool gross, exact;
    double price;
    const char* stored;  // unit price, settlement price
    double articlePrice;
  };
  const std::vector<Case> cases{{"HUF", 1, true, false, 1270, "1000.00 100.00", 1000},
                                {"HUF", 1, true, false, 100, "78.70 100.00", 78.7},
                                {"EUR", 400, true, false, 100, "78.74 100.00", 78.74},
                                {"EUR", 400, false, true, 2.5, "2.50 1000.00", 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.price));
    rt::publics::set("lEgzaktAr", c.exact);
    if (c.exact) rt::registerFunction("BSZHFELDE", [](rt::Args) { return Value(); });
    sup::NewSupply s = supply({{"A1", 1, c.price}}, c.currency, c.rate);
    s.gross = c.gross;
    Value number;
    ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
    ASSERT_EQ(items(number).size(), 1u);
    EXPECT_EQ(items(number)[0], std::string("A1 1.00 ") + c.stored + "|");
    // Fields 9 and 10 together: the price in the supply's currency and that currency.
    EXPECT_DOUBLE_EQ(field("agtor", 1, "AUBESZAR"), c.articlePrice);
    EXPECT_EQ(rt::rtrim(fieldValue("agtor", 1, "ABESZDEV").stringOr("")), c.currency);
  }
}

TEST_F(Store, LotsWhileExactPricesAreOn) {
  rt::publics::set("lEgzaktAr", true);
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"N1", 1, 5}});
  Value number;
  const std::string next = counterText();
  // Without the lot routine: refused, naming it, nothing written.
  rt::unregisterFunction("BSZHFELDE");
  EXPECT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Refused);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("BSZHFELDE"), std::string::npos);
  EXPECT_EQ(live("bszfej") + live("bsztet"), 0);
  EXPECT_EQ(stock("A1"), 5);
  EXPECT_EQ(counterText(), next);

  std::vector<std::string> lots;
  rt::registerFunction("BSZHFELDE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    lots.push_back(std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(a[1].numberOr(0), 0) + " " +
                   rt::fixedText(a[2].numberOr(0), 0) + " " + rt::fixedText(a[3].numberOr(0), 2) + " " + rt::fixedText(a[4].numberOr(0), 0));
    return Value();
  });
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  // The article kept out of stock gets no lot.
  EXPECT_EQ(lots, (std::vector<std::string>{"A1 1 1 4.00 1"}));

  // The delete asks the lot routine; without it, or when a lot was drawn on, nothing goes.
  rt::unregisterFunction("BSZSTORNOOK");
  EXPECT_EQ(sup::deleteSupply(number), sup::SupplyOutcome::Refused);
  EXPECT_NE(boxes.back().find("BSZSTORNOOK"), std::string::npos);
  bool may = false;
  Value asked;
  rt::registerFunction("BSZSTORNOOK", [&](rt::Args a) {
    asked = rt::Value::array({util::varValue("aGet").asArray()->at(2), a[1]});
    return Value(may);
  });
  EXPECT_EQ(sup::deleteSupply(number), sup::SupplyOutcome::Refused);
  EXPECT_EQ(items(number).size(), 2u);
  EXPECT_EQ(stock("A1"), 9);
  EXPECT_EQ(asked.asArray()->at(1).numberOr(0), number.numberOr(-1));
  EXPECT_FALSE(asked.asArray()->at(2).logicalOr(true));
  may = true;
  EXPECT_EQ(sup::deleteSupply(number), sup::SupplyOutcome::Written);
  EXPECT_EQ(lots.back(), "A1 1 -1 4.00 1");
  EXPECT_EQ(stock("A1"), 5);
  EXPECT_TRUE(items(number).empty());
}

}  // namespace
// A lot that could not take the whole quantity (a return beyond what its lots have free) is told
// to the clerk with what was left out.
TEST_F(Store, AQuantityTheLotsDidNotTakeIsTold) {
  rt::publics::set("lEgzaktAr", true);
  rt::registerFunction("BSZHFELDE", [](rt::Args) { return Value::number(3); });
  sup::NewSupply s = supply({{"A1", 4, 1000}});
  Value number;
  boxes.clear();
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  bool told = false;
  for (const std::string& b : boxes) told = told || (b.find("nem vezetett") != std::string::npos && b.find("3.000") != std::string::npos);
  EXPECT_TRUE(told);
}

}  // namespace vab::testing
