// The item table of the fixed-pitch supplier letter: item numbers past items of quantity 0, the
// columns, the new page of a long table under a repeated heading, the totals and VAT analysis of
// the installation that prints values, the condensed long names of another, the order without
// items and the domestic test.
#include <gtest/gtest.h>

#include "purchase/supplier_orders/letter0_items.h"
#include "sletter0_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using purchase::supplier_orders::SRENDBELF;

class SupplierLetter0Items : public Sletter0Test {};

// Quantities 5, 0 and 2 print as items 1 and 2; the code one row under the name; unit price,
// quantity and unit name at their columns.
TEST_F(SupplierLetter0Items, ZeroQuantitiesAreLeftOutAndNotCounted) {
  item({13, 1, "A27", 5, 1000});
  item({13, 2, "A5", 0, 400});
  item({13, 3, "CODE12345678", 2, 12.5});
  const std::vector<std::string> ls = lines0(13);
  const int first = lineNo(ls, "Csavar"), second = lineNo(ls, "Tizenkettő");
  ASSERT_GE(first, 0);
  EXPECT_EQ(ls[first].substr(0, 11), "     1 Csav");
  EXPECT_EQ(ls[second].substr(0, 11), "     2 Tize");
  EXPECT_EQ(sletterLine(ls, "Könyv"), "");
  EXPECT_EQ(lineNo(ls, "A27"), first + 1);
  EXPECT_EQ(column(ls, "A27"), 4 + 2 + 1);
  EXPECT_EQ(column(ls, "CODE12345678"), 4 + 2 + 1);
  // The price at column 53 in its field's width; the quantity at 64 comes left of the head, so
  // the printer goes back to the margin and spaces out to it; the unit at 74, in Hungarian its
  // code.
  const std::string row = ls[first + 1];
  EXPECT_TRUE(firstPass(row).ends_with(std::string(4 + 53 - 10, ' ') + "     1000.00")) << row;
  EXPECT_EQ(lastPass(row), std::string(4 + 64, ' ') + "      5.00DB") << row;
  EXPECT_EQ(lastPass(ls[second + 1]), std::string(4 + 64, ' ') + "      2.00KG");
}

// A table past row 60 goes on on the next sheet under a repeated heading, no letterhead, the
// items numbered on.
TEST_F(SupplierLetter0Items, ALongTableContinuesUnderARepeatedHeading) {
  for (int i = 1; i <= 24; ++i) item({13, i, "A27", 1, 10});
  const std::vector<std::string> ls = sletterLines(plain(rt::cp852ToUtf8(bytes0(13))));
  EXPECT_EQ(count(ls, "Tét.Termék megnevezése"), 2);
  EXPECT_EQ(count(ls, "Demo Kft."), 1);
  const std::string text = plain(rt::cp852ToUtf8(bytes0(13)));
  const size_t feed = text.find('\f');
  ASSERT_NE(feed, std::string::npos);
  EXPECT_LT(text.find("Tét.Termék"), feed);
  EXPECT_GT(text.rfind("Tét.Termék"), feed);
  EXPECT_GT(text.find("    24 Csavar"), feed);
  EXPECT_LT(text.find("    10 Csavar"), feed);
  // Every row before the page break stands at row 61 at most.
  size_t rows = 0;
  for (size_t i = 0; i < feed; ++i) rows += text[i] == '\n' ? 1 : 0;
  EXPECT_LE(rows, 62u);
}

// In graphic printing each sheet is a page of the job, numbered by the page counter.
TEST_F(SupplierLetter0Items, GraphicPagesAreCounted) {
  for (int i = 1; i <= 24; ++i) item({13, i, "A27", 1, 10});
  std::vector<int> pages;
  stand("RSEGMENTCLOSE", [&pages](rt::Args) { return pages.push_back(static_cast<int>(num("nLap"))), Value(); });
  fs::remove(data_ / "PRRENDAJ.TXT");
  const std::string t = pdf([this] { letter0(Value(13)); });
  EXPECT_EQ(pages, (std::vector<int>{2, 2})) << "the page break, then the end of the job";
  EXPECT_EQ(std::count(t.begin(), t.end(), '\f'), 2) << t;
  const size_t feed = t.find('\f');
  ASSERT_NE(feed, std::string::npos);
  EXPECT_NE(t.find("Tét.Termék", feed), std::string::npos) << "the heading again on page 2";
  EXPECT_GT(t.rfind("Csavar"), feed) << t;
}

// The installation that prints values: item values, the net total, the VAT analysis by rate in
// ascending order (a rate whose VAT rounds to 0 shows its base alone; one rate its VAT line even
// at 0), the gross; a foreign order only the net with its currency.
TEST_F(SupplierLetter0Items, TotalsOfTheValueInstallation) {
  firm("KATOZE Kft.");
  struct Line {
    const char* article;
    double qty, price;
  };
  struct Case {
    const char* what;
    const char* currency;
    std::vector<Line> lines;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"two rates",
       "",
       {{"A27", 2, 1000}, {"A5", 1, 400}, {"B5", 1, 8}},
       {"Összesen  (netto) :", " 5 % adóalap :", "27 % adóalap :", "Forgalmi adó  5 % :", "Forgalmi adó 27 % :",
        "Összesen  (brutto):"},
       {"Ált. forgalmi adó", "EUR"}},
      {"a rate whose VAT rounds to 0", "", {{"A27", 1, 100}, {"A5", 1, 8}}, {" 5 % adóalap :", "27 % adóalap :", "Forgalmi adó 27 % :"},
       {"Forgalmi adó  5 % :"}},
      {"one rate at 0 VAT", "HUF", {{"A5", 1, 8}}, {"Ált. forgalmi adó  5 % :", "Összesen  (brutto):"}, {"adóalap"}},
      {"foreign", "EUR", {{"A27", 2, 1000.5}}, {"Összesen  (netto) :", "2,001.00 EUR"}, {"adóalap", "Ált.", "brutto", "Forgalmi"}},
  };
  double order = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++order;
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(order)}, {"SSZALLKOD", Value(1)},
                                 {"SDEVIZA", Value(c.currency)}});
    int n = 0;
    for (const Line& l : c.lines) item({order, ++n, l.article, l.qty, l.price});
    const std::vector<std::string> ls = lines0(order);
    const std::string t = [&] {
      std::string all;
      for (const std::string& l : ls) all += l + "\n";
      return all;
    }();
    for (const std::string& p : c.present) EXPECT_TRUE(sletterHas(t, p)) << p << "\n" << t;
    for (const std::string& p : c.absent) EXPECT_FALSE(sletterHas(t, p)) << p << "\n" << t;
    // No supplier or contact caption in this installation; our contact is the agent, none here.
    EXPECT_FALSE(sletterHas(t, "Szállító :"));
    EXPECT_FALSE(sletterHas(t, "Ügyintéző:"));
    EXPECT_TRUE(sletterHas(sletterLine(ls, "Ügyintézőnk :"), "        Ügyintézőnk :                           Kért"));
    EXPECT_EQ(column(ls, "Tét.Termék megnevezése                       Egys.ár    Menny. Menny.    Érték"), 4);
    EXPECT_TRUE(sletterLine(ls, "sz. Cikkszám").ends_with(std::string(c.currency).empty() ? " Ft" : c.currency));
  }
  // The amounts of the first case, at their columns.
  const std::vector<std::string> ls = lines0(21);
  struct Amount {
    const char* caption;
    const char* value;
  } amounts[] = {{"Összesen  (netto) :", "2408"}, {" 5 % adóalap :", "408"}, {"Forgalmi adó  5 % :", "20"},
                 {"27 % adóalap :", "2000"}, {"Forgalmi adó 27 % :", "540"}, {"Összesen  (brutto):", "2968"}};
  for (const Amount& a : amounts) {
    const std::string l = sletterLine(ls, a.caption);
    EXPECT_TRUE(l.ends_with(" " + std::string(a.value))) << l;
  }
  EXPECT_LT(lineNo(ls, " 5 % adóalap"), lineNo(ls, "27 % adóalap")) << "ascending rates";
  ASSERT_GE(lineNo(ls, "Csavar"), 0);
  const std::string code = ls.at(lineNo(ls, "Csavar") + 1);
  EXPECT_TRUE(code.ends_with("2.00DB         2000")) << code;  // the value's nine places end at 78
}

// The agent chosen for our contact in the value installation, empty when the choice is left.
TEST_F(SupplierLetter0Items, OurContactIsTheAgent) {
  firm("KATOZE Kft.");
  item({13, 1, "A27", 1, 10});
  NamedStandIn agent("UGYNVAL", [](rt::Args) { return Value("Ügynök Ede"); });
  EXPECT_TRUE(sletterHas(sletterLine(lines0(13), "Ügyintézőnk :"), "        Ügyintézőnk : Ügynök Ede     "));
}

// One installation prints the code before the name and keeps the item on one row; a name of
// the full 40 characters the article table holds is not condensed (only a longer one would be).
TEST_F(SupplierLetter0Items, CodeFirstOnOneRow) {
  firm("NOKO Kft.");
  const std::string name40 = "Hosszú nevű cikk negyven karakterrel xyz";
  ASSERT_EQ(rt::utf8Length(name40), 40u);
  appendRecord("agtor", Row{{"ASZAM", Value("L40")}, {"ANEV", Value(name40)}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}});
  item({13, 1, "L40", 3, 10});
  item({13, 2, "A27", 1, 10});
  const std::string bytes = bytes0(13);
  EXPECT_FALSE(sletterHas(bytes, "\x1b\x0f")) << "not condensed";
  const std::vector<std::string> ls = sletterLines(plain(rt::cp852ToUtf8(bytes)));
  EXPECT_EQ(firstPass(sletterLine(ls, "Csavar")).substr(0, 17), "     2 A27 Csavar");
  EXPECT_EQ(lastPass(sletterLine(ls, "Csavar")), std::string(4 + 64, ' ') + "      1.00DB");
  EXPECT_EQ(firstPass(sletterLine(ls, "L40")).find("     1 L40 " + name40), 0u);
  EXPECT_EQ(sletterLine(ls, "L40"), sletterLine(ls, "negyven"));
  EXPECT_EQ(lineNo(ls, "Csavar"), lineNo(ls, "L40") + 1) << "one row an item";
  EXPECT_NE(sletterLine(ls, "Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny."), "");
}

// An order without items: the message, and the letter goes on to place, date and closing text.
TEST_F(SupplierLetter0Items, AnOrderWithoutItems) {
  marker("RENDZAR.TXT", "Beszerzés");
  const std::vector<std::string> ls = lines0(11);
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás rendelés !|A rendeléstételek nem találhatók !"});
  EXPECT_EQ(sletterLine(ls, "Tét."), "");
  EXPECT_NE(sletterLine(ls, "március 10."), "");
  EXPECT_NE(sletterLine(ls, "Beszerzés"), "");
}

// A remark that does not fit under the items starts a new sheet with the letterhead and its
// number; long lines wrap and every line is printed.
TEST_F(SupplierLetter0Items, RemarkOnANewPage) {
  for (int i = 1; i <= 12; ++i) item({13, i, "A27", 1, 10});
  std::string note;
  for (int i = 1; i <= 19; ++i) note += "Sor " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 20; ++i) note += "hosszú ";
  note += "vége";
  header(13, "SMEGJ", Value(note));
  const std::vector<std::string> ls = lines0(13);
  const int mark = lineNo(ls, "  2.lap");
  ASSERT_GT(mark, lineNo(ls, "    12 Csavar"));
  EXPECT_EQ(count(ls, "Demo Kft."), 2);
  EXPECT_GT(lineNo(ls, "Sor 1"), mark);
  EXPECT_EQ(column(ls, "Sor 1"), 4);
  // The long line in two rows of 75 characters at most, no word lost.
  const int wrapped = lineNo(ls, "hosszú");
  EXPECT_EQ(lineNo(ls, "vége"), wrapped + 1);
  int words = 0;
  for (const std::string& l : {ls.at(wrapped), ls.at(wrapped + 1)}) {
    EXPECT_LE(rt::utf8Length(l), 4u + 75u) << l;
    for (size_t at = l.find("hosszú"); at != std::string::npos; at = l.find("hosszú", at + 1)) ++words;
  }
  EXPECT_EQ(words, 20);
  EXPECT_GT(lineNo(ls, "március 10."), lineNo(ls, "vége"));
}

// Domestic: no currency field, an empty one or "HUF" (any case); anything else is foreign.
TEST_F(SupplierLetter0Items, Domestic) {
  struct Case {
    const char* currency;
    bool domestic;
  } cases[] = {{"", true}, {"HUF", true}, {"huf", true}, {"EUR", false}};
  for (const Case& c : cases) {
    header(13, "SDEVIZA", Value(c.currency));
    ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(13)));
    EXPECT_EQ(SRENDBELF(), c.domestic) << c.currency;
    EXPECT_EQ(rt::callFunction("SRENDBELF").logicalOr(!c.domestic), c.domestic);
  }
  // The header table of the customer orders has no currency field.
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  EXPECT_TRUE(SRENDBELF());
}

}  // namespace
}  // namespace vab::testing
