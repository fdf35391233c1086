// The voucher query helpers over small voucher tables: the identifier parts, the unlinked
// remainder (rounding items, partner accounts, links of both directions, a currency voucher),
// the job numbers of the items, the partner with an invoice reference, the voucher number of a
// record; each leaves the caller's work area, order and record as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finance/cash_closing/query_helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

#include "closing_fixture.h"

namespace vab::finance::closing::clist_query_helpers_test {

using rt::Value;

class ClistQueryHelpers : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    makeTable("PTARFEJ", "ptarfej", closing_fixture::closingListHeaderFields({"PTAZON", 'C', 15, 0}), {"PTSZAM", "PTDATUM"});
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}, {"PTTEMASZAM", 'C', 10, 0}},
              {"PTTSOR"});
    for (const auto& l : closing_fixture::closingInvoiceLinkTables()) makeTable(l.file, l.var, l.fields, l.keys);
    // The rounding items' sum belongs to the settlement routines; a small one while they are missing.
    if (!rt::functionExists("PTKEREKITT")) {
      rt::registerFunction("PTKEREKITT", [](rt::Args a) {
        double sum = 0;
        table::WorkArea* cur = table::workAreas().currentArea();
        const int was = cur ? cur->number() : 0;
        EXPECT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
        table::WorkArea* t = table::workAreas().currentArea();
        const uint32_t rec = t->recNo();
        for (t->goTop(); !t->eof(); t->skip(1))
          if (!t->deleted() && rt::valuesEqual(t->fieldGet(1), a[1], true) && t->fieldGet(5).stringOr("").starts_with("Kerek"))
            sum += t->fieldGet(6).numberOr(0);
        t->goTo(rec);
        if (was) table::workAreas().select(was);
        return Value(sum, 2);
      }, 1, 1);
      added_ = true;
    }
  }
  void TearDown() override {
    if (added_) rt::unregisterFunction("PTKEREKITT");
    rt::publics::set("R_Nyelv", Value(1));
    HelpersTest::TearDown();
  }

  // Voucher `number`: partner code, amount, rate, identifier.
  void voucher(double number, int partner, double amount, double rate = 0, const char* id = "", const char* name = "Vevő Kft.") {
    append(rt::publics::get("ptarfej"),
           {{Value(number, 0), Value("B"), date(2024, 5, 6), Value(partner), Value(name), Value(amount, 2), Value(), Value(), Value(),
             Value(), Value(), Value(), Value(), Value(), Value(1), Value(), Value(rate ? "EUR" : ""), Value(rate, 5), Value(), Value(),
             Value(id)}});
  }
  void item(double number, const char* account, const char* text, double amount, const char* job = "", bool deleted = false) {
    append(rt::publics::get("ptartet"),
           {{Value(number, 0), Value(1), Value("100"), Value(account), Value(text), Value(amount, 2), Value(""), Value(job)}});
    if (deleted) closing_fixture::closingDeleteLastRecord(rt::publics::get("ptartet"));
  }
  void link(const char* desc, double number, double value) {
    append(rt::publics::get(desc), {{Value("SZ1"), Value(0), Value(value, 2), Value(number, 0)}});
  }
  // The header table open on voucher `number` in order 1 (the list's place).
  table::WorkArea* onVoucher(double number) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    EXPECT_TRUE(h->seek(Value(number, 0), false));
    return h;
  }

  bool added_ = false;
};

TEST_F(ClistQueryHelpers, IdentifierPartsFromTheHeaderOrFromAnItem) {
  voucher(1, 7, 100, 0, "ABC SZALLITO12X");
  item(1, "311", "Egy", 100);
  onVoucher(1);
  struct Case {
    Value part;
    const char* expected;
  };
  for (const Case& c : {Case{Value(1), "ABC"}, Case{Value(2), "SZALLITO12"}, Case{Value(0), "SZALLITO12"}, Case{Value("1"), "SZALLITO12"}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(VUROAZON(c.part), c.expected);
  }
  // An item current: its header's identifier, the item table's place kept.
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  t->goTop();
  EXPECT_EQ(VUROAZON(Value(1), Value(true)), "ABC");
  EXPECT_EQ(VUROAZON(Value(2), Value(true)), "SZALLITO12");
  EXPECT_EQ(table::workAreas().currentArea(), t);
  EXPECT_EQ(t->recNo(), 1u);
}

// A forint voucher of 10,000 with 9,998 on a partner account and a rounding item of 2 is worth
// 9,998 to invoices.
TEST_F(ClistQueryHelpers, UnlinkedRemainderOfAVoucher) {
  struct Case {
    const char* what;
    int partner;
    std::vector<std::tuple<const char*, const char*, double, bool>> items;  // account, text, amount, deleted
    double sales, supplier;  // linked in each direction
    double amount = 10000, rate = 0;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"linked whole", 7, {{"454", "Szállító", 9998, false}, {"969", "Kerekítés", 2, false}}, 9998, 0, 10000, 0, "N"},
      {"linked in two directions", 7, {{"454", "Szállító", 9998, false}, {"969", "Kerekítés", 2, false}}, 5000, 4998, 10000, 0, "N"},
      {"8 left", 7, {{"454", "Szállító", 9998, false}, {"969", "Kerekítés", 2, false}}, 9990, 0, 10000, 0, "I"},
      {"no partner", 0, {{"454", "Szállító", 9998, false}}, 0, 0, 10000, 0, "N"},
      {"no partner account", 7, {{"381", "Egyéb", 10000, false}}, 0, 0, 10000, 0, "N"},
      {"partner account deleted", 7, {{"311", "Vevő", 10000, true}, {"381", "Egyéb", 10000, false}}, 0, 0, 10000, 0, "N"},
      {"partner accounts sum to 0", 7, {{"311", "Vevő", 500, false}, {"441", "Hitel", -500, false}}, 0, 0, 10000, 0, "N"},
      {"currency voucher linked whole", 7, {{"311", "Vevő", 100, false}}, 38915, 0, 100, 389.15, "N"},
      {"currency voucher 0.01 left", 7, {{"311", "Vevő", 100, false}}, 38914.99, 0, 100, 389.15, "I"},
  };
  double number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++number;
    voucher(number, c.partner, c.amount, c.rate);
    for (const auto& [account, text, amount, deleted] : c.items) item(number, account, text, amount, "", deleted);
    if (c.sales) link("kszamban", number, c.sales);
    if (c.supplier) link("bszamban", number, c.supplier);
    table::WorkArea* h = onVoucher(number);
    const uint32_t rec = h->recNo();
    EXPECT_EQ(PBMARADVAN(), c.expected);
    EXPECT_EQ(table::workAreas().currentArea(), h);
    EXPECT_EQ(h->recNo(), rec);
    EXPECT_EQ(h->order(), 1);
  }
  // The yes letter of the language.
  onVoucher(3);
  rt::publics::set("R_Nyelv", Value(2));
  EXPECT_EQ(PBMARADVAN(), "J");
  rt::publics::set("R_Nyelv", Value(3));
  EXPECT_EQ(PBMARADVAN(), "Y");
}

TEST_F(ClistQueryHelpers, SettlementSumTakesOnlyLivePartnerAccounts) {
  voucher(1, 7, 1000);
  for (auto [a, v, d] : std::vector<std::tuple<const char*, double, bool>>{
           {"311", 100, false}, {"441", 20, false}, {"454", 3, false}, {"381", 4000, false}, {"46", 5000, false}, {"311", 700, true}})
    item(1, a, "x", v, "", d);
  voucher(2, 7, 1000);
  item(2, "311", "x", 9);
  EXPECT_DOUBLE_EQ(PBIZFOLYO(Value(1.0, 0)), 123);
  EXPECT_DOUBLE_EQ(PBIZFOLYO(Value(3.0, 0)), 0);
}

TEST_F(ClistQueryHelpers, JobNumbersOfTheItems) {
  voucher(1, 7, 100);
  item(1, "311", "a", 10, "");
  item(1, "311", "b", 10, "M-1", true);
  item(1, "311", "c", 10, "M-2");
  item(1, "311", "d", 10, "M-3");
  voucher(2, 7, 100);
  item(2, "311", "a", 10, "M-9", true);
  item(2, "311", "b", 10, "");
  voucher(3, 7, 100);
  const std::string blanks(10, ' ');
  table::WorkArea* h = onVoucher(1);
  EXPECT_EQ(PTETMUNKA(), blanks);
  EXPECT_EQ(PTETMUNKA(Value::array({Value("M-3"), Value()})), "M-3       ");
  EXPECT_EQ(PTETMUNKA(Value::array({Value("M-1"), Value()})), blanks) << "only on a deleted item";
  EXPECT_EQ(PTETMUNKA(Value::array({Value("M-7"), Value()})), blanks);
  EXPECT_EQ(PTETMUNKAL(), "M-2       ");
  EXPECT_EQ(table::workAreas().currentArea(), h);
  onVoucher(2);
  EXPECT_EQ(PTETMUNKAL(), blanks) << "the only job number sits on a deleted item";
  onVoucher(3);
  EXPECT_EQ(PTETMUNKAL(), blanks) << "no items";
}

TEST_F(ClistQueryHelpers, PartnerWithTheInvoiceReference) {
  struct Case {
    const char* text;  // first item's text; nullptr: no item
    std::string expected;
  };
  const std::string partner = "Vevő Kft.";
  const std::vector<Case> cases = {
      {"számla kiegyenlítés 2024/0012", "Vevő Kft. számla kiegyenlítés"},
      {"2024/12 szla kiegyenlítése", "Vevő Kft. 2024/12 szla kiegyen"},
      {"Számla kiegyenlítés", partner},
      {"számla előleg", partner},
      {"kiegyenlítés", partner},
      {nullptr, partner},
  };
  double number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no item");
    ++number;
    voucher(number, 7, 100, 0, "", "Vevő Kft.");
    if (c.text) {
      item(number, "311", c.text, 100);
      item(number, "311", "számla kiegy második", 0);
    }
    onVoucher(number);
    const std::string got = PTSZLA();
    EXPECT_EQ(rt::utf8Length(got), 45u);
    EXPECT_EQ(std::string(rt::rtrim(got)), c.expected);
  }
}

TEST_F(ClistQueryHelpers, VoucherNumberOfARecordLeavesTheCallerWhereItWas) {
  voucher(30, 7, 1);
  voucher(10, 7, 1);
  voucher(20, 7, 1);
  // The caller stands in the item table; the header table open on another record and order.
  item(10, "311", "x", 1);
  table::WorkArea* h = onVoucher(20);
  h->setOrder(2);
  const uint32_t headerRec = h->recNo();
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  t->goTop();
  EXPECT_EQ(PSZVISZ(Value(2)).numberOr(0), 10);
  EXPECT_EQ(PSZVISZ(Value(1)).numberOr(0), 30);
  EXPECT_EQ(table::workAreas().currentArea(), t);
  EXPECT_EQ(t->recNo(), 1u);
  EXPECT_EQ(h->recNo(), headerRec);
  EXPECT_EQ(h->order(), 2);
}

TEST_F(ClistQueryHelpers, AccountPictureFollowsTheAccountLength) {
  rt::publics::set("nFokszLen", Value(6));
  EXPECT_EQ(FOKSZPIC(), "999999");
  rt::publics::set("nFokszLen", Value());
  EXPECT_EQ(FOKSZPIC(), "999999999");
  EXPECT_EQ(rt::callFunction("FOKSZPIC", std::vector<Value>{}).stringOr(""), "999999999");
}

}  // namespace vab::finance::closing::clist_query_helpers_test
