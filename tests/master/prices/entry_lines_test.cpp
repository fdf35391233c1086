// The line being typed, one case table to the fillér per form: invoice and delivery-note entry
// (header currency, second discount, weight, header discount before the VAT, forint values of a
// foreign line), customer-order, supplier-order, incoming-supply and quick-sale entry.
#include "master/prices/entry_lines.h"

#include "master/prices/price_lines_fixture.h"

namespace vab::testing {

namespace {

struct Entry {
  const char* table = "szlatet";  // the line form's table, current while the line is typed
  Value currency = Value();        // aFejGet[19]; NIL: no header form visible
  double headerDiscount = 0;       // aFejGet[25] with nFejEngPos 25
  const char* article = "A-1";
  double qty = 3, price = 1000;
  Value discount = Value(10.0, 1);
  double discount2 = 0, weight = 0;
  const char* weighed = "N";
  const char* expr = "";
  const char* expected = "";
};

}  // namespace

class EntryLines : public PriceLinesTest {
 protected:
  void SetUp() override {
    PriceLinesTest::SetUp();
    openWorkLines("TETW");
    addLine("TETW", {{"SZAMLSZM", Value("E1")}});
  }

  std::string run(const Entry& e) {
    rt::PrivateScope scope;
    std::vector<Value> get(12);
    get[2] = Value(e.article);
    get[3] = Value(e.qty, 2);
    get[4] = Value(e.price, 2);
    get[5] = e.discount;
    get[6] = Value(e.weight, 3);
    get[7] = Value(e.weighed);
    get[8] = Value(e.discount2, 1);
    scope.declare("aGet", Value::array(get));
    if (!e.currency.isNil()) {
      std::vector<Value> head(30);
      head[18] = e.currency;
      head[24] = Value(e.headerDiscount, 1);
      scope.declare("aFejGet", Value::array(head));
      scope.declare("nFejEngPos", Value(e.headerDiscount != 0 ? 25 : 0));
    }
    const Value desc = rt::publics::get(e.table);
    if (TableDesc::isDescriptor(desc)) EXPECT_TRUE(DBSELECT(desc));
    else EXPECT_TRUE(table::workAreas().select(e.table));
    return shown(rt::macroEval(e.expr));
  }
};

TEST_F(EntryLines, InvoiceAndDeliveryNoteEntryToTheFiller) {
  const Value none, huf("HUF"), eur("EUR"), dom("");
  const Value empty;
  Entry cases[] = {
      {.currency = dom, .expr = "GKEREKEAR()", .expected = "900.00"},
      {.currency = dom, .expr = "GNETAR()", .expected = "2700.00"},
      {.currency = dom, .expr = "GBRUTTOSZAM(0,,,.T.)", .expected = "729.00"},
      {.currency = dom, .expr = "GBRUTTOSZAM(1,,,.T.)", .expected = "3429.00"},
      {.currency = huf, .qty = 1, .price = 99.95, .discount = Value(0.0, 1), .expr = "GKEREKEAR()", .expected = "100.00"},
      {.currency = eur, .qty = 1, .price = 99.95, .discount = Value(0.0, 1), .expr = "GKEREKEAR()", .expected = "99.95"},
      {.currency = eur, .price = 123.45, .expr = "GKEREKEAR()", .expected = "111.11"},
      {.currency = eur, .price = 123.45, .expr = "GNETAR()", .expected = "333.33"},
      {.currency = eur, .price = 123.45, .expr = "GBRUTTOSZAM(2,310.5,6)", .expected = "90.00"},
      {.currency = eur, .price = 123.45, .expr = "GBRUTTOSZAM(0,310.5,6)", .expected = "27945.00"},
      {.currency = eur, .price = 123.45, .expr = "GBRUTTOSZAM(1,310.5,6)", .expected = "131443.97"},
      {.currency = eur, .price = 123.45, .expr = "GBRUTTOSZAM(3,310.5,6)", .expected = "423.33"},
      {.currency = eur, .price = 123.45, .expr = "GBRUTTOSZAM(2,310.5)", .expected = "0.00"},
      {.currency = eur, .price = 123.45, .expr = "GNETARDFT(310.5)", .expected = "103498.97"},
      // The header discount lowers the net before the VAT.
      {.currency = dom, .headerDiscount = 10, .expr = "GBRUTTOSZAM(0,,,.T.)", .expected = "656.00"},
      {.currency = dom, .headerDiscount = 10, .expr = "GBRUTTOSZAM(1,,,.T.)", .expected = "3086.00"},
      // Second discount and weight, where the line table has them.
      {.table = "TETW", .currency = dom, .discount2 = 5, .expr = "GKEREKAR()", .expected = "855.00"},
      {.table = "TETW", .currency = dom, .discount2 = 5, .expr = "GKEREKEAR()", .expected = "900.00"},
      {.table = "TETW", .currency = dom, .discount2 = 5, .expr = "GNETAR()", .expected = "2565.00"},
      {.table = "szlatet", .currency = dom, .discount2 = 5, .expr = "GKEREKAR()", .expected = "900.00"},
      {.table = "TETW", .currency = dom, .qty = 1.5, .price = 33.3, .discount = Value(0.0, 1), .weight = 1.25,
       .weighed = "I", .expr = "GNETAR()", .expected = "62.50"},
      // Without the header form the stored line's header decides (TETW's line is of E1).
      {.table = "TETW", .currency = none, .expr = "BELFSZROGZ()", .expected = ".F."},
      {.table = "TETW", .currency = huf, .expr = "BELFSZROGZ()", .expected = ".T."},
      {.table = "TETW", .currency = eur, .expr = "BELFSZROGZ()", .expected = ".F."},
  };
  for (const Entry& e : cases) EXPECT_EQ(run(e), e.expected) << e.table << " " << shown(e.currency) << " " << e.expr;
}

TEST_F(EntryLines, OrderSupplyAndQuickSaleEntryToTheFiller) {
  Entry cases[] = {
      {.expr = "RGKEREKAR()", .expected = "900.00"},
      {.expr = "RGKEREKEAR()", .expected = "900.00"},
      {.expr = "RGNETAR()", .expected = "2700.00"},
      {.expr = "RGBRUTTOSZAM(0,,.T.)", .expected = "729.00"},
      {.expr = "RGBRUTTOSZAM(1,,.T.)", .expected = "3429.00"},
      {.expr = "RGBRUTTOSZAM(1)", .expected = "2700.00"},
      {.expr = "RGBRUTTOSZAM(1,,1)", .expected = "2700.00"},
      {.price = 123.45, .expr = "RGNETAR('EUR')", .expected = "333.33"},
      {.price = 123.45, .expr = "RGBRUTTOSZAM(1,310.5)", .expected = "103498.97"},
      {.price = 123.45, .expr = "RGBRUTTOSZAM(1,310.5,.T.)", .expected = "131443.97"},
      // Supplier orders: the price as typed, no discount.
      {.price = 33.35, .expr = "SGKEREKAR()", .expected = "33.35"},
      {.price = 33.35, .expr = "SGNETAR()", .expected = "100.10"},
      {.price = 33.35, .expr = "SGNETAR('EUR')", .expected = "100.05"},
      {.price = 33.35, .expr = "SGBRUTTOSZAM(1)", .expected = "127.10"},
      {.price = 33.35, .expr = "SGBRUTTOSZAM(1,300)", .expected = "30015.00"},
      // Incoming supplies: rate 1 is no rate.
      {.price = 33.35, .expr = "BGNETAR(1)", .expected = "100.10"},
      {.price = 33.35, .expr = "BGNETAR(300)", .expected = "100.05"},
      {.price = 33.35, .expr = "BGNETAR(,.T.)", .expected = "100.05"},
      {.price = 33.35, .expr = "BGBRUTTOSZAM(1,1)", .expected = "127.10"},
      {.price = 33.35, .expr = "BGBRUTTOSZAM(0,1)", .expected = "27.00"},
      {.price = 33.35, .expr = "BGBRUTTOSZAM(0,300)", .expected = "30015.00"},
      // Quick sale: an empty discount takes the price whole.
      {.qty = 1, .price = 99.9, .discount = Value(), .expr = "GEKEREKEAR()", .expected = "99.90"},
      {.qty = 1, .price = 99.9, .discount = Value(), .expr = "GEBRUTTOAR()", .expected = "126.90"},
      {.qty = 1, .price = 10.5, .discount = Value(""), .expr = "GENETAR()", .expected = "10.50"},
      {.qty = 1, .price = 10.5, .discount = Value(""), .expr = "GEBRUTTOSZAM(1)", .expected = "13.50"},
      {.qty = 1, .price = 10.5, .discount = Value(""), .expr = "GEBRUTTOSZAM(0)", .expected = "3.00"},
      {.expr = "TEAGKIF(6)", .expected = "\"27\""},
      {.article = "", .expr = "TEAGKIF(6)", .expected = "\"  \""},
      {.article = "", .expr = "TEAGKIF(7)", .expected = "0.00"},
      {.article = "", .qty = 1, .price = 10.5, .discount = Value(), .expr = "GEBRUTTOSZAM(1)", .expected = "10.50"},
      {.article = "", .expr = "RGBRUTTOSZAM(0,,.T.)", .expected = "0.00"},
  };
  for (const Entry& e : cases) EXPECT_EQ(run(e), e.expected) << e.expr << " " << e.price;
}

// Ties at the half fillér (or at the last decimal kept) round away on the decimals the figures
// stand for, where their binary products fall a hair below.
TEST_F(EntryLines, TiesRoundOnTheDecimalsOfTheFigures) {
  const Value eur("EUR");
  // 3 x 999.99 at 33.33 %, header 33.33 %, 27 %: the VAT is 360.03, at 310.5 that is 111789.315.
  EXPECT_EQ(run({.currency = eur, .headerDiscount = 33.33, .qty = 3, .price = 999.99, .discount = Value(33.33, 2),
                 .expr = "GBRUTTOSZAM(0,310.5,6)"}),
            "111789.32");
  // 2.5 x 454.94 is 1137.35, at 393.049 that is 447034.28015, kept at four decimals.
  std::ofstream(data_ / "SZTKEREK.TXT", std::ios::binary) << "1\r\n4\r\n";
  prices::SETKEREKIT();
  EXPECT_EQ(run({.currency = eur, .qty = 2.5, .price = 454.94, .discount = Value(0.0, 1), .expr = "STR(GNETARDFT(393.049),15,4)"}),
            "\"    447034.2802\"");
  std::filesystem::remove(data_ / "SZTKEREK.TXT");
  prices::SETKEREKIT();
}

TEST_F(EntryLines, TheFormsOwnVatServicesAreAskedWhenThere) {
  std::vector<std::string> asked;
  auto standIn = [&asked](const char* name, const char* answer) {
    rt::registerFunction(name, [&asked, name, answer](rt::Args a) {
      std::string call = std::string(name) + "(" + rt::fixedText(a[1].numberOr(0), 0);
      for (size_t i = 2; i <= a.count(); ++i) call += "," + (a[i].isLogical() ? std::string(a[i].logicalOr(false) ? ".T." : ".F.") : a[i].isNil() ? "" : rt::fixedText(a[i].numberOr(0), 0));
      asked.push_back(call + ")");
      return Value(answer);
    }, 0, 3);
  };
  standIn("TAGKIF", "18");
  standIn("RTAGKIF", " 5");
  standIn("STAGKIF", "12");
  rt::registerFunction("AFAELL2006", [](rt::Args) { return Value("10"); }, 1, 1);
  struct Case {
    const char* expr;
    const char* expected;
    const char* call;  // nullptr: none
  } cases[] = {
      {"GBRUTTOSZAM(0,,7,.F.)", "486.00", "TAGKIF(6,.F.,7)"},
      {"RGBRUTTOSZAM(0,,.T.)", "135.00", "RTAGKIF(6,.F.)"},
      {"SGBRUTTOSZAM(0)", "360.00", "STAGKIF(6,.F.)"},
      {"BGBRUTTOSZAM(0)", "540.00", "TAGKIF(6,.T.)"},
      {"TEAGKIF(6)", "\"10\"", nullptr},
      {"GEBRUTTOSZAM(0)", "270.00", nullptr},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(run({.currency = Value(""), .expr = c.expr}), c.expected) << c.expr;
    if (c.call) {
      ASSERT_EQ(asked.size(), 1u) << c.expr;
      EXPECT_EQ(asked[0], c.call);
    } else {
      EXPECT_TRUE(asked.empty()) << c.expr;
    }
  }
}

}  // namespace vab::testing
