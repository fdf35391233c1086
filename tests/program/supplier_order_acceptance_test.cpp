// Supplier orders and requests for quotation as the clerk meets them, over a data directory made
// by `vab --create-data` on 10 March 2025 at site 1 (Budapest), printing graphically into PDF
// files: supplier 7 "Alfa Kft." is domestic, payment mode "ÁT" and delivery mode 1 exist, and the
// articles 123 (last purchase price 1000), 456 (none, settlement price 250) and 789 (20) are at
// 27 % VAT; "BSARSET.TXT" proposes the purchase price, "RENDZAR.TXT" closes the letter. The menu
// rows start the real header form, item browse, item form and letter in function threads of the
// program, the letter with its own page header (the supplier's tax number in it). The PDF files
// are read with pdftotext and the tables with python3-dbf.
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
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "purchase/supplier_orders/totals.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::focusedField;
using testing::focusOn;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::shown;
using testing::top;
using testing::type;

using testing::squeezed;
const auto has = testing::hasSqueezed;

using testing::rowsOf;

class SupplierOrderAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-sorder", 2025, 3, 10);
    purchase::supplier_orders::totals_detail::forgetPriceSwitch();
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    site();
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value("Átutalás")}, {"FINAP", Value(8)}}});
    testing::seedFields("szallmod", {{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kft.")}, {"PRNEV", Value("Alfa")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}, {"PADO", Value("12345678242")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    const auto article = [](const char* code, const char* name, double last, double settled) {
      return testing::FieldValues{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                  {"AUBESZAR", Value::number(last, 2)}, {"AELSZAR", Value::number(settled, 2)}};
    };
    testing::seedFields("agtor", {article("123", "Csavar", 1000, 0), article("456", "Anya", 0, 250), article("789", "Alátét", 20, 0)});
    table::workAreas().closeAll();
    std::ofstream(dir_ / "BSARSET.TXT", std::ios::binary) << "\r\n";
    std::ofstream(dir_ / "RENDZAR.TXT", std::ios::binary) << "Köszönjük a gyors szállítást!\r\n";
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    // Four-digit years, as this data directory's counters number (ten-digit order numbers).
    rt::publics::set("lEv2000", Value(true));
    // The save dialog of a PDF answered as the clerk would: the next file of the data directory.
    setSaveDialog([this](const SaveDialogRequest&) -> std::optional<std::string> {
      std::lock_guard lock(m_);
      pdfs_.push_back((dir_ / ("print" + std::to_string(pdfs_.size() + 1) + ".pdf")).string());
      return pdfs_.back();
    });
    desk_.open();
  }
  void restore() override {
    setSaveDialog({});
    purchase::supplier_orders::totals_detail::forgetPriceSwitch();
  }

  // Site 1 of the firm: the letterhead's name and the address whose town is the letter's place.
  void site() {
    const Value desc = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_FALSE(w->eof());
    ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
    w->fieldPut("TPCEGNEV", Value("Demo Kft."));
    w->fieldPut("TPCIM", Value("1051 Budapest, Fő tér 1."));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }

  // The text of the n-th PDF once it is written and the thread reads again.
  std::string printed(const FunctionThreadRef& t, size_t n) {
    const auto files = [this] {
      std::lock_guard lock(m_);
      return pdfs_;
    };
    const bool ok = gui::test::pumpUntil([&] { return files().size() >= n && fs::exists(files()[n - 1]) && gui::test::readsInput(*t->task()); },
                                         30000);
    if (!ok) ADD_FAILURE() << "no letter " << n << ": " << onTop(t);
    return ok ? print::test::pdfText(files()[n - 1]).toStdString() : std::string();
  }

  // A new header through its form: today and site 1 proposed, a past deadline refused, the
  // provisional number shown; accepted with PgDn. The form of the first item, and in `items`
  // the item browse under it.
  std::shared_ptr<gui::Window> header(const FunctionThreadRef& t, const std::string& title) {
    auto form = top(t, title);
    if (!form) return ADD_FAILURE() << onTop(t), nullptr;
    EXPECT_EQ(shown(*form, 1), "1") << entries(*form);
    EXPECT_EQ(shown(*form, 3), "2025.03.10") << entries(*form);
    EXPECT_EQ(shown(*form, 2), "2025100001") << entries(*form);
    if (!testing::fill(t, *form, 6, "7") || !testing::fill(t, *form, 4, "Kiss Anna") || !testing::fill(t, *form, 7, "20250301")) return nullptr;
    gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000);
    EXPECT_EQ(focusedField(*form), 7) << entries(*form);
    EXPECT_NE(allTexts(*form).find("Alfa Kft."), std::string::npos) << allTexts(*form);
    if (!type(t, *form, 7, "20250320") || !testing::fill(t, *form, 8, "ÁT") || !testing::fill(t, *form, 10, "1")) return nullptr;
    if (!focusOn(t, *form, 11)) return nullptr;
    EXPECT_EQ(shown(*form, 2), "2025100001") << entries(*form);
    if (!testing::press(t, *form, key::PgDn)) return nullptr;
    // The new order's first row opens its form at once, over the item browse.
    auto itemForm = top(t, "tétel felvitele", form);
    if (!itemForm) return ADD_FAILURE() << onTop(t), nullptr;
    for (auto& w : gui::Window::windowsOf(*t->task()))
      if (w->isVisible() && w->title().find("tételei") != std::string::npos) items = w;
    if (!items) ADD_FAILURE() << "no item browse: " << onTop(t);
    return itemForm;
  }

  // One item typed into the item form on top: the article's price proposed, a quantity of 0
  // refused, then `qty`; the line's and the order's values shown; accepted with PgDn. The next
  // item's form.
  struct Item {
    std::string article, proposed, qty;
    std::vector<std::string> values;  // N, A, B of the line, SN, SA, SB of the order
  };
  std::shared_ptr<gui::Window> item(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& on, const Item& it) {
    gui::Window& form = *on;
    if (!type(t, form, 3, it.article) || !focusOn(t, form, 4)) return nullptr;
    EXPECT_EQ(shown(form, 5), it.proposed) << entries(form);
    if (!type(t, form, 4, "0")) return nullptr;
    gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000);
    EXPECT_EQ(focusedField(form), 4) << "a quantity of 0 let past: " << entries(form);
    if (!type(t, form, 4, it.qty) || !focusOn(t, form, 5)) return nullptr;
    const int at[] = {10, 12, 13, 14, 15, 16};
    for (size_t k = 0; k < it.values.size(); ++k) EXPECT_EQ(shown(form, at[k]), it.values[k]) << at[k] << ": " << entries(form);
    if (!testing::press(t, form, key::PgDn)) return nullptr;
    auto next = top(t, "tétel felvitele", on);
    if (!next) ADD_FAILURE() << onTop(t);
    return next;
  }

  std::shared_ptr<gui::Window> items;
  std::mutex m_;
  std::vector<std::string> pdfs_;
};

// A new supplier order from its menu row, three items under it with their proposed prices and
// running totals, printed as its letter into a PDF, stored as the forms showed it.
TEST_F(SupplierOrderAcceptance, ANewOrderWithItsItemsIsStoredAndPrintsAsItsLetter) {
  FunctionThreadRef t = desk_.fromMenu("Szállítói rendelés felvétele");
  ASSERT_TRUE(t);
  auto form = header(t, "Szállítói rendelésfej adatok felvitele");
  ASSERT_TRUE(form && items);
  EXPECT_NE(items->title().find("2025100001 számú rendelés tételei"), std::string::npos) << items->title();
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  EXPECT_EQ(shown(*form, 2), "1") << entries(*form);
  const Item typed[] = {
      {"123", "1000.00", "2", {"2000", "540", "2540", "2000", "540", "2540"}},
      {"456", "250.00", "4", {"1000", "270", "1270", "3000", "810", "3810"}},
      {"789", "20.00", "5", {"100", "27", "127", "3100", "837", "3937"}},
  };
  for (const Item& it : typed) {
    SCOPED_TRACE(it.article);
    form = item(t, form, it);
    ASSERT_TRUE(form);
  }
  // The fourth row's form left with Esc: the three items listed, the order's totals in the footers.
  EXPECT_EQ(shown(*form, 2), "4") << entries(*form);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "tételei", form)) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 3; })) << onTop(t);
  EXPECT_EQ(rowsOf(*grid, 4), (std::vector<std::string>{"1|123|2.00|1,000.00", "2|456|4.00|250.00", "3|789|5.00|20.00"}));
  // Value, VAT and gross with thousands and two decimals, in the cells as in their footers.
  EXPECT_EQ(rt::alltrim(grid->browse().footingText(6)), "3,100.00");
  EXPECT_EQ(rt::alltrim(grid->browse().footingText(9)), "837.00");
  EXPECT_EQ(rt::alltrim(grid->browse().footingText(10)), "3,937.00");
  std::vector<std::string> amounts;
  for (int c : {6, 9, 10}) amounts.emplace_back(rt::alltrim(grid->browse().cellText(1, c)));
  EXPECT_EQ(amounts, (std::vector<std::string>{"2,000.00", "540.00", "2,540.00"}));

  // Esc leaves the items; the print question answered yes: the letter into a PDF.
  gui::test::sendKey(grid, key::Esc);
  auto box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("A megrendelést kinyomtatja ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  const std::string letter = printed(t, 1);
  for (const char* part : {"Megrendelésünk száma : 2025100001", "Tét.Termék megnevezése", "ÁFA-val",
                           "Adóig.szám : 12345678-2-42", "Alfa Kft.", "Csavar", "Anya", "Alátét", "27 % ÁFA :", "Végösszeg :", "Budapest, 2025. március 10.",
                           "Köszönjük a gyors szállítást!"})
    EXPECT_TRUE(has(letter, part)) << part << "\n" << letter;
  // Rows 1 to 3 in their order with their nets; the VAT row's net is their sum, then its VAT and
  // gross; the grand total last.
  size_t at = 0;
  for (const char* part : {"1 Csavar", "2000,00", "2 Anya", "1000,00", "3 Alátét", "100,00", "27 % ÁFA : 3.100,- 837,- 3.937,-", "Végösszeg : 3.937,-"}) {
    const size_t found = squeezed(letter).find(part, at);
    EXPECT_NE(found, std::string::npos) << part << " after " << at << "\n" << letter;
    if (found != std::string::npos) at = found;
  }

  // The next new header's form is left with Esc, and the run ends.
  auto next = top(t, "Szállítói rendelésfej adatok felvitele", box);
  ASSERT_TRUE(next) << onTop(t);
  EXPECT_EQ(shown(*next, 2), "2025100002") << entries(*next);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  EXPECT_EQ(testing::readBack(dir_, "SRENDFEJ", "SRENDSZAM,STELEPKOD,SSZALLKOD,SRENDDAT,SUGYINT,SSZALLDAT,SFIZETMOD,SSZALLMOD"),
            std::vector<std::string>{"2025100001|1|7|2025-03-10|Kiss Anna|2025-03-20|ÁT|1"});
  EXPECT_EQ(testing::readBack(dir_, "SRENDTET", "STRENDSZAM,STTETSZ,STCIKKSZAM,STMENNY,STEGYSAR"),
            (std::vector<std::string>{"2025100001|1|123|2.0|1000.0", "2025100001|2|456|4.0|250.0", "2025100001|3|789|5.0|20.0"}));
}

// A request for quotation from its own menu row: its own counter, tables, question and letter.
TEST_F(SupplierOrderAcceptance, ARequestForQuotationIsStoredAndPrintsLikewise) {
  FunctionThreadRef t = desk_.fromMenu("Ajánlatkérés felvétele");
  ASSERT_TRUE(t);
  auto form = header(t, "Ajánlatfej adatok felvitele");
  ASSERT_TRUE(form && items);
  EXPECT_NE(items->title().find("2025100001 számú ajánlat tételei"), std::string::npos) << items->title();
  form = item(t, form, {"123", "1000.00", "3", {"3000", "810", "3810", "3000", "810", "3810"}});
  ASSERT_TRUE(form);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "tételei", form)) << onTop(t);
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(grid, key::Esc);
  auto box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Az ajánlatkérést kinyomtatja ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  const std::string letter = printed(t, 1);
  for (const char* part : {"Ajánlatkérésünk száma : 2025100001", "Tét.Termék megnevezése",
                           "Adóig.szám : 12345678-2-42", "Csavar", "27 % ÁFA :", "Végösszeg :", "Budapest, 2025. március 10.",
                           "Köszönjük a gyors szállítást!"})
    EXPECT_TRUE(has(letter, part)) << part << "\n" << letter;
  ASSERT_TRUE(top(t, "Ajánlatfej adatok felvitele", box)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(testing::readBack(dir_, "SRENDFJA", "SRENDSZAM,SSZALLKOD,SUGYINT,SSZALLDAT"), std::vector<std::string>{"2025100001|7|Kiss Anna|2025-03-20"});
  EXPECT_EQ(testing::readBack(dir_, "SRENDTTA", "STRENDSZAM,STTETSZ,STCIKKSZAM,STMENNY,STEGYSAR"),
            std::vector<std::string>{"2025100001|1|123|3.0|1000.0"});
  EXPECT_EQ(testing::readBack(dir_, "SRENDFEJ", "SRENDSZAM"), std::vector<std::string>{});
}

// The invoicing menu's supplier orders, made from an open customer-order item, open the made
// order in the supplier order header form.
TEST_F(SupplierOrderAcceptance, TheOrdersMadeFromCustomerOrdersOpenInTheHeaderForm) {
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(2025100050)}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 3))},
                                   {"RVEVOKOD", Value(7)}, {"RFIZETOKOD", Value(7)}, {"RFIZETMOD", Value("ÁT")}, {"RSZALLMOD", Value(1)}}});
  testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(2025100050)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("123")},
                                   {"RTMENNY", Value::number(5, 2)}, {"RTEGYSAR", Value::number(1500, 2)}, {"RTSZKOD", Value(7)}}});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Szállítói rendelések");
  ASSERT_TRUE(t);
  // The suppliers to order from: Alfa with its one item; taken as they stand.
  auto pick = top(t, "Rendelések a szállítók számára");
  ASSERT_TRUE(pick) << onTop(t);
  auto pickGrid = testing::gridOf(*pick);
  ASSERT_TRUE(pickGrid);
  EXPECT_EQ(rowsOf(*pickGrid, 3), std::vector<std::string>{"7 Alfa|1|5.00"});
  gui::test::sendKey(*t, key::Esc);
  auto box = top(t, "", pick);
  ASSERT_TRUE(box) << onTop(t);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  box = top(t, "", box);
  ASSERT_TRUE(box) << onTop(t);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  // The orders made: F5 opens the first in the header form, for change.
  auto review = top(t, "Rendelések áttekintése, módosítása", box);
  ASSERT_TRUE(review) << onTop(t);
  auto reviewGrid = testing::gridOf(*review);
  ASSERT_TRUE(reviewGrid);
  EXPECT_EQ(rowsOf(*reviewGrid, 3), std::vector<std::string>{"7 Alfa|2025100001|1"});
  gui::test::sendKey(*t, key::fn(5));
  auto form = top(t, "Szállítói rendelésfej adatok", review);
  ASSERT_TRUE(form) << onTop(t);
  EXPECT_EQ(shown(*form, 2), "2025100001") << entries(*form);
  EXPECT_EQ(shown(*form, 6), "7") << entries(*form);
  EXPECT_NE(allTexts(*form).find("Alfa Kft."), std::string::npos) << allTexts(*form);
  // The made order has no payment or delivery mode yet: given here, accepted, its items under it.
  ASSERT_TRUE(testing::fill(t, *form, 8, "ÁT"));
  ASSERT_TRUE(testing::fill(t, *form, 10, "1"));
  ASSERT_TRUE(focusOn(t, *form, 11));
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  items = top(t, "2025100001 számú rendelés tételei", form);
  ASSERT_TRUE(items) << onTop(t);
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_EQ(rowsOf(*grid, 4), std::vector<std::string>{"1|123|5.00|1,000.00"});
  gui::test::sendKey(grid, key::Esc);
  box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("A megrendelést kinyomtatja ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  ASSERT_TRUE(top(t, "Rendelések áttekintése", box)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(testing::readBack(dir_, "SRENDFEJ", "SRENDSZAM,SSZALLKOD,SFIZETMOD,SSZALLMOD"), std::vector<std::string>{"2025100001|7|ÁT|1"});
  EXPECT_EQ(testing::readBack(dir_, "SRENDTET", "STRENDSZAM,STTETSZ,STCIKKSZAM,STMENNY,STEGYSAR"),
            std::vector<std::string>{"2025100001|1|123|5.0|1000.0"});
}

}  // namespace
}  // namespace vab
