// The payable block as the print runs it after the totals: the advance deduction in one column
// and in three, the final amount and its cash rounding, the foreign rate, the export texts of the
// RIZEVAZIT installation, the header written back and the amount payable.
#include <map>

#include "printed_totals.h"
#include "sales/invoice_print/payable.h"
#include "util/words.h"

namespace vab::testing {
namespace {

class PayableStageTest : public PrintTotalsTest {
 protected:
  void SetUp() override {
    PrintTotalsTest::SetUp();
    invoice("2025000001", {{"SZOSSZEG", Value(1270, 2)}});
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value("27")}}, {{"FAKOD", Value(" 0")}}});
    // The advance's lines by VAT code, as the totals give them: {net, VAT}.
    stand("SZLAOSSZ", [this](rt::Args a) {
      const auto it = advance.find(a[3].stringOr(""));
      if (it == advance.end()) return Value::number(0);
      return Value::number(a[2].logicalOr(false) ? it->second.first : it->second.second);
    });
    stand("ARSZOVEG", [this](rt::Args a) { return words.push_back(a[1].stringOr("")), Value(); });
  }
  void stage(PrintJob& j) {
    run(j, [](PrintJob& p) { sales::SZFIZNYOM(p); });
  }

  // What stands below a row: each text at its row offset, column and width.
  struct Cell {
    int row;
    int col;
    size_t width;
    const char* text;
  };
  void expectCells(int from, std::initializer_list<Cell> cells) const {
    for (const Cell& c : cells) EXPECT_EQ(at(from + c.row, c.col, c.width), c.text) << "row +" << c.row << ", column " << c.col;
  }

  std::map<std::string, std::pair<double, double>> advance;
  std::vector<std::string> words;
};

TEST_F(PayableStageTest, AnAdvanceInOneColumnAndWhatIsLeftToPay) {
  setHeader("T1", "SZMEGJ", Value("E:2025000001"));
  advance["27"] = {1000, 270};
  auto j = job({{"27", 3000}});
  j->nEloleg = 1270;  // as the set-up sums the advances
  j->nTetelSzam = 1;
  stage(*j);
  const Said net = where("Előszámlával fizetve net.:");
  ASSERT_GE(net.row, 0) << text();
  EXPECT_EQ(net.col, 38);
  expectCells(net.row, {{0, 66, 14, "-1,000.00"},
                        {1, 38, 26, "Ált. forgalmi adó (27 %) :"},
                        {1, 66, 14, "-270.00"},
                        {2, 38, 26, "Előszámlával fizetve bru.:"},
                        {2, 66, 14, "-1,270.00"}});
  EXPECT_EQ(at(net.row + 3, 38, 41), rt::replicate("─", 41));
  const Said left = where("Fizetendő netto          :");
  ASSERT_EQ(left.row, net.row + 5) << text();
  // One rate: its remaining VAT on one row.
  expectCells(left.row, {{0, 66, 14, "2,000.00"}, {1, 38, 26, "Ált. forgalmi adó (27 %) :"}, {1, 66, 14, "540.00"}});
  const Said gross = where("Fizetendő brutto         :");
  ASSERT_EQ(gross.row, left.row + 2) << text();
  EXPECT_EQ(at(gross.row, 66), "2,540.00");
  EXPECT_EQ(where("azaz ").row, gross.row + 2);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], BETUVEL(2540));
  // The header keeps the whole total; the customer pays what the advance left.
  EXPECT_DOUBLE_EQ(j->nFizetendo, 2540);
  EXPECT_DOUBLE_EQ(headerField("T1", "SZOSSZEG").numberOr(0), 3810);
  EXPECT_EQ(boldCodes_, 2 + 4);  // the totals' two, then net, gross, net left and gross left
}

TEST_F(PayableStageTest, AnAdvanceOverTwoRatesShowsEachRateByPercent) {
  setHeader("T1", "SZMEGJ", Value("E:2025000001"));
  advance["27"] = {1000, 270};
  advance[" 5"] = {200, 10};
  auto j = job({{"27", 3000}, {" 5", 1000}});
  j->nEloleg = 1480;
  j->nTetelSzam = 1;
  stage(*j);
  const Said net = where("Előszámlával fizetve net.:");
  ASSERT_GE(net.row, 0) << text();
  // The advance's VAT rate by rate, the lower percent first.
  expectCells(net.row, {{0, 66, 14, "-1,200.00"},
                        {1, 38, 26, "Ált. forgalmi adó ( 5 %) :"},
                        {1, 66, 14, "-10.00"},
                        {2, 38, 26, "Ált. forgalmi adó (27 %) :"},
                        {2, 66, 14, "-270.00"}});
  // What is left of each rate: its base and its VAT.
  const Said left = where("Fizetendő netto          :");
  ASSERT_GE(left.row, 0) << text();
  expectCells(left.row, {{0, 66, 14, "2,800.00"},
                         {1, 43, 13, "5 % adóalap :"},
                         {1, 60, 14, "800.00"},
                         {2, 42, 19, "Forgalmi adó  5 % :"},
                         {2, 66, 14, "40.00"},
                         {3, 42, 14, "27 % adóalap :"},
                         {3, 60, 14, "2,000.00"},
                         {4, 66, 14, "540.00"}});
  EXPECT_EQ(at(where("Fizetendő brutto         :").row, 66), "3,380.00");
  EXPECT_DOUBLE_EQ(j->nFizetendo, 3380);
}

TEST_F(PayableStageTest, ThreeColumnsTheFinalAmountAndItsCashRounding) {
  cashRounding();
  setHeader("T1", "FIZETMOD", Value("KP"));
  setHeader("T1", "SZMEGJ", Value("E:2025000001"));
  advance[" 0"] = {500, 0};
  struct Case {
    double advance;
    int below;  // rows of the final amount below the row before it
    const char* total;
    const char* payable;
  } cases[] = {{0, 2, "1.002,-", "1.000,-"}, {500, 1, "502,-", "500,-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.advance);
    auto j = job({{" 0", 1002}});
    j->nTetAfa = 2;
    j->nEloleg = c.advance;
    j->nTetelSzam = 1;
    stage(*j);
    const Said total = where("A számla végösszege :");
    ASSERT_GE(total.row, 0) << text();
    EXPECT_EQ(total.col, 30);
    EXPECT_EQ(at(total.row, 77, 11), c.total);
    EXPECT_EQ(at(total.row + c.below, 30, 11), "Fizetendő :");
    EXPECT_EQ(at(total.row + c.below, 77, 11), c.payable);
    EXPECT_DOUBLE_EQ(j->nFizetendo, 1002 - c.advance);
    const Said paid = where("Előszámlával fizetve (2025000001 sz.)");
    if (c.advance == 0) {
      EXPECT_EQ(paid.row, -1) << text();
      continue;
    }
    ASSERT_GE(paid.row, 0) << text();
    EXPECT_EQ(at(paid.row + 1, 31, 9), "0 % ÁFA :");
    EXPECT_EQ(at(paid.row + 1, 47, 11), "500,-");
    EXPECT_EQ(at(paid.row + 1, 77, 11), "500,-");
    EXPECT_EQ(at(paid.row + 2, 30, 10), "Összesen :");
    EXPECT_EQ(at(paid.row + 4, 30, 9), "Fizetendő");
    EXPECT_EQ(at(paid.row + 5, 47, 11), "502,-");  // the rate's net left
    EXPECT_EQ(at(paid.row + 6, 30, 10), "Összesen :");
    EXPECT_EQ(total.row, paid.row + 7);
  }
}

TEST_F(PayableStageTest, AForeignInvoiceShowsItsRateAndWritesBothTotals) {
  invoice("D1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(385.5, 5)}});
  auto j = job({{"27", 100}});
  standOn("D1");
  foreign(*j, 385.5);
  j->nTetelSzam = 1;
  stage(*j);
  const Said r = where("( 385.50000 HUF/EUR )");
  ASSERT_GE(r.row, 0) << text();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], BETUVEL(127, Value("EUR")));
  EXPECT_EQ(words[1], BETUVEL(48958.5));
  EXPECT_DOUBLE_EQ(headerField("D1", "SZOSSZEG").numberOr(0), 48958.5);
  EXPECT_DOUBLE_EQ(headerField("D1", "DEVOSSZEG").numberOr(0), 127);
  EXPECT_DOUBLE_EQ(j->nFizetendo, 48958.5);
}

TEST_F(PayableStageTest, TheRizevExportTextsNameTheDocumentsCurrency) {
  const Value firm = rt::publics::get("FelhNev");
  rt::publics::set("FelhNev", Value("RIZEV Kft"));
  sales::variants_detail::reset();
  rt::PrivateScope scope;
  scope.declare("nK_Pos0", Value(0));
  invoice("U1", {{"DEVNEM", Value("USD")}, {"DEVSZORZ", Value(360.0, 5)}});
  auto j = job({{"27", 1000}});
  standOn("U1");
  foreign(*j, 360);
  j->lSuru = true;
  j->nOsszSuly = 1200;
  j->nTetelSzam = 1;
  stage(*j);
  rt::publics::set("FelhNev", firm);
  sales::variants_detail::reset();
  EXPECT_TRUE(printed("Adó mértéke : adómentes értékesítés. Adóalap :  1,000.00 USD")) << text();
  EXPECT_FALSE(printed("EUR"));
  EXPECT_TRUE(printed("Összes nettó súly - Gesamtgewicht: 1,200 kg.  Összes bruttó súly: 1,250 kg."));
  EXPECT_TRUE(printed("Zahlung  : 30 Tage nettó         Fizetés  : 30 nap nettó"));
  EXPECT_FALSE(printed("azaz"));
  EXPECT_FALSE(printed("HUF/"));
  EXPECT_DOUBLE_EQ(headerField("U1", "DEVOSSZEG").numberOr(0), 1000);

  // The terms are the user's settings where set.
  rt::publics::set("FelhNev", Value("RIZEV Kft"));
  sales::variants_detail::reset();
  scope.declare("SMExpFizNap", Value(45));
  scope.declare("SMExpTaraKg", Value(80));
  auto k = job({{"27", 1000}});
  standOn("U1");
  foreign(*k, 360);
  k->lSuru = true;
  k->nOsszSuly = 1200;
  k->nTetelSzam = 1;
  stage(*k);
  rt::publics::set("FelhNev", firm);
  sales::variants_detail::reset();
  EXPECT_TRUE(printed("Összes nettó súly - Gesamtgewicht: 1,200 kg.  Összes bruttó súly: 1,280 kg.")) << text();
  EXPECT_TRUE(printed("Zahlung  : 45 Tage nettó         Fizetés  : 45 nap nettó"));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The words of a credit are those of its amount, and a domestic document's are in forints,
// whatever its currency field holds: "HUF" there still reads "Forint".
TEST_F(PayableStageTest, TheWordsOfACreditOrOfAHufHeaderAreForintsOfTheAmount) {
  struct Case {
    const char* currency;
    double net;
    bool credit;
    const char* words;  // by hand: net + 27 % VAT, the sign not said
  } cases[] = {
      {"", -1000, true, "Egyezerkettőszázhetven Forint "},
      {"HUF", 1000, false, "Egyezerkettőszázhetven Forint "},
      {"HUF", -2000, true, "Kettőezer-ötszáznegyven Forint "},  // 2,540
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency);
    SCOPED_TRACE(c.net);
    setHeader("T1", "DEVNEM", Value(c.currency));
    words.clear();
    auto j = job({{"27", c.net}});
    j->lHelyes = c.credit;
    j->nTetelSzam = 1;
    run(*j, [](PrintJob& p) { sales::SZFIZNYOM(p); });
    ASSERT_EQ(words.size(), 1u) << text();
    EXPECT_EQ(words[0], c.words);
  }
}

}  // namespace
}  // namespace vab::testing
