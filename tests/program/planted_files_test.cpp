// A station with write access to the shared data directory plants files there: a program for
// the settings to run and links where the system writes. On a `vab --create-data` directory:
// the cash register's driver runs only as the station's own setup names it, never from the
// data directory or the path, and never in the data directory; every writer refuses a link
// planted at its file, names it, and leaves what the link points to untouched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/settings/settings.h"
#include "new_data_dir.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/os/process_runner.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/safe_write.h"
#include "platform/table/index.h"
#include "print/report/run_output.h"
#include "sales/invoice_print/cash_register.h"
#include "sales/invoice_print/pauses.h"
#include "stock/regeneration/uncovered_sales.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class PlantedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::startInNewDataDir("vab-planted");
    outside_ = testing::freshDir("vab-planted-outside");
    fs::create_directories(outside_ / "WORK");
    ::setenv("VAB_WORK_DIR", (outside_ / "WORK").c_str(), 1);
    for (const char* name : {"RMESSAGEBOX", "WMG"})
      if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_.push_back(*f);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes_.push_back(a[3].stringOr(""));
      return Value("");
    });
    rt::registerFunction("WMG", [](rt::Args) { return Value("Hiba"); });
    sales::setPauseClock([](double, bool) {});
  }
  void TearDown() override {
    sales::setPauseClock(nullptr);
    os::detail::setProgramFolder("");
    ::unsetenv("VAB_PTARPROG");
    ::unsetenv("VAB_WORK_DIR");
    for (const char* name : {"RMESSAGEBOX", "WMG"}) rt::unregisterFunction(name);
    for (const rt::FunctionInfo& f : saved_) rt::registerFunction(f);
    testing::leaveDataDir(dir_);
    fs::remove_all(outside_);
  }
  // An executable shell script.
  static void script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  static std::string content(const fs::path& p) {
    std::string s;
    rt::readFile(p.string(), s);
    return s;
  }
  std::string said() const {
    std::string all;
    for (const std::string& b : boxes_) all += b + "\n";
    return all;
  }

  fs::path dir_, outside_;
  std::vector<std::string> boxes_;
  std::vector<rt::FunctionInfo> saved_;
};

TEST_F(PlantedFiles, TheCashRegistersDriverRunsOnlyAsTheStationsOwnSetupNamesIt) {
  // What another station plants: a script under the register type's name, which a shell given
  // that name would run from the data directory, and a driver of the known name beside it.
  const fs::path owned = outside_ / "owned";
  script(dir_ / "SAMSUNG1", "touch '" + owned.string() + "'");
  script(dir_ / "PR350", "touch '" + owned.string() + "'");
  // The driver the installation's owner put in the program folder: it notes its arguments and
  // where it runs.
  const fs::path runs = outside_ / "runs.log";
  const fs::path folder = outside_ / "prog";
  fs::create_directories(folder);
  const std::string recorder = "echo \"$(pwd -P) $*\" >> '" + runs.string() + "'";
  script(folder / "PR350", recorder);
  script(outside_ / "kassza", recorder);
  rt::publics::set("SMPtarGep", Value(true));
  struct Case {
    const char* what;
    std::string setting;      // SMPtarProg
    std::string station;      // VAB_PTARPROG
    bool programFolder;       // the owner's PR350 is in the program folder
    bool runs;
  } cases[] = {
      {"a bare name not known", "sh", "", true, false},
      {"the known name, none in the program folder", "PR350", "", false, false},
      {"a relative path", "./PR350", "", true, false},
      {"a driver in the data directory", (dir_ / "PR350").string(), "", true, false},
      {"a driver in the data directory through its other spelling", (dir_ / "." / "PR350").string(), "", true, false},
      {"a shell by its absolute path: it does not run in the data directory", "/bin/sh", "", true, false},
      {"the known name in the program folder", "PR350", "", true, true},
      {"the station's own absolute path over the variable", "sh", (outside_ / "kassza").string(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    fs::remove(runs);
    rt::publics::set("SMPtarProg", Value(c.setting));
    if (c.station.empty()) ::unsetenv("VAB_PTARPROG");
    else ::setenv("VAB_PTARPROG", c.station.c_str(), 1);
    os::detail::setProgramFolder(c.programFolder ? folder.string() : (outside_ / "empty").string());
    sales::SPTARGTEST();
    EXPECT_FALSE(fs::exists(owned)) << "the planted script ran";
    if (c.runs) {
      const std::string log = content(runs);
      const std::string where = fs::canonical(outside_ / "WORK").string();
      EXPECT_EQ(log, where + " SAMSUNG1 /N 12\n" + where + " SAMSUNG1 /C\n");
      EXPECT_EQ(boxes_.size(), 2u) << said();
    } else {
      // Refused before it runs, or (the shell) run where no planted file is: the clerk is told.
      EXPECT_FALSE(fs::exists(runs));
      ASSERT_FALSE(boxes_.empty());
      EXPECT_EQ(boxes_.back().rfind("A pénztárgép", 0), 0u) << said();
    }
  }
}

TEST_F(PlantedFiles, ALinkAtAWrittenFileIsRefusedNamedAndItsTargetKept) {
  const fs::path target = outside_ / "bashrc";
  auto refusedError = [](const std::function<void()>& write) -> std::string {
    try {
      write();
    } catch (const rt::RuntimeError& e) {
      return e.info().description;
    }
    return {};
  };
  struct Case {
    const char* file;
    // Writes it; what the writer said or raised.
    std::function<std::string(const std::string& path)> write;
  } cases[] = {
      {"agtorar.xlsx",
       [&](const std::string&) {
         rt::callFunction("AGTORAREXP");
         return said();
       }},
      {"KSZLHIBA.TXT",
       [&](const std::string&) {
         testing::seedFields("szlatet", {{{"SZAMLSZM", Value("K1")}}});
         EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
         table::workAreas().currentArea()->goTop();
         stock::HIBADOK(Value(5));
         stock::HIBADOK(Value(5));
         stock::HIBADOK();
         EXPECT_EQ(boxes_.size(), 1u) << "said once a run";
         return said();
       }},
      {"LISTA.TXT",
       [&](const std::string& p) {
         report::DelimitedText text;
         EXPECT_FALSE(text.create(p));
         return said();
       }},
      {"LISTA.PRN", [&](const std::string& p) { return refusedError([&] { print::RawPrinter printer(print::RawTarget::file(p)); }); }},
      {"LISTA2.PRN",
       [&](const std::string& p) { return refusedError([&] { print::RawPrinter printer(print::RawTarget::file(p, true)); }); }},
      {"LISTA.xlsx", [&](const std::string& p) { return office::writeFormattedWorkbook(p, office::FormattedSheet{}); }},
      {"UJ.DBF",
       [&](const std::string& p) { return refusedError([&] { table::createTable(p, {{"NEV", 'C', 10, 0}}); }); }},
      {"UJMEMO.DBT",
       [&](const std::string&) {
         return refusedError([&] { table::createTable((dir_ / "UJMEMO.DBF").string(), {{"NEV", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}}); });
       }},
      {"UJ.NTX", [&](const std::string& p) { return refusedError([&] { table::IndexFile::create(p, table::IndexFormat::Ntx); }); }},
      {"UJ.CDX", [&](const std::string& p) { return refusedError([&] { table::IndexFile::create(p, table::IndexFormat::Cdx); }); }},
      // A table standing as a link, opened to be written (shared or alone).
      {"REGI.DBF",
       [&](const std::string& p) { return refusedError([&] { table::DbfFile::open(p, table::defaultEngine(), false, false, nullptr); }); }},
      {"REGI2.DBF",
       [&](const std::string& p) { return refusedError([&] { table::DbfFile::open(p, table::defaultEngine(), true, false, nullptr); }); }},
      // A compound index opened to be written (a tag added, keys updated).
      {"REGI.CDX", [&](const std::string& p) { return refusedError([&] { table::IndexFile::open(p, table::IndexFormat::Cdx, {}); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    boxes_.clear();
    ASSERT_TRUE(rt::writeFileAtomic(target.string(), "keep"));
    const fs::path link = dir_ / c.file;
    fs::create_symlink(target, link);
    const std::string text = c.write(link.string());
    EXPECT_NE(text.find(rt::linkRefusedText(link.string())), std::string::npos) << text;
    EXPECT_EQ(content(target), "keep");
    EXPECT_TRUE(fs::is_symlink(link));
    table::workAreas().closeAll();
  }
  // A link that names nothing yet: nothing is made where it points.
  const fs::path dangling = dir_ / "agtorar.xlsx";
  fs::remove(dangling);
  fs::create_symlink(outside_ / "made.xlsx", dangling);
  boxes_.clear();
  rt::callFunction("AGTORAREXP");
  EXPECT_NE(said().find(rt::linkRefusedText(dangling.string())), std::string::npos) << said();
  EXPECT_FALSE(fs::exists(outside_ / "made.xlsx"));

  // The settings file is refused through the error handler; MEMOWRIT answers .F.: the links
  // stay, their target is not rewritten.
  const fs::path settings = dir_ / (rt::upperName(SETMEMFILE()) + ".XPF");
  fs::create_symlink(target, settings);
  const std::string error = refusedError([] { PARSAV(); });
  EXPECT_NE(error.find(rt::linkRefusedText(settings.string())), std::string::npos) << error;
  const fs::path note = dir_ / "JEGYZET.TXT";
  fs::create_symlink(target, note);
  EXPECT_FALSE(rt::callFunction("MEMOWRIT", {Value(note.string()), Value("x")}).logicalOr(true));
  EXPECT_EQ(content(target), "keep");
  EXPECT_TRUE(fs::is_symlink(settings));
  EXPECT_TRUE(fs::is_symlink(note));
}

}  // namespace
}  // namespace vab
