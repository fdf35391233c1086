// Bills of materials as the clerk meets them, over a data directory made by `vab --create-data`
// on 14 March 2025 at site 1, with a bill table (BEEPUL) beside its tables and the marker
// "BEEPMOZG.TXT" declaring 21 a material-consumption code whose component lines go under 31.
// The product P is made of 2 A and 1 S, the sub-assembly S of 3 B; A and B lie in warehouse 2,
// the material warehouse. Receiving 10 P from the menu row issues 20 A and 30 B from warehouse
// 2 and nothing of S; the products' list and the valued bill of P, opened from their menu row,
// show the material cost and the quantity the stock still makes; the bill form refuses P as a
// component of S. Every window is the program's own, offscreen; python3-dbf reads the tables
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "stock/bom/consumption.h"
#include "stock/movements/movement_rules.h"
#include "stock/posting/stock_query.h"
#include "tools/demo/demo_firm.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::top;

class BomAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-bom", 2025, 3, 14);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // The bill table of an installation that makes products, and its movement codes.
    testing::addCatalogueTables(dir_, {"BEEPUL"});
    std::ofstream(dir_ / "BEEPMOZG.TXT", std::ios::binary) << "21,\r\n31,\r\n";
    stock::bom::consumption_detail::resetCodes();
    stock::movement_rules_detail::resetForTests();
    openData();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("beepul")));
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(21)}, {"MOZGNEV", Value("Gyártás")}, {"MOZGJELL", Value("+")}},
                                   {{"MOZGKOD", Value(31)}, {"MOZGNEV", Value("Anyagfelhasználás")}, {"MOZGJELL", Value("-")}}});
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Anyagraktár")}}});
    // Last purchase prices and settlement prices differ, so that each list shows which it takes.
    const auto article = [](const char* number, const char* name, double last, double settlement) {
      return testing::FieldValues{{"ASZAM", Value(number)}, {"ANEV", Value(name)}, {"AMEE", Value("db")},
                                  {"AUBESZAR", Value::number(last, 2)}, {"AELSZAR", Value::number(settlement, 2)}};
    };
    testing::seedFields("agtor", {article("P", "Szekrény", 0, 40), article("S", "Fiók", 0, 7), article("A", "Lap", 10, 12),
                                  article("B", "Csavar", 1.5, 2)});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(2)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(45, 3)}, {"RNYITOKE", Value::number(450, 2)}},
                                   {{"RAKSZAM", Value(2)}, {"RASZAM", Value("B")}, {"RNYITOKM", Value::number(100, 3)}, {"RNYITOKE", Value::number(150, 2)}}});
    const auto row = [](const char* product, const char* component, double qty) {
      return testing::FieldValues{{"BJASZAM", Value(product)}, {"BJAASZAM", Value(component)}, {"BJMENNY", Value::number(qty, 3)}};
    };
    testing::seedFields("beepul", {row("P", "A", 2), row("P", "S", 1), row("S", "B", 3)});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
  void restore() override {
    stock::bom::consumption_detail::resetCodes();
    // The material warehouse is read once a run; the next test's data directory names its own.
    stock::movement_rules_detail::resetForTests();
  }

  static double stockOf(int warehouse, const char* article) {
    const double q = stock::AKTKESZ(Value(warehouse), Value(article)).quantity;
    table::workAreas().closeAll();
    return q;
  }

  // Esc until the thread ends.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 8 && t->running(); ++i) {
      gui::test::waitReading(*t, 5000);
      gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
};

TEST_F(BomAcceptance, AReceiptConsumesTheMaterialsAndTheListsShowWhatIsLeft) {
  // 10 P received into warehouse 1 under 21, from the menu row.
  {
    FunctionThreadRef t = desk_.fromMenu("Árumozgás felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "Árumozgás felvitele");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *form, 2, "21"));
    ASSERT_TRUE(testing::fill(t, *form, 4, "1"));
    ASSERT_TRUE(testing::fill(t, *form, 6, "P"));
    ASSERT_TRUE(testing::fill(t, *form, 7, "10"));
    // The quantity is the last entry the receipt reads: leaving it accepts the form.
    std::shared_ptr<gui::Window> ask;
    if (!gui::test::pumpUntil([&] {
          ask = gui::Window::topWindowOf(*t->task());
          return ask && ask != form && gui::test::readsInput(*t->task());
        }, 5000)) {
      ASSERT_TRUE(testing::press(t, *form, key::PgDn));
      ask = top(t, "", form);
    }
    ASSERT_TRUE(ask) << onTop(t);
    EXPECT_NE(allTexts(*ask).find("Bizonylatot nyomtat ?"), std::string::npos) << allTexts(*ask);
    ASSERT_TRUE(gui::test::answer(*t, "N"));
    // The next movement's form, left.
    ASSERT_TRUE(top(t, "Árumozgás felvitele", ask)) << onTop(t);
    leave(t);
  }
  // The product's line, then one line of each leaf from the material warehouse; S none.
  const auto lines = testing::readBack(dir_, "FORG", "FMOZGAS,FKIRAKTAR,FBERAKTAR,FCIKK,FMENNY,FAR");
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("21|0|1|P|10.0|")) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), (std::vector<std::string>{"31|2|0|A|20.0|10.0", "31|2|0|B|30.0|1.5"}));
  const auto numbers = testing::readBack(dir_, "FORG", "FSZAM");
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), 3u) << ::testing::PrintToString(numbers);
  EXPECT_EQ(stockOf(1, "P"), 10);
  EXPECT_EQ(stockOf(2, "A"), 25);
  EXPECT_EQ(stockOf(2, "B"), 70);
  EXPECT_EQ(stockOf(0, "S"), 0);
  const auto balances = testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RCSOKKM,RCSOKKE");
  ASSERT_GE(balances.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(balances.begin(), balances.begin() + 2), (std::vector<std::string>{"2|A|20.0|200.0", "2|B|30.0|45.0"}));
  for (const std::string& b : balances) EXPECT_FALSE(b.find("|S|") != std::string::npos) << b;

  // "Termékek darabjegyzéke": P at its one-level cost at settlement prices, 2 x 12 + 1 x 7, and
  // the quantity the stock still makes, min(INT(25 / 2), INT(70 / 3)) = 12.
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Termékek darabjegyzéke", "Beépülési jegyzék", list, grid);
  ASSERT_TRUE(t && list && grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
  ASSERT_TRUE(testing::cursorOnto(grid, "P", key::Up)) << ::testing::PrintToString(testing::rowsOf(*grid, 4));
  {
    const auto rows = testing::rowsOf(*grid, 4);
    const auto p = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("P|"); });
    ASSERT_NE(p, rows.end()) << ::testing::PrintToString(rows);
    const std::vector<std::string> cells = testing::cellsOfRow(*p);
    ASSERT_EQ(cells.size(), 4u) << *p;
    EXPECT_EQ(cells[1], "Szekrény");
    EXPECT_DOUBLE_EQ(testing::shownNumber(cells[2]), 31.00) << *p;
    EXPECT_DOUBLE_EQ(testing::shownNumber(cells[3]), 12) << *p;
  }

  // Enter: the valued bill of P. Its value column and footer take the last purchase prices and
  // roll S up: 2 x 10.00 + 1 x (3 x 1.50) = 24.50.
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::Enter);
  auto valued = top(t, "készíthető maximálisan", list);
  ASSERT_TRUE(valued) << onTop(t);
  EXPECT_NE(valued->title().find("A(z) P Szekrény beépülési jegyzéke,\u00A012 készíthető maximálisan"), std::string::npos)
      << valued->title();
  auto vgrid = testing::gridOf(*valued);
  ASSERT_TRUE(vgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return vgrid->browse().filledRows() == 2; })) << onTop(t);
  {
    const auto rows = testing::rowsOf(*vgrid, 9);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> a = testing::cellsOfRow(rows[0]), s = testing::cellsOfRow(rows[1]);
    ASSERT_EQ(a.size(), 9u) << rows[0];
    ASSERT_EQ(s.size(), 9u) << rows[1];
    EXPECT_EQ(a[0], "A");
    EXPECT_EQ(s[0], "S");
    // Stock in the material warehouse, how many P each row's part makes (A: INT(25 / 2); S:
    // what its B make of it), unit price and value.
    EXPECT_DOUBLE_EQ(testing::shownNumber(a[5]), 25) << rows[0];
    EXPECT_DOUBLE_EQ(testing::shownNumber(s[5]), 0) << rows[1];
    EXPECT_DOUBLE_EQ(testing::shownNumber(a[6]), 12) << rows[0];
    EXPECT_DOUBLE_EQ(testing::shownNumber(s[6]), 23) << rows[1];
    EXPECT_DOUBLE_EQ(testing::shownNumber(a[7]), 10.00) << rows[0];
    EXPECT_DOUBLE_EQ(testing::shownNumber(s[7]), 4.50) << rows[1];
    EXPECT_DOUBLE_EQ(testing::shownNumber(a[8]), 20.00) << rows[0];
    EXPECT_DOUBLE_EQ(testing::shownNumber(s[8]), 4.50) << rows[1];
    EXPECT_DOUBLE_EQ(testing::shownNumber(vgrid->browse().footingText(9)), 24.50) << vgrid->browse().footingText(9);
  }

  // F5 on S: its own valued bill; F3 there: a new row of S, where P is refused as the component
  // (S inside P would make P a part of itself) and B is taken.
  ASSERT_TRUE(testing::cursorOnto(vgrid, "S", key::Down));
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(vgrid, key::fn(5));
  auto sub = top(t, "A(z) S Fiók beépülési jegyzéke", valued);
  ASSERT_TRUE(sub) << onTop(t);
  auto sgrid = testing::gridOf(*sub);
  ASSERT_TRUE(sgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return sgrid->browse().filledRows() == 1; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(sgrid, key::fn(3));
  auto rowForm = top(t, "Beépülési jegyzék", sub);
  ASSERT_TRUE(rowForm) << onTop(t);
  EXPECT_EQ(testing::shown(*rowForm, 1), "S");
  ASSERT_TRUE(testing::fill(t, *rowForm, 2, "P"));
  gui::test::pumpUntil([&] { return testing::focusedField(*rowForm) != 2; }, 1500);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  EXPECT_EQ(gui::Window::topWindowOf(*t->task()), rowForm) << onTop(t);
  EXPECT_EQ(testing::focusedField(*rowForm), 2) << "P taken as a component of S: " << testing::entries(*rowForm);
  ASSERT_TRUE(testing::type(t, *rowForm, 2, "B"));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return testing::focusedField(*rowForm) == 3; })) << testing::entries(*rowForm);
  // Left without storing: the bill stands as it was.
  gui::test::sendKey(*t, key::Esc);
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "BEEPUL", "BJASZAM,BJAASZAM,BJMENNY"), (std::vector<std::string>{"P|A|2.0", "P|S|1.0", "S|B|3.0"}));
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FCIKK").size(), 3u);
}

// The demo's fixing set K-011: one threaded rod K-008 (50 in stock), two nuts K-004 and two
// washers K-005 (700 each) a set, all in warehouse 1, the firm's only one.
class BomOnTheDemo : public BomAcceptance {
 protected:
  void SetUp() override {
    begin("vab-accept-bom-demo", 2025, 3, 14);
    tools::createDemoDataDir({dir_.string(), "Demo Kft.", 1});
    stock::bom::consumption_detail::resetCodes();
    stock::movement_rules_detail::resetForTests();
    openData();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
};

TEST_F(BomOnTheDemo, TheValuedBillCountsTheSetsTheStockMakes) {
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Termékek darabjegyzéke", "Beépülési jegyzék", list, grid);
  ASSERT_TRUE(t && list && grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_DOUBLE_EQ(testing::shownNumber(testing::cellsOfRow(testing::rowsOf(*grid, 4).at(0)).at(3)), 50);
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::Enter);
  auto valued = top(t, "készíthető maximálisan", list);
  ASSERT_TRUE(valued) << onTop(t);
  EXPECT_NE(valued->title().find("A(z) K-011 Rögzítő készlet M8 beépülési jegyzéke,\u00A050 készíthető maximálisan"), std::string::npos)
      << valued->title();
  auto vgrid = testing::gridOf(*valued);
  ASSERT_TRUE(vgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return vgrid->browse().filledRows() == 3; })) << onTop(t);
  // Part, quantity a set, stock in warehouse 1, the sets it makes.
  std::vector<std::string> shown;
  for (const std::string& row : testing::rowsOf(*vgrid, 7)) {
    const auto c = testing::cellsOfRow(row);
    ASSERT_EQ(c.size(), 7u) << row;
    shown.push_back(c[0] + " " + rt::fixedText(testing::shownNumber(c[2]), 0) + " " + rt::fixedText(testing::shownNumber(c[5]), 0) + " " +
                    rt::fixedText(testing::shownNumber(c[6]), 0));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"K-008 1 50 50", "K-004 2 700 350", "K-005 2 700 350"}));
  leave(t);
}

}  // namespace
}  // namespace vab
