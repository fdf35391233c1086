// The late payers' list as the clerk meets it, over a data directory made by `vab --create-data`
// on Monday 4 March 2024 with the finance part present ("PENZUGY.TXT"): two payers of one short
// name ("Vevő", codes 7 and 8) and four sales invoices. "Késedelmes fizetők listája" opens its
// real form, PgDn accepts it empty and the real browse lists the invoices settled after their
// due date: the one paid on the first working day after a Saturday due date is not among them;
// the namesakes' invoices come one under the other, each with its days late. Esc leaves no work
// table behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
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

class DkesLatePayersAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-late-payers", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm({{"SMPBizKell", Value(false)}}));
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}},
                                    {{"PSZAM", Value(8)}, {"PNEV", Value("Vevő Bt.")}, {"PRNEV", Value("Vevő")}}});
    // Due Saturday 10 February (moved to Monday 12th), paid on the 12th: counted from the 11th.
    invoice("SZ-1", 7, rt::Date::fromYmd(2024, 2, 10), rt::Date::fromYmd(2024, 2, 12));
    invoice("SZ-2", 7, rt::Date::fromYmd(2024, 2, 12), rt::Date::fromYmd(2024, 2, 20));  // 7 days
    invoice("SZ-3", 8, rt::Date::fromYmd(2024, 2, 12), rt::Date::fromYmd(2024, 2, 15));  // 2 days
    invoice("SZ-4", 8, rt::Date::fromYmd(2024, 2, 12), rt::Date(), 2);                    // still open
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    desk_.open();
  }

  void invoice(const char* number, int payer, rt::Date due, rt::Date settled, int state = 6) {
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(due)}, {"SZAMLDAT", Value(due)},
                                     {"FIZHAT", Value(due)}, {"VEVOKOD", Value(payer, 0)}, {"FIZETOKOD", Value(payer, 0)},
                                     {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value::number(1000, 2)}, {"LKESZ", Value(state)},
                                     {"PUTELJDAT", Value(settled)}}});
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

TEST_F(DkesLatePayersAcceptance, TheFormAcceptedEmptyListsTheLateInvoicesByPayer) {
  if (!rt::findFunction("KORRFH")) GTEST_SKIP() << "the working-day corrections are not in this build";
  std::vector<std::string> rows;
  FunctionThreadRef t = desk_.fromMenu("Késedelmes fizetők listája");
  ASSERT_TRUE(t);
  [&] {
    auto form = nextReading(t, nullptr);
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::hasSqueezed(allTexts(*form), "Fizetési határidők")) << allTexts(*form);
    gui::test::sendKey(*t, key::PgDn);
    auto list = top(t, "Késedelmes fizetők listája", form);
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    rows = testing::rowsOf(*grid, 5);
  }();
  leave(t);
  // Payer, number, due date, settlement date, days late.
  EXPECT_EQ(rows, (std::vector<std::string>{"Vevő|SZ-2|2024.02.12|2024.02.20|7", "Vevő|SZ-3|2024.02.12|2024.02.15|2"}));
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
}

}  // namespace
}  // namespace vab
