// The expected cash flow as the clerk meets it, over a data directory made by `vab --create-data`
// on Monday 4 March 2024 with the finance part present ("PENZUGY.TXT"): three payers owe overdue
// invoices, two invoices and a credit note fall due later. From its menu row the list opens with
// the overdue sum in "Kintlévőség", the credit note on its day's expense side; F4 on a day lists
// that day's invoices, Enter in it opens the invoice, and when the list is left no detail work
// table is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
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

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

rt::Date march(int d) { return rt::Date::fromYmd(2024, 3, d); }
rt::Date february(int d) { return rt::Date::fromYmd(2024, 2, d); }

class DflowCashFlowDesk : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-cash-flow", 2024, 3, 4);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    openData();
    rt::publics::set("lPenzugy", Value(true));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    auto invoice = [](const char* number, int payer, const rt::Date& due, double gross, const char* ref = "") {
      return testing::FieldValues{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(february(1))}, {"SZAMLDAT", Value(february(1))},
                                  {"FIZHAT", Value(due)},       {"VEVOKOD", Value(payer)},         {"FIZETOKOD", Value(payer)},
                                  {"VRENDSZAM", Value(ref)},    {"FIZETMOD", Value("AT")},         {"SZOSSZEG", Value::number(gross, 2)},
                                  {"LKESZ", Value(2)}};
    };
    testing::seedFields("szlafej", {invoice("A/1", 1, february(10), 12000), invoice("A/2", 2, february(20), 3500.5),
                                    invoice("A/3", 3, march(1), 800), invoice("A/4", 1, march(8), 20000),
                                    invoice("A/5", 2, march(8), 1500), invoice("A/6", 3, march(8), 700, "Jóváírás A/3"),
                                    invoice("A/7", 1, march(20), 900)});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nRogz", Value(1));
    desk_.open();
  }

  static std::vector<std::string> detailTables() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(rt::workDir()))
      if (e.path().filename().string().rfind("WS", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(DflowCashFlowDesk, OverdueSumAndTheInvoicesOfADay) {
  std::vector<std::string> opened;
  standIn("SZAMLAKARB", [&](rt::Args a) {
    opened.push_back(std::string(rt::alltrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
    return Value();
  });
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Várható pénzmozgások", "Várható pénzmozgások", list, grid);
  ASSERT_TRUE(t && list && grid);
  std::string during;
  [&] {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 6; })) << allTexts(*list);
    const std::vector<std::string> rows = testing::rowsOf(*grid, 4);
    ASSERT_GE(rows.size(), 6u);
    // 12,000 + 3,500.50 + 800 overdue, shown in whole units.
    EXPECT_TRUE(has(rows[0], "Kintlévőség|16,301|0|")) << rows[0];
    EXPECT_TRUE(has(rows[1], "Tartozás|0|0|0")) << rows[1];
    EXPECT_TRUE(has(rows[2], "2024.03.08|21,500|700|20,800")) << rows[2];
    EXPECT_TRUE(has(rows[3], "2024.03.20|900|0|21,700")) << rows[3];
    EXPECT_TRUE(has(rows.back(), "Összesen|38,701|700")) << rows.back();

    // F4 on the day of 8 March: its two invoices, not the credit note.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    gui::test::sendKey(grid, key::Down);
    gui::test::sendKey(grid, key::Down);
    gui::test::sendKey(grid, key::fn(4));
    auto detail = top(t, "Várható bevételek 2024.03.08-n", list);
    ASSERT_TRUE(detail) << onTop(t);
    auto dgrid = testing::gridOf(*detail);
    ASSERT_TRUE(dgrid);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return dgrid->browse().filledRows() == 2; })) << allTexts(*detail);
    const std::vector<std::string> lines = testing::rowsOf(*dgrid, 6);
    EXPECT_TRUE(has(lines[0], "Ért.számla|2024.03.08|A/4")) << lines[0];
    EXPECT_TRUE(has(lines[1], "Ért.számla|2024.03.08|A/5")) << lines[1];
    for (const std::string& f : detailTables()) during += f;
    gui::test::sendKey(dgrid, key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !opened.empty() && gui::test::readsInput(*t->task()); }, 30000));
    gui::test::sendKey(*t, key::Esc);
    ASSERT_TRUE(top(t, "Várható pénzmozgások")) << onTop(t);
  }();
  leave(t);
  EXPECT_EQ(opened, std::vector<std::string>{"A/4/4"});
  EXPECT_TRUE(during.rfind("WS", 0) == 0) << during;
  EXPECT_TRUE(detailTables().empty());
}

}  // namespace
}  // namespace vab
