// The customer-variant line values over a small data set: an article master widened with the
// installation's own fields (own article number in 28, hectolitres per unit in 29), invoice lines
// with and without an order behind them, and partners of each category.
#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "reports/doclists/customer_values.h"
#include "reports/doclists/item_lists_fixture.h"

namespace vab::testing {
namespace {

Value num(double v, int dec = 2) { return Value::number(v, dec); }

// Article fields 24 to 33 of the installation: divisors in 25 and 33, the own article number in
// 28, hectolitres per unit in 29, a partner code in 31.
std::vector<table::FieldDef> articleExtras() {
  return {{"AX24", 'C', 1, 0},     {"AOSZT25", 'N', 8, 2}, {"AX26", 'C', 1, 0},   {"AX27", 'C', 1, 0},   {"AKICIKK", 'C', 15, 0},
          {"AHEKTO", 'N', 10, 5},  {"AX30", 'C', 1, 0},    {"APARTK", 'N', 4, 0}, {"AX32", 'C', 1, 0},   {"AOSZT33", 'N', 8, 2}};
}

class CustomerValues : public ItemListTest {
 protected:
  void replaceTables() override { replaceTable("AGTOR", itemLayout("AGTOR", 23, articleExtras())); }

  void SetUp() override {
    ItemListTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A5")}, {"ANEV", Value("Five")}, {"AKICIKK", Value("12345")}},
                   {{"ASZAM", Value("A6")}, {"ANEV", Value("Six")}, {"AKICIKK", Value("123456")}, {"AHEKTO", num(0.5, 5)}},
                   {{"ASZAM", Value("P")}, {"ANEV", Value("Plain")}}});
    // Field 29 of the partner is the category letter here.
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Egy")}, {"PCIM", Value("Budapest|1111|Fő utca 1.")},
                      {"PADO", Value("12345678-2-42")}, {"PCSOPADO", Value("M")}},
                     {{"PSZAM", Value(2)}, {"PNEV", Value("Kettő")}, {"PCSOPADO", Value("X")}},
                     {{"PSZAM", Value(3)}, {"PNEV", Value("Három")}, {"PCIM", Value(std::string(40, 'a') + "|" + std::string(20, 'b'))}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("S1")}, {"VEVOKOD", Value(1)}, {"RENDSZAM", Value(500)}, {"SZBANKSZ", Value("20240131 x")}},
                     {{"SZAMLSZAM", Value("S2")}, {"VEVOKOD", Value(2)}, {"SZBANKSZ", Value("notadate")}},
                     {{"SZAMLSZAM", Value("S3")}, {"VEVOKOD", Value(2)}, {"RENDSZAM", Value(600)}},
                     {{"SZAMLSZAM", Value("S4")}, {"VEVOKOD", Value(1)}, {"RENDSZAM", Value(700)}}});
    // Order 500 has an agent and its item 1 a line position; 600 has no agent; 700 has an agent
    // but its item holds no position.
    seed("rendfej", {{{"RRENDSZAM", Value(500)}, {"RUGYNOK", Value(3)}},
                     {{"RRENDSZAM", Value(600)}, {"RUGYNOK", Value(0)}},
                     {{"RRENDSZAM", Value(700)}, {"RUGYNOK", Value(4)}}});
    seed("rendtet", {{{"RTRENDSZAM", Value(500)}, {"RTTETSZ", Value(1)}, {"RTSZKOD", Value(7)}},
                     {{"RTRENDSZAM", Value(700)}, {"RTTETSZ", Value(1)}}});
    auto line = [](const char* no, const char* article, double qty, double price, int order, int orderItem) {
      return ItemFields{{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", num(qty)},
                        {"ELEGYSAR", num(price)}, {"RENDSZM", Value(order)}, {"RENDTETSZ", Value(orderItem)}};
    };
    seed("szlatet", {line("S1", "A6", 10, 100, 500, 1),    // 1: an agent's order line
                     line("S1", "A6", 2, 100, 0, 0),       // 2: no order on the line
                     line("S3", "A6", 1, 100, 600, 1),     // 3: an order without agent
                     line("S4", "A6", 1, 100, 700, 1),     // 4: an agent's order, no line position
                     line("S2", "A5", 1, 100, 0, 0),       // 5: not an own-numbered article
                     line("S1", "A6", 4, -5, 0, 0),        // 6: a negative unit price
                     line("S2", "P", 3, 10, 0, 0)});       // 7: no hectolitres per unit
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  }

  void onLine(uint32_t rec) { table::workAreas().currentArea()->goTo(rec); }
};

TEST_F(CustomerValues, OwnArticleNumberNeedsMoreThanFiveCharacters) {
  using doclists::KICIKK;
  using doclists::KICIKKIN;
  EXPECT_EQ(KICIKKIN(Value("A5")), "N");
  EXPECT_EQ(KICIKK(Value("A5")), std::string(15, ' '));
  EXPECT_EQ(KICIKKIN(Value("A6")), "I");
  EXPECT_EQ(KICIKK(Value("A6")), "123456         ");
  EXPECT_EQ(KICIKKIN(Value("NOSUCH")), "N");
  // The look-ups leave the line table current on its record.
  onLine(3);
  (void)KICIKKIN(Value("A6"));
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SZLATET");
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 3u);
}

TEST_F(CustomerValues, CategoryOfTheLine) {
  const struct {
    uint32_t rec;
    const char* want;
  } cases[] = {{1, "B"}, {2, "M"}, {3, "C"}, {4, "M"}, {5, " "}};
  for (const auto& c : cases) {
    onLine(c.rec);
    EXPECT_EQ(doclists::KIRENDTIP(), c.want) << "line " << c.rec;
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), c.rec);
  }
  // By name, as the list's computed row calls it.
  onLine(1);
  EXPECT_EQ(rt::callFunction("KIRENDTIP").stringOr(""), "B");
}

TEST_F(CustomerValues, HectolitresOfTheLine) {
  const struct {
    uint32_t rec;
    double want;
  } cases[] = {{1, 5.0}, {6, 0.0}, {7, 3.0}};
  for (const auto& c : cases) {
    onLine(c.rec);
    EXPECT_DOUBLE_EQ(doclists::ELMENNYAME(), c.want) << "line " << c.rec;
    EXPECT_DOUBLE_EQ(rt::callFunction("ELMENNYBAME").numberOr(-1), c.want) << "line " << c.rec;
  }
}

TEST_F(CustomerValues, SignalDateFromTheHeaderText) {
  onLine(1);
  EXPECT_EQ(doclists::KIJELDAT().asDate(), rt::Date::fromYmd(2024, 1, 31));
  onLine(5);
  const Value none = doclists::KIJELDAT();
  ASSERT_TRUE(none.isDate());
  EXPECT_TRUE(none.asDate().empty());
}

TEST_F(CustomerValues, CustomerAddressAndTaxNumberOfAGroupRow) {
  // A subtotal row holds the group key (here the customer code) in its first field.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(doclists::FVEVOCIM(6).stringOr(""), rt::padr("Budapest, 1111, Fő utca 1.", 50));
  EXPECT_EQ(rt::rtrim(doclists::FVEVOCIM(10).stringOr("")), "12345678-2-42");
  table::workAreas().currentArea()->goTo(3);
  EXPECT_EQ(doclists::FVEVOCIM(6).stringOr(""), std::string(40, 'a') + ", " + std::string(8, 'b'));
}

}  // namespace
}  // namespace vab::testing
