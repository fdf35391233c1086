// Removing deleted records: 40 of 100 gone with the rest in their old order and found by the
// index, the waiting window's texts, a table open elsewhere left alone, and a pack killed at
// each of its steps leaving one whole table.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "db/data_dir_fixture.h"
#include "db/engine/engine.h"
#include "platform/rt/strings.h"
#include "util/deleted_records.h"

namespace vab {
namespace {

using rt::Value;
using testing::ix;

class DeletedRecordsTest : public testing::DataDirTest {
 protected:
  DeletedRecordsTest() : DataDirTest("fiztorlo", "N", [](int) {}) {}
  void TearDown() override {
    for (const char* f : {"ABLAKNYIT", "ABLAKCENTER", "ABLAKZAR"}) rt::unregisterFunction(f);
    engine_detail::setPackStepHook({});
    DataDirTest::TearDown();
  }
  // 100 records entered with falling codes (so index and record order differ); every record
  // whose code ends in 1, 3, 5 or 7 is marked deleted: 40 of them.
  Value makeTable() {
    table::createTable(root_ + "/RAKTAR.DBF", {{"KOD", 'N', 5, 0}, {"NEV", 'C', 10, 0}}, table::Engine::DbfNtx);
    auto* wa = table::workAreas().area(table::workAreas().use(testing::openSpec(root_ + "/RAKTAR.DBF")));
    for (int i = 100; i >= 1; --i) {
      EXPECT_TRUE(wa->append());
      wa->fieldPut(1, Value(i));
      wa->fieldPut(2, Value("N" + std::to_string(i)));
      if (i % 10 == 1 || i % 10 == 3 || i % 10 == 5 || i % 10 == 7) wa->deleteRecord();
    }
    wa->commit();
    table::workAreas().closeAll();
    Value d = makeDescriptor(TableHead{"RAKTAR", "Raktár", false, {}}, {}, {}, {ix("RAKTAR1", "KOD")});
    rt::publics::set("RAKTAR", d);
    return d;
  }
  // Codes in record order (deleted ones negative); each live one found through the index.
  std::vector<int> codes(const Value& d) { return testing::recordCodes(d, "RAKTAR"); }
  static std::vector<int> live(const std::vector<int>& all) {
    std::vector<int> out;
    for (int k : all)
      if (k > 0) out.push_back(k);
    return out;
  }
  // A second table, current before the call.
  int otherArea() {
    table::createTable(root_ + "/MASIK.DBF", {{"X", 'N', 1, 0}}, table::Engine::DbfNtx);
    return table::workAreas().use(testing::openSpec(root_ + "/MASIK.DBF"));
  }
};

TEST_F(DeletedRecordsTest, FortyOfAHundredGoneTheRestInOrder) {
  Value d = makeTable();
  const std::vector<int> before = codes(d);
  std::vector<std::string> shown;
  rt::registerFunction("ABLAKNYIT", [&](rt::Args a) { shown.push_back("open " + rt::debugString(a[1])); return Value(); });
  rt::registerFunction("ABLAKCENTER", [&](rt::Args a) { shown.push_back(a[2].stringOr("")); return Value(); });
  rt::registerFunction("ABLAKZAR", [&](rt::Args) { shown.push_back("close"); return Value(); });
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));  // open here, shared: closed and reopened
  const int other = otherArea();
  FIZTORLO(d);
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);  // closed in this task
  const std::vector<int> after = codes(d);
  EXPECT_EQ(after.size(), 60u);
  EXPECT_EQ(after, live(before));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1], "Az állományban kijelölt rekordok fizikai törlése folyik.");
  EXPECT_EQ(shown[2], "Kis türelmet...");
  EXPECT_EQ(shown[3], "close");
  EXPECT_TRUE(VANHELY());
}

TEST_F(DeletedRecordsTest, OpenElsewhereNothingChanges) {
  Value d = makeTable();
  const std::vector<int> before = codes(d);
  rt::Task otherTask("other");
  {
    rt::TaskScope ts(otherTask);
    table::workAreas().use(testing::openSpec(root_ + "/RAKTAR.DBF"));
  }
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
  const int other = otherArea();
  FIZTORLO(d);
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);
  {
    rt::TaskScope ts(otherTask);
    table::workAreas().closeAll();
  }
  EXPECT_EQ(codes(d), before);
}

TEST_F(DeletedRecordsTest, KilledMidPackLeavesAWholeTable) {
  for (int step = 1; step <= 5; ++step) {
    table::workAreas().closeAll();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    access_detail::resetForTests();
    Value d = makeTable();
    const std::vector<int> before = codes(d);
    table::workAreas().closeAll();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine_detail::setPackStepHook([step](int s) {
        if (s == step) ::raise(SIGKILL);
      });
      FIZTORLO(d);
      ::_exit(3);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "step " << step;
    TableDesc(d).setLockFlag(false);
    const std::vector<int> after = codes(d);
    EXPECT_TRUE(after == before || after == live(before)) << "step " << step;
    EXPECT_EQ(after == live(before), step >= 4) << "step " << step;
  }
}

}  // namespace
}  // namespace vab
