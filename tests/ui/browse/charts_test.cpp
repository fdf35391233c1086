#include "ui/browse/charts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/os/file_opener.h"
#include "platform/rt/files.h"
#include "platform/table/python_reader.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "util/libraries.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

// A browse over T (N, KOD, LOG, AMT): columns KOD, N and AMT.
class ChartTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    ::setenv("VAB_WORK_DIR", (dir_ / "work").c_str(), 1);
    area = makeTable("T", 10, {}, 0, [](int i) { return i * 10; });
    openBrowse(area, {{2, "Kód"}, {1, "Szám;érték"}, {4, "Összeg"}});
    provide("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    });
    module_ = libraryModuleFunctions("ZT_EXCEL");
  }
  void TearDown() override {
    ::unsetenv("VAB_FILE_OPENER");
    ::unsetenv("VAB_WORK_DIR");
    // The program's own spreadsheet module again, with all its functions.
    registerLibraryModule("ZT_EXCEL", module_);
    BrowseTest::TearDown();
  }
  std::map<std::string, rt::NativeFn> module_;
  // An opener that records its arguments and answers with `exitCode`.
  std::string opener(int exitCode) {
    const std::string script = (dir_ / "opener.sh").string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> " << (dir_ / "opened.txt").string()
                          << "\nexit " << exitCode << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("VAB_FILE_OPENER", script.c_str(), 1);
    return script;
  }
  std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  int area = 0;
  std::vector<std::string> messages;
};

const char* const kReadScript = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
with open(sys.argv[2], 'w') as out:
    out.write('%d\n' % len(t))
    for r in t:
        out.write('%s|%s\n' % (str(r[0]).strip(), r[1]))
    t.close()
)";

TEST_F(ChartTest, EveryRowOfTheBrowseIsChartedFromAUniqueWorkTable) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  std::vector<std::string> args;
  std::string workTable;
  int status = -1;
  registerLibraryModule("ZT_EXCEL", {{"Chart", [&](rt::Args a) {
    for (size_t i = 1; i <= a.count(); ++i) args.push_back(rt::debugString(a[i]));
    workTable = a[1].asString();
    status = table::testing::runPython((dir_ / "read.py").string(), kReadScript, {workTable, (dir_ / "read.txt").string()});
    return Value();
  }}});
  wa(area).goTo(4);
  browse::EXCELGRAF(columns[1]);
  ASSERT_EQ(status, 0);
  const auto read = lines(dir_ / "read.txt");
  ASSERT_EQ(read.size(), 11u);
  EXPECT_EQ(read[0], "10");
  EXPECT_EQ(read[1], "K1|10.0");
  EXPECT_EQ(read[10], "K10|100.0");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[2], "\"Szám\"");
  EXPECT_EQ(args[3], "\"Kód\"");
  EXPECT_EQ(args[4], "\"11\"");
  EXPECT_EQ(args[5], "2");
  EXPECT_EQ(std::filesystem::path(workTable).parent_path(), std::filesystem::path(rt::workDir()));
  EXPECT_EQ(std::filesystem::path(workTable).filename().string().rfind("GRAFWRK", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(workTable)) << "deleted after the call";
  EXPECT_EQ(wa(area).recNo(), 4u);
  EXPECT_EQ(table::workAreas().current(), area);
}

TEST_F(ChartTest, TheModuleWritesASpreadsheetWithAChartAndOpensIt) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  EXPECT_EQ(os::openFileCommand("/x/a.xlsx"), (std::vector<std::string>{"xdg-open", "/x/a.xlsx"}));
  const std::string script = opener(0);
  std::string file;
  registerLibraryModule("ZT_EXCEL", {{"Chart", [&](rt::Args a) {
    file = browse::chartModuleChart(a);
    return Value(file);
  }}});
  browse::EXCELGRAF(columns[2]);
  ASSERT_FALSE(file.empty()) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(lines(dir_ / "opened.txt"), (std::vector<std::string>{script, file}));
  const char* const kXlsx = R"(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
sheet = z.read('xl/worksheets/sheet1.xml').decode()
with open(sys.argv[2], 'w') as out:
    out.write('%d\n' % sum(1 for n in names if n.startswith('xl/charts/chart')))
    out.write('%d\n' % len(re.findall(r'<row ', sheet)))
    out.write('%d\n' % ('<c:barChart>' in z.read('xl/charts/chart1.xml').decode()))
)";
  ASSERT_EQ(table::testing::runPython((dir_ / "x.py").string(), kXlsx, {file, (dir_ / "x.txt").string()}), 0);
  EXPECT_EQ(lines(dir_ / "x.txt"), (std::vector<std::string>{"1", "11", "1"})) << "a chart, a heading row and 10 data rows";

  // Two charts at once: two files.
  browse::EXCELGRAF(columns[2]);
  const auto opened = lines(dir_ / "opened.txt");
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_NE(opened[1], opened[3]);
}

TEST_F(ChartTest, MissingModuleOrFailingOpenerIsSaid) {
  unregisterLibraryModule("ZT_EXCEL");
  browse::EXCELGRAF(columns[1]);
  browse::MEXCELGRAF();
  EXPECT_EQ(messages, (std::vector<std::string>(2, "A funkció ebben a programváltozatban|nem használható !")));
  std::error_code ec;
  EXPECT_TRUE(!std::filesystem::exists(rt::workDir()) || std::filesystem::is_empty(rt::workDir(), ec));

  messages.clear();
  registerLibraryModule("ZT_EXCEL", {{"Chart", [](rt::Args a) { return Value(browse::chartModuleChart(a)); }}});
  opener(3);
  browse::EXCELGRAF(columns[1]);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(".xlsx"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(rt::workDir()), std::string::npos) << "names the file";
  ::setenv("VAB_FILE_OPENER", (dir_ / "no-such-opener").c_str(), 1);
  browse::EXCELGRAF(columns[1]);
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ChartTest, RowChartTakesTheNumericFieldColumns) {
  std::vector<std::string> args;
  std::vector<std::string> rows;
  registerLibraryModule("ZT_EXCEL", {{"Chart", [&](rt::Args a) {
    for (size_t i = 1; i <= a.count(); ++i) args.push_back(rt::debugString(a[i]));
    table::OpenSpec spec;
    spec.file = a[1].asString();
    spec.alias = "RD";
    const int n = table::workAreas().use(spec, 0);
    for (auto& t = wa(n); !t.eof(); t.skip(1)) rows.push_back(t.fieldGet(1).asString() + "=" + rt::debugString(t.fieldGet(2)));
    table::workAreas().close(n);
    return Value();
  }}});
  wa(area).goTo(3);
  browse::EXCELGRAF_S(Value(rt::ObjectPtr(ctl)), arr({Value(2), Value(1), Value("x"), Value(4)}));
  ASSERT_EQ(rows.size(), 1u) << "the KOD column is text; only N is numeric among the shown fields listed";
  EXPECT_EQ(rows[0], "Szám" + std::string(16, ' ') + "=30");
  EXPECT_EQ(args[4], "\"2\"");
  EXPECT_EQ(wa(area).recNo(), 3u);
}

}  // namespace
