// The roads of other modules into the order header form, each once through its caller with the
// form itself: Enter in the order list of the conversions, the order made from an offer, the
// customer's order list, and F5 of the invoice's order picker.
#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/conversions/offer_order.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/header/order_header_fixture.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;

class OrderRoads : public OrderHeaderTest {
 protected:
  void SetUp() override {
    OrderHeaderTest::SetUp();
    for (const char* d : {"rendfej", "rendfeja"})
      seedTable(d, std::vector<Row>{{{"RRENDSZAM", Value::number(2025100005)}, {"RVEVOKOD", Value(1)}, {"RRENDDAT", Value(rt::clock::today())},
                                     {"RSZALLDAT", Value(rt::clock::today())}}});
    seedTable("rendteta", std::vector<Row>{{{"RTRENDSZAM", Value::number(2025100005)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("456")},
                                           {"RTMENNY", Value(1)}}});
    clerk = [this] {
      opened.push_back({doc(2), util::varValue("nJel"), util::varValue("lAj")});
      return 27;
    };
  }
  Value doc(int n) { return aGet.asArray()->at(n); }
  // The list's own browse: Enter (its confirmation block) or F5 pressed on the current row.
  void browseEnters(int enterArg) {
    rt::registerFunction("KODBROWSE", [this, enterArg](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      // The list stands on the customer's one document.
      EXPECT_EQ(w->fieldGet(2).numberOr(0), 2025100005);
      if (enterArg > 0) return rt::evalBlock(a[static_cast<size_t>(enterArg)]);
      return rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));
    });
  }
  struct Opened {
    Value number, mode, offer;
  };
  std::vector<Opened> opened;
};

TEST_F(OrderRoads, EnterInTheConversionsOrderListOpensTheOrderForm) {
  browseEnters(12);
  rt::callFunction("RENDFLST1", {Value(2), Value(false)});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].number.numberOr(0), 2025100005.0);
  EXPECT_EQ(opened[0].mode.numberOr(0), 2);
  EXPECT_FALSE(opened[0].offer.logicalOr(true));
  for (const auto& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
}

TEST_F(OrderRoads, AnOrderMadeFromAnOfferIsOpenedForChangeUnderItsNewNumber) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfeja"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value::number(2025100005), false));
  answers = {"I"};
  sales::AJTOREND(Value::number(2025100005), true);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].number.numberOr(0), 2025100001.0);
  EXPECT_EQ(opened[0].mode.numberOr(0), 2);
  EXPECT_FALSE(opened[0].offer.logicalOr(true));
}

TEST_F(OrderRoads, TheCustomersOrderAndOfferListsViewTheDocument) {
  browseEnters(12);
  for (bool offers : {false, true}) {
    opened.clear();
    rt::callFunction("RENDAJLIST1", {Value(1), Value(offers)});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].number.numberOr(0), 2025100005.0);
    EXPECT_EQ(opened[0].mode.numberOr(0), 4);
    EXPECT_EQ(opened[0].offer.logicalOr(!offers), offers);
  }
}

TEST_F(OrderRoads, F5InTheInvoicesOrderPickerViewsTheOrder) {
  browseEnters(0);
  sales::RKODEDIT(rt::publics::get("rendfej"), Value(2),
                  Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)}), Value(1), Value());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].number.numberOr(0), 2025100005.0);
  EXPECT_EQ(opened[0].mode.numberOr(0), 4);
}

}  // namespace
}  // namespace vab::testing
