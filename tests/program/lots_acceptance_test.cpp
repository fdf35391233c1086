// Supply lots as the clerk meets them, over a data directory made by `vab --create-data` on
// 10 March 2025 at site 1, with exact settlement prices ("EGZAKTAR.TXT") and the article "A-100"
// (VAT 27, sale price I 150). Two supplies, 10 at 100 and 8 at 120, are entered from their menu
// row; the stock browse's F3 shows the lots; an invoice of 14 and a credit note of 5, their
// lines written as fixtures, are posted through the document posting as the invoice editor
// posts them; a cash sale of 1 runs from its menu row; the report of goods sold at purchase
// cost and the supply voucher run from theirs. Every window is the program's own, offscreen;
// python3-dbf reads the tables back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "stock/posting/stock_query.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::top;

class LotsAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-lots", 2025, 3, 10);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // The lot tables of an installation that keeps lots, and its marker.
    testing::addCatalogueTables(dir_, {"BESZALL", "KGYKSZL"});
    std::ofstream(dir_ / "EGZAKTAR.TXT", std::ios::binary) << "";
    openData();
    ASSERT_TRUE(rt::publics::get("lEgzaktAr").logicalOr(false));
    testing::seedFields("partner", {{{"PSZAM", Value(10)}, {"PNEV", Value("Hazai Beszállító Kft.")}, {"PRNEV", Value("Hazai")},
                                     {"PORSZ", Value("H  ")}, {"PADO", Value("12345678242")}},
                                    {{"PSZAM", Value(20)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}, {"PORSZ", Value("H  ")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(150, 2)}, {"AKESZLKEZ", Value("0")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
  void restore() override { setSaveDialog({}); }

  // A supply of `qty` at `price` from supplier 10 into warehouse 1, from the menu row, with
  // its one item typed into the item form and the stock change confirmed.
  void enterSupply(const std::string& waybill, const std::string& qty, const std::string& price) {
    FunctionThreadRef t = desk_.fromMenu("Beszállítás felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "Beszállító fejléc adatok");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *form, 5, "10"));
    ASSERT_TRUE(testing::fill(t, *form, 3, waybill));
    // The order number the installation asks of every supply; no supplier order stands under it.
    ASSERT_TRUE(testing::fill(t, *form, 14, "1"));
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    // No order rows to take: the first item's form at once.
    auto itemForm = top(t, "beszállító tétel felvitele", form);
    ASSERT_TRUE(itemForm) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *itemForm, 3, "A-100"));
    ASSERT_TRUE(testing::fill(t, *itemForm, 8, "1"));
    ASSERT_TRUE(testing::fill(t, *itemForm, 4, qty));
    ASSERT_TRUE(testing::fill(t, *itemForm, 5, price));
    ASSERT_TRUE(testing::press(t, *itemForm, key::PgDn));
    // The next item's form, left empty: the browse of the one item.
    auto next = top(t, "", itemForm);
    ASSERT_TRUE(next) << onTop(t);
    if (next->title().find("tétel felvitele") != std::string::npos) {
      gui::test::sendKey(*t, key::Esc);
      next = top(t, "számú beszállító tételei", next);
    }
    auto items = next;
    ASSERT_TRUE(items && items->title().find("számú beszállító tételei") != std::string::npos) << onTop(t);
    auto grid = testing::gridOf(*items);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, key::CtrlEnter);
    auto box = top(t, "", items);
    ASSERT_TRUE(box) << onTop(t);
    EXPECT_NE(allTexts(*box).find("Készletmódosítás következik !"), std::string::npos) << allTexts(*box);
    ASSERT_TRUE(gui::test::answer(*t, "I"));
    ASSERT_TRUE(top(t, "Beszállító fejléc adatok", box)) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }

  // F3 in the stock browse of A-100 (warehouse 1): the rows of the lot window, its cells
  // trimmed and joined by "|", the window's title first.
  std::vector<std::string> lotWindow() {
    std::vector<std::string> out;
    auto t = std::make_shared<THREAD_R>();
    t->start([] { rt::callFunction("RAKT_LST", {Value(0), Value("A-100"), Value(4)}); });
    auto browse = top(t, "készlete (Cikkszám:A-100)");
    if (!browse) {
      ADD_FAILURE() << onTop(t);
      return out;
    }
    auto grid = testing::gridOf(*browse);
    EXPECT_TRUE(grid);
    if (!grid) return out;
    EXPECT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
    EXPECT_NE(allTexts(*browse).find("Árak : F3"), std::string::npos) << allTexts(*browse);
    gui::test::sendKey(grid, key::fn(3));
    auto lots = top(t, "", browse);
    if (!lots) {
      ADD_FAILURE() << onTop(t);
    } else {
      out.push_back(lots->title());
      if (auto g = testing::gridOf(*lots)) {
        gui::test::pumpUntil([&] { return g->browse().filledRows() >= 1; });
        for (const std::string& r : testing::rowsOf(*g, 4)) out.push_back(r);
      } else {
        out.push_back(allTexts(*lots));
      }
    }
    for (int i = 0; i < 4 && t->running(); ++i) {
      gui::test::waitReading(*t, 5000);
      gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
    return out;
  }

  // Posts the lines of invoice `number` from record `first` on (1) or takes them back (-1,
  // keeping the lines), as the invoice editor does; `credit` its credit-note flag.
  static void postInvoice(const char* number, int direction, uint32_t first, bool credit = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(first);
    rt::PrivateScope scope;
    scope.declare("aRendTet", Value::array());
    scope.declare("aRendRec", Value::array());
    scope.declare("nCikkSzPos", Value(3));
    scope.declare("lJovair", Value(credit));
    rt::callFunction("KESZLETMOD", {Value(number), Value(direction), Value(static_cast<long long>(first)), Value(), Value(1), Value(true)});
    table::workAreas().closeAll();
  }

  // The lots: number, warehouse, article, received, used, purchase price.
  std::vector<std::string> lots() { return testing::readBack(dir_, "BESZALL", "BSZSORSZ,BSZRAKTAR,BSZCIKK,BSZMENNY,BSZKMENNY,BSZBESZAR"); }
  // The live links of a document: item, lot number, quantity.
  std::vector<std::string> links(const std::string& document) {
    std::vector<std::string> out;
    for (const std::string& r : testing::readBack(dir_, "KGYKSZL", "KKSZLA,KKSZTET,KSORSZ,KMENNY"))
      if (r.rfind(document + "|", 0) == 0 && r.find("|*") == std::string::npos) out.push_back(r.substr(document.size() + 1));
    return out;
  }
  double settlement(uint32_t rec) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    const double v = w->fieldGet(8).numberOr(-1);
    table::workAreas().closeAll();
    return v;
  }

  std::mutex m_;
  bool asked_ = false;
};

TEST_F(LotsAcceptance, SuppliesSalesCostOfSalesAndVoucher) {
  // Two supplies from the menu: 10 at 100, then 8 at 120; each item a lot of its own.
  enterSupply("SZ-1", "10", "100");
  ASSERT_FALSE(HasFatalFailure());
  enterSupply("SZ-2", "8", "120");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(testing::readBack(dir_, "BSZFEJ", "BSZLSZAM,BSZLAZON"), (std::vector<std::string>{"2025100001|SZ-1", "2025100002|SZ-2"}));
  EXPECT_EQ(lots(), (std::vector<std::string>{"1|1|A-100|10.0|None|100.0", "2|1|A-100|8.0|None|120.0"}));

  // F3 "Árak" of the stock browse: one row per purchase price, margins on sale price I 150,
  // the totals' margin on the average price 108.89.
  EXPECT_EQ(lotWindow(), (std::vector<std::string>{"Csavar (150.00,-) készlete", "100.00|10.000|1000.00|150", "120.00|8.000|960.00|125",
                                                   "0|18.000|1960.00|138"}));

  // An invoice of 14: 10 from the first lot, 4 from the second, oldest first; the line's
  // settlement price 1480 / 14.
  testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("2025000001")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                   {"VEVOKOD", Value(20)}, {"KTELEPKOD", Value(1)}},
                                  {{"SZAMLSZAM", Value("2025000002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                   {"VEVOKOD", Value(20)}, {"KTELEPKOD", Value(1)}}});
  const auto line = [](const char* number, double qty) {
    return testing::FieldValues{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")},
                                {"ELMENNY", Value::number(qty, 2)}, {"ELEGYSAR", Value::number(150, 2)}, {"STRAKTAR", Value(1)},
                                {"SZTAFA", Value("27")}};
  };
  testing::seedFields("szlatet", {line("2025000001", 14)});
  table::workAreas().closeAll();
  postInvoice("2025000001", 1, 1);
  EXPECT_DOUBLE_EQ(settlement(1), 105.71);
  EXPECT_EQ(links("2025000001"), (std::vector<std::string>{"1|1|10.0", "1|2|4.0"}));
  EXPECT_EQ(lotWindow(), (std::vector<std::string>{"Csavar (150.00,-) készlete", "120.00|4.000|480.00|125", "0|4.000|480.00|125"}));

  // Reversed: both lots whole again, no link left; posted again as before.
  postInvoice("2025000001", -1, 1);
  EXPECT_EQ(lots(), (std::vector<std::string>{"1|1|A-100|10.0|0.0|100.0", "2|1|A-100|8.0|0.0|120.0"}));
  EXPECT_EQ(links("2025000001"), std::vector<std::string>{});
  postInvoice("2025000001", 1, 1);
  EXPECT_DOUBLE_EQ(settlement(1), 105.71);

  // A credit note of 5: given back newest first, 4 to the second lot and 1 to the first; its
  // settlement price 580 / 5.
  testing::seedFields("szlatet", {line("2025000002", -5)});
  table::workAreas().closeAll();
  postInvoice("2025000002", 1, 2, true);
  EXPECT_EQ(links("2025000002"), (std::vector<std::string>{"1|2|-4.0", "1|1|-1.0"}));
  EXPECT_DOUBLE_EQ(settlement(2), 116.00);
  EXPECT_EQ(lots(), (std::vector<std::string>{"1|1|A-100|10.0|9.0|100.0", "2|1|A-100|8.0|0.0|120.0"}));
  // The stock takes the 5 back at the 580 the lots gave back: 480.06 + 580 (the invoice went
  // out at its rounded settlement price, 14 x 105.71).
  EXPECT_EQ(stock::AKTKESZ(Value(1), Value("A-100")).quantity, 9);
  EXPECT_DOUBLE_EQ(stock::AKTKESZ(Value(1), Value("A-100")).value, 1060.06);
  table::workAreas().closeAll();

  // A cash sale of 1 from its menu row: the first lot's last piece, no message on the way.
  {
    FunctionThreadRef t = desk_.fromMenu("Egyszerűsített számla tétel");
    ASSERT_TRUE(t);
    std::vector<std::string> seen;
    auto lineForm = top(t, "Egyszerűsített számla tétel felvitele");
    ASSERT_TRUE(lineForm) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *lineForm, 3, "A-100"));
    auto prices = top(t, "Árak", lineForm);
    ASSERT_TRUE(prices) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
    ASSERT_TRUE(testing::fill(t, *lineForm, 4, "1"));
    ASSERT_TRUE(testing::press(t, *lineForm, key::PgDn));
    auto next = top(t, "Egyszerűsített számla tétel felvitele", lineForm);
    ASSERT_TRUE(next) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    auto lines = top(t, "Egyszerűsített számla tételei", next);
    ASSERT_TRUE(lines) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    auto ask = top(t, "", lines);
    ASSERT_TRUE(ask) << onTop(t);
    EXPECT_TRUE(testing::hasSqueezed(allTexts(*ask), "Számlakészítés indítható ?")) << allTexts(*ask);
    gui::test::answer(*t, "K");
    auto payable = top(t, "", ask);
    ASSERT_TRUE(payable) << onTop(t);
    EXPECT_NE(allTexts(*payable).find("Fizetendő"), std::string::npos) << allTexts(*payable);
    auto fields = gui::test::controls(*payable, gui::ControlKind::EntryField);
    ASSERT_EQ(fields.size(), 2u) << allTexts(*payable);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[0]->hasFocus() && gui::test::readsInput(*t->task()); }, 30000));
    gui::test::sendKeys(fields[0], "Vevő Béla");
    gui::test::sendKey(fields[0], key::PgDn);
    auto print = top(t, "", payable);
    ASSERT_TRUE(print) << onTop(t);
    EXPECT_NE(allTexts(*print).find("Nyomtatás indítható ?"), std::string::npos) << allTexts(*print);
    gui::test::answer(*t, "N");
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  }
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,FIZETMOD");
  ASSERT_EQ(heads.size(), 3u) << ::testing::PrintToString(heads);
  const std::string cash = heads[2].substr(0, heads[2].find('|'));
  EXPECT_EQ(links(cash), std::vector<std::string>{"1|1|1.0"});
  EXPECT_DOUBLE_EQ(settlement(3), 100.00);
  EXPECT_EQ(lots(), (std::vector<std::string>{"1|1|A-100|10.0|10.0|100.0", "2|1|A-100|8.0|0.0|120.0"}));

  // The report of goods sold at purchase cost for March: bought 18 for 1,960.00; sold
  // 14 - 5 + 1 = 10 for 2,100 - 750 + 150 = 1,500.00, at the lines' settlement prices
  // 14 x 105.71 - 5 x 116 + 1 x 100 = 999.94; margin 500.06, 50.01 a piece, 50.01 % on cost.
  {
    FunctionThreadRef t = desk_.fromMenu("Eladott áruk beszerz. értéken");
    ASSERT_TRUE(t);
    // The demo firm's goods groups carry ledger accounts: grouped by group code.
    auto grouping = top(t, "");
    ASSERT_TRUE(grouping) << onTop(t);
    EXPECT_NE(allTexts(*grouping).find("Csoportkód vagy főkönyvi szám szerint ?"), std::string::npos) << allTexts(*grouping);
    ASSERT_TRUE(gui::test::answer(*t, "C"));
    auto form = top(t, "Eladott áruk beszerzési értéken", grouping);
    ASSERT_TRUE(form) << onTop(t);
    std::vector<std::shared_ptr<entry::TdcXget>> fields;
    for (auto& c : gui::test::controls(*form))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
    ASSERT_GE(fields.size(), 2u) << allTexts(*form);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->hasFocus() && gui::test::readsInput(*t->task()); }, 30000)) << entries(*form);
      gui::test::sendKey(fields[i], key::Home);
      for (size_t n = fields[i]->getEditBuffer().size(); n > 0; --n) gui::test::sendKey(fields[i], key::Del);
      gui::test::sendKeys(fields[i], i == 0 ? "20250301" : "20250331");
      gui::test::sendKey(fields[i], key::Enter);
    }
    // Accepted with PgDn from the entry that has the focus.
    std::shared_ptr<entry::TdcXget> focused;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      focused = nullptr;
      for (auto& x : fields)
        if (x->hasFocus()) focused = x;
      return focused && gui::test::readsInput(*t->task());
    }, 30000)) << entries(*form);
    gui::test::sendKey(focused, key::PgDn);
    // The column chooser, left as it is.
    auto chooser = top(t, "Lista oszlopok kiválasztása", form);
    ASSERT_TRUE(chooser) << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    auto report = top(t, "Eladott áruk beszerzési értéken", chooser);
    ASSERT_TRUE(report) << onTop(t);
    auto grid = testing::gridOf(*report);
    ASSERT_TRUE(grid) << allTexts(*report);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
    const auto rows = testing::rowsOf(*grid, 14);
    ASSERT_EQ(rows.size(), 1u);
    // Code, name, unit, bought, its value, sold, unit price, cost, last purchase price, sales
    // value, flag, cumulative margin, margin per unit, margin per cent.
    EXPECT_EQ(rows[0], "A-100|Csavar|db|18.00|1,960.00|10.00|150.00|999.94|120.00|1,500.00||500.06|50.01|50.01") << allTexts(*report);
    // F9: the counted lines of the article.
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, key::fn(9));
    auto sold = top(t, "Csavar áru értékesítése", report);
    ASSERT_TRUE(sold) << onTop(t);
    auto soldGrid = testing::gridOf(*sold);
    ASSERT_TRUE(soldGrid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return soldGrid->browse().filledRows() == 3; })) << onTop(t);
    EXPECT_EQ(testing::rowsOf(*soldGrid, 8), (std::vector<std::string>{"2025000001|1|14.00|150.00|2,100.00|105.71|1,479.94|620.06",
                                                                       "2025000002|1|-5.00|150.00|-750.00|116.00|-580.00|-170.00",
                                                                       cash + "|1|1.00|150.00|150.00|100.00|100.00|50.00"}))
        << allTexts(*sold);
    // Enter: the goods movements behind the sold item.
    ASSERT_TRUE(testing::cursorOnto(soldGrid, "2025000001", key::Up));
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(soldGrid, key::Enter);
    auto moves = top(t, "Árumozgás", sold);
    EXPECT_TRUE(moves) << onTop(t);
    for (int i = 0; i < 8 && t->running(); ++i) {
      gui::test::waitReading(*t, 5000);
      gui::test::sendKey(*t, key::Esc);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }

  // The voucher of the first supply from its menu row: Enter on its row prints it into a PDF.
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  const std::string pdf = (dir_ / "voucher.pdf").string();
  setSaveDialog([this, pdf](const SaveDialogRequest&) -> std::optional<std::string> {
    std::lock_guard lock(m_);
    asked_ = true;
    return pdf;
  });
  {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Beszállítási bizonylat", "Beszállítók listája", list, grid);
    ASSERT_TRUE(t && list && grid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
    ASSERT_TRUE(testing::cursorOnto(grid, "2025100001", key::Up)) << testing::rowsOf(*grid, 2).size();
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, key::Enter);
    const bool printed = gui::test::pumpUntil([&] {
      std::lock_guard lock(m_);
      return asked_ && fs::exists(pdf) && gui::test::readsInput(*t->task());
    }, 30000);
    ASSERT_TRUE(printed) << onTop(t);
    const std::string text = print::test::pdfText(pdf).toStdString();
    for (const char* part : {"Árubeszállítás", "Szállító azonosító : B2025100001", "Ált. forgalmi adó 27 % :"})
      EXPECT_TRUE(testing::hasSqueezed(text, part)) << part << "\n" << text;
    const size_t total = testing::squeezed(text).find("Szállítmány összege (brutto):");
    ASSERT_NE(total, std::string::npos) << text;
    EXPECT_NE(testing::squeezed(text).substr(total, 60).find("1,270.00"), std::string::npos) << text;
    for (int i = 0; i < 4 && t->running(); ++i) {
      gui::test::waitReading(*t, 5000);
      gui::test::sendKey(*t, key::Esc);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
}

}  // namespace
}  // namespace vab
