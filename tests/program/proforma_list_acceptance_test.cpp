// The pro-forma invoices as the clerk meets them: "Előszámlák" of the invoicing menu opens the
// list of customer orders in a function thread of its own, from the lowest order number; F5
// prints an envelope for the payer of the row, Enter prints the row's pro-forma and comes back
// to the list, Esc leaves. The layout runs and the envelope are not part of the program yet:
// stand-ins record what they were asked to print.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/dict/create.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class ProformaListAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    proclog_detail::reset();
    dispatch_detail::reset();
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    dir_ = testing::freshDir("vab-accept-proforma");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    testing::useWorkDir(dir_);
    testing::startIn(dir_);
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    testing::seedFields("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}},
                                    {{"PSZAM", Value(57)}, {"PNEV", Value("Fizető Kft.")}, {"PRNEV", Value("Fizető")}}});
    testing::seedFields("rendfej", {{{"RRENDSZAM", Value(2)}, {"RVEVOKOD", Value(57)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("KP")}},
                                    {{"RRENDSZAM", Value(1)}, {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(57)}, {"RFIZETMOD", Value("KP")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("SMsznytip", Value(0));
    // Registered here, the registry guard drops them when the test ends.
    rt::registerFunction("ESZNYOM", [this](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      printed.push_back(w && w->alias() == "RENDFEJ" ? w->fieldGet("RRENDSZAM").asInt() : -1);
      return Value();
    });
    rt::registerFunction("BORITPR", [this](rt::Args a) { return envelopes.push_back(a[1].asInt()), Value(); });
    desk_.open();
  }

  void TearDown() override {
    desk_.close();
    table::workAreas().closeAll();
    proclog_detail::reset();
    dispatch_detail::reset();
    ::unsetenv("VAB_WORK_DIR");
    rt::clock::setFixed(std::nullopt);
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  testing::ProgramDesk desk_;
  std::vector<long long> printed, envelopes;
};

TEST_F(ProformaListAcceptance, TheMenuRowOpensTheOrderListThatPrintsAndEnvelopes) {
  FunctionThreadRef t = desk_.fromMenu("Előszámlák");
  ASSERT_TRUE(t);
  auto list = top(t, "Rendelésfej");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << testing::allTexts(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 2; }));
  EXPECT_EQ(rt::alltrim(b.cellText(b.rowPos(), 1)), "1");
  EXPECT_EQ(rt::alltrim(b.cellText(b.rowPos(), 3)), "Vevő");  // the customer's short name

  gui::test::sendKey(grid, key::fn(5));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !envelopes.empty(); })) << onTop(t);
  EXPECT_EQ(envelopes, std::vector<long long>{57});
  ASSERT_TRUE(top(t, "Rendelésfej")) << onTop(t);
  gui::test::sendKey(grid, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !printed.empty(); })) << onTop(t);
  EXPECT_EQ(printed, std::vector<long long>{1});

  ASSERT_TRUE(top(t, "Rendelésfej")) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
}

}  // namespace
}  // namespace vab
