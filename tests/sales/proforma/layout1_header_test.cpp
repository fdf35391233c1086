// The page head of the layout-1 pro-forma: where each value lands from K_ROW and K_POS, the page
// change and number, the deleted order, names cut at 45 characters, the payer's country for a
// foreign-currency order, the payment mode behind the customer's reference, the remark and the
// row the item lines start below.
#include "sales/proforma/layout1_header.h"

#include "platform/rt/codepage.h"
#include "print/text/printer_codes.h"
#include "proforma1_fixture.h"

namespace vab::testing {
namespace {

constexpr double R = 3, C = 5, C2 = C + 40;

class Header1Test : public Proforma1Test {
 protected:
  int header(int page = 0) {
    Value p(page);
    sales::ESZFEJNYOM(p);
    return static_cast<int>(p.numberOr(-1));
  }
  void print(double number, int page = 0) {
    standOn(number);
    job();
    EXPECT_EQ(header(page), page + 1);
  }
};

TEST_F(Header1Test, FirstPageFromTheOrderAndTheOwnSite) {
  order(123, {{"RVUGYINT", Value("Tóth Péter")}, {"RMEGJ", Value("Első sor\r\n\r\n   \r\nMásodik")}});
  print(123);
  const std::vector<GridText> expected = {
      {R, C2, "Fizető Kft.", true},
      {R, C, "Eladó Kft.", true},
      {R + 2, C, "1111 Budapest, Fő u. 1.", false},
      {R + 2, C2, "6720 Szeged", false},
      {R + 3, C, "1550 Budapest, Pf. 12.", false},
      {R + 3, C2, "Kárász u. 2.", false},
      {R + 4, C, "Tel: 1-234", false},
      {R + 5, C, "11773016-11111018", false},
      {R + 6, C + 20, "12345678242", false},
      {R + 9, C, "REF-9", false},
      {R + 9, C + 11, "Átutalás", false},
      {R + 9, C + 27, "Előszámla", false},
      {R + 9, C + 41, "2025.03.10", false},
      {R + 9, C + 54, "2025.03.13", false},  // three bank days from Monday
      {R + 9, C + 70, "       123", true},
      {R + 12, C, "Ügyintézőnk : Kiss Anna", false},
      {R + 12, C2, "Ügyintézőjük : Tóth Péter", false},
      {R + 13, C, "Első sor", false},
      {R + 14, C, "Második", false},  // empty remark lines take no row
  };
  for (const auto& e : expected) EXPECT_TRUE(grid->has(e)) << e;
  // The payer ordered it himself: the customer's places stay empty.
  EXPECT_EQ(at(R + 5, C2), "");
  EXPECT_EQ(at(R + 6, C2), "");
  EXPECT_FALSE(anywhere("STORNIROZOTT"));
  EXPECT_FALSE(anywhere(".lap"));
  EXPECT_EQ(grid->newPages, 0);
  // The item lines go on below the fill row.
  EXPECT_EQ(R_P_ROW().numberOr(0), R + 17);
  // The code tables are closed and the order header is current again.
  auto& areas = table::workAreas();
  EXPECT_EQ(areas.areaOf("TPHELY"), 0);
  EXPECT_EQ(areas.areaOf("FIZMOD"), 0);
  EXPECT_EQ(rt::upper(areas.currentArea()->alias()), "RENDFEJ");
}

TEST_F(Header1Test, LaterPagesStartANewPageWithItsNumber) {
  order(123);
  print(123, 1);
  EXPECT_EQ(grid->newPages, 1);
  EXPECT_TRUE(grid->has({0, C + 72, "  2.lap", false}));
  EXPECT_TRUE(grid->has({R, C, "Eladó Kft.", true}));
}

TEST_F(Header1Test, ADeletedOrderIsMarkedStorno) {
  order(7, {}, true);
  print(7);
  EXPECT_TRUE(grid->has({R + 1, C, "STORNIROZOTT SZÁMLA", true}));
}

TEST_F(Header1Test, NamesLongerThan45AreCutAtAWordTheCustomerOnlyWhenAnother) {
  const std::string payer = std::string(30, 'A') + " " + std::string(19, 'B');
  const std::string customer = std::string(40, 'C') + "-" + std::string(10, 'D');
  partner(8, payer);
  partner(9, customer);
  order(1, {{"RFIZETOKOD", Value(8)}, {"RVEVOKOD", Value(9)}});
  print(1);
  EXPECT_TRUE(grid->has({R, C2, std::string(30, 'A'), true}));
  EXPECT_TRUE(grid->has({R + 1, C2, std::string(19, 'B'), true}));
  EXPECT_TRUE(grid->has({R + 5, C2, std::string(40, 'C') + "-", false}));
  EXPECT_TRUE(grid->has({R + 6, C2, std::string(10, 'D'), false}));
  // A name of 45 stays whole.
  partner(10, std::string(45, 'E'));
  order(2, {{"RFIZETOKOD", Value(10)}, {"RVEVOKOD", Value(10)}});
  print(2);
  EXPECT_TRUE(grid->has({R, C2, std::string(45, 'E'), true}));
  EXPECT_EQ(at(R + 1, C2), "");
}

TEST_F(Header1Test, AForeignCurrencyOrderNamesThePayersCountry) {
  order(1, {{"RDEVIZA", Value("EUR")}});
  print(1);
  EXPECT_TRUE(grid->has({R + 3, C2, "Kárász u. 2. Ausztria", false}));
}

TEST_F(Header1Test, PaymentModeBehindTheReference) {
  const std::string longMode = "Készpénz 8 nap után";  // 19 characters
  struct Case {
    const char* ref;
    const char* mode;
    double col;
    bool condensed;
  } cases[] = {
      {"REF-9", "AT", C + 11, false},          // short reference: from c + 11
      {"", "K8", C + 11, false},               // a long name behind a short reference stays plain
      {"REFERENCE-1", "AT", C + 12, false},    // one column behind a long reference
      {"REFERENCE-1", "K8", C + 12, true},
  };
  double n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ref) + " " + c.mode);
    order(++n, {{"RVRENDSZAM", Value(c.ref)}, {"RFIZETMOD", Value(c.mode)}});
    rt::publics::set("SMGrafic", Value(true));
    print(n);
    const std::string name = std::string(c.mode) == "K8" ? longMode : "Átutalás";
    const GridText* t = find(name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->row, R + 9);
    EXPECT_NEAR(t->col, c.col, 0.01);

    standOn(n);
    textJob();
    header();
    const auto rows = textRows();
    ASSERT_GT(rows.size(), R + 9);
    const std::string& row = rows[static_cast<size_t>(R + 9)];
    const std::string on = PR_V(3), off = PR_V(4);
    // The printer gets code page 852.
    std::string bytes;
    ASSERT_TRUE(rt::fromUtf8(name, rt::CodePage::Cp852, bytes).ok());
    EXPECT_EQ(row.find(on + bytes + off + "\r") != std::string::npos, c.condensed) << row;
    EXPECT_NE(row.find(bytes), std::string::npos) << row;
  }
}

TEST_F(Header1Test, ALongRemarkKeepsTheRowItReached) {
  std::string remark;
  for (int i = 1; i <= 6; ++i) remark += "Sor " + std::to_string(i) + "\r\n";
  order(1, {{"RMEGJ", Value(remark)}});
  print(1);
  EXPECT_TRUE(grid->has({R + 18, C, "Sor 6", false}));
  EXPECT_EQ(R_P_ROW().numberOr(0), R + 18);
  EXPECT_EQ(at(R + 12, C2), "");  // no contact: no caption
}

}  // namespace
}  // namespace vab::testing
