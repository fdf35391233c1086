// The VAT list as the clerk meets it, over a data directory made by `vab --create-data` with the
// finance part present and the rates 27 % and 0 %: one stored sales invoice of 600000 Ft at 27 % and 200 Ft tax-free.
// "ÁFA lista" opens the list generator's real criteria window; PgDn accepts it empty, "S" orders
// by invoice number, "Képernyőre" opens the real browse, which shows the invoice's totals and its
// 27 % base and VAT; Esc, Esc and "N" to the report question leave no work table behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class VatListAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-vat-list", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm());
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")},
                                     {"PADO", Value("12345678-2-41")}}});
    const rt::Date day = rt::Date::fromYmd(2024, 2, 12);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("SZ-1")}, {"SZALLDAT", Value(day)}, {"SZAMLDAT", Value(day)},
                                     {"FIZHAT", Value(day)}, {"VEVOKOD", Value(7, 0)}, {"FIZETOKOD", Value(7, 0)},
                                     {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value::number(762200, 2)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("SZ-1")}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(1, 2)},
                                     {"ELEGYSAR", Value::number(600000, 2)}, {"SZTAFA", Value("27")}},
                                    {{"SZAMLSZM", Value("SZ-1")}, {"CIKKSZAM", Value("A2")}, {"ELMENNY", Value::number(1, 2)},
                                     {"ELEGYSAR", Value::number(200, 2)}, {"SZTAFA", Value(" 0")}}});
    testing::seedFields("fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}},
                                 {{"FAKOD", Value(" 0")}, {"FASZAZ", Value::number(0, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    desk_.open();
  }

  std::vector<std::string> workFilesLeft() {
    std::vector<std::string> left;
    for (const fs::path& d : {dir_, dir_ / "WORK"}) {
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d))
        if (rt::upper(e.path().filename().string()).starts_with("WD")) left.push_back(e.path().filename().string());
    }
    return left;
  }
};

TEST_F(VatListAcceptance, TheListShowsTheInvoicesTwentySevenPercentBaseAndVat) {
  std::vector<std::string> headings, cells;
  FunctionThreadRef t = desk_.fromMenu("ÁFA lista");
  ASSERT_TRUE(t);
  [&] {
    auto form = nextReading(t, nullptr);
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::hasSqueezed(allTexts(*form), "Vevői ÁFA lista")) << allTexts(*form);
    gui::test::sendKey(*t, key::PgDn);
    ASSERT_NO_FATAL_FAILURE(answer(t, form, "Rendezettség", "S"));
    auto choice = top(t, "Válasszon");
    ASSERT_TRUE(choice) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
    auto list = top(t, "számla ÁFA lista", choice);
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    gui::Browse& b = grid->browse();
    ASSERT_EQ(b.filledRows(), 1);
    for (int c = 1; c <= b.colCount(); ++c) {
      headings.push_back(b.getColumn(c)->heading);
      cells.emplace_back(rt::alltrim(b.cellText(1, c)));
    }
  }();
  leave(t);
  auto at = [&](const std::string& heading) {
    for (size_t i = 0; i < headings.size(); ++i)
      if (headings[i] == heading || headings[i] == heading + ";") return cells[i];
    std::string all;
    for (const auto& h : headings) all += "[" + h + "]";
    ADD_FAILURE() << "no column " << heading << " in " << all;
    return std::string();
  };
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells[0], "SZ-1");
  EXPECT_EQ(testing::shownNumber(at("Összes;adóalap")), 600200);
  EXPECT_EQ(testing::shownNumber(at("Összes;    adó")), 162000);
  EXPECT_EQ(testing::shownNumber(at("Számla;összege")), 762200);
  EXPECT_EQ(testing::shownNumber(at("27 % alap")), 600000);
  EXPECT_EQ(testing::shownNumber(at("27 % adó")), 162000);
  EXPECT_EQ(testing::shownNumber(at(" 0 % alap")), 200);
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
}

}  // namespace
}  // namespace vab
