// Work tables: their fields from the key values, the indexes that order them, the walk (while,
// backward, from an older work table, appending), the user's stop, deletion and the start-up
// clean-up of earlier days' work files.
#include "print/lists/work_tables.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "db/access/access.h"
#include "other_workstation.h"
#include "platform/rt/error.h"
#include "platform/table/python_reader.h"
#include "print/lists/work_tables_fixture.h"

namespace vab::test {
namespace {

class WorkTablesTest : public WorkTablesFixture {
 protected:
  // The work table's structure as "NAME T len dec" lines.
  static std::vector<std::string> layout(int area) {
    std::vector<std::string> out;
    for (const table::FieldDef& f : table::workAreas().area(area)->structure())
      out.push_back(f.name + " " + f.type + " " + std::to_string(f.len) + " " + std::to_string(f.dec));
    return out;
  }
  static std::vector<long> rekszam(int area) {
    table::WorkArea& w = *table::workAreas().area(area);
    std::vector<long> out;
    for (w.goTop(); !w.eof(); w.skip()) out.push_back(static_cast<long>(w.fieldGet(1).asInt()));
    return out;
  }
};

TEST_F(WorkTablesTest, KeyFieldsTakeTypeWidthAndDecimalsFromTheFirstValueAndEachGetsItsIndex) {
  const int src = makeSource(20);
  struct Case {
    const char* name;
    Value keys;
    std::vector<std::string> layout;
    std::vector<std::string> indexKeys;
  };
  const Value textKey = field(1);
  const std::vector<Case> cases = {
      {"no keys", Value(), {"REKSZAM N 6 0"}, {}},
      {"empty list", Value::array(), {"REKSZAM N 6 0"}, {}},
      {"one block", textKey, {"REKSZAM N 6 0", "W C 6 0"}, {"W"}},
      {"list of one", Value::array({textKey}), {"REKSZAM N 6 0", "W1 C 6 0"}, {"HUpper(W1)"}},
      {"number, date, logical", Value::array({field(3), field(4), field(5)}),
       {"REKSZAM N 6 0", "W1 N 10 2", "W2 D 8 0", "W3 L 1 0"}, {"W1", "W2", "W3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::workAreas().select(src);
    table::workAreas().area(src)->goTop();
    Value name("120000");
    const Value area = WORKGEN(name, always(), always(), c.keys, {}, {}, Value(true));
    ASSERT_TRUE(area.isNumeric());
    const int a = static_cast<int>(area.asInt());
    EXPECT_EQ(layout(a), c.layout);
    table::WorkArea& w = *table::workAreas().area(a);
    ASSERT_EQ(w.orderCount(), static_cast<int>(c.indexKeys.size()));
    for (int i = 1; i <= w.orderCount(); ++i) EXPECT_EQ(w.orderKey(i), c.indexKeys[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(w.lastRec(), 20u);
    EXPECT_EQ(table::workAreas().current(), src);  // the source stays current, on its record
    EXPECT_EQ(table::workAreas().area(src)->recNo(), 1u);
    Value sort;
    ASSERT_TRUE(rt::findVar("aSortField", sort));
    EXPECT_EQ(sort.asArray()->at(1).asNumber(), 2);
    WORKDEL(name, area);
  }
  // Every table and index went with its WORKDEL; the claimed names counted up from 120000.
  EXPECT_TRUE(filesIn(data_).size() == 1) << ::testing::PrintToString(filesIn(data_));
}

TEST_F(WorkTablesTest, TheFirstKeyOrdersTheTableAndTheOthersAreKeptUpToDate) {
  const int src = makeSource(30);
  Value name("083000");
  const Value area = WORKGEN(name, always(), block([] {
                               return Value(table::workAreas().currentArea()->recNo() % 2 == 0);
                             }),
                             Value::array({field(1), field(3)}), {}, {}, Value(true));
  ASSERT_TRUE(area.isNumeric());
  // Descending codes in the source: the text key turns the order round.
  std::vector<long> expect;
  for (long r = 30; r >= 2; r -= 2) expect.push_back(r);
  EXPECT_EQ(rekszam(static_cast<int>(area.asInt())), expect);
  table::WorkArea& w = *table::workAreas().area(static_cast<int>(area.asInt()));
  w.setOrder(2);
  w.goTop();
  EXPECT_EQ(w.fieldGet(1).asInt(), 2);
  EXPECT_TRUE(fs::exists(data_ / ("W1" + name.asString() + ".NTX")));
  EXPECT_TRUE(fs::exists(data_ / ("W2" + name.asString() + ".NTX")));
  (void)src;
}

TEST_F(WorkTablesTest, NothingSelectedLeavesNoFileAndNil) {
  workDir = work_.string();
  makeSource(10);
  Value name("101010");
  const Value area = WORKGEN(name, always(), block([] { return Value(false); }), Value::array({field(1), field(2)}),
                             {}, {}, Value(true));
  EXPECT_TRUE(area.isNil());
  EXPECT_TRUE(filesIn(work_).empty()) << ::testing::PrintToString(filesIn(work_));
  EXPECT_EQ(table::workAreas().usedAreas().size(), 1u);
}

TEST_F(WorkTablesTest, TheWhileBlockEndsTheWalkBeforeTheForBlockSeesTheRecord) {
  const int src = makeSource(10);
  table::workAreas().area(src)->goTo(3);
  std::vector<long> tested;
  Value name("111111");
  const Value area = WORKGEN(
      name, block([] { return Value(table::workAreas().currentArea()->recNo() < 7); }), block([&tested] {
        tested.push_back(static_cast<long>(table::workAreas().currentArea()->recNo()));
        return Value(true);
      }),
      {}, {}, {}, Value(true));
  EXPECT_EQ(tested, (std::vector<long>{3, 4, 5, 6}));
  EXPECT_EQ(rekszam(static_cast<int>(area.asInt())), (std::vector<long>{3, 4, 5, 6}));
  EXPECT_EQ(table::workAreas().area(src)->recNo(), 3u);
}

TEST_F(WorkTablesTest, BackwardFromWorkTableAppendAndEach) {
  const int src = makeSource(10);
  // Backward from record 4: 4, 3, 2, 1.
  table::workAreas().area(src)->goTo(4);
  Value first("200000");
  int each = 0;
  const Value a1 = WORKGEN(first, always(), always(), {}, {}, {}, Value(true), block([&each] {
                             ++each;
                             return Value();
                           }),
                           Value(true));
  ASSERT_TRUE(a1.isNumeric());
  EXPECT_EQ(rekszam(static_cast<int>(a1.asInt())), (std::vector<long>{4, 3, 2, 1}));
  EXPECT_EQ(each, 4);
  // A second pass appends to the same table.
  table::workAreas().area(src)->goTo(9);
  const Value a2 = WORKGEN(first, always(), always(), {}, a1, {}, Value(true));
  EXPECT_EQ(a2.asInt(), a1.asInt());
  EXPECT_EQ(rekszam(static_cast<int>(a1.asInt())), (std::vector<long>{4, 3, 2, 1, 9, 10}));
  // A new table from the records the first one points to, keyed on the source's code.
  table::workAreas().area(static_cast<int>(a1.asInt()))->goTop();
  Value derived("200000");
  const Value a3 = WORKGEN(derived, always(), block([] {
                             return Value(table::workAreas().currentArea()->recNo() != 2);
                           }),
                           field(1), a1, Value(true), Value(true));
  ASSERT_TRUE(a3.isNumeric());
  EXPECT_NE(derived.asString(), first.asString());  // a name of its own
  EXPECT_EQ(rekszam(static_cast<int>(a3.asInt())), (std::vector<long>{10, 9, 4, 3, 1}));
  // A pass that selects nothing into the kept table drops nothing it had.
  const Value a4 = WORKGEN(first, always(), block([] { return Value(false); }), {}, a1, {}, Value(true));
  EXPECT_EQ(a4.asInt(), a1.asInt());
  WORKDEL(derived, a3);
  WORKDEL(first, a1);
  EXPECT_EQ(filesIn(data_), (std::vector<std::string>{"SRC.DBF"}));
}

TEST_F(WorkTablesTest, TheUserStopAsksAndTheAnswerDecides) {
  struct Case {
    std::string answer;
    bool kept;
    size_t rows;  // when kept
  };
  // The stop is reported at the refresh of visited record 20 (the step is 5 for 100 records).
  const std::vector<Case> cases = {{"F", true, 100}, {"W", true, 100}, {"C", true, 100}, {"L", true, 21},
                                   {"K", false, 0},  {"V", false, 0},  {"E", false, 0}};
  const int src = makeSource(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    table::workAreas().area(src)->goTop();
    answer = c.answer;
    questions = 0;
    stopAt = {20};
    events.clear();
    Value name("300000");
    const Value area = WORKGEN(name, always(), always());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"E", "U"}));
    EXPECT_EQ(area.isNumeric(), c.kept);
    if (area.isNumeric()) {
      EXPECT_EQ(table::workAreas().area(static_cast<int>(area.asInt()))->lastRec(), c.rows);
      WORKDEL(name, area);
    }
    EXPECT_EQ(filesIn(data_), (std::vector<std::string>{"SRC.DBF"}));
  }
  // Without the progress window nothing asks.
  table::workAreas().area(src)->goTop();
  stopAt = {20};
  questions = 0;
  refreshes.clear();
  Value name("300000");
  const Value quiet = WORKGEN(name, always(), always(), {}, {}, {}, Value(true));
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(refreshes.empty());
  WORKDEL(name, quiet);
}

TEST_F(WorkTablesTest, ProgressRefreshesEveryFiftiethOfTheSourceAndAtEveryTenthSelected) {
  const int src = makeSource(1000);
  table::workAreas().area(src)->goTop();
  Value name("400000");
  // Nothing is selected before record 501: records passed over refresh only at the steps of
  // the source, however long the count stands (at 0 here); a selected record refreshes when it
  // makes the count a multiple of ten.
  const Value area = WORKGEN(name, always(), block([] {
                               return Value(table::workAreas().currentArea()->recNo() > 500);
                             }));
  ASSERT_TRUE(area.isNumeric());
  std::vector<long> expect;
  for (long v = 0; v < 1000; ++v) {
    const bool selected = v >= 500;
    if (v % 20 == 0 || (selected && (v - 499) % 10 == 0)) expect.push_back(v);
  }
  expect.push_back(1000);  // the final refresh
  EXPECT_EQ(refreshes, expect);
  EXPECT_EQ(std::count_if(refreshes.begin(), refreshes.end(), [](long v) { return v < 500; }), 25);
  WORKDEL(name, area);
}

TEST_F(WorkTablesTest, RecordNumbersBeyondSixDigitsGetTenDigitsAndAFixedWidthIsNeverCut) {
  Value name("500000");
  const Value big = WORKGENA(name, Value::array({Value(3), Value(1000000), Value(7)}));
  ASSERT_TRUE(big.isNumeric());
  EXPECT_EQ(layout(static_cast<int>(big.asInt()))[0], "REKSZAM N 10 0");
  EXPECT_EQ(rekszam(static_cast<int>(big.asInt())), (std::vector<long>{3, 1000000, 7}));
  WORKDEL(name, big);
  Value small("500000");
  const Value area = WORKGENA(small, Value::array());
  ASSERT_TRUE(area.isNumeric());
  EXPECT_EQ(layout(static_cast<int>(area.asInt()))[0], "REKSZAM N 6 0");
  EXPECT_EQ(table::workAreas().area(static_cast<int>(area.asInt()))->lastRec(), 0u);
  WORKDEL(small, area);

  // A key whose first value is blank still gets a field; a later wider text is an error, and
  // the half-built table goes.
  workDir = work_.string();
  const int src = makeSource(5);
  table::workAreas().area(src)->goTop();
  Value keyName("510000");
  const Value key = block([] {
    return Value(std::string(table::workAreas().currentArea()->recNo() == 1 ? "" : "AB"));
  });
  try {
    WORKGEN(keyName, always(), always(), key, {}, {}, Value(true));
    ADD_FAILURE() << "no error";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_DATAWIDTH);
  }
  EXPECT_TRUE(filesIn(work_).empty()) << ::testing::PrintToString(filesIn(work_));
  EXPECT_EQ(table::workAreas().current(), src);
  EXPECT_EQ(table::workAreas().usedAreas().size(), 1u);
}

TEST_F(WorkTablesTest, DeletionStopsAtTheFirstMissingNumberedIndexAndTakesMemoFiles) {
  workDir = work_.string();
  for (const char* f : {"WD123456.DBF", "WD123456.DBT", "WD123456.FPT", "WI123456.NTX", "W1123456.NTX", "W2123456.NTX",
                        "W4123456.NTX", "WD999999.DBF", "WXABC.NTX"})
    std::ofstream(work_ / f) << "x";
  WORKDEL(Value("123456"));
  EXPECT_EQ(filesIn(work_), (std::vector<std::string>{"W4123456.NTX", "WD999999.DBF", "WXABC.NTX"}));
  // A name beginning with "W" is a whole file name; the numbered indexes drop its first two.
  std::ofstream(work_ / "W1999999.NTX") << "x";
  WORKDEL(Value("WD999999"));
  EXPECT_EQ(filesIn(work_), (std::vector<std::string>{"W4123456.NTX", "WXABC.NTX"}));
}

TEST_F(WorkTablesTest, DeletingTheCurrentAreaLeavesItOpen) {
  makeSource(3);
  Value name("600000");
  const Value area = WORKGEN(name, always(), always(), {}, {}, {}, Value(true));
  table::workAreas().select(static_cast<int>(area.asInt()));
  WORKDEL(name, area);
  EXPECT_NE(table::workAreas().area(static_cast<int>(area.asInt())), nullptr);
  EXPECT_FALSE(fs::exists(data_ / ("WD" + name.asString() + ".DBF")));
}

TEST_F(WorkTablesTest, StartUpCleanUpErasesEarlierDaysWorkFilesOnly) {
  workDir = work_.string();
  const time_t yesterday = std::time(nullptr) - 2 * 86400;
  rt::clock::setFixed(std::nullopt);  // file dates are real ones
  auto plant = [&](const fs::path& dir, const std::string& name, bool old) {
    std::ofstream(dir / name) << "x";
    if (old) {
      struct utimbuf t{yesterday, yesterday};
      ::utime((dir / name).c_str(), &t);
    }
  };
  for (const fs::path& dir : {data_, work_}) {
    for (const char* n : {"WD000001.DBF", "WD000001.DBT", "WS000002.DBF", "WS000002.FPT", "W1000001.NTX",
                          "WI000001.NTX", "WA000003.DBF", "WX000004.NTX", "W5ABCDEF.DBF"})
      plant(dir, n, true);
    for (const char* n : {"WD000005.DBF", "WI000005.NTX"}) plant(dir, n, false);
  }
  // A table of an earlier day that a handle of this process still holds, with its index: both stay.
  table::createTable((work_ / "WD000009.DBF").string(), {{"REKSZAM", 'N', 6, 0}});
  const int held = table::workAreas().use({(work_ / "WD000009.DBF").string(), "HELD", false, false, std::nullopt});
  ASSERT_GT(held, 0);
  plant(work_, "W1000009.NTX", true);
  struct utimbuf t{yesterday, yesterday};
  ::utime((work_ / "WD000009.DBF").c_str(), &t);

  // Another workstation's table of an earlier day, open in its process.
  table::createTable((work_ / "WD000008.DBF").string(), {{"REKSZAM", 'N', 6, 0}});
  ::utime((work_ / "WD000008.DBF").c_str(), &t);
  testing::OtherWorkstation other([this] {
    bool shared = false;
    // Held open while the other workstation waits.
    static auto held = table::DbfFile::open((work_ / "WD000008.DBF").string(), table::Engine::DbfNtx, false, false, &shared);
    return held != nullptr;
  });
  ASSERT_TRUE(other.took());

  WORKDELOLD();
  const std::vector<std::string> kept{"WA000003.DBF", "WD000005.DBF", "WI000005.NTX"};
  EXPECT_EQ(filesIn(data_), kept);
  EXPECT_EQ(filesIn(work_), (std::vector<std::string>{"W1000009.NTX", "WA000003.DBF", "WD000005.DBF", "WD000008.DBF",
                                                      "WD000009.DBF", "WI000005.NTX"}));
  table::workAreas().close(held);
  other.release();
  WORKDELOLD();
  EXPECT_EQ(filesIn(work_), kept);
}

TEST_F(WorkTablesTest, TheWorkDirectoryAndThePathList) {
  EXPECT_EQ(RDRIVE(), "");
  workDir = work_.string();
  EXPECT_EQ(RDRIVE(), work_.string() + "/");
  SETPATH(Value::array({Value("")}));
  Value saved;
  EXPECT_EQ(RDRIVEGEN(saved), work_.string() + "/");
  EXPECT_EQ(saved.asArray()->size(), 1u);
  EXPECT_EQ(GETPATH().asArray()->size(), 2u);
  Value again;
  RDRIVEGEN(again);  // already listed: unchanged, the list still handed back
  EXPECT_EQ(again.asArray()->size(), 2u);
  EXPECT_EQ(GETPATH().asArray()->size(), 2u);
  SETPATH(saved);
}

// An independent reader sees the work table: its fields and the record numbers.
TEST_F(WorkTablesTest, PythonDbfReadsAWorkTable) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  workDir = work_.string();
  makeSource(12);
  Value name("700000");
  const Value area = WORKGEN(name, always(), block([] {
                               return Value(table::workAreas().currentArea()->recNo() % 4 == 0);
                             }),
                             Value::array({field(1), field(3)}), {}, {}, Value(true));
  ASSERT_TRUE(area.isNumeric());
  table::workAreas().close(static_cast<int>(area.asInt()));
  static const char* const kScript = R"(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
with open(sys.argv[2], 'w') as out:
    out.write(';'.join(t.field_names) + '\n')
    for r in t:
        out.write('%d|%s|%.2f\n' % (r.rekszam, r.w1.strip(), r.w2))
t.close()
)";
  const std::string out = (base_ / "out.txt").string();
  ASSERT_EQ(table::testing::runPython((base_ / "read.py").string(), kScript,
                                      {(work_ / ("WD" + name.asString() + ".DBF")).string(), out}),
            0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"rekszam;w1;w2", "4|K1008|5.00", "8|K1004|10.00", "12|K1000|15.00"}));
  WORKDEL(name);
}

}  // namespace
}  // namespace vab::test
