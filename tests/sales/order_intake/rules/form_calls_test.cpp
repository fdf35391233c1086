// The order header form reaching the repeat of the previous order (F4, then save) and the event
// of a saved offer, through its real save.
#include <gtest/gtest.h>

#include "docstore/write_unit.h"
#include "sales/order_intake/completion.h"
#include "sales/orders/header/order_header_fixture.h"
#include "sales/orders/header_variants.h"

namespace vab::testing {
namespace {

using rt::Value;

using OrderFormCalls = OrderHeaderTest;

TEST_F(OrderFormCalls, ANewOrderSavedAfterFFourTakesThePreviousOrdersItemsAndOpensThemForChange) {
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value::number(2025000050)}, {"RVEVOKOD", Value(7)}}});
  seedTable("rendtet", std::vector<Row>{
                           {{"RTRENDSZAM", Value::number(2025000050)}, {"RTTETSZ", Value(4)}, {"RTCIKKSZAM", Value("A")},
                            {"RTMENNY", Value::number(2, 2)}, {"RTEGYSAR", Value::number(10, 2)}, {"RTARENGEDM", Value::number(5, 1)}},
                           {{"RTRENDSZAM", Value::number(2025000050)}, {"RTTETSZ", Value(6)}, {"RTCIKKSZAM", Value("B")},
                            {"RTMENNY", Value::number(1, 2)}, {"RTEGYSAR", Value::number(3.5, 2)}}});
  const rt::Seam<bool()>::Scope repeat(sales::orders::repeatAsked(), [] { return true; });
  std::vector<std::pair<double, std::string>> seen;
  itemEntry = [&seen](const Value& number, int) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (bool f = w->seek(number, false); f && !w->eof() && w->fieldGet(1).numberOr(0) == number.numberOr(0); w->skip(1))
      seen.push_back({w->fieldGet(2).numberOr(0), std::string(rt::rtrim(w->fieldGet(3).stringOr("")))});
    return Value(1);
  };
  clerk = [this] {
    aGet.asArray()->items[5] = Value(7);
    return 3;
  };
  answers = {"N"};
  ASSERT_TRUE(form(1));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].first.numberOr(0), 2025100001.0);
  EXPECT_EQ(items[0].second.numberOr(0), 2);  // the copied items are opened for change
  EXPECT_EQ(seen, (std::vector<std::pair<double, std::string>>{{1, "A"}, {2, "B"}}));
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

TEST_F(OrderFormCalls, ASavedOfferRecordsItsEventWhereTheInstallationKeepsEvents) {
  ASSERT_TRUE(sales::order_intake::createEventTable());
  rt::registerFunction("BUSUT", [](rt::Args) { return Value(true); });
  clerk = [this] {
    aGet.asArray()->items[5] = Value(7);
    return 3;
  };
  answers = {"N", "N", "N"};
  ASSERT_TRUE(form(1, Value(0), true));
  ASSERT_TRUE(DBSELECT(rt::publics::get("esemeny"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_EQ(w->lastRec(), 1u);
  w->goTo(1);
  EXPECT_EQ(w->fieldGet(2).numberOr(0), 7);
  EXPECT_EQ(rt::rtrim(w->fieldGet(5).stringOr("")), "2025100001 ajánlat");
}

}  // namespace
}  // namespace vab::testing
