// The safe field write on a shared table, with a second task standing in for another
// workstation that holds the record's lock: written or not, the locks left behind, the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/data_dir_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "util/fieldput.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class FieldPutTest : public testing::DataDirTest {
 protected:
  FieldPutTest() : DataDirTest("fieldput", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    work_ = root_ + "/work";
    fs::create_directories(work_);
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    rt::clock::setFixedLocal(2024, 3, 4, 14, 30, 5);
    rt::setTaskSleepHook([](int) {});  // the lock's tries need no real pauses here
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 13; ++i) f.push_back({"F" + std::to_string(i), 'N', 3, 0});
    table::createTable(root_ + "/SZLAFEJ.DBF", f, table::Engine::DbfNtx);
    area_ = table::workAreas().use(testing::openSpec(root_ + "/SZLAFEJ.DBF"));
    for (int i = 0; i < 1520; ++i) wa()->append();
    wa()->commit();
    wa()->unlockAll();
    wa()->goTo(1520);
  }
  void TearDown() override {
    other_.reset();
    rt::clock::setFixed(std::nullopt);
    rt::setTaskSleepHook(nullptr);
    ::unsetenv("VAB_WORK_DIR");
    DataDirTest::TearDown();
  }
  table::WorkArea* wa() { return table::workAreas().area(area_); }
  // Another workstation locks the record.
  void lockedElsewhere(uint32_t rec) {
    other_ = std::make_unique<Other>();
    rt::TaskScope s(other_->task);
    int a = table::workAreas().use(testing::openSpec(root_ + "/SZLAFEJ.DBF"));
    ASSERT_TRUE(table::workAreas().area(a)->dbrlock(rec));
  }
  std::vector<std::string> traces() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(work_)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out.push_back(e.path().filename().string() + ":" + rt::toUtf8(ss.str(), rt::CodePage::Cp852));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  struct Other {
    rt::Task task{"other"};
    ~Other() {
      rt::TaskScope s(task);
      table::workAreas().closeAll();
    }
  };
  std::string work_;
  int area_ = 0;
  std::unique_ptr<Other> other_;
};

TEST_F(FieldPutTest, AlreadyLockedRecordKeepsItsLock) {
  ASSERT_TRUE(wa()->dbrlock(1520));
  ASSERT_TRUE(wa()->dbrlock(7));
  EXPECT_TRUE(FIELDPUT_R(13, Value(1)));
  EXPECT_EQ(wa()->fieldGet(13).numberOr(0), 1);
  EXPECT_EQ(wa()->lockList(), (std::vector<uint32_t>{7, 1520}));
}

TEST_F(FieldPutTest, FreeRecordIsWrittenAndOnlyItsOwnLockGoes) {
  ASSERT_TRUE(wa()->dbrlock(7));  // the caller's lock on another record survives
  EXPECT_TRUE(FIELDPUT_R(13, Value(1)));
  EXPECT_EQ(wa()->fieldGet(13).numberOr(0), 1);
  EXPECT_EQ(wa()->lockList(), std::vector<uint32_t>{7});
  EXPECT_TRUE(traces().empty());
}

TEST_F(FieldPutTest, RefusedLockWritesNothingAndLeavesATrace) {
  ASSERT_TRUE(wa()->dbrlock(1520));
  wa()->fieldPut(13, Value(9));
  wa()->commit();
  wa()->unlockAll();
  ASSERT_TRUE(wa()->dbrlock(7));
  lockedElsewhere(1520);
  EXPECT_FALSE(FIELDPUT_R(13, Value(1)));
  EXPECT_EQ(wa()->fieldGet(13).numberOr(0), 9);
  EXPECT_EQ(wa()->lockList(), std::vector<uint32_t>{7});
  // A second refusal in the same second keeps the first trace.
  EXPECT_FALSE(FIELDPUT_R(12, Value("x")));
  EXPECT_EQ(traces(), (std::vector<std::string>{
                          "XF143005.001:SZLAFEJ állomány 1520 rekod 12 mező értékadás x sikertelen",
                          "XF143005.LOG:SZLAFEJ állomány 1520 rekod 13 mező értékadás 1 sikertelen"}));
}

TEST_F(FieldPutTest, LockListOfAnotherAreaLeavesTheCurrentOne) {
  ASSERT_TRUE(wa()->dbrlock(5));
  table::createTable(root_ + "/MASIK.DBF", {{"X", 'N', 1, 0}}, table::Engine::DbfNtx);
  const int other = table::workAreas().use(testing::openSpec(root_ + "/MASIK.DBF"));
  EXPECT_TRUE(REKLOCKOLT(5, Value("SZLAFEJ")));
  EXPECT_TRUE(REKLOCKOLT(5, Value(area_)));
  EXPECT_FALSE(REKLOCKOLT(6, Value("szlafej")));
  EXPECT_FALSE(REKLOCKOLT(5));  // the current area: MASIK
  EXPECT_EQ(table::workAreas().current(), other);
}

// Only a value of the field's own type is taken: a number is never written into a text field
// nor a text into a date, and an unknown field type takes nothing.
TEST(FitsField, ValueOfTheFieldsTypeOnly) {
  const Value text("x"), number(1), date(rt::Date::fromYmd(2024, 3, 4)), logical(true), nil;
  struct Case {
    char type;
    std::vector<bool> fits;  // text, number, date, logical, NIL
  } cases[] = {{'C', {true, false, false, false, false}}, {'M', {true, false, false, false, false}},
               {'N', {false, true, false, false, false}}, {'D', {false, false, true, false, false}},
               {'L', {false, false, false, true, false}}, {'F', {false, false, false, false, false}}};
  for (const auto& c : cases) {
    const table::FieldDef f{"F", c.type, 8, 0};
    std::vector<bool> got;
    for (const Value* v : {&text, &number, &date, &logical, &nil}) got.push_back(fitsField(f, *v));
    EXPECT_EQ(got, c.fits) << c.type;
  }
}

}  // namespace
}  // namespace vab
