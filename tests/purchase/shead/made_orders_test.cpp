// "Szállítói rendelések" opens an order it made in the supplier order header form for change.
#include <gtest/gtest.h>

#include "purchase/shead/supplier_header_fixture.h"
#include "sales/conversions/supplier_orders.h"

namespace vab::testing {
namespace {

using rt::Value;

class SheadMadeOrders : public SheadHeaderTest {};

TEST_F(SheadMadeOrders, F5InTheReviewOpensTheMadeOrderInTheHeaderFormForChange) {
  seedCustomerOrderItem();
  int pickers = 0;
  rt::registerFunction("BVALASZT", [&](rt::Args) {
    // The second list reviews the orders made: F5 on its first row.
    if (++pickers == 2) {
      std::vector<Value> args{Value(), Value(), Value(1)};
      rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}), args);
    }
    return Value(true);
  });
  clerk = [this] {
    type(4, Value("Tóth Gábor"));
    return 3;
  };
  answers = {"I", "I", "N"};
  sales::REND_SREND();
  ASSERT_EQ(liveNumbers(), std::vector<double>{2025100001});
  EXPECT_EQ(modes, std::vector<double>{2});
  ASSERT_EQ(shownNumbers.size(), 1u);
  EXPECT_EQ(shownNumbers[0].numberOr(0), 2025100001.0);
  EXPECT_EQ(items, (std::vector<std::vector<double>>{{2025100001, 2, 1, 0}}));
  EXPECT_EQ(rt::rtrim(stored("srendfej", {"SUGYINT"})[0].values["SUGYINT"].stringOr("")), "Tóth Gábor");
}

}  // namespace
}  // namespace vab::testing
