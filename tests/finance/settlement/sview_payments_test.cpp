// The payments of an invoice: the forint columns with a bank and a cash payment, the currency
// columns and headings, the due-date columns, the settlement date of a bank payment, severing a
// link through the voucher's view, this edition beside a finance program, and the step to the
// next invoice of the invoice list.
#include <algorithm>

#include "finance/settlement/payments.h"
#include "finance/settlement/sview_fixture.h"

namespace vab::testing::sview {
namespace {

using finance::settle::BBTELJ;
using finance::settle::SZFIZET;

class SviewPayments : public SviewTest {
 protected:
  void SetUp() override {
    SviewTest::SetUp();
    add("kivonat", {Value(3), Value("K3"), d(2024, 5, 6)});
    bank(7, 3, "+BKI", d(2024, 5, 2), 40000, "EUR", 100, 400);  // on statement 3
    bank(8, 0, "+NBM", d(2024, 5, 3), 25000);                   // no movement: its own date
    bank(9, 0, "+BKI", d(2024, 5, 4), 1000);                    // on no statement: undated
    cash(17, "B", d(2024, 5, 4), 3000);
    cash(18, "B", d(2024, 5, 5), 50, "EUR", 401);
    sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
    sale("E1", d(2024, 4, 1), d(2024, 4, 15), 300, "", "EUR", 390);
    // The cash voucher 17 has rounding items of -0.40 (the item table is not made here).
    if (const rt::FunctionInfo* f = rt::findFunction("PTKEREKITT")) rounding_ = *f;
    rt::registerFunction("PTKEREKITT", [](rt::Args a) { return Value::number(a[1].numberOr(0) == 17 ? -0.4 : 0, 2); });
  }
  void TearDown() override {
    if (rounding_) rt::registerFunction(*rounding_);
    else rt::unregisterFunction("PTKEREKITT");
    SviewTest::TearDown();
  }
  std::optional<rt::FunctionInfo> rounding_;
  std::vector<std::string> headings() const { return shown.at(0).headings; }
};

TEST_F(SviewPayments, ForintInvoiceWithABankAndACashPayment) {
  link("kszamban", Value("S1"), 8, 20000);
  link("kszamban", Value("S1"), 0, 3000, 17);
  link("kszamban", Value("S10"), 9, 1);  // another invoice whose number begins the same
  SZFIZET(Value("S1"), Value("+"));
  ASSERT_EQ(shown.size(), 1u);
  const SviewShown& s = shown[0];
  EXPECT_EQ(s.title, "S1 számla bank- és pénztárbizonylatai");
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Bizonylat;  típus", "Biz.szám", "Összerendelt;érték", "Bizonylat értéke", "Dátum", "Típus"}));
  EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"Bankbiz.", "8", "20000.00", "25000.00", "2024.05.03", "+NBM"},
                                                          {"Pénztárb.", "17", "3000.00", "2999.60", "2024.05.04", "B"}}))
      << "the cash voucher with its rounding items";
  EXPECT_EQ(s.footers, (std::vector<std::pair<int, std::string>>{{3, "23000.00"}, {4, "27999.60"}}));
  EXPECT_EQ(s.help, rt::callFunction("WMG", {Value("KS")}).stringOr("") + ",F9:Kapcsolat megszüntetés");
  // Enter shows the row's voucher read-only.
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  rt::evalBlock(enterBlocks.at(0));
  EXPECT_EQ(opened, (std::vector<std::string>{"PTAR_KARB(N:17,4)"}));
  EXPECT_EQ(TableDesc(rt::publics::get("kszamban")).title(), "KSZAMBAN") << "the shared title stays";

  // One payment: no footer; no payment: the message and no window.
  shown.clear();
  SZFIZET(Value("S10"), Value("+"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].footers.empty());
  shown.clear();
  SZFIZET(Value("NINCS"), Value("+"));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(messages, (std::vector<std::string>{"MMG2"}));
}

// The amounts are rounded on their decimals: 4.35 shows 4.35 (not a fillér low through its
// binary value), and the footer adds what the rows show.
TEST_F(SviewPayments, AmountsShowTheirOwnFillers) {
  link("kszamban", Value("S1"), 8, 4.35);
  link("kszamban", Value("S1"), 9, 1024.10);
  link("kszamban", Value("S1"), 7, 0.29);
  SZFIZET(Value("S1"), Value("+"));
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::string> linked;
  for (const auto& r : shown[0].rows) linked.push_back(r.at(2));
  EXPECT_EQ(linked, (std::vector<std::string>{"4.35", "1024.10", "0.29"}));
  ASSERT_FALSE(shown[0].footers.empty());
  EXPECT_EQ(shown[0].footers[0], (std::pair<int, std::string>{3, "1028.74"}));
}

TEST_F(SviewPayments, CurrencyInvoiceColumns) {
  link("kszamban", Value("E1"), 7, 100);
  link("kszamban", Value("E1"), 0, 50, 18);
  if (!rt::functionExists("ARFNYERX"))
    rt::registerFunction("ARFNYERX", [](rt::Args a) { return Value::number(a[2].numberOr(0) * 10 + a[4].numberOr(0), 2); });
  SZFIZET(Value("E1"), Value("+"));
  ASSERT_EQ(shown.size(), 1u);
  const std::string eur = ";" + rt::padl("EUR", 15);
  EXPECT_EQ(headings(), (std::vector<std::string>{"Bizonylat;  típus", "Biz.szám", "Összerendelt;érték" + eur, "Bizonylat értéke" + eur, "Dátum",
                                                  "Típus", "Összerendelt;érték Ft-ban", "Árfolyam-;különbözet", "Árfolyam"}));
  const auto& rows = shown[0].rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][3], "100.00") << "the bank document's EUR amount";
  EXPECT_EQ(rows[0][4], "2024.05.06") << "dated by its statement";
  EXPECT_EQ(rows[0][6], "40000.00") << "100 EUR at the document's 400";
  EXPECT_EQ(rows[0][8], "400.00000");
  EXPECT_EQ(rows[1][3], "50.00");
  EXPECT_EQ(rows[1][6], "0.00") << "a cash row has no forint value here";
  EXPECT_EQ(rows[1][8], "401.00000");
}

TEST_F(SviewPayments, DueDateColumns) {
  link("kszamban", Value("S1"), 8, 20000);
  link("kszamban", Value("S1"), 9, 1000);
  std::vector<std::string> asked;
  const bool interestStandIn = !rt::functionExists("KKAMATOSSZ");
  if (interestStandIn)
    rt::registerFunction("KKAMATOSSZ", [&](rt::Args a) {
      asked.push_back(cellText(a[1]) + ">" + cellText(a[2]) + ":" + cellText(a[3]) + "@" + cellText(a[4]));
      return Value::number(12.345, 3);
    });
  if (!rt::functionExists("KESNAP"))
    rt::registerFunction("KESNAP", [](rt::Args a) {
      if (!a[2].isDate() || a[2].asDate().empty()) return Value(-30);
      return Value::number(static_cast<double>(a[2].asDate().julian() - a[1].asDate().julian() - 1));
    });
  SZFIZET(Value("S1"), Value("+"), d(2024, 4, 15), Value(11));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(headings()[3], "Késedelmi kamat");
  EXPECT_EQ(headings()[5], "Típ.");
  EXPECT_EQ(headings().back(), "Késés;(nap)");
  ASSERT_EQ(shown[0].rows.size(), 2u);
  EXPECT_EQ(shown[0].rows[0].back(), "17") << "from the day after 2024.04.15 to the document's own date 2024.05.03";
  EXPECT_EQ(shown[0].rows[1].back(), "0") << "never below 0";
  if (interestStandIn) {
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.at(0), "2024.04.15>2024.05.03:20000.00@11");
  }
  EXPECT_EQ(shown[0].footers.size(), 2u);
}

TEST_F(SviewPayments, SettlementDateOfABankDocument) {
  EXPECT_EQ(cellText(BBTELJ(Value(8))), "2024.05.03") << "+NBM: its own date";
  EXPECT_EQ(cellText(BBTELJ(Value(7))), "2024.05.06") << "its statement's date";
  EXPECT_EQ(cellText(BBTELJ(Value(9))), "-") << "no statement";
  EXPECT_EQ(cellText(BBTELJ(Value(99))), "-") << "no document";
}

TEST_F(SviewPayments, StatementOfTheRowsBankDocument) {
  link("kszamban", Value("S1"), 0, 3000, 17);
  link("kszamban", Value("S1"), 9, 1000);
  link("kszamban", Value("S1"), 7, 10);
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  for (uint32_t r = 1; r <= 3; ++r) {
    w.goTo(r);
    finance::settle::SZFKIVONAT();
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Nem banki teljesítés !");
  EXPECT_EQ(messages[1], "A bankbizonylat nincs kivonathoz rendelve !");
  EXPECT_NE(messages[2].find("KIVON_Karb"), std::string::npos) << "the statement form of other editions is named: " << messages[2];
}

TEST_F(SviewPayments, SeveringThroughTheVouchersView) {
  link("kszamban", Value("S1"), 8, 20000);
  link("kszamban", Value("S1"), 0, 3000, 17);
  auto grid = std::make_shared<SviewGrid>();
  rt::registerFunction("GETKBROWS", [grid](rt::Args) { return Value(rt::ObjectPtr(grid)); });
  inBrowse.push_back([&](table::WorkArea& w) {
    w.goTo(1);
    const Value f9 = keyBlock(-8);
    ASSERT_TRUE(f9.isBlock());
    rt::evalBlock(f9);
  });
  // In the bank document's own view, F9 on the invoice asked for.
  inBrowse.push_back([&](table::WorkArea& w) {
    EXPECT_EQ(w.fieldGet(2).stringOr(""), "S1        ");
    rt::evalBlock(keyBlock(-8));
  });
  SZFIZET(Value("S1"), Value("+"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].title, "8 bankbizonylathoz kapcsolt számlák");
  EXPECT_EQ(shown[0].footers.at(0).second, "3000.00") << "lowered by the removed link's value";
  EXPECT_EQ(liveLinks("kszamban"), 1);
  if (standInLinks) {
    EXPECT_EQ(rerun, (std::vector<std::string>{"+S1"})) << "the invoice's state re-run";
  }
  EXPECT_TRUE(keyBlock(-8).isNil()) << "the keys are back";
  EXPECT_NE(std::find(grid->calls.begin(), grid->calls.end(), "RefreshCurrent"), grid->calls.end()) << "the row is redrawn";
}

TEST_F(SviewPayments, NoSeveringBesideAFinanceProgram) {
  link("kszamban", Value("S1"), 8, 20000);
  rt::publics::set("lPenzugy", Value(true));
  Value f9;
  inBrowse.push_back([&](table::WorkArea&) { f9 = keyBlock(-8); });
  SZFIZET(Value("S1"), Value("+"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(f9.isNil());
  EXPECT_EQ(shown[0].help, rt::callFunction("WMG", {Value("KS")}).stringOr("")) << "neither F9 nor F5";
  rt::publics::release("lPenzugy");
}

TEST_F(SviewPayments, CtrlDownStepsTheInvoiceList) {
  link("kszamban", Value("S1"), 8, 20000);
  std::vector<int> posted;
  const auto data = callerList(posted);
  Value down;
  inBrowse.push_back([&](table::WorkArea&) { down = keyBlock(589864); });
  // Opened from anywhere but the invoice list: no stepping.
  SZFIZET(Value("S1"), Value("+"));
  EXPECT_TRUE(down.isNil());
  // From the invoice list.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  inBrowse.push_back([&](table::WorkArea&) { down = keyBlock(589864); });
  SZFIZET(Value("S1"), Value("+"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].help.find(",Ctrl+Fel:Előző,Ctrl+Le:Következő"), std::string::npos) << shown[1].help;
  ASSERT_TRUE(down.isBlock());
  rt::evalBlock(down);
  EXPECT_EQ(posted, (std::vector<int>{27})) << "this window closes";
  ASSERT_TRUE(data->keyBlock.isArray());
  for (const Value& step : data->keyBlock.asArray()->items) rt::evalBlock(step);
  EXPECT_EQ(data->grid->calls, (std::vector<std::string>{"down", "forceStable"}));
  EXPECT_EQ(posted, (std::vector<int>{27, 65651})) << "F4 opens it again for the next invoice";
  EXPECT_TRUE(keyBlock(589864).isNil()) << "Ctrl+Down is back";
}

}  // namespace
}  // namespace vab::testing::sview
