// What the customer order's form prints for the crates and the makers, and the recent prices it
// shows while an item is entered, over a data directory made by `vab --create-data` on 10 March
// 2025: order 2025100005 of partner 1 "Teszt Kft." (Szeged) holds article 123 "Csavar" × 2 at
// 1000 and article 456 "Anya" × 1.5. The order is opened from the menu as the clerk opens it, the
// keys are pressed in its item entry and item form, and the pages come out of a printer that
// writes a PDF file.
#include <gtest/gtest.h>

#include <QPrinter>

#include <memory>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"
#include "pdf_printer.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

rt::Date day(int m, int d) { return rt::Date::fromYmd(2025, m, d); }

std::vector<std::shared_ptr<entry::TdcXget>> fieldsOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class OrderAidsAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-order-aids", 2025, 3, 10);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // The installation's header table keeps the order value, written when the items are left.
    testing::makeCatalogueTable("RENDFEJ", (dir_ / "RENDFEJ.DBF").string(), {{"ROSSZERTEK", 'N', 12, 2}});
    openData();
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}, {"PCIM", Value("Szeged|6720|Fő tér 1.")}}});
    testing::seedFields("szallmod", {{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}},
                                  {{"ASZAM", Value("456")}, {"ANEV", Value("Anya")}, {"AMEE", Value("kg")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(500, 2)}}});
    testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(2025100005)}, {"RRENDDAT", Value(day(3, 7))},
                                     {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("ÁT")},
                                     {"RSZALLDAT", Value(day(3, 20))}, {"RSZALLMOD", Value(1)}}});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(2025100005)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("123")},
                                     {"RTMENNY", Value::number(2, 2)}, {"RTEGYSAR", Value::number(1000, 2)}},
                                    {{"RTRENDSZAM", Value::number(2025100005)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("456")},
                                     {"RTMENNY", Value::number(1.5, 2)}, {"RTEGYSAR", Value::number(500, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("SMSpool", Value(true));
    rt::publics::set("SMPRTIP_G", Value("Irodai"));
    keptProvider_ = printerProvider();
    setPrinterProvider(testing::pdfPrinter("Irodai", pdf()));
    desk_.open();
  }
  void restore() override { setPrinterProvider(keptProvider_); }
  std::string pdf() const { return (dir_ / "printed.pdf").string(); }

  // The print job under way finished: printed at once, or after the print/preview question
  // where the installation asks it. False when the thread stops reading meanwhile.
  static bool printed(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& back) {
    for (int i = 0; i < 10; ++i) {
      std::shared_ptr<gui::Window> w;
      if (!gui::test::pumpUntil([&] {
            w = gui::Window::topWindowOf(*t->task());
            return !t->running() || (w && w->isVisible() && gui::test::readsInput(*t->task()));
          }, 30000))
        return false;
      if (!t->running()) return false;
      if (w == back) return true;
      if (allTexts(*w).find("Visszalép") == std::string::npos) return false;
      if (!gui::test::answer(*t, "N")) return false;
    }
    return false;
  }

  // The order's item entry, opened from the conversions' order list.
  std::shared_ptr<gui::Window> itemsOfTheOrder(FunctionThreadRef& t, std::shared_ptr<gui::BrowseControl>& grid) {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> listGrid;
    t = listFromMenu("Vevői rendelések", "", list, listGrid);
    if (!t || !list || !listGrid) return nullptr;
    if (!gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 1; })) return nullptr;
    gui::test::sendKey(listGrid, key::Enter);
    auto items = top(t, "2025100005 számú rendelés tételei", list);
    if (!items) return nullptr;
    grid = testing::gridOf(*items);
    if (!grid || !gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2 && gui::test::readsInput(*t->task()); }))
      return nullptr;
    return items;
  }

  PrinterProvider keptProvider_;
};

// F12 in the order's item entry prints its production list: the ten-digit order number in
// full, the customer, every item with its quantity, in the order's sequence.
TEST_F(OrderAidsAcceptance, TheOrderFormPrintsItsProductionList) {
  FunctionThreadRef t;
  std::shared_ptr<gui::BrowseControl> grid;
  auto items = itemsOfTheOrder(t, grid);
  ASSERT_TRUE(items) << onTop(t);
  EXPECT_NE(allTexts(*items).find("Gyártási lista"), std::string::npos) << allTexts(*items);
  gui::test::sendKey(grid, key::fn(12));
  ASSERT_TRUE(printed(t, items)) << onTop(t);
  const std::string text = print::test::pdfText(pdf()).toStdString();
  for (const char* part : {"2025100005 sz. rendelés", "Teszt Kft.", "Csavar", "2.00", "Anya", "1.50"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("***"), std::string::npos) << text;
  EXPECT_LT(text.find("Csavar"), text.find("Anya")) << text;
  // The order form goes on: its items still listed, the header on its order.
  EXPECT_EQ(testing::rowsOf(*grid, 3), (std::vector<std::string>{"1|123|2.00", "2|456|1.50"}));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(top(t, "", items)) << onTop(t);
}

// F2 in the order's item entry: the crates of each type asked, then per type the copies dialog;
// tickets, or crate address labels when the dialog says so, each naming the order in full.
TEST_F(OrderAidsAcceptance, TheOrderFormPrintsItsCrateTicketsAndLabels) {
  struct Case {
    const char* labels;  // the copies dialog's "Ládacímkét nyomtat (I/N)"
    std::vector<const char*> printed;
  };
  const Case cases[] = {
      {"N", {"LÁDAJEGY", "Vevő:", "Szeged 6720 Fő tér 1.", "Rend.sz:2025100005", "Láda (piros) : 2/2"}},
      {"I", {"1", "Teszt", "Kft.", "Szeged", "6720", "Fő tér 1."}},
  };
  FunctionThreadRef t;
  std::shared_ptr<gui::BrowseControl> grid;
  auto items = itemsOfTheOrder(t, grid);
  ASSERT_TRUE(items) << onTop(t);
  EXPECT_NE(allTexts(*items).find("Ládajegyek"), std::string::npos) << allTexts(*items);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    std::filesystem::remove(pdf());
    gui::test::sendKey(grid, key::fn(2));
    auto crates = top(t, "Ládajegyek", items);
    ASSERT_TRUE(crates) << onTop(t);
    auto counts = fieldsOf(*crates);
    ASSERT_EQ(counts.size(), 5u) << onTop(t);
    // Two red crates, the second type.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return counts[0]->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKey(counts[0], key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return counts[1]->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKeys(counts[1], "2");
    gui::test::sendKey(counts[1], key::PgDn);
    auto copies = top(t, "Láda (piros) ládajegy példány", crates);
    ASSERT_TRUE(copies) << onTop(t);
    auto answer = fieldsOf(*copies);
    ASSERT_EQ(answer.size(), 2u) << onTop(t);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return answer[0]->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKey(answer[0], key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return answer[1]->hasFocus() && gui::test::readsInput(*t->task()); }));
    gui::test::sendKeys(answer[1], c.labels);
    gui::test::sendKey(answer[1], key::PgDn);
    // Two jobs, one per crate; the file holds the last.
    for (int job = 0; job < 2; ++job) ASSERT_TRUE(printed(t, items)) << job << ": " << onTop(t);
    const std::string text = print::test::pdfText(pdf()).toStdString();
    for (const char* part : c.printed) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("***"), std::string::npos) << text;
  }
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(top(t, "", items)) << onTop(t);
}

// F7 in the item form of an order being changed shows the prices the article last went to the
// order's payer at: the two newest invoices, newest first, then the orders; another partner's
// price is not among them, and the order form's header stays on its order: the order value
// written when the items are left goes to that order, not to the newer one looked up.
TEST_F(OrderAidsAcceptance, TheItemFormShowsTheRecentPricesOfItsArticleForThePayer) {
  const auto head = [](const char* number, int d, double payer) {
    return testing::FieldValues{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(day(3, d))}, {"FIZETOKOD", Value::number(payer)}};
  };
  testing::seedFields("szlafej", {head("251/0001", 1, 1), head("251/0002", 3, 2), head("251/0003", 4, 1), head("251/0004", 5, 1)});
  const auto line = [](const char* number, double price, double discount) {
    return testing::FieldValues{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("123")},
                                {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(price, 2)}, {"ARENGEDM", Value::number(discount, 1)}};
  };
  testing::seedFields("szlatet", {line("251/0001", 900, 0), line("251/0002", 999, 0), line("251/0003", 950, 0), line("251/0004", 980, 5)});
  // Three newer orders of the same payer: the three orders listed, the last one looked up is
  // not the order in the form.
  for (int n = 6; n <= 8; ++n) {
    testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(2025100000 + n)}, {"RRENDDAT", Value(day(3, n))},
                                     {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("ÁT")},
                                     {"RSZALLDAT", Value(day(3, 19 + n))}, {"RSZALLMOD", Value(1)}}});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(2025100000 + n)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("123")},
                                     {"RTMENNY", Value::number(1, 2)}, {"RTEGYSAR", Value::number(1000 + 10 * n, 2)}}});
  }
  table::workAreas().closeAll();
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> listGrid;
  FunctionThreadRef t = listFromMenu("Rendelések módosítása", "Rendelésfej", list, listGrid);
  ASSERT_TRUE(t && list && listGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 4; })) << onTop(t);
  ASSERT_TRUE(testing::cursorOnto(listGrid, "2025100005", key::Up)) << onTop(t);
  gui::test::sendKey(listGrid, key::Enter);
  auto form = top(t, "adatok", list);
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(testing::press(t, *form, key::PgDn)) << onTop(t);
  auto items = top(t, "2025100005 számú rendelés tételei", form);
  ASSERT_TRUE(items) << onTop(t);
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2 && gui::test::readsInput(*t->task()); })) << onTop(t);
  gui::test::sendKey(grid, key::Enter);
  auto itemForm = top(t, "", items);
  ASSERT_TRUE(itemForm) << onTop(t);
  const auto focused = [&] {
    std::shared_ptr<entry::TdcXget> at;
    gui::test::pumpUntil([&] {
      at = gui::test::readsInput(*t->task()) ? testing::entryOf(*itemForm, testing::focusedField(*itemForm)) : nullptr;
      return at != nullptr;
    }, 30000);
    return at;
  };
  auto entry = focused();
  ASSERT_TRUE(entry) << onTop(t);
  EXPECT_NE(allTexts(*itemForm).find("Utolsó árak"), std::string::npos) << allTexts(*itemForm);
  gui::test::sendKey(entry, key::fn(7));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return onTop(t).find("utolsó árai") != std::string::npos; })) << onTop(t);
  const std::string shown = onTop(t);
  const size_t newest = shown.find("980.00 Számla ( Eng: 5.0"), older = shown.find("950.00 Számla ( "),
               ordered = shown.find("1080.00 Rendelés ( 2025.03.27)"), third = shown.find("1060.00 Rendelés ( 2025.03.25)");
  EXPECT_NE(newest, std::string::npos) << shown;
  EXPECT_NE(older, std::string::npos) << shown;
  EXPECT_NE(ordered, std::string::npos) << shown;
  EXPECT_NE(third, std::string::npos) << shown;
  EXPECT_LT(newest, older) << shown;
  EXPECT_LT(older, ordered) << shown;
  EXPECT_LT(ordered, third) << shown;
  EXPECT_EQ(shown.find("1000.00 Rendelés"), std::string::npos) << "three orders at most: " << shown;
  EXPECT_EQ(shown.find("900.00"), std::string::npos) << "only the two newest invoices: " << shown;
  EXPECT_EQ(shown.find("999.00"), std::string::npos) << "another partner's price: " << shown;
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, key::Enter);
  entry = focused();
  ASSERT_TRUE(entry) << onTop(t);
  // Left without a change; the header form, accepted, writes its own order.
  gui::test::sendKey(entry, key::Esc);
  ASSERT_TRUE(top(t, "tételei", itemForm)) << onTop(t);
  gui::test::sendKey(grid, key::Esc);
  for (int i = 0; i < 6 && t->running(); ++i) {
    std::shared_ptr<gui::Window> w;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      w = gui::Window::topWindowOf(*t->task());
      return !t->running() || (w && w->isVisible() && gui::test::readsInput(*t->task()));
    }, 30000)) << onTop(t);
    if (!t->running() || w == list) break;
    if (allTexts(*w).find('?') != std::string::npos) ASSERT_TRUE(gui::test::answer(*t, "N")) << allTexts(*w);
    else gui::test::sendKey(*t, key::Esc);
  }
  const std::vector<std::string> stored = testing::readBack(dir_, "RENDFEJ", "RRENDSZAM,ROSSZERTEK");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_NE(stored[0], "2025100005|None") << "the order's value is written";
  EXPECT_EQ(std::vector<std::string>(stored.begin() + 1, stored.end()),
            (std::vector<std::string>{"2025100006|None", "2025100007|None", "2025100008|None"}));
}

}  // namespace
}  // namespace vab
