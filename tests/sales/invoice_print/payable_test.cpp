// The payable block's write-back: the totals go into the header only while no official copy has
// been counted and the invoice is unreported; the amount payable is in forints.
#include "invoice_print_fixture.h"
#include "sales/invoice_print/payable.h"

namespace vab::testing {
namespace {

using sales::PrintJob;

class PayableWriteBackTest : public InvoicePrintTest {
 protected:
  std::shared_ptr<PrintJob> job(const char* number, double ossz, int lines = 1) {
    auto j = std::make_shared<PrintJob>();
    standOn(number);
    j->nFejArea = table::workAreas().current();
    j->Ossz = ossz;
    j->nTetelSzam = lines;
    return j;
  }
};

TEST_F(PayableWriteBackTest, TheTotalsGoIntoAnUncountedHeader) {
  invoice("F1", {{"SZOSSZEG", Value(100, 2)}});
  auto j = job("F1", 635);
  j->nEloleg = 100;
  sales::writeBackPayable(*j);
  EXPECT_DOUBLE_EQ(j->nFizetendo, 535);
  EXPECT_DOUBLE_EQ(headerField("F1", "SZOSSZEG").numberOr(0), 635);
  EXPECT_TRUE(boxes.empty());

  // No printed line: nothing is written.
  invoice("F2", {{"SZOSSZEG", Value(100, 2)}});
  auto empty = job("F2", 635, 0);
  sales::writeBackPayable(*empty);
  EXPECT_DOUBLE_EQ(headerField("F2", "SZOSSZEG").numberOr(0), 100);
}

TEST_F(PayableWriteBackTest, AForeignPayableConvertsTheAdvanceAtTheInvoicesRate) {
  invoice("E1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(385.5, 5)}});
  auto j = job("E1", 100);
  j->lForint = false;
  j->nEloleg = 20;
  sales::writeBackPayable(*j);
  EXPECT_DOUBLE_EQ(headerField("E1", "SZOSSZEG").numberOr(0), 38550);
  EXPECT_DOUBLE_EQ(j->nFizetendo, 38550 - 7710);
}

TEST_F(PayableWriteBackTest, ACountedCopyKeepsItsHeaderAndAnotherTotalIsSaid) {
  invoice("K1", {{"SZOSSZEG", Value(635, 2)}, {"SZLAPLD", Value(1)}});
  auto same = job("K1", 635);
  sales::writeBackPayable(*same);
  EXPECT_TRUE(boxes.empty());

  auto other = job("K1", 700);
  other->lHelyes = true;
  sales::writeBackPayable(*other);
  EXPECT_DOUBLE_EQ(headerField("K1", "SZOSSZEG").numberOr(0), 635);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("eltér"), std::string::npos);
}

TEST_F(PayableWriteBackTest, AReportedInvoiceKeepsItsHeader) {
  stand("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
  stand("ONLSZLAVOLT", [](rt::Args) { return Value(true); });
  invoice("R1", {{"SZOSSZEG", Value(635, 2)}});
  auto j = job("R1", 700);
  sales::writeBackPayable(*j);
  EXPECT_DOUBLE_EQ(headerField("R1", "SZOSSZEG").numberOr(0), 635);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(j->nFizetendo, 700);
}

TEST_F(PayableWriteBackTest, ANegativeCorrectiveInvoiceBecomesACredit) {
  invoice("H1");
  auto j = job("H1", -50);
  j->lHelyes = true;
  sales::writeBackPayable(*j);
  EXPECT_EQ(std::string(rt::rtrim(headerField("H1", "VRENDSZAM").stringOr(""))), "Jóváírás");
  EXPECT_DOUBLE_EQ(headerField("H1", "SZOSSZEG").numberOr(0), 50);
  EXPECT_DOUBLE_EQ(j->nFizetendo, 50);
}

}  // namespace
}  // namespace vab::testing
