// The closed-period check: journal periods refuse their first and last day and everything
// between unless their state opens them, one message however many periods close a day; in the
// branch installations the last hand-over day and number refuse too.
#include "sales/invoices/closed_period.h"

#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {
namespace {

rt::Date d(int y, int m, int day) { return rt::Date::fromYmd(y, m, day); }

class ClosedPeriodTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    add("naplo", {{"NKEZDNAP", Value(d(2025, 1, 1))}, {"NVEGNAP", Value(d(2025, 1, 31))}});
    add("naplo", {{"NKEZDNAP", Value(d(2025, 2, 1))}, {"NVEGNAP", Value(d(2025, 2, 28))}, {"NALLAPOT", Value("H")}});
    add("naplo", {{"NKEZDNAP", Value(d(2025, 1, 20))}, {"NVEGNAP", Value(d(2025, 2, 10))}});
  }
  void branch() {
    // The hand-over log is described by the branch transfer module; here as it describes it.
    if (!TableDesc::isDescriptor(rt::publics::get("muszak"))) {
      IndexSpec ix;
      ix.name = "MUSZAK";
      ix.key = "MSORSZ";
      rt::publics::set("muszak", makeDescriptor({"MUSZAK", "Továbbítás", false, {}}, {}, {}, {ix}));
    }
    rt::registerFunction("LRAZUN", [](rt::Args) { return Value(true); }, 0, 0);
    rt::registerFunction("UTBIZDAT", [](rt::Args) { return Value(d(2025, 3, 1)); }, 0, 0);
  }
  void handedOver(const char* lastInvoice, int lastSupply) {
    add("muszak", {{"MSORSZ", Value(++serial_)}, {"MSZLAIG", Value("0000000001")}, {"MBSZIG", Value(1)}});
    add("muszak", {{"MSORSZ", Value(++serial_)}, {"MSZLAIG", Value(lastInvoice)}, {"MBSZIG", Value(lastSupply)}});
  }
  int serial_ = 0;
};

TEST_F(ClosedPeriodTest, PeriodsRefuseTheirDaysWithOneMessage) {
  struct Case {
    rt::Date day;
    bool ok;
  } cases[] = {
      {d(2024, 12, 31), true}, {d(2025, 1, 1), false},  {d(2025, 1, 31), false}, {d(2025, 1, 25), false},
      {d(2025, 2, 10), false}, {d(2025, 2, 11), true},  {d(2025, 2, 28), true},  {d(2025, 3, 10), true},
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  const int callerArea = table::workAreas().current();
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_EQ(sales::NAPDELL(Value(c.day)), c.ok) << c.day.dtos();
    EXPECT_EQ(boxes, c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Lezárt időszak !"}) << c.day.dtos();
    EXPECT_EQ(table::workAreas().current(), callerArea);
  }
}

TEST_F(ClosedPeriodTest, WithoutTheJournalEveryDatePassesAlsoInABranch) {
  branch();
  handedOver("2025000100", 10);
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "NAPLO.DBF");
  EXPECT_TRUE(sales::NAPDELL(Value(d(2025, 1, 1)), Value("2025000001"), Value(3)));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ClosedPeriodTest, BranchHandOverRefusesDaysAndNumbers) {
  struct Case {
    rt::Date day;
    const char* last;  // the last invoice handed over
    Value number;
    int field;
    Value direct;
    bool ok;
  } cases[] = {
      {d(2025, 3, 1), "2025000100", Value(), 3, Value(), false},                 // the hand-over day
      {d(2025, 3, 2), "2025000100", Value(), 3, Value(), true},                  // the day after
      {d(2025, 3, 2), "2025000100", Value("2025000100"), 3, Value(), false},     // equal: not after
      {d(2025, 3, 2), "2025000100", Value("2025000101"), 3, Value(), true},
      {d(2025, 3, 2), "98123     ", Value("99001     "), 3, Value(), true},      // old era, greater
      {d(2025, 3, 2), "99500     ", Value("1900001   "), 3, Value(), true},      // into the new era
      {d(2025, 3, 2), "1900001   ", Value("98000     "), 3, Value(), false},     // back to the old era
      {d(2025, 3, 2), "2025000100", Value("          "), 3, Value(), true},      // no number
      {d(2025, 3, 2), "2025000100", Value(0), 3, Value(), true},
      {d(2025, 3, 2), "2025000100", Value("2025000001"), 0, Value(), true},      // no log field
      {d(2025, 3, 2), "2025000100", Value(123), 5, Value(), true},               // 123 after 99
      {d(2025, 3, 2), "2025000100", Value(123), 5, Value(true), true},
      {d(2025, 3, 2), "2025000100", Value(98), 5, Value(), false},
  };
  branch();
  for (const Case& c : cases) {
    handedOver(c.last, 99);
    boxes.clear();
    EXPECT_EQ(sales::NAPDELL(Value(c.day), c.number, c.field ? Value(c.field) : Value(), c.direct), c.ok)
        << c.day.dtos() << " " << c.last << " " << c.number.stringOr(rt::fixedText(c.number.numberOr(-1), 0));
    EXPECT_EQ(boxes.size(), c.ok ? 0u : 1u);
  }
  // A day the journal closes and the hand-over refuses as well: one message.
  boxes.clear();
  EXPECT_FALSE(sales::NAPDELL(Value(d(2025, 1, 5)), Value("1"), Value(3)));
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
