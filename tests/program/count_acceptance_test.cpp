// A stock count as the clerk takes it, over a data directory made by `vab --create-data` on 14
// March 2025 at site 1, with the base count table LELTAR beside its tables, a second site (2,
// the material warehouse) and the articles A (45 worth 450.00 there) and B (100 worth 150.00).
// From the rows of the "Leltár" menu: the count is opened for warehouse 2, two lines are entered
// (A 40, B 110), the count list shows what differs and the posting writes a shortage of 5 A and
// a surplus of 10 B into the movements and the live stock, marks the count processed and refuses
// to post it again. Every window is the program's own, offscreen; python3-dbf reads the
// movements, the count lines, the frozen stock and the live stock back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screen/metrics.h"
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

class CountAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-count", 2025, 3, 14);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    testing::addCatalogueTables(dir_, {"LELTAR"});
    openData();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("leltar")));
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Anyagraktár")}}});
    const auto article = [](const char* number, const char* name, double settlement) {
      return testing::FieldValues{{"ASZAM", Value(number)}, {"ANEV", Value(name)}, {"AMEE", Value("db")},
                                  {"AELSZAR", Value::number(settlement, 2)}};
    };
    testing::seedFields("agtor", {article("A", "Lap", 12), article("B", "Csavar", 2)});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(2)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(45, 3)}, {"RNYITOKE", Value::number(450, 2)}},
                                   {{"RAKSZAM", Value(2)}, {"RASZAM", Value("B")}, {"RNYITOKM", Value::number(100, 3)}, {"RNYITOKE", Value::number(150, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    // The firm's name, as the start-up sets it: the lists' summing and printing keys work under it.
    rt::publics::set("Felhnev", Value("Demo Kft."));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }

  static double stockOf(int warehouse, const char* article) {
    const double q = stock::AKTKESZ(Value(warehouse), Value(article)).quantity;
    table::workAreas().closeAll();
    return q;
  }

  // The message box on top of the thread: its texts, once it reads.
  static std::string boxText(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& under = nullptr) {
    auto box = top(t, "", under);
    return box ? allTexts(*box) : "no box: " + onTop(t);
  }

  // "Leltár nyitása" chosen and its question for 14 March answered yes: the thread, `box` the
  // question (none when it did not come).
  FunctionThreadRef openCount(std::shared_ptr<gui::Window>& box) {
    FunctionThreadRef t = desk_.fromMenu("Leltár nyitása");
    box = t ? top(t, "") : nullptr;
    if (!box) {
      ADD_FAILURE() << "no question: " << onTop(t);
      return t;
    }
    EXPECT_NE(allTexts(*box).find("Új leltár felvételét kezdeményezi 2025.03.14 napra ?"), std::string::npos) << allTexts(*box);
    if (!gui::test::answer(*t, "I")) box = nullptr;
    return t;
  }

  // Esc until the thread ends.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 8 && t->running(); ++i) {
      gui::test::waitReading(*t, 5000);
      gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }

  // One line typed into the count's entry form on top of `t` and accepted; the serial number the
  // form proposed.
  static std::string enterLine(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& before, const std::string& article,
                               const std::string& quantity) {
    auto form = top(t, "Leltár adatok felvitele", before);
    if (!form) {
      ADD_FAILURE() << onTop(t);
      return {};
    }
    const std::string serial = testing::shown(*form, 1);
    EXPECT_TRUE(testing::fill(t, *form, 2, article));
    EXPECT_TRUE(testing::fill(t, *form, 3, quantity));
    if (gui::Window::topWindowOf(*t->task()) == form) {
      EXPECT_TRUE(testing::press(t, *form, key::PgDn));
    }
    return serial;
  }
};

TEST_F(CountAcceptance, ACountOpenedEnteredListedAndPostedOnceFromTheMenu) {
  // "Leltár nyitása": confirmed, warehouse 2 picked from the sites.
  {
    std::shared_ptr<gui::Window> box;
    FunctionThreadRef t = openCount(box);
    ASSERT_TRUE(t && box);
    auto sites = top(t, "", box);
    ASSERT_TRUE(sites) << onTop(t);
    auto grid = testing::gridOf(*sites);
    ASSERT_TRUE(grid) << allTexts(*sites);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
    ASSERT_TRUE(testing::cursorOnto(grid, "2", key::Down)) << ::testing::PrintToString(testing::rowsOf(*grid, 2));
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, key::Enter);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
  EXPECT_TRUE(fs::exists(dir_ / "LEL50314.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "RAK50314.DBF"));
  EXPECT_EQ(testing::fileBytes(dir_ / "LRK50314.TXT"), "2");

  // "Leltár felvétele": the one count is taken without a choice; A 40 and B 110, then Esc.
  {
    FunctionThreadRef t = desk_.fromMenu("Leltár felvétele");
    ASSERT_TRUE(t);
    EXPECT_EQ(enterLine(t, nullptr, "A", "40"), "1");
    auto first = gui::Window::topWindowOf(*t->task());
    EXPECT_EQ(enterLine(t, first, "B", "110"), "2");
    auto second = gui::Window::topWindowOf(*t->task());
    ASSERT_TRUE(top(t, "Leltár adatok felvitele", second)) << onTop(t);
    leave(t);
  }
  EXPECT_EQ(testing::readBack(dir_, "LEL50314", "LSORSZAM,LCIKKSZAM,LMENNY"), (std::vector<std::string>{"1|A|40.0", "2|B|110.0"}));

  // "Leltár lista": each line against the frozen stock of warehouse 2, valued at its average
  // price there (A 10.00, B 1.50) and at the settlement price frozen with the stock.
  {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Leltár lista", "Leltár adatok (2.raktár)", list, grid);
    ASSERT_TRUE(t && list && grid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
    const auto rows = testing::rowsOf(*grid, 10);
    ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
    struct Want {
      const char* article;
      double counted, book, difference, found, differenceValue, atSettlement;
    };
    const Want want[] = {{"A", 40, 45, -5, 400.0, -50.0, 480.00}, {"B", 110, 100, 10, 165.0, 15.0, 220.00}};
    for (size_t i = 0; i < 2; ++i) {
      const std::vector<std::string> c = testing::cellsOfRow(rows[i]);
      ASSERT_EQ(c.size(), 10u) << rows[i];
      EXPECT_EQ(c[0], want[i].article) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[3]), want[i].counted) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[4]), want[i].book) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[5]), want[i].difference) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[6]), want[i].found) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[7]), want[i].differenceValue) << rows[i];
      EXPECT_DOUBLE_EQ(testing::shownNumber(c[8]), want[i].atSettlement) << rows[i];
    }
    // Ctrl+O, totals only: the four value columns summed.
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, 15);
    auto kind = top(t, "", list);
    ASSERT_TRUE(kind) << onTop(t);
    std::shared_ptr<gui::Window> totals = kind;
    if (kind->title().find("Végösszegek") == std::string::npos) {
      EXPECT_NE(allTexts(*kind).find("Csak végösszeg(ek) listázása"), std::string::npos) << allTexts(*kind);
      gui::test::sendKey(*t, key::Down);
      gui::test::sendKey(*t, key::Enter);
      totals = top(t, "Végösszegek", kind);
    }
    ASSERT_TRUE(totals) << onTop(t);
    auto sums = testing::gridOf(*totals);
    ASSERT_TRUE(sums) << allTexts(*totals);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return sums->browse().filledRows() >= 1; })) << onTop(t);
    const auto total = testing::cellsOfRow(testing::rowsOf(*sums, 6).at(0));
    ASSERT_EQ(total.size(), 6u);
    EXPECT_DOUBLE_EQ(testing::shownNumber(total[1]), 565.0) << "found, at average prices";
    EXPECT_DOUBLE_EQ(testing::shownNumber(total[2]), -35.0) << "difference";
    EXPECT_DOUBLE_EQ(testing::shownNumber(total[3]), 700.00) << "found, at the frozen settlement prices";
    EXPECT_DOUBLE_EQ(testing::shownNumber(total[4]), 0) << "found, at sale prices (none set)";
    EXPECT_EQ(total[5], "2") << "lines";
    leave(t);
  }

  // "Leltár könyvelése": asked, started; a shortage of 5 A under 11 and a surplus of 10 B
  // under 10, dated by the count, each kind under a voucher number of its own.
  {
    FunctionThreadRef t = desk_.fromMenu("Leltár könyvelése");
    ASSERT_TRUE(t);
    auto box = top(t, "");
    ASSERT_TRUE(box) << onTop(t);
    EXPECT_NE(allTexts(*box).find("A leltár adatok feldolgozása indítható ?"), std::string::npos) << allTexts(*box);
    ASSERT_TRUE(gui::test::answer(*t, "I"));
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  }
  const auto moves = testing::readBack(dir_, "FORG", "FMOZGAS,FKIRAKTAR,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR");
  EXPECT_EQ(moves, (std::vector<std::string>{"11|2|0|2025-03-14|A|5.0|10.0", "10|0|2|2025-03-14|B|10.0|1.5"}));
  // A document number per line; the vouchers from the counter "FORGBIZ" of the count's year
  // (the data directory keeps its numbers in the counter table), the shortages' drawn first.
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM,FBIZSZAM"), (std::vector<std::string>{"1|2025000001", "2|2025000002"}));
  // The live stock is the count now; the frozen copy stays as it was taken.
  EXPECT_EQ(stockOf(2, "A"), 40);
  EXPECT_EQ(stockOf(2, "B"), 110);
  EXPECT_EQ(testing::fileBytes(dir_ / "LEL50314.TXT"), "Feldolgozás OK. 2025.03.14");

  // Again: refused with the marker's text, nothing posted twice.
  {
    FunctionThreadRef t = desk_.fromMenu("Leltár könyvelése");
    ASSERT_TRUE(t);
    const std::string shown = boxText(t);
    EXPECT_NE(shown.find("A leltár adatok feldolgozása már megtörtént !"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Feldolgozás OK. 2025.03.14"), std::string::npos) << shown;
    leave(t);
  }
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FMOZGAS,FKIRAKTAR,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR"), moves);
  EXPECT_EQ(testing::readBack(dir_, "LEL50314", "LSORSZAM,LCIKKSZAM,LMENNY"), (std::vector<std::string>{"1|A|40.0", "2|B|110.0"}));
  EXPECT_EQ(testing::readBack(dir_, "RAK50314", "RAKSZAM,RASZAM,RNYITOKM,RNYITOKE,RNOVEKM,RCSOKKM,RBESZERZAR"),
            (std::vector<std::string>{"2|A|45.0|450.0|0.0|0.0|12.0", "2|B|100.0|150.0|0.0|0.0|2.0"}));
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNOVEKM,RNOVEKE,RCSOKKM,RCSOKKE"),
            (std::vector<std::string>{"2|A|None|None|5.0|50.0", "2|B|10.0|15.0|None|None"}));
}

// The demo firm as the clerk finds it on 14 March 2025: its one warehouse, a count opened two
// days before with four articles counted, and the header of an open header count without items.
class CountOnTheDemo : public CountAcceptance {
 protected:
  void SetUp() override {
    begin("vab-accept-count-demo", 2025, 3, 14);
    tools::createDemoDataDir({dir_.string(), "Demo Kft.", 1});
    openData();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("Felhnev", Value("Demo Kft."));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }

  // A window lies inside the main window and is centred across it, as the forms are.
  void centredOnTheDesk(const gui::Window& w) {
    const double cw = DEF_FONTWIDTH();
    const gui::Point p = w.position(), r = desk_.root->position();
    const gui::Size s = w.size(), rs = desk_.root->size();
    EXPECT_GE(p.x, r.x) << w.title();
    EXPECT_GE(p.y, r.y) << w.title();
    EXPECT_LE(p.x + s.width, r.x + rs.width) << w.title();
    EXPECT_LE(p.y + s.height, r.y + rs.height) << w.title();
    EXPECT_NEAR(p.x + s.width / 2, r.x + rs.width / 2, 2 * cw) << w.title();
  }

  // The count chosen in "Leltárak": `ups` rows above the newest, which is offered.
  static void chooseCount(const FunctionThreadRef& t, int ups) {
    auto box = top(t, "Leltárak");
    ASSERT_TRUE(box) << onTop(t);
    for (int i = 0; i < ups; ++i) {
      ASSERT_TRUE(gui::test::waitReading(*t)) << onTop(t);
      gui::test::sendKey(*t, key::Up);
      gui::test::pump(50);
    }
    ASSERT_TRUE(gui::test::waitReading(*t)) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
  }

  // "Leltár lista" of the count `ups` rows above the newest (-1: the one count, taken without a
  // choice): its rows as article, counted, book and difference.
  std::vector<std::string> countList(int ups) {
    std::vector<std::string> out;
    FunctionThreadRef t = desk_.fromMenu("Leltár lista");
    if (!t) return {"no thread"};
    if (ups >= 0) chooseCount(t, ups);
    auto list = top(t, "Leltár adatok (1.raktár)");
    if (!list) return {"no list: " + onTop(t)};
    auto grid = testing::gridOf(*list);
    if (!grid) return {"no grid"};
    gui::test::pumpUntil([&] { return grid->browse().filledRows() > 0; });
    for (const std::string& row : testing::rowsOf(*grid, 6)) {
      const auto c = testing::cellsOfRow(row);
      if (c.size() < 6) return {"short row " + row};
      out.push_back(c[0] + " " + rt::fixedText(testing::shownNumber(c[3]), 0) + " " + rt::fixedText(testing::shownNumber(c[4]), 0) + " " +
                    rt::fixedText(testing::shownNumber(c[5]), 0));
    }
    leave(t);
    return out;
  }
};

TEST_F(CountOnTheDemo, ACountOpenedEnteredListedAndPostedBesideTheDemosOwn) {
  // The demo's count lists what was counted against the stock frozen at its opening.
  EXPECT_EQ(countList(-1), (std::vector<std::string>{"K-001 498 500 -2", "K-002 500 500 0", "S-004 12 12 0", "S-008 41 40 1"}));

  // "Leltár nyitása": the count of today and its header, whose form stands whole on the desk.
  {
    std::shared_ptr<gui::Window> box;
    FunctionThreadRef t = openCount(box);
    ASSERT_TRUE(t && box);
    auto form = top(t, "Leltár fejlécek módosítása", box);
    ASSERT_TRUE(form) << onTop(t);
    centredOnTheDesk(*form);
    ASSERT_TRUE(testing::fill(t, *form, 4, "Negyedéves leltár"));
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
  EXPECT_TRUE(fs::exists(dir_ / "LEL50314.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "RAK50314.DBF"));
  EXPECT_EQ(testing::readBack(dir_, "LFEJ", "LFSZAM,LFRAKTAR,LFDATUM,LFMEGJ1,LFSTATUSZ"),
            (std::vector<std::string>{"1|1|2025-03-14|Év végi leltár|1", "2|1|2025-03-12||1", "3|1|2025-03-14|Negyedéves leltár|1"}));

  // "Leltár felvétele": today's count is offered first; 295 of the 300 K-003 on the shelf.
  {
    FunctionThreadRef t = desk_.fromMenu("Leltár felvétele");
    ASSERT_TRUE(t);
    chooseCount(t, 0);
    auto first = top(t, "Leltár adatok felvitele");
    ASSERT_TRUE(first) << onTop(t);
    EXPECT_EQ(enterLine(t, nullptr, "K-003", "295"), "1");
    ASSERT_TRUE(top(t, "Leltár adatok felvitele", first)) << onTop(t);
    leave(t);
  }
  EXPECT_EQ(countList(0), (std::vector<std::string>{"K-003 295 300 -5"}));
  EXPECT_EQ(countList(1).size(), 4u) << "the demo's count beside it";

  // "Leltár könyvelése": the shortage of 5 posted, the count marked.
  {
    FunctionThreadRef t = desk_.fromMenu("Leltár könyvelése");
    ASSERT_TRUE(t);
    chooseCount(t, 0);
    auto box = top(t, "");
    ASSERT_TRUE(box) << onTop(t);
    EXPECT_NE(allTexts(*box).find("A leltár adatok feldolgozása indítható ?"), std::string::npos) << allTexts(*box);
    ASSERT_TRUE(gui::test::answer(*t, "I"));
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  }
  EXPECT_EQ(stockOf(1, "K-003"), 295);
  EXPECT_EQ(stockOf(1, "K-001"), 500) << "the demo's own count is not posted";
  EXPECT_EQ(testing::fileBytes(dir_ / "LEL50314.TXT"), "Feldolgozás OK. 2025.03.14");
}

TEST_F(CountOnTheDemo, AHeaderWithoutItemsSaysSo) {
  FunctionThreadRef t = desk_.fromMenu("Leltárfejléc tételei");
  ASSERT_TRUE(t);
  auto picker = top(t, "Leltár fejlécek");
  ASSERT_TRUE(picker) << onTop(t);
  centredOnTheDesk(*picker);
  auto grid = testing::gridOf(*picker);
  ASSERT_TRUE(grid);
  // The demo's year-end header, which has no items yet.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 1; })) << onTop(t);
  ASSERT_TRUE(testing::cursorOnto(grid, "1", key::Up));
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  gui::test::sendKey(grid, key::Enter);
  EXPECT_NE(boxText(t, picker).find("Nincs leltár tétel adat a kiválasztott azonosítóval !"), std::string::npos);
  leave(t);
}

}  // namespace
}  // namespace vab
