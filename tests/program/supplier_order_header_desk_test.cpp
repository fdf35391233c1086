// The supplier order header browse and form as the clerk meets them in the program, over a data
// directory made by `vab --create-data`: the menu functions started as the dispatcher starts
// them, the real browse and the real form. The item maintenance and the letter are stand-ins of
// this test until they are part of the program.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/menu/dispatch.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class SupplierHeaderDesk : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-supplier-header", 2025, 3, 10);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kft.")}}});
    testing::seedFields("srendfej", {{{"SRENDSZAM", Value::number(2025100005)}, {"SSZALLKOD", Value(7)}, {"STELEPKOD", Value(1)},
                                      {"SRENDDAT", Value(rt::Date::fromYmd(2025, 3, 7))}, {"SUGYINT", Value("Kiss Anna")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    // The item maintenance runs under the header form, whose window stays open meanwhile.
    standIn("SRTETKARB", [this](rt::Args a) {
      itemCalls.push_back({a[1].numberOr(0), a[2].numberOr(0)});
      if (auto w = gui::Window::topWindowOf(rt::currentTask())) formTexts = allTexts(*w);
      return Value(0);
    });
    standIn("SLEVELPH", [this](rt::Args a) {
      letters.push_back(a[1].numberOr(0));
      return Value();
    });
    desk_.open();
  }
  // The menu function started as a menu row starts it: the function thread it runs in.
  FunctionThreadRef start(const std::string& call) {
    std::set<THREAD_R*> before;
    for (auto& t : testing::functionThreads())
      if (t->running()) before.insert(t.get());
    EXPECT_TRUE(rt::isEntryPoint(call.substr(0, call.find('('))));
    MDOPROC(Value(call));
    FunctionThreadRef started;
    gui::test::pumpUntil([&] {
      for (auto& t : testing::functionThreads())
        if (t->running() && !before.count(t.get())) started = t;
      return started != nullptr;
    }, 30000);
    return started;
  }
  std::vector<std::pair<double, double>> itemCalls;
  std::vector<double> letters;
  std::string formTexts;
};

TEST_F(SupplierHeaderDesk, TheViewBrowseOpensTheFormOnEnterAndPrintsOnF3) {
  FunctionThreadRef t = start("SRENDFEJMOD(4)");
  ASSERT_TRUE(t);
  auto list = top(t, "Szállítói rendelésfej");
  ASSERT_TRUE(list) << onTop(t);
  for (const char* k : {"Kilép : Esc", "Áttekintés : Enter", "Módosít : F2", "Megrendelés nyomtatás : F3", "Töröl : F9"})
    EXPECT_NE(allTexts(*list).find(k), std::string::npos) << k << " in " << allTexts(*list);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid);
  gui::test::sendKey(grid, key::fn(3));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !letters.empty(); }, 30000)) << onTop(t);
  EXPECT_EQ(letters, std::vector<double>{2025100005});
  gui::test::sendKey(grid, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !itemCalls.empty(); }, 30000)) << onTop(t);
  EXPECT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{2025100005, 4}}));
  // The labels in form order, the supplier's name beside its code, the number last.
  size_t at = 0;
  for (const char* label : {"Szállítói rendelésfej adatok", "Telephely", "Szállító kódja", "Rendelés kelte", "Szállító ügyintéző",
                            "Szállítási határidő", "Fizetési mód", "Paritás", "Szállítási mód", "Megjegyzés", "Rendelésszám|2025100005"}) {
    const size_t found = formTexts.find(label, at);
    EXPECT_NE(found, std::string::npos) << label << " in " << formTexts;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(formTexts.find("Alfa Kft."), std::string::npos) << formTexts;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return top(t, "Szállítói rendelésfej") == list; }, 30000)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
}

TEST_F(SupplierHeaderDesk, ANewOrderShowsItsProvisionalNumberByTheDeadlinesYearAndEscEndsTheRun) {
  FunctionThreadRef t = start("SRENDFEJFELV()");
  ASSERT_TRUE(t);
  auto form = top(t, "Szállítói rendelésfej adatok felvitele");
  ASSERT_TRUE(form) << onTop(t);
  EXPECT_EQ(testing::shown(*form, 2), "2025100001");
  EXPECT_EQ(testing::shown(*form, 3), "2025.03.10");
  // A deadline before today is not let past.
  ASSERT_TRUE(testing::fill(t, *form, 6, "7"));
  ASSERT_TRUE(testing::fill(t, *form, 7, "20250301"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
  EXPECT_EQ(testing::focusedField(*form), 7) << testing::entries(*form);
  // Next year's deadline: the form shows that year's number at once.
  ASSERT_TRUE(testing::type(t, *form, 7, "20260105"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::focusedField(*form) == 8; }, 30000)) << testing::entries(*form);
  EXPECT_EQ(testing::shown(*form, 2), "2026100001");
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_TRUE(itemCalls.empty());
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 1u);
}

}  // namespace
}  // namespace vab
