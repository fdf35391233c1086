// Widening the movement number field: the value rule, a copy that replaces the table whole, and
// the fields it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "db/engine/engine.h"
#include "exchange/ledger/ledger_fixture.h"
#include "exchange/ledger/movement_numbers.h"
#include "other_workstation.h"

namespace vab::testing {
namespace {

using rt::Value;

TEST(MovementNumbers, ValueRule) {
  struct Case {
    double in, out;
  } const cases[] = {{0, 0}, {1, 1}, {99, 99}, {100, 1000}, {1234, 12034}, {12345, 123045}, {1299, 12099}, {-1234, -12034}};
  for (const auto& c : cases) EXPECT_EQ(ledger::widenedNumber(c.in), c.out) << c.in;
}

class MovementConversion : public LedgerTest {
 protected:
  // A movement table whose twelfth field is the number to widen (7 digits), with its index.
  Value movements(const std::vector<double>& numbers, char type = 'N') {
    auto fields = catalogueFields("FORG");
    fields[11] = type == 'N' ? table::FieldDef{"FMSZAM", 'N', 7, 0} : fields[11];
    std::vector<std::vector<Value>> rows;
    int n = 0;
    for (double x : numbers) rows.push_back(row(fields, {{"FSZAM", Value(++n)}, {"FMSZAM", Value(x, 0)}, {"FTERMSZAM", Value("memo " + std::to_string(n))}}));
    rows.push_back(row(fields, {{"*", Value()}, {"FSZAM", Value(++n)}, {"FMSZAM", Value(4321.0, 0)}}));
    return makeTable("FORG", "forg", fields, {"FSZAM", "FCIKK"}, rows);
  }
  std::vector<std::string> numbers() {
    std::vector<std::string> out = records(root_ + "/FORG.DBF", 12);
    return out;
  }
  int width() {
    table::OpenSpec spec = openSpec(root_ + "/FORG.DBF", "PEEK");
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    const int w = table::workAreas().area(n)->fieldDef(12).len;
    table::workAreas().close(n);
    return w;
  }
};

TEST_F(MovementConversion, WidensOnceEveryRecordItsMemosAndIndexesKept) {
  const Value forg = movements({1234, 0, 99, 100, 1234567});
  ledger::FUNKCCONV();
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(width(), 9);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"12034", "0", "99", "1000", "12345067", "*43021"}));
  // The memos and the index over the new file.
  ASSERT_TRUE(DBSELECT(forg, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(5)));
  EXPECT_EQ(w->fieldGet(12).numberOr(0), 12345067);
  EXPECT_EQ(w->fieldGet("FTERMSZAM").stringOr(""), "memo 5");
  DB_IO(forg, DBIO_CLOSE);
  // Nothing of the work copy is left beside the table.
  for (const auto& e : std::filesystem::directory_iterator(root_))
    EXPECT_FALSE(rt::upper(e.path().filename().string()).starts_with("GYSZ")) << e.path();

  // Run again: the width is reached, nothing changes.
  ledger::FUNKCCONV();
  EXPECT_EQ(numbers(), (std::vector<std::string>{"12034", "0", "99", "1000", "12345067", "*43021"}));
}

TEST_F(MovementConversion, RefusesAFieldThatIsNoNumber) {
  movements({1234}, 'D');  // the movement table as the dictionary has it: field 12 is a date
  ledger::FUNKCCONV();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("FROGZDAT"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(width(), 8);
  EXPECT_FALSE(ledger::GYSZAMCONV(rt::publics::get("forg"), 40, 9));
}

TEST_F(MovementConversion, AConversionStoppedHalfWayLeavesTheOldTable) {
  movements({1234, 5678});
  engine_detail::setConvertStepHook([](int step) {
    if (step == 2) throw rt::RuntimeError(rt::makeError(rt::EG_WRITE, "TEST", "stopped"));
  });
  EXPECT_THROW(ledger::FUNKCCONV(), rt::RuntimeError);
  engine_detail::setConvertStepHook({});
  table::workAreas().closeAll();
  EXPECT_EQ(width(), 7);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1234", "5678", "*4321"}));
  ledger::FUNKCCONV();
  EXPECT_EQ(numbers(), (std::vector<std::string>{"12034", "56078", "*43021"}));
}

TEST_F(MovementConversion, AnotherStationReadingTheTableLeavesItAsItIs) {
  movements({1234});
  table::workAreas().closeAll();
  OtherWorkstation other(root_ + "/FORG.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  std::vector<std::string> asked;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[2].stringOr("") + a[3].stringOr(""));
    return Value("N");
  });
  EXPECT_FALSE(ledger::GYSZAMCONV(rt::publics::get("forg"), 12, 9));
  EXPECT_FALSE(asked.empty());
  table::workAreas().closeAll();
  other.release();
  EXPECT_EQ(width(), 7);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1234", "*4321"}));
  for (const auto& e : std::filesystem::directory_iterator(root_))
    EXPECT_FALSE(rt::upper(e.path().filename().string()).starts_with("GYSZ")) << e.path();
}

TEST_F(MovementConversion, AStationKilledAfterTheWideningLeavesTheOldTable) {
  movements({1234, 5678});
  table::workAreas().closeAll();
  // Another process runs the conversion and dies once the copy is widened, before any value
  // of it is rewritten.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine_detail::setConvertStepHook([](int step) {
      if (step == 3) ::_exit(9);
    });
    ledger::FUNKCCONV();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 9);  // it died where it was to
  EXPECT_EQ(width(), 7);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1234", "5678", "*4321"}));
  ledger::FUNKCCONV();
  EXPECT_EQ(width(), 9);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"12034", "56078", "*43021"}));
}

}  // namespace
}  // namespace vab::testing
