// The cash sale's line helpers: the price offer after an article code, F6, the line's values,
// the recomputed fields of the line form, the quantity footer and the small public helpers.
#include "sales/lines/cash_sale/sale_helpers.h"

#include <gtest/gtest.h>

#include "sales/lines/cash_sale/cash_sale_fixture.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace sales::cash_sale;

class CashLineHelpers : public CashSaleTest {
 protected:
  void SetUp() override {
    CashSaleTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet", Value::array(std::vector<Value>(6 + 25)));
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      offered.clear();
      for (const Value& v : a[1].asArray()->items) offered.push_back(v.stringOr(""));
      boxTitle = a[3].stringOr("");
      return Value(choice);
    });
    rt::registerFunction("MENUZAR", [this](rt::Args) { return ++menuClosed, Value(); });
    rt::registerFunction("GETSET", [this](rt::Args a) {
      set.emplace_back(static_cast<int>(a[1].numberOr(0)), a[2]);
      return Value();
    });
  }
  void TearDown() override {
    scope_.reset();
    form::entry_state_detail::reset();
    CashSaleTest::TearDown();
  }
  void line(const char* article, double qty = 0, double price = 0, double discount = 0) {
    auto& a = aGet_->asArray()->items;
    a[2] = Value(article);
    a[3] = Value(qty, 2);
    a[4] = Value(price, 2);
    a[5] = Value(discount, 1);
  }

  std::vector<std::string> offered;
  std::string boxTitle;
  int choice = 0, menuClosed = 0;
  std::vector<std::pair<int, Value>> set;
  Value* aGet_ = nullptr;
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(CashLineHelpers, PricesOfferedAfterTheArticle) {
  const int area = workTable({});
  const struct {
    const char* article;
    std::vector<std::string> rows;
  } cases[] = {
      {"123", {" 1. ár      1000.00"}},
      // Price IV without price III keeps its own number.
      {"P4", {" 1. ár      1000.00", " 2. ár       900.00", " 4. ár       800.50"}},
  };
  for (const auto& c : cases) {
    line(c.article);
    EXPECT_TRUE(ARBEIR());
    EXPECT_EQ(offered, c.rows) << c.article;
  }
  EXPECT_EQ(boxTitle, "Árak");
  EXPECT_EQ(menuClosed, 2);
  EXPECT_TRUE(set.empty());  // left with Esc: the price stays empty
  EXPECT_EQ(table::workAreas().current(), area);
  // The choice goes into the unit price.
  choice = 3;
  EXPECT_TRUE(ARBEIR());
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].first, 5);
  EXPECT_EQ(fill(set[0].second), "800.50");
}

TEST_F(CashLineHelpers, SpecialPriceAndWhenNothingIsOffered) {
  workTable({});
  line("123");
  choice = 1;
  EXPECT_TRUE(ARBEIR(Value(1234.5, 2)));
  EXPECT_EQ(offered, (std::vector<std::string>{"Spec.ár   1234.50"}));
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(fill(set[0].second), "1234.50");
  // A price already in the entry, or the installation that types its own: no box.
  offered.clear();
  line("123", 1, 750);
  EXPECT_TRUE(ARBEIR());
  line("123");
  rt::publics::set("lFemir", Value(true));
  EXPECT_TRUE(rt::callFunction("ARBEIR").logicalOr(false));
  rt::publics::set("lFemir", Value(false));
  EXPECT_TRUE(offered.empty());
}

TEST_F(CashLineHelpers, ValuesOfTheLineUnderEntry) {
  workTable({});
  line("A27", 3, 99.99, 10);
  EXPECT_EQ(fill(TESZAM(Value("N"))), "270.00");
  EXPECT_EQ(fill(TESZAM(Value("A"))), "73.00");
  EXPECT_EQ(fill(TESZAM(Value("B"))), "343.00");
  EXPECT_TRUE(TESZAM(Value("SN")).isNil());
  EXPECT_TRUE(TESZAM(Value("X")).isNil());
  line("A27", 1, 105, 0);
  EXPECT_EQ(fill(TESZAM(Value("A"))), "28.00");
}

TEST_F(CashLineHelpers, ComputedFieldsRecomputed) {
  workTable({});
  line("A27", 2, 1000, 10);
  // Entries 1 to 5 stored, 6 to 8 computed into slots 7 to 9.
  std::vector<Value> list;
  for (int i = 1; i <= 5; ++i) list.push_back(Value::array({Value(i + 1), Value(), Value(), Value(), Value()}));
  std::vector<std::string> order;
  for (int k = 1; k <= 3; ++k)
    list.push_back(Value::array({Value::array({Value("h"), Value(), Value("C"), Value(6 + k), Value("")}), Value(), Value(), Value(),
                                 Value(rt::CodeBlock::fromFunction([&order, k](rt::Args) {
                                   order.push_back("k" + std::to_string(k));
                                   return Value(k * 10);
                                 }))}));
  rt::PrivateScope s;
  s.declare("TBFldVez", Value::array(list));
  auto shown = fakeObj({{"cargo", Value(7)}});
  auto data = fakeObj({{"aSpecKod", Value::array({val(shown)})}});
  form::SETOGETDATA(val(data));
  EXPECT_TRUE(SZTETSZAM(Value(6), Value(7)));
  EXPECT_EQ(order, (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(aGet_->asArray()->at(7).numberOr(0), 10);
  EXPECT_EQ(aGet_->asArray()->at(8).numberOr(0), 20);
  EXPECT_TRUE(aGet_->asArray()->at(9).isNil());
  EXPECT_EQ(shown->getMember("value").numberOr(0), 20);
  order.clear();
  EXPECT_TRUE(rt::callFunction("SZTETSZAM").logicalOr(false));
  EXPECT_EQ(order, (std::vector<std::string>{"k1", "k2", "k3"}));
  // The stored fields' values are not touched.
  EXPECT_EQ(fill(aGet_->asArray()->at(5)), "1000.00");
}

TEST_F(CashLineHelpers, WorkTableTotals) {
  const Value qtyField = Value::array({Value("ELMENNY"), Value("N"), Value(9), Value(2)});
  workTable({});
  EXPECT_EQ(SZSUMSTR(Value(1), qtyField), "     0.00");
  workTable({{"A27", 2, 100.5, 10}, {"A18", 1.5, 10.01, 0}});
  EXPECT_EQ(SZSUMSTR(Value(1), qtyField), "     3.50");
  // The value ignores the discount; the record stays.
  table::workAreas().currentArea()->goTo(2);
  const Value t = SZMEOSSZ();
  EXPECT_EQ(fill(t.asArray()->at(1)), "3.50");
  EXPECT_EQ(fill(t.asArray()->at(2)), "216.02");
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  EXPECT_EQ(rt::callFunction("SZSUMSTR", {Value(2), Value::array({Value("X"), Value("N"), Value(12), Value(2)})}).stringOr(""),
            "      216.02");
  workTable({{"A27", 2, 0, 0}}, true);
  EXPECT_EQ(fill(SZMEOSSZ().asArray()->at(2)), "0.00");
}

TEST_F(CashLineHelpers, SmallHelpers) {
  workTable({});
  EXPECT_TRUE(SZARELL(Value(0)));
  EXPECT_FALSE(SZARELL(Value(-0.01, 2)));
  EXPECT_EQ(SZAFA(Value("A18")), 18);
  EXPECT_EQ(SZAFA(Value("A05")), 5);
  EXPECT_EQ(SZAFA(Value("NINCS")), 0);
  EXPECT_EQ(SZAFA(Value("AM")), 0);
}

TEST_F(CashLineHelpers, PriceCorrectionOnF6) {
  const int area = workTable({{"A27", 1, 10, 0}});
  rt::PrivateScope s;
  s.declare("aTetSumBlock", Value::array({Value("sums")}));
  Value footersOf;
  rt::registerFunction("TFOOTINGFRISS", [&](rt::Args a) { return footersOf = a[2], Value(); });
  // Without the price choice the clerk is told.
  rt::unregisterFunction("ARVALASZT");
  ARJAVIT(Value("BROWSE"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("nem érhető el ebben a változatban"), std::string::npos);
  std::vector<Value> got;
  rt::registerFunction("ARVALASZT", [&](rt::Args a) {
    for (size_t i = 1; i <= a.count(); ++i) got.push_back(a[i]);
    return Value();
  });
  rt::callFunction("ARJAVIT", {Value("BROWSE")});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0].isNil());
  EXPECT_EQ(got[1].numberOr(0), area);
  EXPECT_EQ(got[2].numberOr(0), 1);
  EXPECT_EQ(got[3].numberOr(0), 1);
  EXPECT_EQ(footersOf.asArray()->at(1).stringOr(""), "sums");
}

TEST_F(CashLineHelpers, StockCheckOfTheQuantity) {
  workTable({});
  // 10 of article 123 in warehouse 1; K1 keeps no stock. A shortage is put to the clerk (who
  // answers no here: the entry is then cut back to the stock).
  for (const auto& [article, qty, asked] : std::vector<std::tuple<const char*, double, bool>>{
           {"123", 5, false}, {"123", 10, false}, {"123", 11, true}, {"K1", 500, false}}) {
    boxes.clear();
    line(article, qty);
    EXPECT_TRUE(VANARUSZ(Value(1), Value(3))) << article << " " << qty;
    EXPECT_EQ(!boxes.empty(), asked) << article << " " << qty;
  }
}

}  // namespace
}  // namespace vab::testing
