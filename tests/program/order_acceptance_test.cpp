// Customer orders and offers as the clerk meets them, over a data directory made by
// `vab --create-data`, on 10 March 2025 at site 1: the order header table keeps the order value
// (ROSSZERTEK), partner 1 "Teszt Kft." is domestic and pays by "ÁT", article 123 sells at 1000
// under VAT "27" with 10 in stock, and offer 1 of partner 1 is open with item 1 (456 × 1 at 500)
// still to deliver and item 2 delivered. The menu rows start the real header form, its checks,
// the offer pick and the item entry in function threads of the program, typed into and answered
// as the clerk would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::entryOf;
using testing::focusOn;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::shown;
using testing::top;
using testing::type;

rt::Date day(int m, int d) { return rt::Date::fromYmd(2025, m, d); }

// The push button of a window whose caption, without the spaces round it, is `caption`.
[[maybe_unused]] std::shared_ptr<gui::PushButton> button(gui::Window& w, const std::string& caption) {
  for (auto& c : gui::test::controls(w))
    if (auto b = std::dynamic_pointer_cast<gui::PushButton>(c); b && rt::alltrim(gui::test::textOf(*c)) == caption) return b;
  return nullptr;
}

using testing::rowsOf;

class OrderAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-order", 2025, 3, 10);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    // The installation's header table keeps the order value.
    testing::makeCatalogueTable("RENDFEJ", (dir_ / "RENDFEJ.DBF").string(), {{"ROSSZERTEK", 'N', 12, 2}});
    openData();
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}}});
    testing::seedFields("szallmod", {{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}},
                                  {{"ASZAM", Value("456")}, {"ANEV", Value("Anya")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(500, 2)}},
                                  {{"ASZAM", Value("789")}, {"ANEV", Value("Alátét")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(10, 2)}}});
    testing::seedFields("rendfeja", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(1)}, {"RRENDDAT", Value(day(3, 3))},
                                      {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("ÁT")}, {"RSZALLMOD", Value(1)}, {"RKESZ", Value(0)}}});
    testing::seedFields("rendteta", {{{"RTRENDSZAM", Value::number(1)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("456")},
                                      {"RTMENNY", Value::number(1, 2)}, {"RTEGYSAR", Value::number(500, 2)}},
                                     {{"RTRENDSZAM", Value::number(1)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("789")},
                                      {"RTMENNY", Value::number(3, 2)}, {"RTEGYSAR", Value::number(10, 2)}, {"RTSZME", Value::number(3, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    desk_.open();
  }

  // The stored orders and items as python3-dbf reads them.
  std::vector<std::string> orders() { return testing::readBack(dir_, "RENDFEJ", "RRENDSZAM,RVEVOKOD,RFIZETOKOD,RFIZETMOD,RAJSZAM,ROSSZERTEK"); }
  std::vector<std::string> orderItems() { return testing::readBack(dir_, "RENDTET", "RTRENDSZAM,RTTETSZ,RTCIKKSZAM,RTMENNY,RTEGYSAR"); }
};

// A new order from the menu row: the customer brings the payer and the payment mode, says that
// it has an open offer, and the form shows the provisional number.
TEST_F(OrderAcceptance, ANewOrderPicksTheOpenOfferAndIsStoredWithItsValue) {
  FunctionThreadRef t = desk_.fromMenu("Rendelés felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "adatok");
  ASSERT_TRUE(form) << onTop(t);
  EXPECT_EQ(shown(*form, 2), "2025100001") << entries(*form);
  ASSERT_TRUE(type(t, *form, 1, "1"));
  ASSERT_TRUE(type(t, *form, 6, "1"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
  std::string texts = allTexts(*form);
  EXPECT_NE(texts.find("Teszt Kft."), std::string::npos) << texts;
  EXPECT_NE(texts.find("Van ajánlata"), std::string::npos) << texts;
  EXPECT_EQ(shown(*form, 7), "1") << entries(*form);
  EXPECT_EQ(shown(*form, 9), "ÁT") << entries(*form);
  EXPECT_EQ(shown(*form, 2), "2025100001") << entries(*form);
  // The offer picked from the list of open offers: its open item only.
  ASSERT_TRUE(type(t, *form, 19, ""));
  auto pick = top(t, "", form);
  ASSERT_TRUE(pick) << onTop(t);
  texts = allTexts(*pick);
  EXPECT_NE(texts.find("Ajánlatfej"), std::string::npos) << texts;
  if (auto g = testing::gridOf(*pick)) gui::test::sendKey(g, key::Enter);
  else gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(focusOn(t, *form, 3));
  EXPECT_EQ(shown(*form, 19), "1") << entries(*form);
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  auto items = top(t, "", form);
  ASSERT_TRUE(items) << onTop(t);
  // The item entry below the header: the offer's open item taken over as item 1.
  EXPECT_NE(items->title().find("2025100001 számú rendelés tételei"), std::string::npos) << items->title();
  auto grid = testing::gridOf(*items);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; }));
  EXPECT_EQ(rowsOf(*grid, 3), std::vector<std::string>{"1|456|1.00"});
  // A new item: article 123, two of them.
  auto more = button(*items, "Bővít");
  ASSERT_TRUE(more) << allTexts(*items);
  more->click();
  auto itemForm = top(t, "", items);
  ASSERT_TRUE(itemForm) << onTop(t);
  EXPECT_EQ(shown(*itemForm, 2), "2");
  ASSERT_TRUE(type(t, *itemForm, 3, "123"));
  // The article offers its prices: the clerk takes the first, 1000.
  auto prices = top(t, "Árak", itemForm);
  ASSERT_TRUE(prices) << onTop(t);
  EXPECT_NE(allTexts(*prices).find("1000.00"), std::string::npos) << allTexts(*prices);
  if (auto g = testing::gridOf(*prices)) gui::test::sendKey(g, key::Enter);
  else gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(type(t, *itemForm, 4, "2"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
  // The item's values and the order's running totals with it, to the fillér.
  ASSERT_TRUE(focusOn(t, *itemForm, 5));
  EXPECT_EQ(shown(*itemForm, 5), "1000.00");
  EXPECT_EQ(shown(*itemForm, 14), "27");
  for (const auto& [field, value] : std::vector<std::pair<int, std::string>>{
           {13, "2,000.00"}, {15, "540.00"}, {16, "2,540.00"}, {17, "2,500.00"}, {18, "675.00"}, {19, "3,175.00"}})
    EXPECT_EQ(shown(*itemForm, field), value) << field << ": " << entries(*itemForm);
  ASSERT_TRUE(testing::press(t, *itemForm, key::PgDn));
  // The next item's form follows, its running totals with item 2; Esc leaves it, writing nothing.
  auto third = top(t, "tétel felvitele", itemForm);
  ASSERT_TRUE(third) << onTop(t);
  EXPECT_EQ(shown(*third, 2), "3");
  EXPECT_EQ(shown(*third, 19), "3,175.00");
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "tételei", third)) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << onTop(t);
  EXPECT_EQ(rowsOf(*grid, 3), (std::vector<std::string>{"1|456|1.00", "2|123|2.00"}));
  // Esc leaves the items; the print is declined; the next new order's form is left with Esc.
  gui::test::sendKey(grid, key::Esc);
  auto box = top(t, "", items);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Nyomtatás indítható ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  auto next = top(t, "adatok", box);
  ASSERT_TRUE(next) << onTop(t);
  // The counter stands past the stored order.
  EXPECT_EQ(shown(*next, 2), "2025100002") << entries(*next);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(orders(), std::vector<std::string>{"2025100001|1|1|ÁT|1|3175.0"});
  EXPECT_EQ(orderItems(), (std::vector<std::string>{"2025100001|1|456|1.0|500.0", "2025100001|2|123|2.0|1000.0"}));
  EXPECT_EQ(testing::readBack(dir_, "RENDFEJA", "RRENDSZAM,RKESZ"), std::vector<std::string>{"1|1"});

  // Listed with its customer and date.
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> listGrid;
  t = listFromMenu("Rendelések áttekintése", "Rendelésfej", list, listGrid);
  ASSERT_TRUE(t && list && listGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_EQ(rowsOf(*listGrid, 1), std::vector<std::string>{"2025100001"});
  EXPECT_EQ(rowsOf(*listGrid, 4), std::vector<std::string>{"2025100001|1|Teszt|2025.03.10"});
  gui::test::sendKey(listGrid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  // Deleted: the header form in delete mode, the item entry's question answered yes.
  t = listFromMenu("Rendelések törlése", "Rendelésfej", list, listGrid);
  ASSERT_TRUE(t && list && listGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return listGrid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(listGrid, key::Enter);
  box = top(t, "", list);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(allTexts(*box).find("Valóban törölni akarja ?"), std::string::npos) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(top(t, "Rendelésfej", box)) << onTop(t);
  gui::test::sendKey(listGrid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(orders(), std::vector<std::string>{"2025100001|1|1|ÁT|1|3175.0|*"});
  EXPECT_EQ(orderItems(), (std::vector<std::string>{"2025100001|1|456|1.0|500.0|*", "2025100001|2|123|2.0|1000.0|*"}));

  // The offers count from a counter of their own.
  t = desk_.fromMenu("Ajánlat felvétele");
  ASSERT_TRUE(t);
  auto offerForm = top(t, "adatok");
  ASSERT_TRUE(offerForm) << onTop(t);
  EXPECT_EQ(shown(*offerForm, 2), "2025100001") << entries(*offerForm);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

// The conversions' order list opens the real order form on Enter: the stored header and, below
// it, its items in view mode.
TEST_F(OrderAcceptance, TheConversionsOrderListOpensTheOrderForm) {
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(2025100005)}, {"RRENDDAT", Value(day(3, 7))},
                                   {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("ÁT")}, {"RSZALLMOD", Value(1)}}});
  testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(2025100005)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("123")},
                                   {"RTMENNY", Value::number(2, 2)}, {"RTEGYSAR", Value::number(1000, 2)}}});
  table::workAreas().closeAll();
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Vevői rendelések", "", list, grid);
  ASSERT_TRUE(t && list && grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(grid, key::Enter);
  auto items = top(t, "2025100005 számú rendelés tételei", list);
  ASSERT_TRUE(items) << onTop(t);
  auto itemGrid = testing::gridOf(*items);
  ASSERT_TRUE(itemGrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return itemGrid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_EQ(rowsOf(*itemGrid, 3), std::vector<std::string>{"1|123|2.00"});
  // The header form stands open above the list meanwhile.
  bool formOpen = false;
  for (auto& w : gui::Window::windowsOf(*t->task()))
    formOpen = formOpen || (w->isVisible() && w->title().find("Rendelésfej adatok") != std::string::npos);
  EXPECT_TRUE(formOpen) << onTop(t);
  gui::test::sendKey(itemGrid, key::Esc);
  ASSERT_TRUE(top(t, "", items)) << onTop(t);
}

// F6 on an order of the conversions' list: the invoice is made and opened in its header form,
// which offers the print when it is accepted; the conversion does not ask again.
TEST_F(OrderAcceptance, AnInvoiceMadeFromAnOrderOffersItsPrintOnce) {
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(2025100005)}, {"RRENDDAT", Value(day(3, 7))},
                                   {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("ÁT")}, {"RSZALLMOD", Value(1)}}});
  testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(2025100005)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("123")},
                                   {"RTMENNY", Value::number(2, 2)}, {"RTEGYSAR", Value::number(1000, 2)}}});
  table::workAreas().closeAll();
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Vevői rendelések", "", list, grid);
  ASSERT_TRUE(t && list && grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(grid, key::fn(6));
  // Every question answered (yes to the conversion, no to a print), the header form accepted
  // with PgDn, until the list reads again.
  std::vector<std::string> questions;
  int forms = 0;
  for (int i = 0; i < 12; ++i) {
    std::shared_ptr<gui::Window> w;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      w = gui::Window::topWindowOf(*t->task());
      return w && w->isVisible() && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    if (w == list) break;
    const std::string texts = allTexts(*w);
    if (!entryOf(*w, 1) && texts.find('?') != std::string::npos) {
      questions.push_back(texts);
      ASSERT_TRUE(gui::test::answer(*t, texts.find("készíthető ?") != std::string::npos ? "I" : "N")) << texts;
    } else {
      ++forms;
      ASSERT_TRUE(testing::press(t, *w, key::PgDn)) << texts;
    }
  }
  EXPECT_EQ(gui::Window::topWindowOf(*t->task()), list) << onTop(t);
  EXPECT_EQ(forms, 1);
  int printQuestions = 0;
  for (const std::string& q : questions)
    if (q.find("nyomtat") != std::string::npos) ++printQuestions;
  EXPECT_EQ(printQuestions, 1) << ::testing::PrintToString(questions);
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "CIKKSZAM,ELMENNY").size(), 1u);
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

}  // namespace
}  // namespace vab
