// The end of the supplier letter: the VAT groups by exact code text, the rounded group nets
// that add up to the total, the breakdown left out in FOFADO letters, the header note that counts
// as ten rows in the fit check, the delivery address of the BUSUT installation.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "purchase/supplier_orders/letter_totals.h"
#include "sletter_fixture.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::addToGroup;
using purchase::supplier_orders::roundGroupNets;
using purchase::supplier_orders::VatGroups;

TEST(SupplierLetterGroups, TheExactCodeTextDecides) {
  VatGroups g;
  addToGroup(g, "5 ", 5, 100, 0);
  addToGroup(g, " 5", 5, 10.5, 0);
  addToGroup(g, "5 ", 5, 30, 0);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].slot, 1);
  EXPECT_EQ(g[1].slot, 2);
  EXPECT_DOUBLE_EQ(g[0].net, 130);
  EXPECT_DOUBLE_EQ(g[0].vat, 5 + 2);  // 5 and 1.5 rounded to 2
  EXPECT_DOUBLE_EQ(g[1].net, 10.5);
}

TEST(SupplierLetterGroups, RoundedNetsAddUpToTheTotal) {
  struct Case {
    const char* name;
    std::vector<double> nets;
    int decimals;
    std::vector<double> want;
    double total;
  } cases[] = {
      {"one group is the total", {300.8}, 0, {301}, 301},
      {"nothing to spread", {1000, 250}, 0, {1000, 250}, 1250},
      {"the remainder on the largest difference", {100.2, 200.4, 50.3}, 0, {100, 201, 50}, 351},
      {"the first of equal differences", {100.4, 200.4}, 0, {101, 200}, 301},
      {"a group that did not move takes nothing", {100, 0.4, 0.4}, 0, {100, 1, 0}, 101},
      {"money exact at two decimals", {0.1, 0.2, 0.004}, 2, {0.1, 0.2, 0}, 0.3},
      {"a remainder below zero", {10.25, 20.25}, 1, {10.2, 20.3}, 30.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VatGroups g;
    double sum = 0;
    for (double n : c.nets) g.push_back({27, static_cast<int>(g.size()) + 1, "27", n, 0}), sum += n;
    EXPECT_DOUBLE_EQ(roundGroupNets(g, sum, c.decimals), c.total);
    double after = 0;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_NEAR(g[i].net, c.want[i], 1e-9) << i;
      after += g[i].net;
    }
    EXPECT_NEAR(after, c.total, 1e-9);
  }
}

class SupplierLetterTotals : public SletterTest {};

// Codes "5 " and " 5" are two groups, in text order with "27" between them; each row's net,
// VAT and gross, and the grand total adds the VAT to the net total.
TEST_F(SupplierLetterTotals, TheBreakdownByExactCode) {
  item({13, 1, "A5", 1, 100.4});
  item({13, 2, "B5", 1, 200.4});
  item({13, 3, "A27", 1, 1000});
  const std::vector<std::string> lines = sletterLines(charText(13));
  std::vector<std::string> rows;
  for (const std::string& l : lines)
    if (sletterHas(l, "% ÁFA :")) rows.push_back(l.substr(4 + 30));
  ASSERT_EQ(rows.size(), 3u);
  // Caption at 30, net at 47, VAT at 64, gross at 77, each 11 wide.
  auto row = [](const std::string& caption, const char* net, const char* vat, const char* gross) {
    return rt::padr(caption, 17) + rt::padl(net, 11) + std::string(6, ' ') + rt::padl(vat, 11) + "  " + rt::padl(gross, 11);
  };
  // 100.4 and 200.4 moved alike: the first group met takes the remainder (1301 against 1300).
  EXPECT_EQ(rows[0], row(" 5 % ÁFA :", "200,-", "10,-", "210,-"));
  EXPECT_EQ(rows[1], row("27 % ÁFA :", "1.000,-", "270,-", "1.270,-"));
  EXPECT_EQ(rows[2], row("5  % ÁFA :", "101,-", "5,-", "106,-"));
  const std::string total = sletterLine(lines, "Végösszeg :");
  EXPECT_EQ(std::string(rt::substr(total, 4 + 77 + 1)), "    1.586,-") << total;  // 1301 + 285
}

// FOFADO letters of a domestic supplier: no breakdown, the grand total is the net total.
TEST_F(SupplierLetterTotals, FofadoLettersShowTheNetTotal) {
  rt::publics::set("FelhNev", Value("FOFA Kft."));
  answers = {"N"};
  item({13, 1, "A27", 2, 1000});
  const std::string t = charText(13);
  EXPECT_FALSE(sletterHas(t, "ÁFA :")) << t;
  EXPECT_TRUE(sletterHas(sletterLine(sletterLines(t), "Végösszeg :"), " 2.000,-")) << t;
}

// The header note: 15 lines count as 10 in the fit check before the closing and print whole.
TEST_F(SupplierLetterTotals, AHeaderNoteOfFifteenLines) {
  std::string note;
  for (int i = 1; i <= 15; ++i) note += "Fej " + std::to_string(i) + "\r\n";
  header(13, "SMEGJ", Value(note));
  marker("RENDZAR.TXT", "Zárás");
  item({13, 1, "A27", 1, 100});
  struct Case {
    double headRow;
    size_t heads;
    bool totalFirst, noteFirst;  // on the first page: the grand total, the note's first line
  } cases[] = {
      {12, 1, true, true},
      // The rule at 42 is below 60 - 2 - 15; the grand total at 46: 46 + 10 + 1 + 1 + 1 = 59
      // fits (counted as 15 lines it would not), so the note starts on the page and runs on.
      {39, 2, true, true},
      // The rule at 43: no room for the note's 15 lines, a new page before the breakdown.
      {40, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headRow);
    headRow = c.headRow;
    heads.clear();
    const std::string t = charText(13);
    EXPECT_EQ(heads.size(), c.heads) << t;
    const size_t change = t.find("HEAD p2");
    EXPECT_EQ(t.find("Végösszeg") < change, c.totalFirst) << t;
    EXPECT_EQ(t.find("Fej 1\r") < change, c.noteFirst) << t;
    const std::vector<std::string> lines = sletterLines(t);
    for (int i = 1; i <= 15; ++i)
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "    Fej " + std::to_string(i)), 1) << i;
    EXPECT_TRUE(sletterHas(t, "Zárás"));
  }
}

// The delivery address of the BUSUT installation, from the five fields after SSZIRSZAM.
TEST_F(SupplierLetterTotals, TheDeliveryAddressOfBusut) {
  makeCatalogueTable("SRENDFEJ", (data_ / "SRENDFEJ.DBF").string(),
                     {{"SDEVIZA", 'C', 3, 0}, {"SSZIRSZAM", 'C', 4, 0}, {"SSZVAROS", 'C', 20, 0}, {"SSZCIM", 'C', 30, 0},
                      {"SSZTEL", 'C', 15, 0}, {"SSZMEGJ", 'C', 20, 0}});
  seedTable("srendfej", std::vector<Row>{{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(13)}, {"SSZALLKOD", Value(1)},
                                          {"SSZIRSZAM", Value("9021")}, {"SSZVAROS", Value("Győr")}, {"SSZCIM", Value("Fő u. 1")},
                                          {"SSZMEGJ", Value("kapu 2")}}});
  table::workAreas().closeAll();
  item({13, 1, "A27", 1, 100});
  NamedStandIn busut("BUSUT", [](rt::Args) { return Value(true); });
  const std::string t = charText(13);
  EXPECT_TRUE(sletterHas(t, "    Szállítási cím: 9021 Győr, Fő u. 1, Megj: kapu 2\r")) << t;
}

}  // namespace
}  // namespace vab::testing
