// The supply voucher's body: the VAT breakdown by rate (one rate, several with 0 %, a return,
// the VAT rounded once per rate), a foreign supplier's amount in forints, items that are not
// counted, the page change and its number, the wide layout's Hungarian amounts and headings,
// the voucher without prices, the serial and sale-price columns, the stock positions, and a
// supply without items.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "voucher_fixture.h"

namespace vab::testing {
namespace {

class SupplyVoucherLines : public VoucherTest {};

// The totals by the supplier, the rates and the signs, as pdftotext reads them.
TEST_F(SupplyVoucherLines, VatBreakdownAndTotals) {
  struct Line {
    const char* article;
    double qty, price;
  };
  struct Case {
    const char* name;
    Head head;
    std::vector<Line> items;
    std::vector<std::string> present, absent, ordered;
  } cases[] = {
      {"one rate", {1}, {{"A27", 2, 1000}, {"A27", 1, 500}},
       {"Összesen :", "2,500.00", "Ált. forgalmi adó 27 % :", "675.00", "Szállítmány összege (brutto):", "3,175.00"},
       {"adóalap", "Forgalmi adó"}, {}},
      {"three rates, 0 % among them", {2}, {{"A27", 1, 1000}, {"A5", 3, 100}, {"A0", 1, 50}},
       {"0 % adóalap :", "5 % adóalap :", "27 % adóalap :", "Forgalmi adó 5 % :", "15.00", "Forgalmi adó 27 % :", "270.00",
        "1,635.00"},
       {"Forgalmi adó 0 %", "Ált. forgalmi"}, {"0 % adóalap", "5 % adóalap", "27 % adóalap", "brutto"}},
      {"VAT of the rate's sum, rounded once", {3}, {{"A5", 1, 10.10}, {"A5", 1, 10.10}, {"A5", 1, 10.10}},
       {"Ált. forgalmi adó 5 % :", "2.00", "32.30"}, {"3.00", "33.30"}, {}},
      {"return, two rates", {4, "Visszáru 9"}, {{"A27", -1, 1000}, {"A5", -2, 100}},
       {"Szállítólevél", "-1,000.00", "-200.00", "27 % adóalap :", "-1,480.00"}, {"Forgalmi adó", "Ált."}, {}},
      {"return, one rate", {5, "Visszáru 9"}, {{"A27", -1, 1000}}, {"Ált. forgalmi adó 27 % :", "-270.00", "-1,270.00"}, {}, {}},
      {"foreign supplier", {6, "SZ-6", 2, "EUR", 390.5}, {{"A27", 2, 10.25}},
       {"Szállítmány összege (Ft-ban):", "8,005.30", "Devizaszorzó : 390.50000"}, {"adóalap", "forgalmi adó", "brutto"}, {}},
      {"foreign supplier in forints", {7, "SZ-7", 2}, {{"A27", 2, 1000}}, {"Szállítmány összege (Ft-ban):", "2,000.00"},
       {"forgalmi adó"}, {}},
      {"domestic by HU", {8, "SZ-8", 3}, {{"A27", 1, 100}}, {"Ált. forgalmi adó 27 % :", "127.00"}, {"Ft-ban"}, {}},
      {"no item counted", {9}, {{"A27", 0, 100}}, {"Összesen :", "Szállítmány összege (brutto):"}, {"forgalmi adó", "adóalap"}, {}},
  };
  for (const Case& c : cases) {
    header(c.head);
    int n = 0;
    for (const Line& l : c.items) item({c.head.id, ++n, l.article, l.qty, l.price});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string t = pdfOf(c.head.id);
    ASSERT_TRUE(has(t, "Tét.Cikk.Termék megnevezése")) << t;
    for (const std::string& p : c.present) EXPECT_TRUE(has(t, p)) << p << "\n" << t;
    for (const std::string& p : c.absent) EXPECT_FALSE(has(t, p)) << p << "\n" << t;
    size_t at = 0;
    for (const std::string& p : c.ordered) {
      const size_t next = t.find(p, at);
      EXPECT_NE(next, std::string::npos) << p << "\n" << t;
      if (next != std::string::npos) at = next;
    }
  }
  EXPECT_TRUE(boxes.empty());
}

// A return's rows show amounts without their signs; its sums keep them.
TEST_F(SupplyVoucherLines, AReturnsRowsWithoutSigns) {
  header({4, "Visszáru 9"});
  item({4, 1, "A27", -3, 1000});
  const std::string t = text(4);
  const std::string code = lineWith(t, "A27");
  EXPECT_EQ(code, "       A27                               27      3.00 DB   1000.00    3000.00") << t;
  EXPECT_TRUE(has(lineWith(t, "Összesen :"), "-3,000.00")) << t;
}

// Items of quantity 0 and deleted ones are neither numbered, printed nor summed.
TEST_F(SupplyVoucherLines, OnlyCountedItemsAreNumbered) {
  header({1});
  item({1, 1, "A27", 1, 100});
  item({1, 2, "A5", 0, 100});
  item({1, 3, "A0", 5, 100, 0, true});
  item({1, 4, "A5", 2, 100});
  const std::string t = text(1);
  EXPECT_EQ(lineWith(t, "Csavar"), "     1 Csavar") << t;
  EXPECT_EQ(lineWith(t, "Könyv"), "     2 Könyv") << t;
  EXPECT_EQ(count(t, "Könyv"), 1u) << t;
  EXPECT_FALSE(has(t, "Térkép")) << t;
  EXPECT_TRUE(has(lineWith(t, "Összesen :"), "300.00")) << t;
  EXPECT_TRUE(has(t, "Forgalmi adó  5 % :")) << t;
  EXPECT_FALSE(has(t, " 0 % adóalap")) << t;
}

// The column headings, the page change before an item, and the number of a continuation page
// at column 72; the first page has none.
TEST_F(SupplyVoucherLines, PagesAndTheirNumbers) {
  header({1});
  for (int i = 1; i <= 40; ++i) item({1, i, "A27", 1, 10});
  const std::string t = text(1);
  EXPECT_EQ(count(t, "\f"), 2u) << t;
  EXPECT_EQ(count(t, "Tét.Cikk.Termék megnevezése"), 2u) << t;
  EXPECT_EQ(count(t, "sz. sz.                               %            egys.   Ft/Me         Ft"), 2u) << t;
  const std::vector<std::string> lines = textLines(t.substr(t.find('\f') + 1));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.at(1), std::string(72, ' ') + " 2.lap") << t;
  EXPECT_FALSE(has(t, "1.lap")) << t;
  // Both rows of each item on one page.
  const std::string first = t.substr(0, t.find('\f'));
  EXPECT_EQ(count(first, "Csavar"), count(first, "A27  ")) << first;
  EXPECT_TRUE(has(t, "    40 Csavar")) << t;

  const std::string p = pdfOf(1);
  EXPECT_TRUE(has(p, " 2.lap")) << p;
  EXPECT_FALSE(has(p, "1.lap")) << p;
}

// The standard headings in a foreign currency end in the currency code.
TEST_F(SupplyVoucherLines, StandardHeadingsInACurrency) {
  header({1, "SZ-1", 2, "EUR", 390.5});
  item({1, 1, "A27", 1, 10});
  const std::string t = text(1);
  EXPECT_TRUE(has(t, "    Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny.Egységár      Érték\r\n")) << t;
  EXPECT_TRUE(has(t, "    sz. sz.                               %            egys.  EUR/Me        EUR\r\n")) << t;
}

// The wide layout: Hungarian amounts ("5,-", "1.234,5"), the discount columns, the currency
// after "Érték", and price columns also without the price flag.
TEST_F(SupplyVoucherLines, WideLayout) {
  rt::publics::set("FelhNev", Value("FOFA Kft."));
  sales::variants_detail::reset();
  header({1});
  header({2, "SZ-2", 2, "EUR", 390.5});
  item({1, 1, "A27", 5, 1234.5, 10});
  item({1, 2, "A5", 1, 1234.5});
  item({2, 1, "A27", 5, 1234.5});
  // Its 80 columns fit the graphic page condensed: the values, the totals, the VAT and the gross
  // total are on the page as on the character print.
  std::string t = pdfOf(1);
  for (const char* p : {"Cikkszám", "Érték Ft", "5,-", "1234,5", "10.0", "1111,05", "Csavar", "Könyv", "6.172,5", "Összesen :", "7.407,-",
                        "Forgalmi adó 27 % :", "1.667,-", "62,-", "(brutto):", "9.136,-"})
    EXPECT_TRUE(has(t, p)) << p << "\n" << t;
  t = text(1);
  for (const char* p : {"Érték Ft\r\n", "    sz.  Terméknév", "5,-", "1234,5", "10.0", "1111,05", "6.172,5", "1.234,5", "7.407,-",
                        "Forgalmi adó 27 % :", "1.667,-", "Forgalmi adó  5 % :", "62,-", "9.136,-"})
    EXPECT_TRUE(has(t, p)) << p << "\n" << t;
  EXPECT_EQ(rt::utf8Length(lineWith(t, "Összesen :")), 4u + 80) << t;
  t = text(2);
  EXPECT_TRUE(has(t, "ÉrtékEUR\r\n")) << t;
  EXPECT_TRUE(has(t, "Szállítmány összege (Ft-ban):")) << t;

  marker("BESZSZOV.TXT", "");
  answers = {"N"};
  t = text(1);
  EXPECT_TRUE(has(t, "1234,5")) << t;
  EXPECT_TRUE(has(t, "6.172,5")) << t;
  EXPECT_FALSE(has(t, "Összesen")) << t;
  EXPECT_FALSE(has(t, "Szállítmány")) << t;
}

// Without prices the standard rows have no prices or values, and there are no totals.
TEST_F(SupplyVoucherLines, StandardWithoutPrices) {
  marker("BESZSZOV.TXT", "");
  answers = {"N"};
  header({1});
  item({1, 1, "A27", 2, 1000});
  const std::string t = text(1);
  EXPECT_EQ(lineWith(t, "A27"), "       A27                               27      2.00 DB") << t;
  EXPECT_FALSE(has(t, "1000.00")) << t;
  EXPECT_FALSE(has(t, "Összesen")) << t;
}

// A supply without items: the message, no table and no totals, the remark still printed, its
// empty lines left out.
TEST_F(SupplyVoucherLines, ASupplyWithoutItems) {
  header({1, "SZ-1", 1, "", 0, 1, "Első sor\r\n\r\nMásodik sor"});
  const std::string t = text(1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás szállító !|A tételek nem találhatók !"});
  EXPECT_FALSE(has(t, "Tét.Cikk")) << t;
  EXPECT_FALSE(has(t, "Összesen")) << t;
  const std::vector<std::string> lines = textLines(t);
  const auto at = std::find(lines.begin(), lines.end(), "    Első sor");
  ASSERT_NE(at, lines.end()) << t;
  ASSERT_LT(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), "    Második sor") << t;
}

// The stock positions of "KATOZE": asked after the price question, printed beside the name
// when one short line, on their own lines otherwise; a missing position routine is named.
TEST_F(SupplyVoucherLines, StockPositions) {
  rt::publics::set("FelhNev", Value("KATOZE Kft."));
  sales::variants_detail::reset();
  header({1});
  item({1, 1, "A27", 1, 100});
  item({1, 2, "A5", 1, 100});
  answers = {"I"};
  std::string t;
  {
    // An installation without the position routine.
    std::optional<rt::FunctionInfo> kept;
    if (const rt::FunctionInfo* f = rt::findFunction("RAKPOS")) kept = *f;
    rt::unregisterFunction("RAKPOS");
    t = text(1);
    if (kept) rt::registerFunction(*kept);
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"|Raktári pozíció kell a beszállítóra ?", "|A raktári pozíció|nem érhető el ebben a változatban."}));
  EXPECT_EQ(lineWith(t, "Csavar"), "     1 Csavar") << t;

  stand("RAKPOS", [](rt::Args) {
    table::WorkArea* a = table::workAreas().currentArea();
    const std::string code = rt::upper(a->alias()) == "AGTOR" ? std::string(rt::alltrim(a->fieldGet(1).stringOr(""))) : "?";
    return Value(code == "A27" ? "Rakt.pozíció: Polc " + code : "Rakt.pozíció: Polc 1, Polc 2\r\nPolc 3");
  });
  boxes.clear();
  answers = {"I"};
  t = text(1);
  EXPECT_EQ(boxes, std::vector<std::string>{"|Raktári pozíció kell a beszállítóra ?"});
  EXPECT_EQ(lineWith(t, "Csavar"), "     1 Csavar   Rakt.pozíció: Polc A27") << t;
  const std::vector<std::string> lines = textLines(t);
  const auto at = std::find(lines.begin(), lines.end(), "     2 Könyv");
  ASSERT_NE(at, lines.end()) << t;
  ASSERT_LT(at + 2, lines.end());
  EXPECT_EQ(*(at + 1), "       Rakt.pozíció: Polc 1, Polc 2");
  EXPECT_EQ(*(at + 2), "       Polc 3");

  answers = {"N"};
  t = text(1);
  EXPECT_FALSE(has(t, "Rakt.pozíció")) << t;
}

// An item table with the serial and sale-price fields: the serial beside the name ("LUSA":
// its guarantee), the sale price and value, and the sale-value total.
class SupplyVoucherAllFields : public VoucherTest {
 protected:
  SupplyVoucherAllFields() { allItemFields = true; }
};

TEST_F(SupplyVoucherAllFields, SerialAndSalePrice) {
  header({1});
  item({1, 1, "A27", 2, 100, 0, false, "SN-77", 150});
  item({1, 2, "A5", 1, 100, 0, false, "", 40});
  std::string t = text(1);
  const std::string first = lineWith(t, "Csavar"), second = lineWith(t, "Könyv");
  EXPECT_EQ(rt::substr(first, 1, 32), "     1 Csavar  Gyáriszám : SN-77") << t;
  EXPECT_EQ(rt::substr(first, 60), "   150.00     300.00") << t;
  EXPECT_EQ(rt::substr(second, 1, 13), "     2 Könyv ") << t;
  EXPECT_EQ(rt::substr(second, 60), "    40.00      40.00") << t;
  const std::string code = lineWith(t, "A27");
  EXPECT_EQ(code.substr(0, 79), "       A27                               27      2.00 DB    100.00     200.00") << t;
  const std::vector<std::string> lines = textLines(t);
  const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return has(l, "Összesen :"); });
  ASSERT_NE(total, lines.end()) << t;
  EXPECT_TRUE(has(*(total + 1), "340.00")) << t;

  rt::publics::set("FelhNev", Value("LUSA Kft."));
  sales::variants_detail::reset();
  t = text(1);
  EXPECT_TRUE(lineWith(t, "Csavar").starts_with("     1 Csavar  Szavatosság : SN-77")) << t;
}

}  // namespace
}  // namespace vab::testing
