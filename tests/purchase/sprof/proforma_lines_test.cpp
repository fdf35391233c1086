// The item part of the pro-forma invoice on a text printer: positions, the name that takes the
// figures to its code row, the VAT by rate, exact totals and their words, a foreign partner's
// plain total, the page change, the heading's currency, an order without items and an article
// that is not there.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sprof_fixture.h"
#include "util/words.h"

namespace vab::testing {
namespace {

class ProformaLines : public ProformaTest {
 protected:
  // The printed lines of order `number` (of the domestic partner 5 unless told).
  std::vector<std::string> linesOf(double number, const std::vector<ItemRow>& items, int partnerCode = 5) {
    order(number, partnerCode);
    for (const ItemRow& r : items) item(r);
    text = formText(number, false);
    return sletterLines(text);
  }
  // The lines holding `part`, in order.
  static std::vector<std::string> all(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (sletterHas(l, part)) out.push_back(l);
    return out;
  }
  std::string text;
};

TEST_F(ProformaLines, AnItemRowAndItsCodeRow) {
  const std::vector<std::string> lines = linesOf(600, {{600, 1, "A27", 2, 1000}});
  const std::string first = sletterLine(lines, "Csavar");
  EXPECT_EQ(first.substr(0, 9), " 1 Csavar") << text;
  EXPECT_EQ(columnAt(first, "27"), 30u) << first;
  EXPECT_EQ(columnAt(first, "2.00"), 40u) << first;
  EXPECT_EQ(columnAt(first, "DB"), 45u) << first;
  EXPECT_EQ(columnAt(first, "1000.00"), 48u + 5) << first;
  EXPECT_EQ(columnAt(first, "2000.00"), 48u + 12 + 3 + 5) << first;
  const size_t at = static_cast<size_t>(std::find(lines.begin(), lines.end(), first) - lines.begin());
  EXPECT_EQ(lines.at(at + 1), "   A27             7318") << text;
}

TEST_F(ProformaLines, ZeroQuantitiesLeaveNoTrace) {
  const std::vector<std::string> lines = linesOf(601, {{601, 1, "A27", 2, 10}, {601, 2, "A5", 0, 10}, {601, 3, "B5", 5, 10}});
  EXPECT_EQ(sletterLine(lines, "Csavar").substr(0, 3), " 1 ") << text;
  EXPECT_EQ(sletterLine(lines, "Újság").substr(0, 3), " 2 ") << text;
  EXPECT_FALSE(sletterHas(text, "Könyv")) << text;
}

TEST_F(ProformaLines, ALongNameTakesTheFiguresToTheCodeRow) {
  struct Case {
    const char* code;
    std::string name;
    bool figuresOnNameRow;
  };
  const Case cases[] = {{"N26", std::string(26, 'a'), true}, {"N27", std::string(27, 'b'), false}};
  double number = 610;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    article(c.code, c.name, "27");
    const std::vector<std::string> lines = linesOf(number, {{number, 1, c.code, 3, 10}});
    const auto name = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return sletterHas(l, c.name); });
    ASSERT_NE(name, lines.end()) << text;
    const std::string& next = *(name + 1);
    EXPECT_EQ(sletterHas(*name, "30.00"), c.figuresOnNameRow) << *name;
    EXPECT_EQ(sletterHas(next, "30.00"), !c.figuresOnNameRow) << next;
    EXPECT_EQ(columnAt(next, c.code), 3u) << next;
    number += 1;
  }
}

TEST_F(ProformaLines, VatByRateInAscendingOrder) {
  article("R18", "Tizennyolcas", "18");
  const std::vector<std::string> lines =
      linesOf(620, {{620, 1, "A27", 1, 100}, {620, 2, "A5", 1, 200}, {620, 3, "A27", 1, 50}, {620, 4, "R18", 1, 10}});
  const std::vector<std::string> bases = all(lines, "adóalap :");
  ASSERT_EQ(bases.size(), 3u) << text;
  EXPECT_EQ(columnAt(bases[0], " 5 % adóalap :"), 32u) << bases[0];
  EXPECT_TRUE(sletterHas(bases[0], "200.00"));
  EXPECT_TRUE(sletterHas(bases[1], "18 % adóalap :"));
  EXPECT_TRUE(sletterHas(bases[2], "27 % adóalap :"));
  EXPECT_EQ(columnAt(bases[2], "150.00"), 50u + 6) << bases[2];
  const std::vector<std::string> taxes = all(lines, "Forgalmi adó");
  ASSERT_EQ(taxes.size(), 3u) << text;
  EXPECT_TRUE(sletterHas(taxes[0], "Forgalmi adó  5 % :") && sletterHas(taxes[0], "10.00")) << taxes[0];
  EXPECT_TRUE(sletterHas(taxes[1], "Forgalmi adó 18 % :") && sletterHas(taxes[1], "2.00")) << taxes[1];
  EXPECT_TRUE(sletterHas(taxes[2], "Forgalmi adó 27 % :") && sletterHas(taxes[2], "41.00")) << taxes[2];  // 40.50
  EXPECT_TRUE(sletterHas(sletterLine(lines, "(brutto)"), "413.00")) << text;  // 360 + 10 + 2 + 41
}

TEST_F(ProformaLines, AZeroTaxShowsOnlyWhereItIsTheOnlyRate) {
  article("Z0", "Adómentes", "0");
  struct Case {
    std::vector<ItemRow> items;
    size_t bases;
    bool zeroTaxLine;
    bool singleLine;
  };
  const Case cases[] = {
      {{{630, 1, "A27", 1, 100}, {630, 2, "Z0", 1, 50}}, 2, false, false},
      {{{631, 1, "Z0", 1, 50}}, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.front().order);
    const std::vector<std::string> lines = linesOf(c.items.front().order, c.items);
    EXPECT_EQ(all(lines, "adóalap :").size(), c.bases) << text;
    EXPECT_EQ(sletterHas(text, "Forgalmi adó  0 % :"), c.zeroTaxLine) << text;
    const std::string single = sletterLine(lines, "Ált. forgalmi adó  0 % :");
    EXPECT_EQ(!single.empty(), c.singleLine) << text;
    if (c.singleLine) {
      EXPECT_EQ(columnAt(single, "Ált."), 30u) << single;
      EXPECT_EQ(columnAt(single, "0.00"), 62u + 9) << single;
    }
  }
}

// The net is the sum of the printed line values to the fillér: 100.40 + 100.40 is 200.80, its tax
// 54 (from 54.216), the gross 254.80, and the words say 254.80.
TEST_F(ProformaLines, TotalsAreTheSumOfThePrintedLines) {
  const std::vector<std::string> lines = linesOf(640, {{640, 1, "A27", 1, 100.40}, {640, 2, "A27", 1, 100.40}});
  const std::string net = sletterLine(lines, "Számla összege (netto) :");
  EXPECT_EQ(columnAt(net, "Számla"), 30u) << net;
  EXPECT_EQ(columnAt(net, "200.80"), 63u + 6) << net;
  EXPECT_TRUE(sletterHas(sletterLine(lines, "Ált. forgalmi adó 27 % :"), " 54.00")) << text;
  const std::string gross = sletterLine(lines, "Számla összege (brutto):");
  EXPECT_EQ(columnAt(gross, "254.80"), 63u + 6) << gross;
  const std::string words = sletterLine(lines, "Azaz ");
  EXPECT_EQ(words, "Azaz " + BETUVEL(254.80)) << text;
  EXPECT_NE(BETUVEL(254.80), BETUVEL(255));
}

// A foreign partner: German captions, the German article name (none given: an empty one), the
// plain sum with two decimals, no VAT, the words in German with the currency.
TEST_F(ProformaLines, AForeignTotalIsThePlainSum) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("meegys"), Value(false), Value(1)));
  table::WorkArea* units = table::workAreas().currentArea();
  units->goTop();
  while (!units->eof() && units->fieldGet(1).stringOr("") != "DB ") units->skip(1);
  ASSERT_TRUE(!units->eof() && units->rlock());
  units->fieldPut("NEVN", Value("Stück"));
  units->commit();
  units->unlockAll();
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* articles = table::workAreas().currentArea();
  ASSERT_GT(articles->fieldPos("ANEVN"), 0);
  ASSERT_TRUE(articles->seek(Value("A27")) && articles->rlock());
  articles->fieldPut("ANEVN", Value("Schraube"));
  articles->commit();
  articles->unlockAll();
  table::workAreas().closeAll();
  currencyKeys = {{3, "EUR"}};
  const std::vector<std::string> lines = linesOf(650, {{650, 1, "A27", 3, 10.25}, {650, 2, "A5", 1, 1.10}}, 6);
  EXPECT_TRUE(sletterHas(text, "Pos. Artikel Bezeichnung      ÁFA    Menge   Menge   Preis/Stk.  Rechn.Wert")) << text;
  EXPECT_EQ(sletterLine(lines, "Schraube").substr(0, 11), " 1 Schraube") << text;
  EXPECT_FALSE(sletterHas(text, "Csavar")) << text;
  EXPECT_EQ(sletterLine(lines, " 2    ").substr(0, 30), " 2" + std::string(28, ' ')) << text;
  EXPECT_EQ(columnAt(sletterLine(lines, "Total :"), "31.85"), 63u + 7) << text;
  EXPECT_FALSE(sletterHas(text, "adóalap")) << text;
  EXPECT_FALSE(sletterHas(text, "forgalmi adó")) << text;
  EXPECT_EQ(sletterLine(lines, "Azaz "), "Azaz " + BETUVELD(31.85, Value("EUR"))) << text;
  EXPECT_EQ(columnAt(sletterLine(lines, "Schraube"), "Stück"), 45u) << text;  // the unit's German name
}

TEST_F(ProformaLines, AnEmptyCurrencyPrintsAsForints) {
  const std::vector<std::string> lines = linesOf(660, {{660, 1, "A27", 1, 10}});
  EXPECT_TRUE(sletterHas(text, "sz. Cikkszám    ITJ/SZJ        %             egys.     Ft /Me           Ft")) << text;
  EXPECT_TRUE(sletterHas(text, "Tét. Termék megnevezése       ÁFA    Menny. Menny.   Egységár   Számlaérték")) << text;
}

// A row past 60 before an item opens a new page with the heading; an item begun at row 60 or
// before prints both its rows on the old one.
TEST_F(ProformaLines, TheItemPastRowSixtyOpensANewPage) {
  std::vector<ItemRow> items;
  for (int i = 1; i <= 30; ++i) items.push_back({670, i, "A27", 1, 10});
  linesOf(670, items);
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1) pages.push_back(text.substr(from, ff - from));
  pages.push_back(text.substr(from));
  ASSERT_GE(pages.size(), 2u) << text;
  const std::vector<std::string> first = sletterLines(pages[0]);
  size_t last = first.size();
  while (last > 0 && !sletterHas(first[last - 1], "A27")) --last;
  ASSERT_GT(last, 1u);
  const size_t codeRow = last - 1;  // the last item's code row
  EXPECT_TRUE(sletterHas(first[codeRow - 1], "Csavar")) << first[codeRow - 1];
  EXPECT_GT(codeRow, 60u) << pages[0];       // the next item had to go over
  EXPECT_LE(codeRow - 2, 60u) << pages[0];   // this one was begun at row 60 or before
  const std::vector<std::string> second = sletterLines(pages[1]);
  size_t i = 0;
  while (i < second.size() && second[i].empty()) ++i;
  ASSERT_LT(i + 3, second.size()) << pages[1];
  EXPECT_EQ(second[i], rt::replicate("═", 75));
  EXPECT_TRUE(sletterHas(second[i + 1], "Tét. Termék megnevezése")) << pages[1];
  EXPECT_EQ(second[i + 3], rt::replicate("═", 75));
  const int before = std::stoi(first[codeRow - 1].substr(0, 2));
  EXPECT_EQ(std::stoi(second[i + 4].substr(0, 2)), before + 1) << pages[1];
}

// No item: the message, no item table, and the form goes on with its notes and closing line.
TEST_F(ProformaLines, AnOrderWithoutItems) {
  order(680, 5, "Megjegyzés a rendeléshez.");
  const std::string t = formText(680, false);
  EXPECT_EQ(boxes, std::vector<std::string>{"A tételek nem találhatók !"});
  EXPECT_FALSE(sletterHas(t, "Tét. Termék")) << t;
  EXPECT_FALSE(sletterHas(t, "Azaz")) << t;
  EXPECT_TRUE(sletterHas(t, "Megjegyzés a rendeléshez.")) << t;
  EXPECT_TRUE(sletterHas(t, "Budapest,")) << t;
}

TEST_F(ProformaLines, AnArticleThatIsNotThereCountsAtRateZero) {
  const std::vector<std::string> lines = linesOf(690, {{690, 1, "NINCS", 2, 10}});
  const auto pos = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" 1"); });
  ASSERT_NE(pos, lines.end()) << text;
  EXPECT_EQ(columnAt(*pos, "2.00"), 40u) << *pos;
  EXPECT_FALSE(sletterHas(*pos, "Hibás")) << *pos;
  EXPECT_TRUE(sletterHas(sletterLine(lines, "Ált. forgalmi adó  0 % :"), "0.00")) << text;
  EXPECT_TRUE(sletterHas(sletterLine(lines, "(brutto)"), "20.00")) << text;
}

// Called by name, the item part asks a foreign partner's currency itself; Esc prints nothing.
TEST_F(ProformaLines, ByNameEscAtTheCurrencyPrintsNothing) {
  item({12, 1, "A27", 1, 10});
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  const int area = table::workAreas().current();
  const Value printed = rt::callFunction("PRONYOM", {Value(12), Value(false)});
  EXPECT_TRUE(printed.isLogical() && !printed.asLogical());
  EXPECT_EQ(currencyAsked, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(table::workAreas().current(), area);
}

}  // namespace
}  // namespace vab::testing
