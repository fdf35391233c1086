// Engine set-up at start-up, by the marker files of the data directory, run in the main thread
// as start-up runs it: the default engine, the collation, cSystem, the failure boxes of the
// engines that do not exist here, and the end of the program without the server's library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/files.h"
#include "platform/table/dbf.h"
#include "ui/dbesys.h"
#include "ui/errorhandler.h"
#include "ui_test_support.h"
#include "util/libraries.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class DbesysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = fs::temp_directory_path() / ("vab-dbe-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    SETPATH(Value::array({Value("")}));
    engine_detail::resetForTests();
    detail::resetDbeSettings();
    rt::publics::release("cSystem");
    setProgramExitCode(0);
  }
  void TearDown() override {
    setProgramEndHook(nullptr);
    unregisterLibraryModule("ZT_ADS");
    engine_detail::resetForTests();
    table::setDefaultEngine(table::Engine::DbfNtx);
    rt::publics::release("cSystem");
    rt::setTaskDataDir("");
    fs::remove_all(dir_);
  }
  void marker(const char* name) { std::ofstream(dir_ / name) << "x"; }
  fs::path dir_;
};

TEST_F(DbesysTest, MarkerFilesChooseEngineAndCollation) {
  struct Case {
    std::vector<const char*> markers;
    std::string engine;
    int collation, option6, option1007;
    bool cSystem;
    std::vector<std::string> boxes;  // first line of each box, in order
  } cases[] = {
      {{}, "DBFNTX", 2, 0, 0, false, {}},
      {{"FOXCDX.TXT"}, "FOXCDX", 2, 2, 2, false, {}},
      {{"FOXCDX.TXT", "LOCKENEM.TXT"}, "FOXCDX", 2, 0, 2, false, {}},
      {{"CSYSTEM.TXT"}, "DBFNTX", 0, 0, 0, true, {}},
      // No ODBC engine here: its box, and the default stays.
      {{"SQL.TXT"}, "DBFNTX", 2, 0, 0, false, {"Database engine ODBCDBE not loaded"}},
      {{"FOXCDX.TXT", "SQL.TXT"}, "FOXCDX", 2, 2, 2, false, {"Database engine ODBCDBE not loaded"}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const char* m : c.markers) marker(m);
    auto seen = testing::runAnsweringBoxes([] { DBESYS(); });
    SCOPED_TRACE(c.markers.empty() ? "none" : c.markers[0]);
    EXPECT_EQ(defaultEngineName(), c.engine);
    EXPECT_EQ(table::engineName(table::defaultEngine()), c.engine);
    EXPECT_EQ(dbeSettings().collation, c.collation);
    EXPECT_EQ(dbeSettings().dbfOption6, c.option6);
    EXPECT_EQ(dbeSettings().foxOption1007, c.option1007);
    EXPECT_EQ(activeCollation(), c.engine == "FOXCDX" ? 16 : 0);
    EXPECT_EQ(rt::publics::exists("cSystem"), c.cSystem);
    std::vector<std::string> first;
    for (auto& b : seen) first.push_back(b.lines.empty() ? "" : b.lines[0]);
    EXPECT_EQ(first, c.boxes);
    TearDown();
  }
}

TEST_F(DbesysTest, DateFormatFollowsTheCentury) {
  rt::Settings& s = rt::currentTask().settings;
  rt::setCentury(s, false);
  DBESYS();
  EXPECT_EQ(s.dateFormat, "yy.mm.dd");
  rt::setCentury(s, true);
  DBESYS();
  EXPECT_EQ(s.dateFormat, "yyyy.mm.dd");
}

TEST_F(DbesysTest, ServerMarkerWithoutItsLibraryEndsTheProgram) {
  marker("FOXCDX.TXT");
  marker("ADSDBE.TXT");
  int ended = -1;
  setProgramEndHook([&ended](int code) { ended = code; });
  bool quit = false;
  auto seen = testing::runAnsweringBoxes([&] {
    try {
      DBESYS();
    } catch (const ThreadQuit&) {
      quit = true;
    }
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].lines, std::vector<std::string>{"Database engine ADSDBE not loaded"});
  EXPECT_EQ(seen[1].lines, (std::vector<std::string>{"ZT_ADS.DLL betöltési hiba:0", "A program befejeződik !"}));
  EXPECT_TRUE(quit);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(defaultEngineName(), "FOXCDX");  // the server engine never became the default
}

TEST_F(DbesysTest, ServerMarkerWithItsLibraryInitialisesItAndGoesOn) {
  marker("ADSDBE.TXT");
  int inits = 0;
  registerLibraryModule("zt_ads.dll", {{"ZT_AdsInit", [&inits](rt::Args) { ++inits; return Value(); }}});
  auto seen = testing::runAnsweringBoxes([] { DBESYS(); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(defaultEngineName(), "DBFNTX");
}

TEST_F(DbesysTest, ServerClientWrappersWithoutTheClient) {
  EXPECT_EQ(AX_GETCONNECTIONTYPE(Value(7)), 0);
  EXPECT_EQ(ADSREGISTERCALLBACKFUNCTION(Value("ADSCALLBACK"), Value(1)), kAceClientMissing);
  EXPECT_EQ(ADSCLEARCALLBACKFUNCTION(), kAceClientMissing);
  rt::publics::set("GLO_PctDone", Value(5));
  EXPECT_EQ(ADSCALLBACK(Value(40), Value(2)), 0);
  EXPECT_EQ(rt::publics::get("GLO_PctDone").asNumber(), 5);
  EXPECT_EQ(ADSCALLBACK(Value(40), Value(1)), 0);
  EXPECT_EQ(rt::publics::get("GLO_PctDone").asNumber(), 40);
  rt::publics::release("GLO_PctDone");
}

}  // namespace
}  // namespace vab
