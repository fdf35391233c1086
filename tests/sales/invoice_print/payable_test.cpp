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

namespace vab::testing {
namespace {

TEST(AdvanceReferenceTest, TheNumbersOfAReference) {
  const auto same = [](const std::string& n) { return n; };
  struct Case {
    const char* reference;
    std::vector<std::string> numbers;
  } cases[] = {
      {"E:2025000001", {"2025000001"}},
      {"E:2025000001,2025000002   ", {"2025000001", "2025000002"}},
      // The first number one short: every later one is cut as short.
      {"E:123456789,123456788", {"123456789 ", "123456788 "}},
      {"E:0000000005", {}},
      {"E:", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sales::advanceNumbers(c.reference, 10, same), c.numbers) << c.reference;
  // Later numbers are completed to full length.
  const auto complete = [](const std::string& n) { return "20250" + n; };
  EXPECT_EQ(sales::advanceNumbers("E:2025000001/00002", 10, complete), (std::vector<std::string>{"2025000001", "2025000002"}));
}

TEST_F(PayableWriteBackTest, TheAdvancesOfTheReferenceAreDeductedPerRate) {
  invoice("2025000007", {{"VRENDSZAM", Value("Jóváírás 2025000001")}});
  invoice("2025000008");
  invoice("2025000010", {{"SZMEGJ", Value("E:2025000007,2025000008")}});
  stand("ELOSZSZAM", [](rt::Args) { return Value("E:2025000007,2025000008"); });
  std::vector<std::pair<std::string, double>> seen;
  stand("ELOSZBONT", [&](rt::Args a) {
    seen.emplace_back(std::string(rt::rtrim(a[1].stringOr(""))), a[8].numberOr(1));
    const double sign = rt::isEmpty(a[8]) ? 1 : a[8].numberOr(1);
    auto& nets = a[3].asArray()->items;
    auto& vats = a[2].asArray()->items;
    // The advance's 100 at 27 %, the slot of the "27" entry.
    const int slot = static_cast<int>(a[4].asArray()->items[1].asArray()->items[1].numberOr(0));
    nets[slot - 1] = Value::number(nets[slot - 1].numberOr(0) - sign * 100);
    vats[slot - 1] = Value::number(vats[slot - 1].numberOr(0) - sign * 27);
    a.ref(6) = Value::array({Value::number(100)});
    return Value();
  });
  auto j = job("2025000010", 0);
  j->aAfaKulcs = {" 5", "27"};
  j->aAfaNetto = {50, 1000};
  j->aAfaAdo = {2.5, 270};
  const uint32_t rec = table::workAreas().currentArea()->recNo();
  sales::AdvanceDeduction d;
  ASSERT_TRUE(sales::deductAdvances(*j, d));
  // The credited advance counts with the sign -1, and so does every later one of the reference.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"2025000007", -1}, {"2025000008", -1}}));
  EXPECT_EQ(j->aAfaNetto, (std::vector<double>{50, 1200}));
  EXPECT_EQ(j->aAfaAdo, (std::vector<double>{2.5, 324}));
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
  EXPECT_TRUE(d.aElNetto.isArray());
}

TEST_F(PayableWriteBackTest, WithoutTheAdvanceRoutineTheClerkIsTold) {
  rt::unregisterFunction("ELOSZBONT");  // an installation without it; the test's end registers it again
  invoice("2025000011");
  auto j = job("2025000011", 0);
  sales::AdvanceDeduction d;
  EXPECT_FALSE(sales::deductAdvances(*j, d));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
