// The invoiced value of order items: the invoices of each order shared out among its items in
// whole forints, written only where the order items keep that value.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "purchase/supplies/order_invoiced.h"

namespace vab::testing {
namespace {

namespace sup = purchase::supplies;
using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

TEST(InvoicedShares, TheInvoicedValueSharedByTheItemsValuesInWholeForints) {
  struct Case {
    double invoiced;
    std::vector<double> nets, shares;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{
           {1500, {700}, {1500}, "one item takes it all, whatever its value"},
           {1200, {1000, 500}, {1000, 200}, "what remains goes to the next"},
           {2000, {1000, 500}, {1500, 500}, "what remains after the last goes to the first"},
           {900, {0, 0, 0}, {567, 200, 133}, "566.67, 200, 133.33: the rounding rest on the first"},
           {1000, {333.33, 333.33, 333.34}, {334, 333, 333}, "the fillérs of the others end on the first"},
           {1000.4, {0, 0}, {750, 250}, "500.20, then 250.10 of the 500.20 left, the rest on the first: 1000 in all"},
           {100, {}, {}, "no items"}}) {
    SCOPED_TRACE(c.why);
    const std::vector<double> got = sup::invoicedShares(c.invoiced, c.nets);
    EXPECT_EQ(got, c.shares);
  }
}

class OrderInvoiced : public MasterTest {
 protected:
  void open(bool rigep, bool byOrder = true) {
    if (rigep) rt::registerFunction("RIGEP", [](rt::Args) { return Value(true); });
    makeDataDir("rtszert");
    if (byOrder) std::ofstream((data_ / "SZLAFRSZ.TXT").string()) << "";
    openDataDir();
    for (const char* box : {"RMESSAGEBOX", "MESSAGEBOX"})
      rt::registerFunction(box, [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("N"); });
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    const auto order = [](int number, const char* currency = "", double rate = 0) {
      return Row{{"RRENDSZAM", Value(number)}, {"RDEVIZA", Value(currency)}, {"RDEVSZORZ", Value(rate, 5)}};
    };
    seedTable("rendfej", std::vector<Row>{order(10), order(11), order(13), order(12, "EUR", 2)});
    const auto item = [](int number, int no, double qty, double price, double invoiced = 77) {
      return Row{{"RTRENDSZAM", Value(number)}, {"RTTETSZ", Value(no)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(qty, 2)},
                 {"RTEGYSAR", Value(price, 2)}, {"RTKISZAML", Value(invoiced, 0)}};
    };
    // Order 12 (in euros, rate 2) is the last in the table's order.
    seedTable("rendtet", std::vector<Row>{item(10, 1, 2, 500), item(11, 1, 1, 0), item(12, 1, 1, 50), item(10, 2, 1, 500),
                                          item(11, 2, 3, 0), item(11, 3, 1, 0), item(13, 1, 1, 10)});
    const auto head = [](const char* invoice, int order, const char* currency = "HUF", double rate = 0) {
      return Row{{"SZAMLSZAM", Value(invoice)}, {"RENDSZAM", Value(order)}, {"DEVNEM", Value(currency)}, {"DEVSZORZ", Value(rate, 5)}};
    };
    seedTable("szlafej", std::vector<Row>{head("S1", 10), head("S2", 10, "EUR", 400.3), head("S3", 11), head("S4", 12)});
    seedTable("szlafej", std::vector<Row>{head("S5", 12)}, true);
    const auto line = [](const char* invoice, double qty, double price, double discount = 0) {
      return Row{{"SZAMLSZM", Value(invoice)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value(qty, 2)}, {"ELEGYSAR", Value(price, 2)},
                 {"ARENGEDM", Value(discount, 1)}};
    };
    // S1: 700 after a 30 % discount of 1000; S2: 1.25 at 400.3, 500.375 taken as 500; S3: 900;
    // S4: 1500, its deleted line and the deleted invoice S5 add nothing.
    seedTable("szlatet", std::vector<Row>{line("S1", 1, 1000, 30), line("S2", 1, 1.25), line("S3", 2, 450), line("S4", 3, 500),
                                          line("S5", 1, 999)});
    seedTable("szlatet", std::vector<Row>{line("S4", 1, 999)}, true);
    table::workAreas().closeAll();
  }
  void TearDown() override { closeDataDir(); }

  // The invoiced values of the order items in record order.
  std::vector<double> invoiced() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<double> out;
    for (w->goTop(); !w->eof(); w->skip(1)) out.push_back(w->fieldGet("RTKISZAML").numberOr(-1));
    table::workAreas().closeAll();
    return out;
  }

  std::vector<std::string> boxes;
};

TEST_F(OrderInvoiced, EveryOrderWithInvoicesGetsItsSharesTheOthersKeepTheirs) {
  open(true);
  EXPECT_EQ(sup::RTSZERTSET(), 6);
  EXPECT_TRUE(boxes.empty());
  // 10: 1200 over 1000 and 500; 11: 900 over three items of 0; 12: 1500 on its one item
  // (the last order); 13: no invoices, its 77 stays.
  EXPECT_EQ(invoiced(), (std::vector<double>{1000, 567, 1500, 200, 200, 133, 77}));
  // A second run gives the same.
  EXPECT_EQ(sup::RTSZERTSET(), 6);
  EXPECT_EQ(invoiced(), (std::vector<double>{1000, 567, 1500, 200, 200, 133, 77}));
}

TEST_F(OrderInvoiced, TheValueOfOneOrdersInvoices) {
  open(true);
  Value heads, lines;
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1), Value(), &lines));
  const Value szlafej = rt::publics::get("szlafej");
  int byOrder = 0;
  for (int n = 1; n <= TableDesc(szlafej).indexCount(); ++n)
    if (TableDesc(szlafej).index(n).key == "RENDSZAM") byOrder = n;
  ASSERT_GT(byOrder, 0);
  ASSERT_TRUE(DBSELECT(szlafej, Value(false), Value(byOrder), Value(), &heads));
  const int lineArea = static_cast<int>(lines.numberOr(0));
  table::workAreas().select(lineArea);
  struct Case {
    int order;
    double value;
  };
  for (const Case& c : std::vector<Case>{{10, 1200}, {11, 900}, {12, 1500}, {13, 0}, {99, 0}}) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(sup::SZLAERTGY(Value(c.order), static_cast<int>(heads.numberOr(0)), lineArea), c.value);
    EXPECT_EQ(table::workAreas().current(), lineArea);
  }
}

TEST_F(OrderInvoiced, WithoutTheFieldTheIndexOrTheTablesNothingIsWrittenAndTheClerkIsTold) {
  struct Case {
    bool rigep, byOrder, otherStation;
    const char* said;
  };
  for (const Case& c : std::vector<Case>{{false, true, false, "RTKISZAML"},
                                         {true, false, false, "SZLAFRSZ.TXT"},
                                         {true, true, true, "RENDTET"}}) {
    SCOPED_TRACE(c.said);
    open(c.rigep, c.byOrder);
    {
      std::unique_ptr<OtherWorkstation> other;
      if (c.otherStation) {
        other = std::make_unique<OtherWorkstation>(data_ / "RENDTET.DBF", OtherWorkstation::Holds::Open);
        ASSERT_TRUE(other->took());
      }
      EXPECT_EQ(sup::RTSZERTSET(), -1);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(c.said), std::string::npos) << boxes.back();
    EXPECT_EQ(invoiced(), (std::vector<double>{77, 77, 77, 77, 77, 77, 77}));
    boxes.clear();
    closeDataDir();
    rt::unregisterFunction("RIGEP");
  }
}

}  // namespace
}  // namespace vab::testing
