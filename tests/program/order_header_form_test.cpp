// The order header form as the clerk meets it in the program, over a data directory made by
// `vab --create-data`: the order list of the menu row "Vevői rendelések" opens the real form on
// Enter, with its real entries, number and texts. The item entry and the form texts of the
// order module's other parts are stand-ins of this test until they are part of the program.
#include <gtest/gtest.h>

#include <optional>

#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/orders/item_entry.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class OrderHeaderDesk : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-order-header", 2025, 3, 10);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("HU")}}});
    testing::seedFields("rendfej", {{{"RRENDSZAM", Value::number(2025100005)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)},
                                     {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 7))}, {"RTELEPKOD", Value(1)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    standIn("R_WMG", [](rt::Args a) {
      const std::string c = a[1].stringOr("");
      return Value(c == "2" ? "Megjegyzések" : c == "3" ? "Nemlétező azonosító" : "");
    });
    // The item entry runs below the header form, whose window stays open meanwhile: what the
    // form shows is read there.
    itemEntry.emplace(sales::orders::itemEntry(), [this](const sales::orders::ItemEntryArgs& a) {
      itemCalls.push_back({a.nRendSzam.numberOr(0), static_cast<double>(a.nJel)});
      if (auto w = gui::Window::topWindowOf(rt::currentTask())) {
        formTitle = w->title();
        formTexts = allTexts(*w);
      }
      return 1;
    });
    desk_.open();
  }
  std::optional<rt::Seam<int(const sales::orders::ItemEntryArgs&)>::Scope> itemEntry;
  std::vector<std::pair<double, double>> itemCalls;
  std::string formTitle, formTexts;
};

TEST_F(OrderHeaderDesk, EnterInTheOrderListOpensTheOrderFormForViewing) {
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Vevői rendelések", "Rendelésfej", list, grid);
  ASSERT_TRUE(grid);
  gui::test::sendKey(grid, key::Enter);
  // Viewed: the form shows the stored header, then the item entry runs in view mode.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !itemCalls.empty(); }, 30000)) << onTop(t);
  EXPECT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{2025100005, 4}}));
  EXPECT_NE(formTitle.find("Rendelésfej adatok"), std::string::npos) << formTitle;
  // In view mode the values stand in boxes: the labels in form order, the number last.
  size_t at = 0;
  for (const char* label : {"Telephely", "Vevő kódja", "Ajánlatszám", "Rendelés kelte", "Vevő ügyintéző", "Vevő hivatk.száma",
                            "Szállítási határidő", "Fizető cég kódja", "Fizetési mód", "Paritás", "Szállítási mód", "Szerz.feltételek",
                            "Megjegyzés", "Rendelésszám|2025100005"}) {
    const size_t found = formTexts.find(label, at);
    EXPECT_NE(found, std::string::npos) << label << " in " << formTexts;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(formTexts.find("Teszt Kft."), std::string::npos) << formTexts;
  // Back in the list, the form closed.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top(t, "Rendelésfej") == list; }, 30000)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
}

}  // namespace
}  // namespace vab
