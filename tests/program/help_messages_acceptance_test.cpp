// Messages, help and common services together, as the program runs them: a new data directory
// (as `vab --create-data` makes it) with FOXCDX.TXT and a delivered help supplement, the start
// hooks in their order, German; then a function thread's delete question and date check, the
// removal of deleted records behind its waiting window, and the exit question, answered through
// the test driver, each box saved as a picture (VAB_GUI_PNG_DIR).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/create.h"
#include "db/engine/engine.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "ui/ui_test_support.h"
#include "util/deleted_records.h"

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
    // ERRORSYS installs the error handler for this task and every task started later, and the
    // hook for unreadable numbers: all put back at the end.
    savedErrorBlock_ = rt::setErrorBlock(Value());
    rt::setErrorBlock(savedErrorBlock_);
    savedStartErrorBlock_ = rt::startErrorBlock();
  }
  void TearDown() override {
    rt::setErrorBlock(savedErrorBlock_);
    rt::setStartErrorBlock(savedStartErrorBlock_);
    table::DbfFile::setBadNumberHook(nullptr);
    engine_detail::setPackStepHook({});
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
  // A stock table of 100 records entered with falling codes (record and index order differ),
  // every code ending in 1, 3, 5 or 7 marked deleted: 40 of them. Made with the default engine.
  Value stockTable() {
    table::createTable((dir_ / "RAKTAR.DBF").string(), {{"KOD", 'N', 5, 0}});
    const int area = table::workAreas().use(testing::openSpec((dir_ / "RAKTAR.DBF").string()));
    table::WorkArea* wa = table::workAreas().area(area);
    for (int i = 100; i >= 1; --i) {
      EXPECT_TRUE(wa->append());
      wa->fieldPut(1, Value(i));
      if (i % 10 == 1 || i % 10 == 3 || i % 10 == 5 || i % 10 == 7) wa->deleteRecord();
    }
    wa->commit();
    table::workAreas().close(area);
    Value d = makeDescriptor(TableHead{"RAKTAR", "Raktár", false, {}}, {}, {}, {testing::ix("RAKTAR1", "KOD")});
    rt::publics::set("RAKTAR", d);
    return d;
  }
  fs::path dir_;
  Value savedErrorBlock_, savedStartErrorBlock_;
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

  // Removing the deleted records, behind the waiting window (read while the pack runs).
  const Value stock = stockTable();
  const std::vector<int> before = testing::recordCodes(stock, "RAKTAR");
  ASSERT_EQ(before.size(), 100u);
  std::vector<int> kept;
  std::copy_if(before.begin(), before.end(), std::back_inserter(kept), [](int k) { return k > 0; });
  ASSERT_EQ(kept.size(), 60u);
  std::vector<std::string> during;
  engine_detail::setPackStepHook([&](int step) {
    if (step != 1) return;
    auto win = gui::Window::topWindowOf(rt::currentTask());
    if (!win) return;
    during = gui::test::texts(*win);
    if (!gui::test::pngDir().empty()) gui::test::savePng(*win, gui::test::pngDir() + "/accept13-fiztorlo.png");
  });
  rt::callFunction("FIZTORLO", {stock});
  engine_detail::setPackStepHook({});
  EXPECT_NE(std::find(during.begin(), during.end(), "Az állományban kijelölt rekordok fizikai törlése folyik."),
            during.end());
  EXPECT_EQ(gui::Window::topWindowOf(rt::currentTask()), nullptr);  // the waiting window is gone
  EXPECT_EQ(testing::recordCodes(stock, "RAKTAR"), kept);

  // The exit question, answered "N".
  Value leave(true);
  seen = testing::runInThreadAnsweringBoxes([&] { leave = rt::callFunction("KILEPMSG"); }, {'N'}, nullptr,
                                            "accept13-exit");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(std::find(seen[0].lines.begin(), seen[0].lines.end(), "Program beenden ?"), seen[0].lines.end());
  EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Ja", "Nein"}));
  EXPECT_FALSE(leave.logicalOr(true));
}

}  // namespace
}  // namespace vab
