// The cash voucher of handed-over invoices: the pre-fill of a new voucher (title, amount,
// partner, currency and its desk, the rounding item), the texts and account of item row 1, and
// the voucher written without the form.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/cash/desks.h"
#include "finance/cash/handover.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "util/byname.h"

namespace vab::finance::cash::cashfill_handover_test {

using rt::Value;

class CashfillHandOver : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    items_detail::resetCaches();
    desks_detail::resetCurrencyForTests();
    finance::money_detail::forgetCaches();
    rt::clock::setFixedLocal(2024, 5, 10, 12);
    box_ = std::make_unique<vab::testing::NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value("I");
    });
    rt::publics::set("lTobbPenzt", Value(false));
    rt::publics::set("FelhNev", Value("TESZT KFT"));
    rt::publics::set("aKpJogCim", Value::array({Value("311"), Value("312"), Value("411"), Value("412")}));
    rt::publics::set("nSzDevPos", Value(4));
    rt::publics::set("cTphKod", Value("0"));
    makeTable("PARTNER", "partner",
              {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PVEVOF", 'C', 9, 0}, {"PSZALLF", 'C', 9, 0}}, {"PSZAM"},
              {{Value(1), Value("Vevő Kft."), Value("311"), Value("454")}});
    makeTable("SZLAFEJ", "szlafej",
              {{"SZSZAM", 'C', 10, 0}, {"SZDATUM", 'D', 8, 0}, {"SZPARKOD", 'N', 4, 0}, {"SZDEVNEM", 'C', 3, 0},
               {"SZDSZORZ", 'N', 9, 4}},
              {"SZSZAM"},
              {{Value("123"), date(2024, 5, 2), Value(1), Value(), Value()},
               {Value("124"), date(2024, 6, 30), Value(1), Value(), Value()},
               {Value("E1"), date(2024, 5, 10), Value(1), Value("EUR"), Value(395.5, 4)}});
    std::vector<table::FieldDef> bfej;
    for (int i = 1; i <= 21; ++i) bfej.push_back({("BF" + std::to_string(i)).c_str(), 'C', 10, 0});
    bfej[2] = {"BF3", 'D', 8, 0};
    bfej[19] = {"BF20", 'C', 3, 0};
    bfej[20] = {"BF21", 'N', 9, 4};
    std::vector<Value> b1(21), b2(21);
    b1[0] = Value("B1");
    b1[2] = date(2024, 4, 20);
    b2[0] = Value("B2");
    b2[2] = date(2024, 5, 1);
    b2[19] = Value("USD");
    makeTable("BSZLAFEJ", "bszlafej", bfej, {"BF1"}, {b1, b2});
    makeTable("BSZLATET", "bszlatet", {{"BSZAM", 'C', 10, 0}, {"BMEGNEV", 'C', 20, 0}}, {"BSZAM"},
              {{Value("B1"), Value("X")}});
    desks({{1, "HUF"}});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    box_.reset();
    switches_detail::resetRowCount();
    items_detail::resetCaches();
    desks_detail::resetCurrencyForTests();
    for (const char* v : {"lTobbPenzt", "FelhNev", "aKpJogCim", "nSzDevPos", "cTphKod"}) rt::publics::set(v, Value());
    HelpersTest::TearDown();
  }

  void desks(const std::vector<std::pair<int, std::string>>& rows) {
    table::workAreas().closeAll();
    std::vector<std::vector<Value>> recs;
    for (const auto& [code, dev] : rows) recs.push_back({Value(code), Value("Pénztár"), Value(), Value(dev)});
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 2, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}}, {"PTKOD"}, recs);
  }

  // A new voucher of the kind, its form values as the window's defaults leave them.
  VoucherWindow window(const std::string& kind, const Value& aAtad, int nJel = 1) {
    VoucherWindow w;
    w.nJel = nJel;
    w.cBeKi = kind;
    w.aAtad = aAtad;
    w.aGet = Value::array(std::vector<Value>(static_cast<size_t>(aGetSize())));
    const ItemLayout l = windowLayout();
    GETTOR(w.aGet, l);
    aGetPut(w.aGet, kKind, Value(kind));
    aGetPut(w.aGet, kPartner, Value(0));
    aGetPut(w.aGet, kPartnerName, Value(std::string(30, ' ')));
    aGetPut(w.aGet, kFulfilment, Value(rt::clock::today()));
    return w;
  }
  static Value sales(std::vector<Value> amounts, std::vector<Value> numbers) {
    return Value::array({Value("B"), Value(1), Value(), Value::array(std::move(amounts)), Value::array(std::move(numbers))});
  }
  static Value supplier(std::vector<Value> amounts, std::vector<Value> numbers, const Value& own) {
    return Value::array(
        {Value("K"), Value(1), Value(), Value::array(std::move(amounts)), Value::array(std::move(numbers)), own});
  }
  static Value row(const VoucherWindow& w, int r, int off) { return aGetAt(w.aGet, rowStart(r) + off); }
  static std::string rowText(const VoucherWindow& w, int r, int off) {
    return std::string(rt::rtrim(row(w, r, off).stringOr("?")));
  }

  std::unique_ptr<vab::testing::NamedStandIn> box_;
  std::vector<std::string> messages_;
};

TEST_F(CashfillHandOver, ForintPaymentsGetTheirRoundingItem) {
  struct Case {
    double amount;
    const char* firm;
    double rounding;  // 0: no rounding row
  } cases[] = {{1002, "TESZT KFT", -2}, {1003, "TESZT KFT", 2}, {1005, "TESZT KFT", 0}, {1002, "VOZOVE BT", 0},
               {1237.5, "TESZT KFT", 2.5}};
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    VoucherWindow w = window("B", sales({Value::number(c.amount, 2)}, {Value("123")}));
    ASSERT_TRUE(handOverPreFill(w)) << c.amount;
    EXPECT_TRUE(w.lAtad);
    EXPECT_EQ(w.cIrany, "+");
    EXPECT_DOUBLE_EQ(row(w, 1, kRowAmount).numberOr(0), c.amount);
    EXPECT_DOUBLE_EQ(row(w, 2, kRowAmount).numberOr(-99), c.rounding) << c.amount << " " << c.firm;
    if (c.rounding != 0) {
      EXPECT_EQ(rowText(w, 2, kRowTitle), "000");
      EXPECT_EQ(rowText(w, 2, kRowText), "Kerekítési különbözet");
      EXPECT_EQ(rt::utf8Length(row(w, 2, kRowText).stringOr("")), 35u);
    } else {
      EXPECT_EQ(rowText(w, 2, kRowTitle), "");
    }
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CashfillHandOver, AmountTitleAndPartner) {
  // Every share counts whatever its sign; NIL entries are skipped.
  VoucherWindow w = window("B", sales({Value::number(-1000, 2), Value::number(250, 2), Value()}, {Value("123"), Value("124"), Value()}));
  ASSERT_TRUE(handOverPreFill(w));
  EXPECT_DOUBLE_EQ(row(w, 1, kRowAmount).numberOr(0), 1250);
  EXPECT_EQ(aGetAt(w.aGet, kPartner).numberOr(0), 1);
  EXPECT_EQ(aGetAt(w.aGet, kPartnerName).stringOr(""), rt::padr("Vevő Kft.", 30));
  // A partner code handed as text is read as the number it is.
  VoucherWindow t = window("B", Value::array({Value("B"), Value(" 1"), Value(), Value::array({Value::number(5, 2)}),
                                              Value::array({Value("123")})}));
  ASSERT_TRUE(handOverPreFill(t));
  EXPECT_EQ(aGetAt(t.aGet, kPartner).numberOr(0), 1);
  EXPECT_EQ(aGetAt(t.aGet, kPartnerName).stringOr(""), rt::padr("Vevő Kft.", 30));
  // The default titles of "KPJOGCIM.TXT": line 1 for a receipt of sales invoices, line 3 for an
  // expense of supplier invoices, none without the file.
  EXPECT_EQ(row(w, 1, kRowTitle).stringOr(""), "311");
  VoucherWindow e = window("K", supplier({Value::number(500, 2)}, {Value("B1")}, Value("ABC-1")));
  ASSERT_TRUE(handOverPreFill(e));
  EXPECT_EQ(e.cIrany, "-");
  EXPECT_EQ(row(e, 1, kRowTitle).stringOr(""), "411");
  rt::publics::set("aKpJogCim", Value());
  VoucherWindow n = window("B", sales({Value::number(500, 2)}, {Value("123")}));
  ASSERT_TRUE(handOverPreFill(n));
  EXPECT_EQ(row(n, 1, kRowTitle).stringOr("?"), "   ");
}

TEST_F(CashfillHandOver, CurrencyInvoicesNeedADeskOfTheirCurrency) {
  // One desk: every currency hand-over is refused.
  VoucherWindow one = window("B", sales({Value::number(100, 2)}, {Value("E1")}));
  EXPECT_FALSE(handOverPreFill(one));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Nincs EUR pénztár !");
  // Several desks, none in euros.
  rt::publics::set("lTobbPenzt", Value(true));
  desks({{1, "HUF"}, {2, "USD"}});
  messages_.clear();
  VoucherWindow none = window("B", sales({Value::number(100, 2)}, {Value("E1")}));
  EXPECT_FALSE(handOverPreFill(none));
  EXPECT_EQ(messages_, std::vector<std::string>{"Nincs EUR pénztár !"});
  // A euro desk: the voucher takes its currency, the invoice's rate (the fulfilment date is
  // today), the desk and its series, and no rounding row.
  desks({{1, "HUF"}, {2, "USD"}, {3, "EUR"}});
  messages_.clear();
  VoucherWindow eur = window("B", sales({Value::number(1002, 2)}, {Value("E1")}));
  ASSERT_TRUE(handOverPreFill(eur));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(aGetAt(eur.aGet, kCurrency).stringOr(""), "EUR");
  EXPECT_DOUBLE_EQ(aGetAt(eur.aGet, kRate).numberOr(0), 395.5);
  EXPECT_EQ(eur.cDev, "EUR");
  EXPECT_FALSE(eur.lFt);
  EXPECT_EQ(eur.nPenztar.numberOr(0), 3);
  EXPECT_EQ(util::varValue("cTphKod").stringOr(""), "3");
  EXPECT_DOUBLE_EQ(row(eur, 2, kRowAmount).numberOr(-1), 0);
  // Not today: the rate is left for the form to fill.
  VoucherWindow later = window("B", sales({Value::number(10, 2)}, {Value("E1")}));
  aGetPut(later.aGet, kFulfilment, date(2024, 5, 9));
  ASSERT_TRUE(handOverPreFill(later));
  EXPECT_TRUE(rt::isEmpty(aGetAt(later.aGet, kRate)));
}

TEST_F(CashfillHandOver, TextsDateAndAccountOfRowOne) {
  struct Case {
    Value aAtad;
    const char* title;  // row 1's title before the texts
    const char* text;
    const char* account;
    Value fulfilment;
  } cases[] = {
      {sales({Value::number(100, 2)}, {Value("123")}), "311", "123 számla.kiegy.", "311", date(2024, 5, 2)},
      {sales({Value::number(100, 2)}, {Value("123")}), "412", "123 jóváír. számla.kiegy.", "311", date(2024, 5, 2)},
      // A caller handing the number as a number: the same invoice.
      {sales({Value::number(100, 2)}, {Value(123)}), "412", "123 jóváír. számla.kiegy.", "311", date(2024, 5, 2)},
      // An invoice dated after today: today.
      {sales({Value::number(100, 2)}, {Value("124")}), "311", "124 számla.kiegy.", "311", date(2024, 5, 10)},
      {supplier({Value::number(100, 2)}, {Value("B1")}, Value("  ABC-1  ")), "411", "ABC-1 szla X", "454", date(2024, 4, 20)},
      {supplier({Value::number(100, 2)}, {Value("B1")}, Value("ABC-1")), "312", "ABC-1 jóváír. szla X", "454", date(2024, 4, 20)},
      {supplier({Value::number(100, 2)}, {Value("B2")}, Value("Q-7")), "411", "Q-7 számla.kiegy.", "454", date(2024, 5, 1)},
  };
  for (const Case& c : cases) {
    VoucherWindow w = window("B", c.aAtad);
    aGetPut(w.aGet, kPartner, Value(1));
    aGetPut(w.aGet, rowStart(1) + kRowTitle, Value(c.title));
    ASSERT_TRUE(handOverTexts(w));
    EXPECT_EQ(rowText(w, 1, kRowText), c.text);
    EXPECT_EQ(rt::utf8Length(row(w, 1, kRowText).stringOr("")), 35u);
    EXPECT_EQ(rowText(w, 1, kRowAccount), c.account) << c.text;
    EXPECT_TRUE(rt::valuesEqual(aGetAt(w.aGet, kFulfilment), c.fulfilment, true)) << c.text;
  }
}

TEST_F(CashfillHandOver, AStoredVoucherKeepsWhatItHas) {
  VoucherWindow w = window("B", sales({Value::number(100, 2)}, {Value("123")}), 2);
  aGetPut(w.aGet, kPartner, Value(1));
  aGetPut(w.aGet, kFulfilment, date(2024, 5, 8));
  aGetPut(w.aGet, rowStart(1) + kRowText, Value(rt::padr("Saját szöveg", 35)));
  ASSERT_TRUE(handOverTexts(w));
  EXPECT_EQ(rowText(w, 1, kRowText), "Saját szöveg");
  EXPECT_TRUE(rt::valuesEqual(aGetAt(w.aGet, kFulfilment), date(2024, 5, 8), true));
  // The empty account is filled.
  EXPECT_EQ(rowText(w, 1, kRowAccount), "311");
}

TEST_F(CashfillHandOver, SupplierInvoicesWhereNoneAreKept) {
  rt::publics::set("bszlafej", Value());
  VoucherWindow w = window("K", supplier({Value::number(100, 2)}, {Value("B1")}, Value("ABC-1")));
  EXPECT_FALSE(handOverPreFill(w));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("szállítói számlák"), std::string::npos);
}

}  // namespace vab::finance::cash::cashfill_handover_test
