// The four-digit years in the real program, from its MAIN: a data directory made by
// `vab --create-data` whose invoice and supply identifiers are 8 wide (an installation from
// before the widening), and the file "KONV2000.TXT" that brings the question forward. The start
// asks; "I" converts the identifiers ("9912345" becomes "199912345", python3-dbf reads it), the
// program says so and ends. The next start uses four-digit years without asking, and its
// clean-up removes yesterday's work copy of workstation B while today's of C stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/start/end_of_run.h"
#include "app/start/startup.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "program/clerk_state.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "util/identity.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::allTexts;

// The visible window of the main thread that shows `text`.
std::shared_ptr<gui::Window> boxShowing(const std::string& text) {
  for (auto& w : gui::Window::windowsOf(rt::currentTask()))
    if (w->isVisible() && allTexts(*w).find(text) != std::string::npos) return w;
  return nullptr;
}

class YearConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::freshDir("vab-y2k");
    gui::test::app();
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    desk();
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    for (const auto& [var, field] : {std::pair{"szlafej", 1}, std::pair{"szlatet", 1}, std::pair{"bszfej", 2}}) {
      const Value d = rt::publics::get(var);
      ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
      std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
      DB_IO(d, DBIO_CLOSE);
      f[static_cast<size_t>(field - 1)].len = 8;
      ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
    }
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("9912345")}, {"VEVOKOD", Value(1)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("9912345")}, {"CIKKSZAM", Value("A-100")}}});
    std::ofstream(dir_ / "KONV2000.TXT") << "";
    // Work copies of two workstations' invoices: B's from yesterday, C's from today.
    for (const char* f : {"SZLAFEJB.DBF", "SZLATETB.DBF", "SZLAFEJC.DBF", "SZLATETC.DBF"}) std::ofstream(dir_ / f) << "x";
    for (const char* f : {"SZLAFEJB.DBF", "SZLATETB.DBF"})
      fs::last_write_time(dir_ / f, fs::file_time_type::clock::now() - std::chrono::hours(30));
    table::workAreas().closeAll();
    rt::publics::clearAll();
  }
  void TearDown() override {
    testing::forgetClerkState();
    testing::leaveDataDir(dir_);
  }
  void desk() {
    testing::useWorkDir(dir_);
    ::setenv("HCIM", "T1", 1);
    detail::resetIdentity();
    testing::startIn(dir_);
  }
  // The program's next start from nothing but its data directory.
  void restart() {
    testing::forgetClerkState();
    table::workAreas().closeAll();
    rt::publics::clearAll();
    rt::currentTask().settings.century = false;
    rt::currentTask().settings.dateFormat = "yy.mm.dd";
    desk();
  }
  std::string readByPython(const char* file, int field) {
    const std::string out = (dir_ / "py.out").string();
    const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
n = int(sys.argv[3])
with open(sys.argv[2], 'w') as o:
    o.write(str(t.field_info(t.field_names[n]).length) + ':' + ','.join(str(r[n]).strip() for r in t))
)PY", {(dir_ / file).string(), out, std::to_string(field - 1)});
    EXPECT_EQ(rc, 0);
    std::ifstream in(out);
    std::string s;
    std::getline(in, s);
    return s;
  }
  fs::path dir_;
};

TEST_F(YearConversion, TheStartAsksConvertsAndEndsAndTheNextStartUsesFourDigitYears) {
  std::string stuck, done;
  const int code = testing::runProgram(
      {{"the conversion question", [] { return boxShowing("A 2000. év kezeléséhez") != nullptr; },
        [] {
          auto w = boxShowing("A 2000. év kezeléséhez");
          EXPECT_NE(allTexts(*w).find("Kívánja most elvégezni ?"), std::string::npos) << allTexts(*w);
          if (auto b = gui::buttonByLetter(*w, "I")) b->click();
        }},
       {"the conversion done", [] { return boxShowing("sikeresen elvégezte") != nullptr; },
        [&] {
          auto w = boxShowing("sikeresen elvégezte");
          done = allTexts(*w);
          gui::test::sendKey(w, gui::key::Enter);
        }}},
      stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(code, 0);
  EXPECT_NE(done.find("A program sikeresen elvégezte a szükséges konverziókat."), std::string::npos) << done;
  EXPECT_EQ(readByPython("SZLAFEJ.DBF", 1), "10:199912345");
  EXPECT_EQ(readByPython("SZLATET.DBF", 1), "10:199912345");
  EXPECT_EQ(readByPython("BSZFEJ.DBF", 2), "10:");
  EXPECT_FALSE(fs::exists(dir_ / "KONV2000.TXT"));

  restart();
  std::string format;
  const int again = testing::runProgram(
      {testing::cashVoucherSettingStep(),
       {"the program started", [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); },
        [&] {
          format = rt::currentTask().settings.dateFormat;
          EXPECT_TRUE(rt::publics::get("lEv2000").logicalOr(false));
          testing::ProgramDesk desk;
          desk.attachToProgram();
          EXPECT_TRUE(desk.select("Kilépés"));
        }},
       {"the quit question", [] { return testing::mainWindowTitled("Kilép") != nullptr; },
        [] {
          if (auto b = gui::buttonByLetter(*testing::mainWindowTitled("Kilép"), "I")) b->click();
        }}},
      stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(again, 0);
  EXPECT_EQ(format, "yyyy.mm.dd");
  EXPECT_FALSE(fs::exists(dir_ / "SZLAFEJB.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "SZLATETB.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "SZLAFEJC.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "SZLATETC.DBF"));
}

}  // namespace
}  // namespace vab
