// Exchange rates, movement vouchers and the material balance as the clerk meets them, over a data
// directory made by `vab --create-data` on Monday 4 March 2019 at site 1, with the forint-rate
// tables of an installation that keeps dated rates: the currency list DEVIZA0 (EUR), the dated
// DEVIZA in its four-field layout and its work copy DEVIZAW. The rates are entered from their
// menu row and an EUR invoice header takes them; a transfer of 5 of article A at 100 from
// warehouse 1 to 2 is entered from its menu row and its voucher printed into a PDF, then again
// from the movement list; the material balance in value, the article's turnover card and the
// fold into the opening stock run from theirs. Every window is the program's own, offscreen;
// python3-dbf reads the tables back and pdftotext the vouchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/currencies/bank_lookup.h"
#include "master/currencies/rate_tables.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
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

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

class CurrencyVoucherAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-cur-voucher", 2019, 3, 4);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // The forint-rate tables: the dated DEVIZA takes the place of the plain currency list.
    table::createTable((dir_ / "DEVIZA0.DBF").string(), {{"DEVKOD0", 'C', 3, 0}, {"DEV0NEV", 'C', 20, 0}, {"DEV0EGYS", 'N', 5, 0}});
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n == "DEVIZA.DBF" || n.starts_with("DEV_KOD.")) fs::remove(e.path());
    }
    const std::vector<table::FieldDef> dated{{"DEVKOD", 'C', 3, 0}, {"DEVDAT", 'D', 8, 0}, {"DEVVETEL", 'N', 12, 4}, {"DEVELAD", 'N', 12, 4}};
    table::createTable((dir_ / "DEVIZA.DBF").string(), dated);
    table::createTable((dir_ / "DEVIZAW.DBF").string(), dated);
    // Invoices in foreign currencies: the header asks the currency and its rate.
    std::ofstream(dir_ / "DEVIZAS.TXT", std::ios::binary) << "";
    // The rate model is settled once per run: this test's run starts afresh.
    currencies::currencies_detail::resetForTests();
    currencies::currencies_detail::resetLookupForTests();
    openData();
    ASSERT_EQ(rt::callFunction("DEVTIP").numberOr(-1), 1);
    testing::seedFields("deviza0", {{{"DEVKOD0", Value("EUR")}, {"DEV0NEV", Value("Euró")}, {"DEV0EGYS", Value(1)}}});
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(1)}, {"MOZGNEV", Value("Átvezetés")}, {"MOZGJELL", Value("˝")}}});
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AELSZAR", Value::number(100, 2)}, {"AAR1", Value::number(150, 2)}, {"AKESZLKEZ", Value("0")}}});
    testing::seedFields("fizmod", {{{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(30)}, {"PNEV", Value("Ausland GmbH")}, {"PRNEV", Value("Ausland")}, {"PORSZ", Value("D  ")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("lEv2000", Value(true));
    desk_.open();
  }
  void restore() override {
    setSaveDialog({});
    currencies::currencies_detail::resetForTests();
    currencies::currencies_detail::resetLookupForTests();
  }



  // A date entry of a small window (the `n`th entry field, from 0) typed over as yyyymmdd.
  static bool typeOver(const FunctionThreadRef& t, gui::Window& w, size_t n, const std::string& text, int leaveKey = key::Enter) {
    auto fields = gui::test::controls(w, gui::ControlKind::EntryField);
    if (fields.size() <= n) {
      ADD_FAILURE() << "no entry " << n << ": " << allTexts(w);
      return false;
    }
    if (!gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000)) {
      ADD_FAILURE() << "entry " << n << " not reading: " << onTop(t);
      return false;
    }
    gui::test::pumpUntil([&] { return fields[n]->hasFocus(); }, 3000);
    const auto send = [&](int k) { gui::test::sendKey(fields[n], k); };
    send(key::Home);
    auto x = std::dynamic_pointer_cast<entry::TdcXget>(fields[n]);
    for (size_t k = x ? x->getEditBuffer().size() : 10; k > 0; --k) send(key::Del);
    for (const char c : text) send(static_cast<unsigned char>(c));
    send(leaveKey);
    return true;
  }

  // The rows of a list once `rows` are filled, cells joined by "|".
  static std::vector<std::string> rowsWhenFilled(gui::BrowseControl& grid, int rows, int columns) {
    gui::test::pumpUntil([&] { return grid.browse().filledRows() >= rows; }, 30000);
    return testing::rowsOf(grid, columns);
  }

  // "Anyagmérleg anyagonként értékben" for 2019.03.01-04, every row kept, no column per kind:
  // the rows of the balance, cells joined by "|".
  std::vector<std::string> balanceRows() {
    std::vector<std::string> out;
    FunctionThreadRef t = desk_.fromMenu("Anyagmérleg anyagonként értékben");
    if (!t) return {"no thread"};
    auto form = top(t, "Anyagmérleg anyagonként értékben");
    if (!form) return {"no criteria: " + onTop(t)};
    // Both warehouses, 1 to 2.
    if (!typeOver(t, *form, 0, "20190301") || !typeOver(t, *form, 1, "20190304") || !typeOver(t, *form, 6, "1") ||
        !typeOver(t, *form, 7, "2", key::PgDn))
      return {"no criteria: " + allTexts(*form)};
    std::shared_ptr<gui::Window> w = form;
    for (int i = 0; i < 6; ++i) {
      auto next = top(t, "", w);
      if (!next) return {"nothing after: " + allTexts(*w) + " | " + onTop(t)};
      w = next;
      const std::string text = allTexts(*w);
      if (has(text, "Mozgásnemenkénti listát kér ?")) gui::test::answer(*t, "N");
      else if (has(text, "A 0 sorokat is kéri ?")) gui::test::answer(*t, "I");
      else if (w->title() == "Lista oszlopok kiválasztása") gui::test::sendKey(*t, key::Esc);
      else if (testing::gridOf(*w) && w->title() != "Telephely") break;
      else return {"unexpected: " + text + " after " + allTexts(*form) + " " + entries(*form)};
    }
    auto grid = testing::gridOf(*w);
    if (!grid) return {"no grid: " + onTop(t)};
    out.push_back(w->title());
    const int columns = grid->browse().colCount();
    for (const std::string& r : rowsWhenFilled(*grid, 2, columns)) out.push_back(r);
    leave(t);
    return out;
  }

  // "Készlet adat áttekintése" of `warehouse`, F6 on article A, the period from 2019.03.05: the
  // quantity and value of the card's opening line ("Nyitókészl").
  std::string cardOpening(int warehouse) {
    FunctionThreadRef t = desk_.fromMenu("Készlet adat áttekintése");
    if (!t) return "no thread";
    std::string result = "not reached";
    [&] {
      auto choice = top(t, "Készlet adat áttekintése");
      if (!choice) { result = "no selection: " + onTop(t); return; }
      if (!typeOver(t, *choice, 0, std::to_string(warehouse), key::PgDn)) { result = "no selection entries"; return; }
      auto list = top(t, "", choice);
      auto grid = list ? testing::gridOf(*list) : nullptr;
      if (!grid) { result = "no stock list: " + onTop(t); return; }
      gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 1; }, 30000);
      if (!testing::cursorOnto(grid, "A", key::Up)) { result = "no row of A"; return; }
      gui::test::waitReading(*t, 20000);
      gui::test::sendKey(grid, key::fn(6));
      auto period = top(t, "", list);
      if (!period) { result = "no period: " + onTop(t); return; }
      if (!typeOver(t, *period, 0, "20190305") || !typeOver(t, *period, 1, "20190331", key::PgDn)) { result = "no dates: " + allTexts(*period); return; }
      auto card = top(t, "áru forgalma", period);
      if (!card) { result = "no card: " + onTop(t); return; }
      const std::string texts = allTexts(*card);
      if (has(texts, "nem érhető el")) { result = "says: " + texts; return; }
      auto cg = testing::gridOf(*card);
      if (!cg) { result = "no card grid: " + texts; return; }
      const auto rows = rowsWhenFilled(*cg, 1, cg->browse().colCount());
      result = "no opening line: " + ::testing::PrintToString(rows);
      for (const std::string& r : rows)
        if (r.find("Nyitókészl") != std::string::npos) result = r;
    }();
    leave(t);
    return result;
  }

};

// The transfer entered and printed, printed again from the list, the balance in value, the
// turnover card's opening line, the fold and the stock rebuild.
TEST_F(CurrencyVoucherAcceptance, TransferVoucherBalanceCardAndFold) {
  printIntoPdf("voucher");
  // "Árumozgás felvétele": 5 of A from warehouse 1 to 2 at its settlement price 100; A has no
  // stock in 1, the clerk takes the negative stock.
  {
    FunctionThreadRef t = desk_.fromMenu("Árumozgás felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "");
    ASSERT_TRUE(form) << onTop(t);
    for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{2, "1"}, {3, "1"}, {4, "2"}, {6, "A"}, {7, "5"}})
      ASSERT_TRUE(testing::fill(t, *form, field, text)) << field;
    auto stockBox = top(t, "", form);
    ASSERT_TRUE(stockBox) << onTop(t);
    EXPECT_TRUE(has(allTexts(*stockBox), "Nincs raktáron a kért anyag !")) << allTexts(*stockBox);
    ASSERT_TRUE(gui::test::answer(*t, "I"));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::shown(*form, 8) == "100.00"; }, 30000)) << entries(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
      auto box = top(t, "", form);
      ASSERT_TRUE(box) << onTop(t);
      const std::string text = allTexts(*box);
      seen.push_back(text);
      if (has(text, "Nincs raktáron")) {
        gui::test::answer(*t, "I");
      } else if (has(text, "Bizonylatot nyomtat ?")) {
        gui::test::answer(*t, "I");
        break;
      } else {
        FAIL() << text;
      }
      gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != box; }, 20000);
    }
    const std::string text = pdfTextOf(1);
    for (const char* part : {"  S z á l l í t ó", "Demo Kft.", "Csavar", "Netto érték", "Brutto érték", "Azaz"})
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    leave(t);
  }
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM,FMOZGAS,FKIRAKTAR,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR"),
            std::vector<std::string>{"1|1|1|2|2019-03-04|A|5.0|100.0"});

  // "Árumozgás áttekintése": F5 on the movement prints its voucher too.
  {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Árumozgás áttekintése", "", list, grid);
    ASSERT_TRUE(t && list && grid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(grid, key::fn(5));
    const std::string text = pdfTextOf(2);
    for (const char* part : {"  S z á l l í t ó", "Csavar", "Netto érték", "Brutto érték", "Azaz"})
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    leave(t);
  }

  // "Anyagmérleg anyagonként értékben" for March 1 to 4, one row per article and warehouse.
  const std::vector<std::string> balance = balanceRows();
  // Code, name, unit, warehouse (site 1 has no name), opening, increase, decrease, closing.
  EXPECT_EQ(balance, (std::vector<std::string>{"Cikkszám szerinti anyagmérleg értékben\u00a0Dátum : 2019.03.01 - 2019.03.04\u00a0Telephely : 1 - 2",
                                               "A|Csavar||db||0.00|0.00|-500.00|-500.00", "A|Csavar||db|Bolt|0.00|500.00|0.00|500.00"}));
  // The turnover card from March 5 opens with what the balance closes with.
  EXPECT_EQ(cardOpening(1), "1|2019.03.05|||-5.000|Nyitókészl|-5.000|100.00|-500.00|-5.000|-500.00");
  EXPECT_EQ(cardOpening(2), "2|2019.03.05|||5.000|Nyitókészl|5.000|100.00|500.00|5.000|500.00");
  const std::vector<std::string> stock{"1|A|0.0|0.0|None|None|5.0|500.0", "2|A|None|None|5.0|500.0|None|None"};

  // "Nyitókészletbe halmozás" up to March 4: the turnover goes into the opening stock dated March 5.
  {
    FunctionThreadRef t = desk_.fromMenu("Nyitókészletbe halmozás");
    ASSERT_TRUE(t);
    auto ask = top(t, "Nyitókészletbe halmozás");
    ASSERT_TRUE(ask) << onTop(t);
    ASSERT_TRUE(typeOver(t, *ask, 0, "20190304"));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    EXPECT_TRUE(has(allTexts(*ask), "2019.03.04")) << allTexts(*ask);
    ASSERT_TRUE(typeOver(t, *ask, 0, "20190304", key::PgDn));
    auto question = top(t, "", ask);
    ASSERT_TRUE(question) << onTop(t);
    EXPECT_TRUE(has(allTexts(*question), "-ig a nyitókészletbe kerül.")) << allTexts(*question);
    ASSERT_TRUE(gui::test::answer(*t, "I"));
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
    table::workAreas().closeAll();
  }
  const std::vector<std::string> folded{"1|A|2019-03-05|-5.0|-500.0|0.0|0.0|0.0|0.0", "2|A|2019-03-05|5.0|500.0|0.0|0.0|0.0|0.0"};
  const char* const stockFields = "RAKSZAM,RASZAM,RNYITODAT,RNYITOKM,RNYITOKE,RNOVEKM,RNOVEKE,RCSOKKM,RCSOKKE";
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", stockFields), folded);
  EXPECT_EQ(cardOpening(1), "1|2019.03.05|||-5.000|Nyitókészl|-5.000|100.00|-500.00|-5.000|-500.00");
  EXPECT_EQ(cardOpening(2), "2|2019.03.05|||5.000|Nyitókészl|5.000|100.00|500.00|5.000|500.00");
  // "Készletregenerálás" rebuilds the same stock; the card still agrees.
  {
    FunctionThreadRef t = desk_.fromMenu("Készletregenerálás");
    ASSERT_TRUE(t);
    for (int i = 0; i < 6 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 30000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : "";
      if (has(shown, "?")) gui::test::answer(*t, "I");
      else gui::test::sendKey(*t, key::Enter);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 30000);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
    table::workAreas().closeAll();
  }
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", stockFields), folded);
  EXPECT_EQ(cardOpening(1), "1|2019.03.05|||-5.000|Nyitókészl|-5.000|100.00|-500.00|-5.000|-500.00");
  EXPECT_EQ(cardOpening(2), "2|2019.03.05|||5.000|Nyitókészl|5.000|100.00|500.00|5.000|500.00");
  // The balance's work tables are gone from the work directory.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    const std::string n = rt::upper(e.path().filename().string());
    EXPECT_FALSE(n.starts_with("WS") || n.starts_with("WD") || n.starts_with("WC")) << e.path();
  }
}

// "Árfolyamok rögzítése" on a Monday proposes the Friday before; the rates of Friday and of
// Sunday are entered on the rate screen; an EUR invoice dated Monday takes Sunday's buying rate,
// and a rate the clerk typed stays.
TEST_F(CurrencyVoucherAcceptance, RatesEnteredAndTakenByAnInvoiceHeader) {
  {
    FunctionThreadRef t = desk_.fromMenu("Árfolyamok rögzítése");
    ASSERT_TRUE(t);
    auto ask = top(t, "Dátum bekérés");
    ASSERT_TRUE(ask) << onTop(t);
    auto fields = gui::test::controls(*ask, gui::ControlKind::EntryField);
    ASSERT_FALSE(fields.empty()) << allTexts(*ask);
    auto date = std::dynamic_pointer_cast<entry::TdcXget>(fields[0]);
    ASSERT_TRUE(date);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    EXPECT_EQ(date->getEditBuffer(), "2019.03.01");
    // Friday's rates, then Sunday's: neither day has rates yet, the screen asks first.
    const struct {
      const char* typed;
      const char* day;
      const char* buy;
      const char* sell;
    } days[] = {{"", "2019.03.01", "379", "389"}, {"20190303", "2019.03.03", "380,1234", "390"}};
    for (const auto& d : days) {
      if (*d.typed) {
        ASSERT_TRUE(typeOver(t, *ask, 0, d.typed, key::PgDn));
      } else {
        ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
        gui::test::sendKey(fields[0], key::PgDn);
      }
      auto question = top(t, "", ask);
      ASSERT_TRUE(question) << onTop(t);
      EXPECT_TRUE(has(allTexts(*question), "Folytatja új tábla megadásával ?")) << allTexts(*question);
      ASSERT_TRUE(gui::test::answer(*t, "I"));
      auto rates = top(t, std::string("megadása (") + d.day + ")", question);
      ASSERT_TRUE(rates) << onTop(t);
      auto grid = testing::gridOf(*rates);
      ASSERT_TRUE(grid);
      const auto rows = rowsWhenFilled(*grid, 1, 2);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0], "EUR|Euró");
      ASSERT_TRUE(gui::test::waitReading(*t, 20000));
      gui::test::sendKey(grid, key::Enter);
      auto record = top(t, "", rates);
      ASSERT_TRUE(record) << onTop(t);
      ASSERT_TRUE(testing::fill(t, *record, 3, d.buy));
      ASSERT_TRUE(testing::fill(t, *record, 4, d.sell));
      ASSERT_TRUE(testing::press(t, *record, key::PgDn));
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == rates && gui::test::readsInput(*t->task()); }, 30000))
          << onTop(t);
      gui::test::sendKey(grid, key::Esc);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == ask && gui::test::readsInput(*t->task()); }, 30000))
          << onTop(t);
    }
    leave(t);
  }
  EXPECT_EQ(testing::readBack(dir_, "DEVIZA", "DEVKOD,DEVDAT,DEVVETEL,DEVELAD"),
            (std::vector<std::string>{"EUR|2019-03-01|379.0|389.0", "EUR|2019-03-03|380.1234|390.0"}));
  EXPECT_EQ(testing::readBack(dir_, "DEVIZAW", "DEVKOD"), std::vector<std::string>{}) << "the work copy is emptied";

  // "Számla felvétele" for the foreign customer 30 in EUR, dated Monday: the rate field gets
  // Sunday's buying rate to 5 decimals; typed over, it keeps the clerk's rate.
  {
    FunctionThreadRef t = desk_.fromMenu("Számla felvétele");
    ASSERT_TRUE(t);
    auto form = top(t, "Számla fejléc adatok");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *form, 5, "30"));
    ASSERT_TRUE(testing::fill(t, *form, 10, "KP"));
    ASSERT_TRUE(testing::fill(t, *form, 2, "20190304"));
    ASSERT_TRUE(testing::fill(t, *form, 19, "EUR"));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::focusedField(*form) == 20 && gui::test::readsInput(*t->task()); }, 30000))
        << entries(*form);
    EXPECT_EQ(std::string(rt::alltrim(testing::shown(*form, 20))), "380.12340") << entries(*form);
    ASSERT_TRUE(testing::fill(t, *form, 20, "400,50000"));
    ASSERT_TRUE(testing::fill(t, *form, 19, "EUR"));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::focusedField(*form) == 20 && gui::test::readsInput(*t->task()); }, 30000))
        << entries(*form);
    EXPECT_EQ(std::string(rt::alltrim(testing::shown(*form, 20))), "400.50000") << entries(*form);
    leave(t);
  }
}

}  // namespace
}  // namespace vab
