// The partner picker of a list's criteria window in the installation that shows a partner's name
// and address in one column: from the menu row of "Kimutatás az értékesítésről", over a data
// directory made by `vab --create-data`, Enter in the empty customer field opens the real picker,
// whose second column is "Név és cím" and reads each partner's name, town and street; without
// the installation the picker keeps the partner table's own columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "program/desk_test.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class PartnerPickerAcceptance : public testing::DeskTest {
 protected:
  void open(const char* firm) {
    begin("vab-accept-partnerpick", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(7001)}, {"PNEV", Value("Alfa Bt.")}, {"PCIM", Value("Veszprém|8200|Fő u. 1.")}},
                                    {{"PSZAM", Value(7002)}, {"PNEV", Value("Béta Kft.")}, {"PCIM", Value("Budapest|1111|Kő u. 2.")}}});
    table::workAreas().closeAll();
    // The installation is told by the firm's user name, as the start-up sets it.
    rt::publics::set("Felhnev", Value(firm));
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    desk_.open();
  }

  // The picker the clerk opens from the customer field: its grid, or null.
  std::shared_ptr<gui::BrowseControl> pickFromCustomerField(FunctionThreadRef& t, std::shared_ptr<gui::Window>& criteria) {
    t = desk_.fromMenu("Kimutatás az értékesítésről");
    if (!t) return nullptr;
    criteria = top(t, "Kimutatás az értékesítésről");
    if (!criteria) return nullptr;
    auto f = entriesOf(*criteria);
    // The site and the three dates (each from and to), then the customer code.
    if (f.size() < 9) return nullptr;
    f[8]->setFocus();
    if (!gui::test::pumpUntil([&] { return f[8]->hasFocus(); })) return nullptr;
    // An empty criterion is passed with Enter: a code the table lacks is refused with the code
    // error box, and the same code again opens the picker.
    gui::test::sendKeys(f[8], "9999");
    gui::test::sendKey(f[8], key::Enter);
    if (!top(t, "", criteria)) return nullptr;
    gui::test::sendKey(*t, key::Enter);
    if (!gui::test::pumpUntil([&] { return f[8]->hasFocus() && gui::test::readsInput(*t->task()); })) return nullptr;
    gui::test::sendKey(f[8], key::Enter);
    auto list = top(t, "", criteria);
    if (!list || !gui::test::pumpUntil([&] { return list->cargo.isObject(); })) return nullptr;
    return testing::gridOf(*list);
  }

  void leave(FunctionThreadRef& t) {
    for (int i = 0; i < 4 && t && t->running(); ++i) {
      gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running(); }, 1000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t)) << onTop(t);
  }

  // The rows' cells of column `col`, trimmed, each partner's row found by its code in column 1.
  static std::string cellOf(gui::Browse& b, const std::string& code, int col) {
    for (int r = 1; r <= b.filledRows(); ++r)
      if (std::string(rt::alltrim(b.cellText(r, 1))) == code) return std::string(rt::alltrim(b.cellText(r, col)));
    return "(no row " + code + ")";
  }
};

TEST_F(PartnerPickerAcceptance, TheNameAndAddressColumnReadsEachPartnersRow) {
  open("ZAFAT Kft.");
  FunctionThreadRef t;
  std::shared_ptr<gui::Window> criteria;
  auto grid = pickFromCustomerField(t, criteria);
  ASSERT_TRUE(grid) << onTop(t);
  gui::Browse& b = grid->browse();
  ASSERT_EQ(b.colCount(), 5);
  EXPECT_EQ(b.headingText(2), "Név és cím");
  EXPECT_EQ(cellOf(b, "7001", 2), "Alfa Bt.,  Veszprém, Fő u. 1.");
  EXPECT_EQ(cellOf(b, "7002", 2), "Béta Kft.,  Budapest, Kő u. 2.");
  leave(t);
}

TEST_F(PartnerPickerAcceptance, AnotherInstallationKeepsThePartnerTablesColumns) {
  open("Demo Kft.");
  FunctionThreadRef t;
  std::shared_ptr<gui::Window> criteria;
  auto grid = pickFromCustomerField(t, criteria);
  ASSERT_TRUE(grid) << onTop(t);
  gui::Browse& b = grid->browse();
  EXPECT_EQ(b.colCount(), 7);
  for (int c = 1; c <= b.colCount(); ++c) EXPECT_NE(b.headingText(c), "Név és cím") << c;
  EXPECT_EQ(cellOf(b, "7001", 2), "Alfa Bt.");
  leave(t);
}

}  // namespace
}  // namespace vab
