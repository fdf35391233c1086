// The invoices a voucher pays: rows in link order with the payer and both dates, the totals line
// only under two or more rows, a currency cash voucher paying forint invoices, a voucher with
// supplier links only, an empty number, the key help, and the step to the neighbouring voucher.
#include "finance/settlement/linked_documents.h"
#include "finance/settlement/sview_fixture.h"

namespace vab::testing::sview {
namespace {

using finance::settle::BSZAMLA;

class SviewVoucherInvoices : public SviewTest {
 protected:
  void SetUp() override {
    SviewTest::SetUp();
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      lists.push_back({a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
      keysInList = {keyBlock(-4), keyBlock(589862), keyBlock(589864)};
      return Value();
    });
    bank(7, 3, "+BKI", d(2024, 5, 2), 40000);
    cash(18, "B", d(2024, 5, 5), 250, "EUR", 400);
    sale("S1", d(2024, 4, 1), d(2024, 4, 15), 1000);
    sale("S2", d(2024, 4, 2), d(2024, 4, 16), 400, "Jóváírás S1", "", 0, 12);
    sale("S3", d(2024, 4, 3), d(2024, 4, 17), 50000);
  }
  std::vector<std::string> row(size_t list, size_t n) const {
    std::vector<std::string> out;
    for (const Value& v : lists.at(list)[2].asArray()->at(n).asArray()->items) out.push_back(cellText(v));
    return out;
  }
  std::vector<std::vector<Value>> lists;
  std::vector<Value> keysInList;
};

TEST_F(SviewVoucherInvoices, RowsAndTotalsOfABankDocument) {
  link("kszamban", Value("S2"), 7, 400);
  link("kszamban", Value("S1"), 7, 600);
  link("bszamban", Value(501), 7, 700);  // a supplier link is not listed
  link("kszamban", Value("S3"), 77, 5);  // another document's
  BSZAMLA(Value(7));
  ASSERT_EQ(lists.size(), 1u);
  const auto& l = lists[0];
  EXPECT_EQ(l[1].asArray()->at(1).stringOr(""), "A(z) 7.számú bankbizonylathoz tartozó számlák");
  EXPECT_EQ(l[1].asArray()->at(2).stringOr(""), "Kilép:Esc,F5:Megtekint,Ctrl+Fel:Előző bizonylat,Ctrl+Le:Következő bizonylat");
  EXPECT_EQ(l[2].asArray()->size(), 2u);
  EXPECT_EQ(row(0, 1), (std::vector<std::string>{"S2", "Értékesítési", "Második", "2024.04.02", "2024.04.02", "400.00", "400.00"}))
      << "a credit note's total without its sign; link order, then record order";
  EXPECT_EQ(row(0, 2), (std::vector<std::string>{"S1", "Értékesítési", "Első", "2024.04.01", "2024.04.01", "600.00", "1,000.00"}));
  ASSERT_TRUE(l[6].isArray());
  ASSERT_EQ(l[6].asArray()->size(), 3u);
  std::vector<std::string> totals;
  for (const Value& t : l[6].asArray()->items)
    totals.push_back(cellText(t.asArray()->at(1)) + ":" + cellText(rt::evalBlock(t.asArray()->at(2))));
  EXPECT_EQ(totals, (std::vector<std::string>{"1:Össz.", "6:1,000.00", "7:1,400.00"}));
  // F5 shows the row's invoice read-only.
  ASSERT_TRUE(keysInList[0].isBlock());
  std::vector<Value> args{l[2].asArray()->at(2)};
  rt::evalBlock(keysInList[0], std::span<Value>(args));
  EXPECT_EQ(opened, (std::vector<std::string>{"SZAMLAKARB(C:S1,4)"}));
  EXPECT_TRUE(keyBlock(-4).isNil() && keyBlock(589864).isNil()) << "the caller's keys are back";
}

TEST_F(SviewVoucherInvoices, CurrencyCashVoucherPayingAForintInvoice) {
  link("kszamban", Value("S3"), 0, 40000, 18);
  BSZAMLA(Value(18), Value("P"), Value("Saját súgó"));
  ASSERT_EQ(lists.size(), 1u);
  const auto& l = lists[0];
  EXPECT_EQ(l[1].asArray()->at(1).stringOr(""), "A(z) 18.számú pénztárbizonylathoz tartozó számlák");
  EXPECT_EQ(l[1].asArray()->at(2).stringOr(""), "Saját súgó,Ctrl+Fel:Előző bizonylat,Ctrl+Le:Következő bizonylat");
  EXPECT_EQ(row(0, 1)[5], "100.00") << "40,000.00 forints at 400 in the voucher's EUR";
  EXPECT_EQ(row(0, 1)[6], "50,000.00");
  EXPECT_EQ(l[3].asArray()->at(6).stringOr(""), "Összerendelt;összeg EUR");
  EXPECT_TRUE(l[6].isNil()) << "one row: no totals line";

  // Without currency handling: the stored value and no currency in the title.
  lists.clear();
  rt::publics::set("DEVIZAS", Value(false));
  BSZAMLA(Value(18), Value("P"));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(row(0, 1)[5], "40,000.00");
  EXPECT_EQ(lists[0][3].asArray()->at(6).stringOr(""), "Összerendelt;összeg");
}

TEST_F(SviewVoucherInvoices, RateZeroGivesZero) {
  cash(19, "B", d(2024, 5, 5), 250, "EUR", 0);
  link("kszamban", Value("S3"), 0, 40000, 19);
  BSZAMLA(Value(19), Value("P"));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(row(0, 1)[5], "0.00");
}

TEST_F(SviewVoucherInvoices, WhatIsToldInsteadOfAList) {
  link("bszamban", Value(501), 7, 700);
  const struct {
    Value number, kind;
    std::string message;
  } cases[] = {
      {Value(7), Value(), "Az adott bizonylathoz nem kapcsolódik számla !"},  // supplier links only
      {Value(0), Value(), "Nemlétező bankbizonylat szám !"},
      {Value(""), Value("P"), "Nemlétező bankbizonylat szám !"},
      {Value(5), Value("P"), "Az adott bizonylathoz nem kapcsolódik számla !"},
  };
  for (const auto& c : cases) {
    messages.clear();
    BSZAMLA(c.number, c.kind);
    EXPECT_EQ(messages, (std::vector<std::string>{c.message})) << cellText(c.number);
  }
  EXPECT_TRUE(lists.empty());
}

TEST_F(SviewVoucherInvoices, DeletedLinksNeverShowAndTheSettingComesBack) {
  link("kszamban", Value("S1"), 7, 600);
  link("kszamban", Value("S2"), 7, 400);
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  w.goTo(2);
  ASSERT_TRUE(w.rlock());
  w.deleteRecord();
  w.commit();
  w.unlockAll();
  rt::currentTask().settings.deleted = false;
  BSZAMLA(Value(7));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0][2].asArray()->size(), 1u);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = true;
}

TEST_F(SviewVoucherInvoices, StepToTheNextVoucher) {
  link("kszamban", Value("S1"), 7, 600);
  std::vector<int> posted;
  const auto data = callerList(posted);
  BSZAMLA(Value(7));
  ASSERT_TRUE(keysInList.at(2).isBlock());
  rt::evalBlock(keysInList[2]);
  ASSERT_TRUE(data->keyBlock.isArray());
  ASSERT_EQ(data->keyBlock.asArray()->size(), 3u) << "move, stabilise, open again";
  for (const Value& step : data->keyBlock.asArray()->items) rt::evalBlock(step);
  EXPECT_EQ(data->grid->calls, (std::vector<std::string>{"down", "forceStable"}));
  EXPECT_EQ(posted, (std::vector<int>{65652})) << "F5 reopens the list on the voucher now current";
}

}  // namespace
}  // namespace vab::testing::sview
