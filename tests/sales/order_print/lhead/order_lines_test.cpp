// The order lines and totals of a letter: where the rows land on the print grid, the VAT groups
// in rate order from their net sums, forint and foreign totals, the words in each language, the
// discount labels, skipped zero quantities, the delivery note without totals.
#include "sales/order_print/order_lines.h"

#include <algorithm>
#include <cctype>

#include "lhead_fixture.h"
#include "platform/rt/picture.h"
#include "util/words.h"

namespace vab::testing {
namespace {

class OrderLines : public LetterPrintGridTest {
 protected:
  // RNYOM on order 100 in the language; the page counter comes back.
  int print(int language = 1, bool offer = false, double pageRows = 0) {
    header();
    auto p = job();
    if (pageRows > 0) p->nMaxSorPdf = pageRows;
    pdf = p;
    Value page(0);
    const int before = table::workAreas().current();
    sales::order_print::RNYOM(Value(100), Value(offer), page, Value(language));
    EXPECT_EQ(table::workAreas().current(), before);  // the header's area given back
    return static_cast<int>(page.numberOr(-1));
  }
  // The texts at a column, top to bottom.
  std::vector<std::string> column(double col) const {
    std::vector<GridText> at;
    for (const auto& t : pdf->texts)
      if (std::abs(t.col - col) < 0.01) at.push_back(t);
    std::stable_sort(at.begin(), at.end(), [](const GridText& a, const GridText& b) { return a.row < b.row; });
    std::vector<std::string> out;
    for (const auto& t : at) out.push_back(t.text);
    return out;
  }
  const GridText& must(const std::string& text) const {
    const GridText* t = pdf->find(text);
    EXPECT_NE(t, nullptr) << text;
    static const GridText none{0, 0, "", false};
    return t ? *t : none;
  }
  std::shared_ptr<GridPdf> pdf;
};

// An amount as the totals print it.
std::string amount(double v, const char* picture = "999999999.99") { return rt::transform(Value::number(v), picture); }

TEST_F(OrderLines, GroupsInRateOrderFromTheirNetSums) {
  // Two 5 % lines of 333: each line's VAT would round to 17, the group's 666 gives 33. A quantity
  // 0 between them is neither printed nor numbered; the code "X" is rate 0.
  order({{"A27", 3, 1000}, {"B5", 1, 333}, {"A27", 0, 999}, {"B5", 1, 333}, {"CX", 2, 50}});
  EXPECT_EQ(print(), 1);
  std::vector<std::string> numbers;
  for (const std::string& t : column(0))
    if (t.size() == 2 && t[0] == ' ' && std::isdigit(static_cast<unsigned char>(t[1]))) numbers.push_back(t);
  EXPECT_EQ(numbers, (std::vector<std::string>{" 1", " 2", " 3", " 4"}));
  EXPECT_FALSE(pdf->anywhere("999"));
  const std::vector<std::string> vat = column(32);
  EXPECT_EQ(vat, (std::vector<std::string>{" 0 % adóalap :", " 5 % adóalap :", "Forgalmi adó  5 % :", "27 % adóalap :",
                                           "Forgalmi adó 27 % :"}));
  const GridText& base5 = must(" 5 % adóalap :");
  EXPECT_EQ(pdf->at(base5.row, 50), amount(666.00));
  EXPECT_EQ(pdf->at(base5.row + 1, 64), amount(33.00));
  const GridText& net = must("Rendelés összege (netto) :");
  EXPECT_EQ(net.col, 30);
  EXPECT_TRUE(pdf->has({net.row, 64, amount(3766.00), true}));
  const GridText& gross = must("Rendelés összege (brutto):");
  EXPECT_TRUE(pdf->has({gross.row, 64, amount(4609.00), true}));  // 3766 + 810 + 33
  EXPECT_FALSE(gross.bold);
  const GridText& words = must("Azaz");
  EXPECT_TRUE(pdf->has({words.row, 5, std::string(rt::rtrim(BETUVEL(4609, Value("")))), true}));
}

TEST_F(OrderLines, OneGroupHasTheGeneralVatRow) {
  order({{"A27", 2, 500}});
  print();
  const GridText& vat = must("Ált. forgalmi adó 27 % :");
  EXPECT_EQ(vat.col, 30);
  EXPECT_EQ(pdf->at(vat.row, 63), amount(270, "9999999999.99"));
  EXPECT_FALSE(pdf->anywhere("adóalap"));
  EXPECT_TRUE(pdf->has({must("Rendelés összege (brutto):").row, 64, amount(1270), true}));
}

TEST_F(OrderLines, ForeignCurrencyPrintsTheNetAndWordsOnly) {
  order({{"A27", 2, 12.5}, {"B5", 1, 0.35}}, "EUR");
  print();
  const GridText& net = must("Rendelés összege (netto) :");
  EXPECT_TRUE(pdf->has({net.row, 64, amount(25.35), true}));
  EXPECT_FALSE(pdf->anywhere("adó"));
  EXPECT_FALSE(pdf->anywhere("brutto"));
  const std::string words = BETUVEL(25.35, Value("EUR"));
  EXPECT_NE(words.find("EUR"), std::string::npos);
  EXPECT_TRUE(pdf->has({must("Azaz").row, 5, std::string(rt::rtrim(words)), true}));
}

TEST_F(OrderLines, GermanForintOrderKeepsTheHungarianVatRows) {
  order({{"A27", 1, 100}, {"B5", 1, 100}});
  print(2, true);
  EXPECT_NE(pdf->find("Schraube"), nullptr);
  EXPECT_NE(pdf->find("Könyv"), nullptr);  // no German name: the Hungarian one
  const GridText& net = must("Total :");
  EXPECT_EQ(net.col, 30);
  EXPECT_NE(pdf->find("27 % adóalap :"), nullptr);
  const GridText& gross = must("Ajánlat összege (brutto):");
  EXPECT_TRUE(pdf->has({gross.row, 64, amount(232.00), true}));
  const GridText& intro = must("Es heisst");
  EXPECT_TRUE(pdf->has({intro.row, 10, std::string(rt::rtrim(BETUVELD(232, Value("")))), true}));
}

TEST_F(OrderLines, DiscountAndSurchargeLabels) {
  order({{"A27", 1, 100, 10}, {"B5", 2, 100, -5}});
  print();
  // The discount field is five wide ("999.9"), so a surcharge reads "F.ár:".
  const GridText& off = must("Eng.: 10.0%");
  EXPECT_EQ(pdf->at(off.row, 55), "    100.00");  // the unit price at its field width
  const GridText& up = must("F.ár:  5.0%");
  EXPECT_EQ(pdf->at(up.row, 55), "    100.00");
  // The code on the row below the name, the values one row further.
  const GridText& name = must("Könyv");
  EXPECT_EQ(pdf->at(name.row + 1, 3), "B5");
  EXPECT_EQ(pdf->at(name.row + 2, 38), "5");
  EXPECT_EQ(pdf->at(name.row + 2, 39), "      2.00");
  EXPECT_TRUE(pdf->has({must("Rendelés összege (netto) :").row, 64, amount(300), true}));  // 90 + 210
}

TEST_F(OrderLines, NoPriceIsCalculatedLater) {
  order({{"CX", 4, 0}});
  print();
  const GridText& later = must("Utókalkul.");
  EXPECT_EQ(pdf->at(later.row, 38), "X");
  EXPECT_TRUE(pdf->anywhere("0.00"));
}

TEST_F(OrderLines, DeliveryNotePrintsNoTotals) {
  order({{"A27", 2, 500}});
  set("lSzallito", Value(true));
  print();
  EXPECT_NE(pdf->find("Csavar"), nullptr);
  EXPECT_TRUE(pdf->anywhere("1000.00"));
  EXPECT_TRUE(pdf->anywhere("     Érték"));
  EXPECT_FALSE(pdf->anywhere("összege"));
  EXPECT_FALSE(pdf->anywhere("Azaz"));
}

TEST_F(OrderLines, MissingItemsSayedThenZeroTotals) {
  order({{"A27", 1, 1}}, "", 7);
  appendRecord("rendfej", Fields{{"RRENDSZAM", Value(100)}});
  EXPECT_EQ(print(), 0);  // no heading
  EXPECT_EQ(boxes, std::vector<std::string>{"A tételek nem találhatók !"});
  EXPECT_TRUE(pdf->has({must("Rendelés összege (netto) :").row, 64, amount(0), true}));
  EXPECT_FALSE(pdf->anywhere("adó"));
}

TEST_F(OrderLines, LongWordsBreakAtABlankWithinSeventyFour) {
  order({{"A27", 3, 2592592.59}}, "EUR");
  print(3);
  const std::string words = BETUVELA(7777777.77, Value("EUR"));
  ASSERT_GE(rt::utf8Length(words), 75u);
  const GridText& intro = must("That is");
  const std::string first = pdf->at(intro.row, 8), rest = pdf->at(intro.row + 1, 8);
  EXPECT_FALSE(first.empty());
  EXPECT_LE(rt::utf8Length(first), 73u);
  EXPECT_EQ(first + " " + rest, std::string(rt::rtrim(words)));
}

TEST_F(OrderLines, FullPageRepeatsTheHeadingBeforeTheNextItem) {
  std::vector<Item> many;
  for (int i = 0; i < 40; ++i) many.push_back({"A27", 1, 10});
  order(many);
  const int pages = print();
  EXPECT_GE(pages, 2);
  EXPECT_EQ(pdf->newPages, pages - 1);
  EXPECT_EQ(pdf->all("  2.lap").size(), 1u);
  EXPECT_EQ(pdf->all("Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny. Egységár Rend.érték").size(),
            static_cast<size_t>(pages));
  // Each item's two rows stay on one page.
  EXPECT_TRUE(pdf->has({must("Rendelés összege (netto) :").row, 64, amount(400), true}));
}

TEST_F(OrderLines, InstallationLayouts) {
  seedTable("arucsop", std::vector<Fields>{{{"ACSOPKOD", Value("G1")}, {"ACSOPNEV", Value("Kötőelemek csoportja")}}});
  appendRecord("agtor", Fields{{"ASZAM", Value("L1")}, {"ANEV", Value("Nagyon hosszú nevű szerelési anyag")}, {"AAFA", Value("27")}});
  order({{"A27", 2, 500}, {"L1", 1, 10, 10}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::WorkArea* items = table::workAreas().currentArea();
  ASSERT_TRUE(items->seek(Value(100), false));
  ASSERT_TRUE(items->rlock());
  items->fieldPut(11, Value(12));
  items->commit();
  items->unlockAll();

  // LW_C: code, group (15 characters) and week on the first row, the name below it.
  firm("TIMEP");
  print();
  const GridText& first = must(" 1");
  EXPECT_EQ(pdf->at(first.row, 3), "A27");
  EXPECT_EQ(pdf->at(first.row, 18), "Kötőelemek csop");
  EXPECT_EQ(pdf->at(first.row, 34), "Száll.hét: 12");
  EXPECT_EQ(pdf->at(first.row + 1, 3), "Csavar");
  EXPECT_EQ(pdf->at(first.row + 1, 38), "27");
  // A discount on the name row moves the values one row down.
  const GridText& second = must(" 2");
  EXPECT_EQ(pdf->at(second.row + 1, 55), "     10.00");
  EXPECT_EQ(pdf->at(second.row + 2, 38), "27");

  // The framed installation: values beside a short name; a long name or a discount moves them.
  firm("Demo Kft");
  rt::registerFunction("LSULAVA", [](rt::Args) { return Value(true); });
  print();
  const GridText& short1 = must("Csavar");
  EXPECT_EQ(short1.col, 3);
  EXPECT_EQ(pdf->at(short1.row, 38), "27");
  EXPECT_EQ(pdf->find("A27"), nullptr);  // no code row
  const GridText& long1 = must("Nagyon hosszú nevű szerelési anyag");
  EXPECT_EQ(pdf->at(long1.row + 1, 38), "27");
}

TEST_F(OrderLines, RussianLetterHasNoWords) {
  order({{"A27", 1, 100}});
  print(4);
  EXPECT_NE(pdf->find("Csavar"), nullptr);  // no Russian names in the table: the Hungarian one
  EXPECT_NE(pdf->find("Ált. forgalmi adó 27 % :"), nullptr);
  EXPECT_TRUE(pdf->anywhere(amount(127)));
  for (const char* intro : {"Azaz", "Es heisst", "That is"}) EXPECT_FALSE(pdf->anywhere(intro)) << intro;
}

TEST_F(OrderLines, PageCheckOnlyBeforeAnItem) {
  // 20 rows a page: full from row 16. The heading ends at row 4; a discounted item takes three
  // rows, another two, so the sixth item (discounted) begins on row 16 after a check at 15.
  order({{"B5", 1, 10, 10}, {"A27", 1, 1}, {"A27", 1, 1}, {"A27", 1, 1}, {"A27", 1, 1}, {"B5", 1, 10, 10}, {"A27", 1, 1}});
  EXPECT_EQ(print(1, false, 20), 2);
  EXPECT_EQ(pdf->newPages, 1);
  const std::vector<const GridText*> sixth = pdf->all(" 6");
  ASSERT_EQ(sixth.size(), 1u);
  EXPECT_EQ(sixth[0]->row, 16);
  EXPECT_EQ(pdf->at(17, 3), "B5");  // its code and values still on the first page
  EXPECT_EQ(pdf->at(18, 38), "5");
  EXPECT_TRUE(pdf->has({-1, 66, "  2.lap", false}));
  const std::vector<const GridText*> seventh = pdf->all(" 7");
  ASSERT_EQ(seventh.size(), 1u);
  EXPECT_EQ(seventh[0]->row, 4);  // below the heading of the new page
}

}  // namespace
}  // namespace vab::testing
