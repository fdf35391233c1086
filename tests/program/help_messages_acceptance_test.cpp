// Messages, help and common services together, as the program runs them: a new data directory
// (as `vab --create-data` makes it) with FOXCDX.TXT and a delivered help supplement, the start
// hooks in their order, German; then a function thread's delete question and date check,
// answered through the test driver, each box saved as a picture (VAB_GUI_PNG_DIR).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "db/dict/create.h"
#include "db/engine/engine.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/ui_test_support.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class HelpMessagesAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = fs::temp_directory_path() / ("vab-accept13-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    std::ofstream(dir_ / "FOXCDX.TXT") << "x";
    std::ofstream(dir_ / "KILEPMSG.TXT") << "x";
    rt::setTaskDataDir(dir_.string());
    rt::setDefaultDataDir(dir_.string());
    rt::publics::set("R_Nyelv", 2);
    rt::publics::set("lHun", false);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    engine_detail::resetForTests();
    table::setDefaultEngine(table::Engine::DbfNtx);
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  // The supplement as an update delivers it: the help table's first three fields.
  void deliverSupplement() {
    table::createTable((dir_ / "HELPKIEG.DBF").string(),
                       {{"HELPNEV", 'C', 10, 0}, {"HELPTEXT", 'C', 80, 0}, {"HELPMEMO", 'M', 10, 0}},
                       table::Engine::FoxCdx);
    table::OpenSpec spec;
    spec.file = (dir_ / "HELPKIEG.DBF").string();
    spec.alias = "DELIVER";
    spec.engine = table::Engine::FoxCdx;
    const int area = table::workAreas().use(spec);
    table::WorkArea* wa = table::workAreas().area(area);
    wa->append();
    wa->fieldPut(1, Value("SZSZAM"));
    wa->fieldPut(2, Value("Számlaszám"));
    wa->fieldPut(3, Value("A számla sorszáma."));
    wa->commit();
    table::workAreas().close(area);
  }
  fs::path dir_;
};

TEST_F(HelpMessagesAcceptance, StartUpThenQuestionsInAFunctionThread) {
  deliverSupplement();
  ASSERT_TRUE(fs::exists(dir_ / "HELPKIEG.FPT"));
  // The start hooks, in start-up order.
  rt::callFunction("ERRORSYS");
  rt::callFunction("DBESYS");
  rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
  EXPECT_EQ(defaultEngineName(), "FOXCDX");
  EXPECT_FALSE(fs::exists(dir_ / "HELPKIEG.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "HELPKIEG.FPT"));

  // The merged help line, read in a function thread as an entry form would.
  Value line, rec;
  testing::runInThreadAnsweringBoxes([&] {
    std::vector<Value> args{Value("szszam"), Value()};
    line = rt::callFunction("HELPCOLL", rt::Args(std::span<Value>(args)));
    rec = args[1];
  });
  EXPECT_EQ(line.stringOr(""), "Számlaszám");
  EXPECT_GT(rec.numberOr(0), 0);

  // The delete question.
  Value yes;
  auto seen = testing::runInThreadAnsweringBoxes([&] { yes = rt::callFunction("MMG", {Value(1)}); }, {'J'}, nullptr,
                                                 "accept13-delete");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Löschen");
  EXPECT_EQ(seen[0].lines, std::vector<std::string>{"Sind Sie sicher ?"});
  EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Ja", "Nein"}));
  EXPECT_TRUE(yes.logicalOr(false));

  // A date 500 days back with the far check: asked twice.
  Value ok;
  seen = testing::runInThreadAnsweringBoxes(
      [&] { ok = rt::callFunction("DATELL1", {Value(rt::clock::today() - 500), Value(), Value(true)}); }, {'J', 'J'},
      nullptr, "accept13-date");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Falsches Datum ?!");
  EXPECT_EQ(seen[1].title, "Falsches Datum ?!");
  EXPECT_EQ(seen[1].lines, std::vector<std::string>{"Bestätigen ?"});
  EXPECT_TRUE(ok.logicalOr(false));
}

}  // namespace
}  // namespace vab
