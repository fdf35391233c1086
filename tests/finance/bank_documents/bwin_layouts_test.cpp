// The layouts of a new bank document: which fields the form shows for the kind, the own account
// and the settled invoices, which of them are locked, and where the window's top row lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/dict/dictionary.h"
#include "finance/bank_documents/bank_window.h"
#include "finance/bank_documents/bwin_fixture.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/currency_arith.h"
#include "finance/tables/structures.h"
#include "ui/form/form_values.h"

namespace vab::finance::bank::bwin_test {
namespace {

class BwinLayouts : public BwinTest {
 protected:
  // A new document's window state as the set-up leaves it, before the list is built.
  void prepare(BankWindow& w, rt::PrivateScope& scope, const char* kind, const char* account, const char* where,
               bool settles, const std::string& invoiceCurrency) {
    w.nJel = 1;
    w.where = Value(where);
    w.lSzaml = settles;
    w.aGetLength = kFullCount;
    w.aGet = scope.declare("aGet", Value::array(std::vector<Value>(kJobPos)));
    ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    w.map = fieldsOf(*table::workAreas().currentArea());
    buildCatalogue(w);
    for (int p = 1; p <= kFullCount; ++p) w.put(p, w.map.has(p) ? w.map.blank(*table::workAreas().currentArea(), p) : Value());
    w.put(kTipus, Value(kind));
    w.put(kCsekk, Value(rt::padr(account, 26)));
    w.aWin = Value::array({Value(4), Value(5), Value(18), Value(72), Value(), Value(true), Value(3), Value(1)});
    w.settling.invoiceCurrency = invoiceCurrency;
    w.accountCurrency = BANKDEVNEM(account);
  }
  static std::string shown(const BankWindow& w) {
    std::string out;
    for (const Value& s : w.aFldVez.asArray()->items) out += (out.empty() ? "" : ", ") + std::to_string(specPosition(s));
    return out;
  }
  static bool locked(const BankWindow& w, int pos) {
    const Value spec = catalogueSpec(w, pos);
    const Value when = elem(spec, 2);
    return when.isBlock() && !rt::evalBlock(when).logicalOr(true) && elem(spec, 7).logicalOr(false);
  }
};

TEST_F(BwinLayouts, NewDocumentsShowTheFieldsOfTheirKind) {
  struct Case {
    const char* what;
    const char* kind;
    const char* account;
    const char* where;  // "S": from a kind menu or an invoice selection, else inside a statement
    bool settles;
    const char* currency;  // the invoices' currency
    bool secondLedger;     // lKett
    const char* expect;
    int top;               // -1: not looked at
  };
  const Case cases[] = {
      {"a transfer on a forint account", "-AT ", kHuf, "S", false, "", false, "1, 4, 5, 18, 6, 8, 9, 12, 13, 14, 16, 15", 4},
      {"a transfer on a euro account", "-AT ", kEur, "S", false, "", false, "1, 4, 5, 18, 6, 8, 9, 12, 13, 14, 16, 15", 4},
      {"with the secondary ledger", "-AT ", kHuf, "S", false, "", true, "1, 4, 5, 18, 6, 8, 9, 12, 13, 14, 16, 15, 20", -1},
      {"a non-bank movement of EUR invoices", "+NBM", kHuf, "S", true, "EUR", false,
       "1, 4, 5, 6, 9, 19, 14, 27, 29, 28, 23, 25, 24, 15", -1},
      {"EUR invoices paid from a forint account", "-AT ", kHuf, "S", true, "EUR", false,
       "1, 4, 5, 18, 6, 8, 9, 12, 13, 14, 16, 23, 25, 24, 15", -1},
      {"EUR invoices received on a forint account", "+AT ", kHuf, "S", true, "EUR", false,
       "1, 4, 5, 18, 6, 8, 9, 12, 13, 14, 16, 23, 25, 24, 26, 30, 31, 15", -1},
      {"a statement document on a forint account", "-AT ", kHuf, "1", false, "", false, "1, 6, 18, 8, 9, 14, 15", 8},
      {"a statement document on a euro account", "-AT ", kEur, "1", false, "", true, "1, 6, 18, 8, 9, 14, 23, 25, 24, 15, 20", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("lKett", Value(c.secondLedger));
    rt::PrivateScope scope;
    BankWindow w;
    prepare(w, scope, c.kind, c.account, c.where, c.settles, c.currency);
    buildNewDocumentLayout(w);
    EXPECT_EQ(shown(w), c.expect);
    if (c.top >= 0) {
      EXPECT_EQ(w.aWin.asArray()->at(1).numberOr(-1), c.top);
    }
  }
}

TEST_F(BwinLayouts, CurrencyEntriesLockedWhereTheSettlementDecides) {
  rt::PrivateScope scope;
  BankWindow w;
  prepare(w, scope, "+NBM", kHuf, "S", true, "EUR");
  buildNewDocumentLayout(w);
  EXPECT_TRUE(locked(w, kDeviza));
  const Value rateWhen = elem(catalogueSpec(w, kDevszorz), 2);
  ASSERT_TRUE(rateWhen.isBlock());
  w.put(kDeviza, Value("EUR"));
  w.put(kSzdeviza, Value("EUR"));
  EXPECT_TRUE(rt::evalBlock(rateWhen).logicalOr(false));
  w.put(kSzdeviza, Value("USD"));
  EXPECT_FALSE(rt::evalBlock(rateWhen).logicalOr(true));
  // The amount of a document settling invoices may only grow from what it started with.
  w.put(kOsszeg, Value(90.0, 2));
  w.nRo = 100;
  EXPECT_FALSE(rt::evalBlock(elem(catalogueSpec(w, kOsszeg), 3)).logicalOr(true));
}

TEST_F(BwinLayouts, StatementDocumentInTheAccountsCurrency) {
  standIn("DEVTIP", [](rt::Args) { return Value(2); });
  rt::PrivateScope scope;
  BankWindow w;
  prepare(w, scope, "-AT ", kEur, "2", true, "EUR");
  w.put(kOsszeg, Value(150.0, 2));
  buildNewDocumentLayout(w);
  EXPECT_EQ(shown(w), "1, 6, 18, 8, 9, 14, 13, 23, 25, 24, 15");
  EXPECT_TRUE(locked(w, kDeviza));
  EXPECT_TRUE(rt::evalBlock(elem(catalogueSpec(w, kTelj), 2)).logicalOr(false));
  EXPECT_TRUE(elem(catalogueSpec(w, kTelj), 7).isNil());
  // The invoices' amount moved into the currency amount.
  EXPECT_EQ(w.at(kDevertek).numberOr(0), 150);
  EXPECT_EQ(w.at(kOsszeg).numberOr(-1), 0);
  EXPECT_EQ(w.at(kDeviza).stringOr(""), "EUR");
  // Eleven entries: the top row 6.
  EXPECT_EQ(w.aWin.asArray()->at(1).numberOr(-1), 6);
}

TEST_F(BwinLayouts, StockKeptStatementDocumentListsRateAndAmountOnce) {
  rt::PrivateScope scope;
  BankWindow w;
  prepare(w, scope, "-AT ", kEur, "2", false, "");
  w.nKeszlPos = 32;
  buildNewDocumentLayout(w);
  EXPECT_EQ(shown(w), "1, 6, 18, 8, 9, 14, 23, 25, 24, 15");
  EXPECT_FALSE(rt::evalBlock(elem(catalogueSpec(w, kOsszeg), 2)).logicalOr(true));
}

// Invoices in another currency than the euro account's, the stock kept: a payment takes the
// settlement rate from the account's stock and keeps it; a receipt, or a payment whose remark
// begins with "x" (a revaluation), has its own rate computed and open to change.
TEST_F(BwinLayouts, SettlementRateFromTheStockUnlessOwnRate) {
  standIn("BBDEVKESZL", [](rt::Args) { return Value::array({Value(70.0, 2), Value(28000.0, 2), Value(395.5, 5)}); });
  struct Case {
    const char* kind;
    const char* remark;
    bool ownRate;
  };
  for (const Case& c : {Case{"-AT ", "Átutalás", false}, Case{"-AT ", "x saját árfolyam", true}, Case{"+AT ", "", true}}) {
    SCOPED_TRACE(std::string(c.kind) + c.remark);
    rt::PrivateScope scope;
    BankWindow w;
    prepare(w, scope, c.kind, kEur, "2", true, "USD");
    w.nKeszlPos = 32;
    w.put(kKozlem, Value(rt::padr(c.remark, 40)));
    w.put(kOsszeg, Value(100.0, 2));
    buildNewDocumentLayout(w);
    EXPECT_EQ(shown(w), "1, 6, 18, 8, 9, 14, 27, 28, 29, 30, 23, 25, 24, 15");
    EXPECT_EQ(w.at(kSzdeviza).stringOr(""), "EUR");
    w.put(kOsszeg, Value(40000.0, 2));
    w.put(kSzdevert, Value(100.0, 2));
    const bool editable = rt::evalBlock(elem(catalogueSpec(w, kSzdevsz), 2)).logicalOr(false);
    EXPECT_EQ(editable, c.ownRate);
    // Own rate: forint amount / settlement amount; from the stock: the stock's rate.
    EXPECT_DOUBLE_EQ(w.at(kSzdevsz).numberOr(0), c.ownRate ? 400 : 395.5);
    EXPECT_EQ(rt::evalBlock(elem(catalogueSpec(w, kDevertek), 3)).logicalOr(true), c.ownRate) << "the currency amount's check";
  }
}

// An installation that keeps a job number with each document (BBTEMASZAM, past the full field
// list) and a job table: the form offers the field under the title "Munkaszám", and a title of
// the table that already says "Munka…" stays.
TEST_F(BwinLayouts, TheJobNumberFieldIsTitledMunkaszam) {
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (name == "BANKBIZ.DBF" || name.starts_with("BB_")) std::filesystem::remove(e.path());
  }
  std::vector<table::FieldDef> fields = BANKBSTRU(true);
  fields.push_back({"BBTEMASZAM", 'C', 10, 0});
  table::createTable((data_ / "BANKBIZ.DBF").string(), fields);
  FILESBANKBIZ();
  for (const char* kept : {"", "Munka (téma)"}) {
    SCOPED_TRACE(kept);
    BankWindow w;
    w.nJel = 1;
    w.temaExists = true;
    ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    w.map = fieldsOf(*table::workAreas().currentArea());
    ASSERT_EQ(w.map.temaszam, static_cast<int>(fields.size()));
    rt::Array& titles = db::titlesOf(bankbiz());
    if (*kept) {
      titles.items.resize(fields.size(), Value(""));
      titles.items.back() = Value(kept);
    }
    buildCatalogue(w);
    EXPECT_TRUE(w.jobNumbers);
    EXPECT_FALSE(catalogueSpec(w, kJobPos).isNil());
    ASSERT_GE(titles.items.size(), fields.size());
    EXPECT_EQ(titles.items[fields.size() - 1].stringOr(""), *kept ? kept : "Munkaszám");
  }
}

// The second bank cost's check on a new document with a differing second currency: each change of
// the cost is added to the second-currency value once, the window keeping what it has applied.
TEST_F(BwinLayouts, TheSecondBankCostIsAppliedOnceForEachChange) {
  standIn("GETSET", [](rt::Args) { return Value(); });
  rt::PrivateScope scope;
  BankWindow w;
  prepare(w, scope, "-AT ", kEur, "2", false, "");
  w.put(kDeviza, Value("USD"));
  w.put(kSzdeviza, Value("EUR"));
  w.put(kSzdevert, Value(100.0, 2));
  const Value check = elem(catalogueSpec(w, kDdbnkktg), 3);
  ASSERT_TRUE(check.isBlock());
  struct Step {
    double cost, value, applied;
    bool accepted;
  } steps[] = {{5, 105, 5, true}, {8, 108, 8, true}, {8, 108, 8, true}, {-1, 108, 8, false}, {0, 100, 0, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cost);
    w.put(kDdbnkktg, Value(s.cost, 2));
    EXPECT_EQ(rt::evalBlock(check).logicalOr(false), s.accepted);
    EXPECT_DOUBLE_EQ(w.at(kSzdevert).numberOr(0), s.value);
    EXPECT_DOUBLE_EQ(w.nRDDBK, s.applied);
  }
}

}  // namespace
}  // namespace vab::finance::bank::bwin_test
