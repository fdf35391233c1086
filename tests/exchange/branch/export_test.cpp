// The forwarding copy of one table and the branch export run.
#include <gtest/gtest.h>

#include <filesystem>

#include "branch_fixture.h"
#include "exchange/branch/export.h"
#include "exchange/branch/send.h"
#include "platform/os/archive.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "station_process.h"

#include <signal.h>
#include <chrono>
#include <thread>

namespace vab::testing {

namespace fs = std::filesystem;
using rt::Value;

class BranchExport : public BranchTest {
 protected:
  void SetUp() override {
    BranchTest::SetUp();
    branch::TOVABBBOX();
    rt::clock::setFixedLocal(2026, 3, 14, 10);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    BranchTest::TearDown();
  }

  // Invoices S1..S5 of site 3 (S2 deleted), their lines, partners 1..3, the stock.
  void branchData(const Value& firstSite = Value(3)) {
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"KTELEPKOD", 'N', 2, 0}}, {"SZAMLSZAM"},
              {{Value("S1"), Value(rt::Date::fromYmd(2026, 1, 2)), firstSite},
               {Value("*"), Value("S2"), Value(rt::Date::fromYmd(2026, 1, 3)), Value(3)},
               {Value("S3"), Value(), Value(3)},
               {Value("S4"), Value(), Value(3)},
               {Value("S5"), Value(), Value(3)}},
              "Számlafej");
    makeTable("SZLATET", "szlatet", {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}}, {"SZAMLSZM"},
              {{Value("S1"), Value(1)}, {Value("S3"), Value(1)}, {Value("S5"), Value(1)}, {Value("S5"), Value(2)}},
              "Számlatétel");
    makeTable("PARTNER", "partner", {{"PKOD", 'N', 4, 0}, {"PNEV", 'C', 20, 0}}, {"PKOD"},
              {{Value(1), Value("Egy")}, {Value(2), Value("Kettő")}, {Value(3), Value("Három")}}, "Partner");
    makeTable("RAKTAR", "raktar", {{"RRAKTAR", 'N', 3, 0}, {"RCIKK", 'C', 14, 0}}, {"Str(RRAKTAR,3)+RCIKK"},
              {{Value(1), Value("A1")}}, "Készlet");
    makeTransferLog();
    write("FELADCEL.TXT", root_ + "/kozpont/");
    fs::create_directories(root_ + "/kozpont");
  }

  // The log records: serial, first and last invoice, first and last partner, mark, date.
  std::vector<std::string> logRows() {
    std::vector<std::string> out;
    const auto serial = records(root_ + "/MUSZAK.DBF", 1), from = records(root_ + "/MUSZAK.DBF", 2),
               to = records(root_ + "/MUSZAK.DBF", 3), pFrom = records(root_ + "/MUSZAK.DBF", 6),
               pTo = records(root_ + "/MUSZAK.DBF", 7), mark = records(root_ + "/MUSZAK.DBF", 12);
    for (size_t i = 0; i < serial.size(); ++i)
      out.push_back(serial[i] + " " + from[i] + "-" + to[i] + " " + pFrom[i] + "-" + pTo[i] + " " + mark[i]);
    return out;
  }

  // What the sent archive carries: each table's first fields, deletion marks included.
  std::vector<std::string> sent(const std::string& table) {
    const std::string archive = root_ + "/kozpont/03VABDBF.7Z";
    if (!fs::exists(archive)) return {"no archive"};
    os::UnpackRequest req;
    req.archivePath = archive;
    const auto got = os::unpackArchive(req);
    EXPECT_TRUE(got.ok) << got.message;
    std::vector<std::string> out{"not sent"};
    for (const auto& f : got.files)
      if (f.name == table + ".DBF") out = records(f.path);
    os::removeFolder(got.stagingDir);
    return out;
  }
};

TEST_F(BranchExport, ForwardingCopyStartsAtTheLastKeyAndReportsTheEnd) {
  branchData();
  struct Case {
    const char* what;
    Value start;
    std::vector<std::string> copied;
    std::string end;
  };
  const std::vector<Case> cases = {
      {"from the first record", Value(), {"S1", "*S2", "S3", "S4", "S5"}, "S5"},
      {"from the last key, sent again", Value("S3"), {"S3", "S4", "S5"}, "S5"},
      {"a key that is gone starts at the next", Value("S35"), {"S4", "S5"}, "S5"},
      {"beyond the end", Value("S9"), {}, "S5"},
  };
  fs::create_directories(root_ + "/TOVABBIT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value ends = Value::array(std::vector<Value>(13));
    branch::TOVABBIT(rt::publics::get("szlafej"), c.start, &ends, 3);
    EXPECT_EQ(records(root_ + "/TOVABBIT/SZLAFEJ.DBF"), c.copied);
    EXPECT_EQ(std::string(rt::alltrim(ends.asArray()->at(3).stringOr(""))), c.end);
    EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), 0);
  }
  EXPECT_EQ(lines.back(), "Számlafej állomány másolása");
  EXPECT_EQ(branch::forwardTarget("leltar", "03"), "TOVABBIT/LELTAR03");
}

TEST_F(BranchExport, StatusBoxScrollsAfterSeventeenLines) {
  for (int i = 1; i <= 18; ++i) branch::TOVABBBOX("sor " + std::to_string(i));
  // Row 1 now shows line 2, and line 18 the last row.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[17], "sor 2");
  EXPECT_EQ(lines.back(), "sor 18");
  lines.clear();
  branch::TOVABBBOX();
  branch::TOVABBBOX("új");
  EXPECT_EQ(lines, (std::vector<std::string>{"új"}));
}

TEST_F(BranchExport, ExportModes) {
  struct Case {
    const char* what;
    std::vector<int> menu;             // the mode, then the send menu's choice
    std::vector<std::string> answers;  // the questions' answers
    bool earlier;                      // a transfer up to S3 and partner 2 is in the log
    std::vector<std::string> log;
    std::vector<std::string> invoices;
  };
  const std::vector<Case> cases = {
      {"empty log sends everything", {1, 3}, {}, false, {"1 -S5 0-3 1"}, {"S1", "*S2", "S3", "S4", "S5"}},
      {"partial after a transfer", {1, 3}, {}, true, {"1 S1-S3 1-2 1", "2 S3-S5 2-3 1"}, {"S3", "S4", "S5"}},
      {"full after a yes", {2, 3}, {"I"}, true, {"1 S1-S3 1-2 1", "2 -S5 0-3 1"}, {"S1", "*S2", "S3", "S4", "S5"}},
      {"full not confirmed", {2}, {"N"}, true, {"1 S1-S3 1-2 1"}, {"no archive"}},
      {"left with Esc", {0}, {}, false, {}, {"no archive"}},
      {"send menu left", {1, 0}, {}, false, {}, {"no archive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptyDataDir();
    branchData();
    if (c.earlier)
      append(rt::publics::get("muszak"), {{Value(1), Value("S1"), Value("S3"), Value(), Value(), Value(1), Value(2), Value(),
                                           Value(), Value(), Value(), Value(1), Value(rt::Date::fromYmd(2026, 3, 1))}});
    write("TOVABBIT/OLD.DBF", "a table of an earlier transfer");
    menuAnswers = std::deque<int>(c.menu.begin(), c.menu.end());
    boxAnswers = std::deque<std::string>(c.answers.begin(), c.answers.end());
    boxes.clear();
    branch::DATAEXPORT();
    EXPECT_EQ(logRows(), c.log);
    EXPECT_EQ(sent("SZLAFEJ"), c.invoices);
    const bool wasSent = c.log.size() > (c.earlier ? 1u : 0u);
    if (wasSent) {
      EXPECT_EQ(sent("OLD"), (std::vector<std::string>{"not sent"}));  // no stale table travels
      EXPECT_EQ(sent("PARTNER").size(), c.earlier && c.menu[0] == 1 ? 2u : 3u);
      EXPECT_TRUE(shown("A másolás sikeres volt !"));
      EXPECT_FALSE(fs::exists(root_ + "/TOVABBIT/03VABDBF.7Z"));  // erased after the good copy
      EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 13).size(), c.log.size());
    }
    EXPECT_EQ(table::workAreas().areaOf("MUSZAK"), 0);
  }
}

TEST_F(BranchExport, SiteNumberAndFailedSends) {
  struct Case {
    const char* what;
    Value firstSite;
    const char* tovtelep;  // nullptr: no file
    bool targetThere;
    std::string archive;   // "" when none is sent
    const char* message;
    size_t records;
  };
  const std::vector<Case> cases = {
      {"TOVTELEP.TXT names the site", Value(7), "3\r\n", true, "03VABDBF.7Z", "A másolás sikeres volt !", 1},
      {"no site anywhere", Value(), nullptr, true, "", "A számlafej állományból nem állapítható meg a telephely száma !", 0},
      {"a site above 99 is no branch id", Value(), "123", true, "", "nem állapítható meg a telephely száma", 0},
      {"the target is missing", Value(3), nullptr, false, "", "A másolás cél területe nem található !", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptyDataDir();
    branchData(c.firstSite);
    // An empty first site ends the search: the other invoices' sites do not count.
    if (c.tovtelep) write("TOVTELEP.TXT", c.tovtelep);
    if (!c.targetThere) fs::remove_all(root_ + "/kozpont");
    menuAnswers = {1, 3};
    boxes.clear();
    branch::DATAEXPORT();
    EXPECT_TRUE(shown(c.message));
    EXPECT_EQ(records(root_ + "/MUSZAK.DBF").size(), c.records);
    if (!c.archive.empty()) { EXPECT_TRUE(fs::exists(root_ + "/kozpont/" + c.archive)); }
    if (!c.targetThere) { EXPECT_TRUE(fs::exists(root_ + "/TOVABBIT/03VABDBF.7Z")); }  // kept for the next try
  }
}

TEST_F(BranchExport, MailIsLoggedOnlyWhenEveryFileWent) {
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    emptyDataDir();
    branchData();
    int calls = 0;
    rt::registerFunction("KMAILKULD", [&calls, answer](rt::Args a) {
      ++calls;
      EXPECT_EQ(a[1].stringOr(""), "TOVABBIT\\03VABDBF.7Z");
      return Value(answer);
    });
    menuAnswers = {1, 4};
    boxAnswers = {"I"};
    boxes.clear();
    branch::DATAEXPORT();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(records(root_ + "/MUSZAK.DBF").size(), answer ? 1u : 0u);
    EXPECT_EQ(shown("A továbbítás sikertelen volt !"), !answer);
  }
}

TEST_F(BranchExport, TwoStationsExportingAtOnceWriteTwoRecords) {
  branchData();
  table::workAreas().closeAll();
  auto run = [this] {
    menuAnswers = {1, 3};
    boxAnswers.clear();  // every question, the table-in-use one too, answered "I"
    branch::DATAEXPORT();
    return 0;
  };
  const pid_t first = elsewhere(run), second = elsewhere(run);
  // Neither may hang: each waits for the other's log only while that one exports.
  auto reaped = [](pid_t pid) {
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
  };
  EXPECT_EQ(reaped(first), 0);
  EXPECT_EQ(reaped(second), 0);
  const auto serials = records(root_ + "/MUSZAK.DBF", 1);
  EXPECT_EQ(serials, (std::vector<std::string>{"1", "2"}));
  // The second starts where the first ended.
  EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 2), (std::vector<std::string>{"", "S5"}));
}

TEST_F(BranchExport, RepeatStartsAgainAtTheChosenTransfersFirstKeys) {
  branchData();
  append(rt::publics::get("muszak"),
         {{Value(1), Value("S1"), Value("S3"), Value(), Value(), Value(1), Value(2), Value(), Value(), Value(), Value(),
           Value(1), Value(rt::Date::fromYmd(2026, 3, 1))},
          {Value(2), Value("S3"), Value("S4"), Value(), Value(), Value(2), Value(2), Value(), Value(), Value(), Value(),
           Value(1), Value(rt::Date::fromYmd(2026, 3, 2))}});
  std::string title;
  std::vector<double> columns;
  // The log's browse: the clerk picks the second transfer.
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    title = TableDesc(a[1]).title();
    for (const Value& c : a[4].asArray()->items) columns.push_back(c.numberOr(0));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(2);
    return Value::array({w->fieldGet(1)});
  });
  menuAnswers = {3, 3};
  branch::DATAEXPORT();
  EXPECT_EQ(title, "Továbbítás kezdő elemének kiválasztása");
  EXPECT_EQ(columns, (std::vector<double>{1, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(TableDesc(rt::publics::get("muszak")).title(), "Továbbítás");  // the log's own title again
  EXPECT_EQ(sent("SZLAFEJ"), (std::vector<std::string>{"S3", "S4", "S5"}));
  EXPECT_EQ(logRows().back(), "3 S3-S5 2-3 1");

  // Esc in the browse: nothing is sent.
  rt::registerFunction("KODBROWSE", [](rt::Args) { return Value::array(); });
  fs::remove(root_ + "/kozpont/03VABDBF.7Z");
  menuAnswers = {3};
  branch::DATAEXPORT();
  EXPECT_EQ(logRows().size(), 3u);
  EXPECT_FALSE(fs::exists(root_ + "/kozpont/03VABDBF.7Z"));
}

}  // namespace vab::testing
