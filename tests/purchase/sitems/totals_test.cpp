// The supplier-order totals per VAT code, the computed entries of the item form while a line is
// changed, the footers, the price proposed from the article and the article look-ups of a line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/entry_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/sitems/sitems_fixture.h"
#include "purchase/supplier_orders/totals.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::ItemTotals;
using rt::Value;
namespace so = purchase::supplier_orders;

class SitemsTotals : public SitemsTest {
 protected:
  void SetUp() override { start(); }
};

// Two lines at "27" (net 1000 and 500), one at " 0" (200); a line of quantity 0 and a deleted
// line bring codes of their own that must appear nowhere.
TEST_F(SitemsTotals, TheOrderTotalsPerVatCode) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  item(1, 2, "B27", 5, 100);
  item(1, 3, "Z0", 2, 100);
  item(1, 4, "Q5", 0, 300);
  item(1, 5, "D18", 1, 700, true);
  header(2);
  item(2, 1, "A27", 9, 9);
  struct Case {
    Value code;
    bool net;
    double expected;
  } cases[] = {{Value(), true, 1700},      {Value(), false, 2105},     {Value("27"), true, 1500}, {Value("27"), false, 405},
               {Value(" 0"), true, 200},   {Value(" 0"), false, 0},    {Value("5"), true, 0},     {Value("18"), true, 0},
               {Value("77"), false, 0}};
  ItemTotals totals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.stringOr("order") + (c.net ? " net" : " gross/VAT"));
    onItems(2);
    EXPECT_EQ(two(totals.RENDOSSZ(Value::number(1), c.net, c.code, true)), two(c.expected));
    // The item table stays where the caller left it.
    EXPECT_EQ(table::workAreas().currentArea()->fieldGet(1).numberOr(0), 2);
  }
  const std::vector<std::string> codes{"27", " 0"};
  EXPECT_EQ(totals.totals().codes, codes);
  // An order without header sums nothing.
  item(3, 1, "A27", 1, 1000);
  onItems(3);
  EXPECT_EQ(totals.RENDOSSZ(Value::number(3), true, Value(), true), 0);
}

// The currency by the header's SDEVIZA: a foreign order's totals keep 2 decimals, its VAT per
// code 0; a domestic one rounds its lines and totals to 1. A header table without SDEVIZA (its
// 13th field is the confirmation date) keeps domestic orders only.
TEST_F(SitemsTotals, TheCurrencyOfTheOrderDecidesTheDecimals) {
  struct Case {
    bool withCurrencyField;
    const char* currency;
    const char* net;
    const char* gross;
    const char* vat;
  } cases[] = {{true, "EUR", "100.55", "127.55", "27.00"}, {true, "", "100.60", "127.60", "27.00"}, {false, nullptr, "100.60", "127.60", "27.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency ? c.currency : "no SDEVIZA");
    TearDown();
    start([&] {
      if (c.withCurrencyField) makeCatalogueTable("SRENDFEJ", (data_ / "SRENDFEJ.DBF").string(), {{"SDEVIZA", 'C', 3, 0}});
    });
    Row more{{"SVIDAT", Value(ymd(2025, 3, 12))}};
    if (c.currency) more.emplace_back("SDEVIZA", Value(c.currency));
    header(7, 2, false, more);
    item(7, 1, "A27", 1, 100.55);
    onItems(7);
    ItemTotals totals;
    EXPECT_EQ(two(totals.RENDOSSZ(Value::number(7), true, Value(), true)), c.net);
    EXPECT_EQ(two(totals.RENDOSSZ(Value::number(7), false, Value(), false)), c.gross);
    EXPECT_EQ(two(totals.RENDOSSZ(Value::number(7), false, Value("27"), false)), c.vat);
  }
}

// Without the refresh flag the same order answers from what was summed; with it, from the table.
// An offer's items are summed from the offer tables.
TEST_F(SitemsTotals, KeptTotalsUntilRefreshedAndOffersFromTheirTables) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  header(1, 1, true);
  item(1, 1, "A27", 3, 1000, false, true);
  ItemTotals totals;
  onItems(1);
  EXPECT_EQ(totals.RENDOSSZ(Value::number(1), true, Value(), true), 1000);
  item(1, 2, "A27", 1, 500);
  onItems(1);
  EXPECT_EQ(totals.RENDOSSZ(Value::number(1), true, Value(), false), 1000);
  EXPECT_EQ(totals.RENDOSSZ(Value::number(1), true, Value(), true), 1500);
  onItems(1, true);
  EXPECT_EQ(totals.RENDOSSZ(Value::number(1), true, Value(), true), 3000);
}

// A line raised from 1 to 3 at 100 (27 %) moves the running totals by 200, 54 and 254 before it
// is saved, while changed or entered; in delete and view mode they stay the stored ones. Mode 0
// forgets the line, so the next call starts from the line as it then stands.
TEST_F(SitemsTotals, RunningTotalsFollowTheEditedLine) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  item(1, 2, "N27", 1, 100);
  struct Case {
    int mode;
    const char* sn;
    const char* sa;
    const char* sb;
  } cases[] = {{2, "1300.00", "351.00", "1651.00"}, {1, "1300.00", "351.00", "1651.00"},
               {3, "1100.00", "297.00", "1397.00"}, {4, "1100.00", "297.00", "1397.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    rt::PrivateScope scope;
    Value& aGet = scope.declare("aGet", Value::array({Value::number(1), Value(2), Value("N27"), Value(1.0, 2), Value(100.0, 2)}));
    ItemTotals totals;
    table::WorkArea* w = onItems(1);
    w->skip(1);
    auto at = [&](const char* kind) { return two(totals.TESZAM(Value(c.mode), w->fieldGet(1), Value(kind), Value(0)).numberOr(-1)); };
    EXPECT_EQ(at("SN"), "1100.00");
    EXPECT_EQ(at("SA"), "297.00");
    EXPECT_EQ(at("SB"), "1397.00");
    aGet.asArray()->items[3] = Value(3.0, 2);
    EXPECT_EQ(at("N"), "300.00");
    EXPECT_EQ(at("A"), "81.00");
    EXPECT_EQ(at("B"), "381.00");
    EXPECT_EQ(at("SN"), c.sn);
    EXPECT_EQ(at("SA"), c.sa);
    EXPECT_EQ(at("SB"), c.sb);
    EXPECT_TRUE(totals.TESZAM(Value(0), Value(), Value(), Value()).logicalOr(false));
    EXPECT_EQ(at("SN"), "1100.00") << "the line as it stands now is the start";
  }
}

// Footers: the net sums the order again; VAT and gross reuse what the net's call kept.
TEST_F(SitemsTotals, FootersOfTheItemBrowse) {
  header(1);
  item(1, 1, "A27", 1, 1000);
  item(1, 2, "Z0", 2, 100);
  ItemTotals totals;
  const Value column = val(fakeObj());
  onItems(1);
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(1), column)), "1200.00");
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(2), column)), "270.00");
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(3), column)), "1470.00");
  item(1, 3, "A27", 1, 100);
  onItems(1);
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(3), column)), "1470.00") << "kept until the net is asked again";
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(1), column)), "1300.00");
  EXPECT_EQ(rt::alltrim(totals.STETSUMSTR(Value(3), column)), "1597.00");
}

// Computed entries are evaluated into aGet at their slots, only those of the range given.
TEST_F(SitemsTotals, RecomputedEntriesOfARange) {
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(6)));
  auto computed = [](int slot, const char* value) {
    std::vector<Value> e(10);
    e[0] = Value::array({Value("h"), Value(), Value("C"), Value(slot), Value("")});
    e[4] = Value(rt::CodeBlock::fromFunction([value](rt::Args) { return Value(value); }, "{||x}"));
    return Value::array(std::move(e));
  };
  auto field = [](int n) {
    std::vector<Value> e(10);
    e[0] = Value(n);
    return Value::array(std::move(e));
  };
  scope.declare("TBFldVez", Value::array({field(2), computed(5, "five"), field(3), computed(6, "six")}));
  struct Case {
    Value from, to;
    const char* five;
    const char* six;
  } cases[] = {{Value(), Value(), "five", "six"}, {Value(3), Value(4), "", "six"}, {Value(1), Value(1), "", ""}, {Value(2), Value(2), "five", ""}};
  for (const Case& c : cases) {
    for (size_t i = 0; i < 6; ++i) aGet.asArray()->items[i] = Value("");
    EXPECT_TRUE(so::SKSTETSZAM(c.from, c.to));
    EXPECT_EQ(aGet.asArray()->at(5).stringOr("?"), c.five);
    EXPECT_EQ(aGet.asArray()->at(6).stringOr("?"), c.six);
  }
}

// The unit price proposed after the article: the last purchase price, else the settlement
// price; a filled price is kept unless the article was just changed; Page Down and an
// installation without the switch leave it alone.
TEST_F(SitemsTotals, ThePriceProposedFromTheArticle) {
  struct Case {
    const char* firm;
    bool marker;
    const char* article;
    double price;
    bool changed;
    int lastKey;
    const char* expected;
  } cases[] = {
      {"TESZT KFT", true, "A27", 0, false, 0, "120.00"},  {"TESZT KFT", true, "B27", 0, false, 0, "80.00"},
      {"TESZT KFT", true, "A27", 50, false, 0, "50.00"},  {"TESZT KFT", true, "A27", 50, true, 0, "120.00"},
      {"TESZT KFT", true, "A27", 0, false, 3, "0.00"},    {"TESZT KFT", false, "A27", 0, false, 0, "0.00"},
      {"ZEKO BT", false, "A27", 0, false, 0, "120.00"},   {"TESZT KFT", true, "N27", 0, false, 0, "0.00"},
      {"TESZT KFT", true, "", 0, false, 0, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " " + c.article + " " + two(c.price) + (c.changed ? " changed" : "") + " key " + std::to_string(c.lastKey));
    firm(c.firm);
    so::totals_detail::forgetPriceSwitch();
    std::filesystem::remove(data_ / "BSARSET.TXT");
    if (c.marker) std::ofstream(data_ / "BSARSET.TXT") << "\n";
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value::number(1), Value(1), Value(c.article), Value(1.0, 2), Value(c.price, 2)}));
    auto price = fakeObj({{"pos", Value(5)}, {"value", Value(c.price, 2)}});
    auto article = fakeObj({{"pos", Value(3)}, {"value", Value(c.article)}, {"changed", Value(c.changed)}});
    form::SETAGETLIST(Value::array({val(article), val(price)}));
    form::SETOGETACTIVE(val(article));
    form::SETGETLASTKEY(Value(c.lastKey));
    EXPECT_TRUE(so::SRARSET());
    EXPECT_EQ(two(price->members["VALUE"].numberOr(-1)), c.expected);
  }
  form::SETGETLASTKEY(Value(0));
}

// The article field of a line: of the form's article (STAGKIF) or of the current row (SAGKIF);
// the VAT code for field 6, five blanks without an article, " 0" with a currency multiplier.
TEST_F(SitemsTotals, ArticleFieldsOfALine) {
  header(1);
  item(1, 1, "Z0", 1, 10);
  struct Case {
    const char* article;
    int field;
    Value rate;
    const char* expected;
  } cases[] = {{"A27", 6, Value(0), "27"}, {"A27", 2, Value(), "Csavar"}, {"", 6, Value(0), "     "}, {"A27", 6, Value::number(1.5), " 0"},
               {"Z0", 6, Value(), " 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + std::to_string(c.field));
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value::number(1), Value(1), Value(c.article), Value(1.0, 2), Value(1.0, 2)}));
    onItems(1);
    EXPECT_EQ(std::string(rt::rtrim(so::STAGKIF(Value(c.field), c.rate).stringOr("?"))), rt::rtrim(std::string(c.expected)));
  }
  // An unknown article: the look-up's error text, worth 0.
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value::number(1), Value(1), Value("NINCS"), Value(1.0, 2), Value(1.0, 2)}));
  EXPECT_EQ(rt::val(so::STAGKIF(Value(6)).stringOr("")).value, 0);
  // The current row's article.
  onItems(1);
  EXPECT_EQ(so::SAGKIF(Value(6)).stringOr("?"), " 0");
  EXPECT_EQ(std::string(rt::rtrim(so::SAGKIF(Value(2)).stringOr("?"))), "Könyv");
  EXPECT_EQ(so::SAGKIF(Value(6), Value(2)).stringOr("?"), " 0");
  // The VAT of the form's line takes the rate through STAGKIF by name: 27 % of 1000.
  rt::PrivateScope form;
  form.declare("aGet", Value::array({Value::number(1), Value(1), Value("A27"), Value(2.0, 2), Value(500.0, 2)}));
  EXPECT_EQ(two(prices::SGBRUTTOSZAM(0, Value())), "270.00");
}

}  // namespace
}  // namespace vab::testing
