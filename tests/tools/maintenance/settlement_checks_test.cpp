// The checks of the settlement list's two editable cells and its outstanding column, on one
// invoice header: fully paid within 0.1 of the amount (the paid amount's sign not counting), a
// paid amount above the amount refused with the record as it was, status and settlement date
// changed only with an accepted amount; and the stored-values list's value at settlement price.
#include <gtest/gtest.h>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;

class SettlementChecks : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("szlaputel");
    openDataDir();
  }
  void TearDown() override { closeDataDir(); }
  // One header as stored, current in its table.
  table::WorkArea& header(double amount, double paid, int state, rt::Date settled, const char* reference = "") {
    table::workAreas().closeAll();
    const Value d = rt::publics::get("szlafej");
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    if (a->lastRec() == 0) {
      EXPECT_TRUE(DB_IO(d, DBIO_APPEND));
    }
    a->goTo(1);
    EXPECT_TRUE(DB_IO(d, DBIO_RLOCK));  // as the list's cell editor holds it
    a->fieldPut(1, Value("SZ-1"));
    a->fieldPut(7, Value(reference));
    a->fieldPut(12, Value::number(amount, 2));
    a->fieldPut(16, Value::number(paid, 2));
    a->fieldPut(13, Value(state));
    a->fieldPut(18, Value(settled));
    return *a;
  }
};

TEST_F(SettlementChecks, ThePaidAmountJudgedAndStatusAndDateFollowOnlyAnAcceptedOne) {
  const rt::Date today = rt::clock::today(), earlier = rt::Date::fromYmd(2025, 1, 10);
  const struct {
    double paid;
    int state;
    rt::Date settled;
    bool accepted;
    int stateAfter;
    rt::Date settledAfter;
    double outstanding;
  } cases[] = {
      {999.95, 2, rt::Date(), true, 6, today, 0.05},     // within 0.1: fully paid
      {999.95, 7, earlier, true, 7, earlier, 0.05},      // a status above 6 and a date kept
      {999.80, 6, earlier, true, 2, rt::Date(), 0.20},   // 0.20 short: back to 2, date emptied
      {999.80, 7, earlier, true, 7, rt::Date(), 0.20},   // only 6 goes back to 2
      {-1000, 1, rt::Date(), true, 6, today, 0},         // the sign does not count
      {1000.05, 2, rt::Date(), false, 2, rt::Date(), -0.05},  // above the amount: refused, unchanged
      {1000.05, 6, earlier, false, 6, earlier, -0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paid);
    SCOPED_TRACE(c.state);
    table::WorkArea& a = header(1000, c.paid, c.state, c.settled);
    EXPECT_EQ(rt::callFunction("PUKESZELL").logicalOr(!c.accepted), c.accepted);
    EXPECT_EQ(a.fieldGet(13).numberOr(-1), c.stateAfter);
    EXPECT_EQ(a.fieldGet(18).asDate(), c.settledAfter);
    EXPECT_NEAR(rt::callFunction("PUHATRALEK").numberOr(99), c.outstanding, 1e-9);
  }
}

TEST_F(SettlementChecks, TheDateMustBeThereExactlyForAFullyPaidInvoice) {
  const rt::Date day = rt::Date::fromYmd(2025, 2, 3);
  const struct {
    double paid;
    rt::Date settled;
    bool ok;
  } cases[] = {{1000, day, true}, {1000, rt::Date(), false}, {500, rt::Date(), true}, {500, day, false}, {-999.95, day, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paid);
    header(1000, c.paid, 2, c.settled);
    EXPECT_EQ(rt::callFunction("PUDATELL").logicalOr(!c.ok), c.ok);
  }
}

TEST_F(SettlementChecks, ATenthShortIsNotFullyPaid) {
  // 100.3 - 100.2 is 0.09999999999999432 in doubles: 0.1 short is not within 0.1.
  const rt::Date earlier = rt::Date::fromYmd(2025, 1, 10);
  table::WorkArea& a = header(100.3, 100.2, 6, earlier);
  EXPECT_TRUE(rt::callFunction("PUKESZELL").logicalOr(false));
  EXPECT_EQ(a.fieldGet(13).numberOr(-1), 2);
  EXPECT_EQ(a.fieldGet(18).asDate(), rt::Date());
  header(100.3, 100.2, 2, earlier);
  EXPECT_FALSE(rt::callFunction("PUDATELL").logicalOr(true)) << "a date on an invoice not fully paid";
  header(100.3, 100.25, 2, earlier);
  EXPECT_TRUE(rt::callFunction("PUDATELL").logicalOr(false));
}

TEST_F(SettlementChecks, ACreditNoteOwesWithTheSignTurned) {
  header(1000, 300, 2, rt::Date(), "Jóváírás SZ-0");
  EXPECT_NEAR(rt::callFunction("PUHATRALEK").numberOr(0), -700, 1e-9);
}

TEST_F(SettlementChecks, TheLineValueAtSettlementPrice) {
  const struct {
    double unitPrice, quantity, settlement, value;
  } cases[] = {{-5, 2, 10, 0}, {0, 2, 10, 20}, {1, 0.33, 3.03, 1}, {10, -2, 4.5, -9}};
  const Value d = rt::publics::get("szlatet");
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(DB_IO(d, DBIO_APPEND));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settlement);  // 0.33 x 3.03 = 0.9999: 1 to the fillér
    a->fieldPut("ELEGYSAR", Value::number(c.unitPrice, 2));
    a->fieldPut("ELMENNY", Value::number(c.quantity, 2));
    a->fieldPut("ELSZAMAR", Value::number(c.settlement, 3));
    EXPECT_NEAR(rt::callFunction("TELSZERTEK").numberOr(99), c.value, 1e-9);
  }
}

}  // namespace
}  // namespace vab::testing
