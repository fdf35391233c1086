// Writing, testing and removing the links of a payment voucher, and the test whether a document
// may still be changed freely.
#include "finance/settlement/links.h"

#include "finance/settlement/slink_fixture.h"
#include "other_workstation.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/table/dbf.h"

namespace vab::testing {
namespace {

using finance::settle::KAPOCS;
using finance::settle::NAPDELL1;

class SlinkLinksTest : public SlinkTest {
 protected:
  bool link(const char* dir, Value invoices, Value voucher, Value values, const char* kind = "P", Value currency = {},
            Value given = {}) {
    return KAPOCS(Value(dir), invoices, voucher, values, Value(1), Value(kind), currency, given);
  }
  bool said(const std::string& part) const {
    for (const std::string& b : boxes)
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SlinkLinksTest, WritesOneLinkPerInvoiceSkippingEmptyAndTinyPositions) {
  // Mode 1 without invoices writes nothing.
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(77), list({Value(5.0, 2)}), Value(1), Value("P")));
  EXPECT_TRUE(links().empty());
  // No headers of these numbers: linked as given (nothing to compare with).
  const Value values = list({Value(0.004, 3), Value(10.0, 2), Value(-0.01, 2), Value(3.0, 2)});
  EXPECT_TRUE(link("+", list({Value("N1"), Value(""), Value("N3"), Value("N4")}), Value(77), values));
  EXPECT_EQ(links(), (std::vector<std::string>{"N3 0 77 -0.01", "N4 0 77 3.00"}));
  // A bank document's links name it in field 2.
  EXPECT_TRUE(link("+", list({Value("N5")}), Value(12), list({Value(7.5, 2)}), "B"));
  EXPECT_TRUE(KAPOCS(Value("+"), list({Value("N6")}), Value(13), list({Value(1.0, 2)}), Value(1), Value()));
  EXPECT_EQ(links().back(), "N6 13 0 1.00");
  EXPECT_EQ(links()[2], "N5 12 0 7.50");
  // The supplier side writes its own table, numeric invoice numbers.
  EXPECT_TRUE(link("-", list({Value(9001)}), Value(77), list({Value(30.0, 2)})));
  EXPECT_EQ(links(false), (std::vector<std::string>{"9001 0 77 30.00"}));
  // Any other mode does nothing.
  EXPECT_TRUE(KAPOCS(Value("+"), Value("N3"), Value(77), Value(), Value(9), Value("P")));
  EXPECT_EQ(links().size(), 4u);
}

TEST_F(SlinkLinksTest, AForintVoucherPaysACurrencyInvoiceInItsCurrency) {
  euroInvoice("E1", 1000, 400);
  euroInvoice("E2", 1000, 0);
  table::workAreas().closeAll();
  Value values = list({Value(40000.0, 2)});
  EXPECT_TRUE(link("+", list({Value("E1")}), Value(12), values, "B", Value("")));
  EXPECT_EQ(links(), (std::vector<std::string>{"E1 12 0 100.00"}));
  EXPECT_EQ(values.asArray()->at(1).numberOr(0), 100);  // written back
  // Without foreign-currency handling the value stays as it was given.
  rt::publics::set("DEVIZAS", Value(false));
  EXPECT_TRUE(link("+", list({Value("E1")}), Value(13), list({Value(40.0, 2)}), "B", Value("")));
  EXPECT_EQ(links().back(), "E1 13 0 40.00");
  rt::publics::set("DEVIZAS", Value(true));
  // No rate to convert with: said, nothing linked.
  EXPECT_FALSE(link("+", list({Value("E2")}), Value(14), list({Value(400.0, 2)}), "B", Value("")));
  EXPECT_TRUE(said("E2"));
  EXPECT_EQ(links().size(), 2u);
}

TEST_F(SlinkLinksTest, AVoucherInAnotherForeignCurrencyNeedsTheValueGiven) {
  euroInvoice("E1", 1000, 400);
  table::workAreas().closeAll();
  EXPECT_FALSE(link("+", list({Value("E1")}), Value(12), list({Value(50.0, 2)}), "B", Value("USD")));
  EXPECT_TRUE(said("USD") && said("EUR") && said("E1"));
  EXPECT_TRUE(links().empty());
  // The same currency needs nothing; a value given in the invoice's currency stands.
  EXPECT_TRUE(link("+", list({Value("E1")}), Value(12), list({Value(50.0, 2)}), "B", Value("EUR")));
  EXPECT_TRUE(link("+", list({Value("E1")}), Value(13), list({Value(55.0, 2)}), "B", Value("USD"), list({Value(45.0, 2)})));
  EXPECT_EQ(links(), (std::vector<std::string>{"E1 12 0 50.00", "E1 13 0 45.00"}));
}

TEST_F(SlinkLinksTest, NeverLinksMoreThanIsOpenOnTheInvoice) {
  salesInvoice("A1", 10000);
  salesInvoice("A2", 10000);
  salesInvoice("A3", 1000);
  salesLink("A1", 0, 6000, 70);
  salesLink("A2", 0, 10000, 70);
  table::workAreas().closeAll();
  // Within the tolerance the value stands; past it, cut to what is open and said.
  const Value values = list({Value(4000.4, 2), Value(5.0, 2), Value(1500.0, 2)});
  EXPECT_FALSE(link("+", list({Value("A1"), Value("A2"), Value("A3")}), Value(71), values));
  EXPECT_EQ(links(), (std::vector<std::string>{"A1 0 70 6000.00", "A2 0 70 10000.00", "A1 0 71 4000.40", "A3 0 71 1000.00"}));
  EXPECT_TRUE(said("A2") && said("A3"));
  EXPECT_EQ(values.asArray()->at(3).numberOr(0), 1000);
  // A credit note paid back by a negative link: absolute values compared.
  salesInvoice("J1", 5000, 2, {{"VRENDSZAM", Value("Jóváírás A9")}});
  table::workAreas().closeAll();
  EXPECT_FALSE(link("+", list({Value("J1")}), Value(72), list({Value(-6000.0, 2)})));
  EXPECT_EQ(links().back(), "J1 0 72 -5000.00");
}

TEST_F(SlinkLinksTest, AnExcessConfirmedInTheSelectionPassesWhereTheInstallationAllowsIt) {
  salesInvoice("A1", 1000);
  table::workAreas().closeAll();
  rt::registerFunction("FIZLEHETTOBB", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(link("+", list({Value("A1")}), Value(71), list({Value(1200.0, 2)})));
  EXPECT_EQ(links(), (std::vector<std::string>{"A1 0 71 1200.00"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SlinkLinksTest, AStationHoldingTheInvoiceLeavesTheRestOfTheSeriesUnlinkedAndNamed) {
  salesInvoice("A1", 1000);
  salesInvoice("A2", 1000);
  salesInvoice("A3", 1000);
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(link("+", list({Value("A1"), Value("A2"), Value("A3")}), Value(71),
                    list({Value(100.0, 2), Value(100.0, 2), Value(100.0, 2)})));
  EXPECT_EQ(links(), (std::vector<std::string>{"A1 0 71 100.00"}));
  EXPECT_TRUE(said("A2, A3"));
}

TEST_F(SlinkLinksTest, ALockedLinkTableStopsTheSeriesAndNamesWhatIsLeft) {
  salesInvoice("A1", 1000);
  salesInvoice("A2", 1000);
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "KSZAMBAN.DBF", OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(link("+", list({Value("A1"), Value("A2")}), Value(71), list({Value(100.0, 2), Value(100.0, 2)})));
  EXPECT_TRUE(said("A1, A2"));
  other.release();
  EXPECT_TRUE(links().empty());
  // Open, but the append fails (a full disk): the series stops, what is left is named.
  boxes.clear();
  table::DbfFile::setWriteHook([] {
    rt::ErrorInfo e;
    e.description = "write failed";
    throw rt::RuntimeError(e);
  });
  const bool done = link("+", list({Value("A1"), Value("A2")}), Value(72), list({Value(100.0, 2), Value(100.0, 2)}));
  table::DbfFile::setWriteHook({});
  EXPECT_FALSE(done);
  EXPECT_TRUE(said("A1, A2"));
  table::workAreas().closeAll();
  EXPECT_TRUE(links().empty());
}

TEST_F(SlinkLinksTest, ALinkedVoucherIsRefusedWhicheverTableHoldsItsLinks) {
  add("bszamban", {{"BSZAMSZAM", Value(9001)}, {"BERTEK", Value(30.0, 2)}, {"BPENZTSZ", Value(77)}});
  salesLink("A1", 12, 5);
  table::workAreas().closeAll();
  // A cash voucher linked only to a supplier invoice, asked on the sales side.
  EXPECT_FALSE(KAPOCS(Value("+"), Value(), Value(77), Value(), Value(2), Value("P")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A bizonylat számlához kapcsolódik,|a módosításhoz szüntesse meg az összerendelést !"),
            std::string::npos);
  boxes.clear();
  EXPECT_FALSE(KAPOCS(Value("-"), Value(), Value(12), Value(), Value(2), Value()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A bizonylat számlához kapcsolódik, csak törölni lehet !"), std::string::npos);
  // Unlinked vouchers, and a bank serial that only a cash voucher number matches.
  boxes.clear();
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(78), Value(), Value(2), Value("P")));
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(77), Value(), Value(2), Value("B")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SlinkLinksTest, RemovesAllLinksOfAVoucherOrTheOneToAnInvoice) {
  salesLink("A", 0, 1, 77);
  salesLink("B", 0, 2, 77);
  salesLink("C", 0, 3, 77);
  salesLink("B", 0, 4, 78);
  salesLink("B", 77, 5, 0);  // bank document 77: another voucher
  table::workAreas().closeAll();
  EXPECT_TRUE(KAPOCS(Value("+"), Value("B"), Value(77), Value(), Value(3), Value("P")));
  EXPECT_EQ(links(), (std::vector<std::string>{"A 0 77 1.00", "C 0 77 3.00", "B 0 78 4.00", "B 77 0 5.00"}));
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(77), Value(), Value(3), Value("P")));
  EXPECT_EQ(links(), (std::vector<std::string>{"B 0 78 4.00", "B 77 0 5.00"}));
  // A voucher without links: nothing changes.
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(79), Value(), Value(3), Value("P")));
  EXPECT_EQ(links().size(), 2u);
  // A link another station holds stays, and the answer says so.
  OtherWorkstation other(data_ / "KSZAMBAN.DBF", OtherWorkstation::Holds::Record, 4);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(KAPOCS(Value("+"), Value(), Value(78), Value(), Value(3), Value("P")));
  other.release();
  EXPECT_EQ(links().size(), 2u);
}

TEST_F(SlinkLinksTest, TheCallersWorkAreaAndDeletedSettingComeBack) {
  salesInvoice("A1", 1000);
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("bszamban"), Value(false), Value(0)));
  const int here = table::workAreas().current();
  rt::currentTask().settings.deleted = false;
  EXPECT_TRUE(link("+", list({Value("A1")}), Value(71), list({Value(100.0, 2)})));
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(71), Value(), Value(3), Value("P")));
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = true;
}

TEST_F(SlinkLinksTest, ADocumentMayNotBeChangedFreelyOnceClosedOrPosted) {
  // Without a closing the last closed day is 1997-01-01.
  const struct {
    const char* call;
    bool want;
  } cases[] = {
      {"NAPDELL1(SToD('19961231'))", true},      {"NAPDELL1(SToD('19970101'), NIL)", true},
      {"NAPDELL1(SToD('20240105'))", false},     {"NAPDELL1(SToD('19961231'), 0)", false},
      {"NAPDELL1(SToD('20240105'), 5)", true},   {"NAPDELL1(SToD('20240105'), 5, .T.)", false},
      {"NAPDELL1(SToD('19961231'), NIL, .T.)", false}, {"NAPDELL1(SToD('20240105'), 'X')", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::macroEval(c.call).logicalOr(!c.want), c.want) << c.call;
  EXPECT_TRUE(NAPDELL1(Value(rt::Date())));
}

}  // namespace
}  // namespace vab::testing
