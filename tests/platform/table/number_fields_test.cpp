// Number fields as text on disk: the same bytes for every station whatever its locale, and bytes
// that are no number read as the field's empty value, reported once per table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "platform/rt/numeric_locale.h"
#include "platform/table/dbf.h"
#include "platform/table/keyenc.h"
#include "platform/table/table_fixture.h"

namespace vab::table::testing {
namespace {

using rt::Value;
using vab::testing::NumericLocale;

bool installed(const char* name) { return NumericLocale(name).ok(); }

// The bytes of field 1 of record `recno`.
std::string fieldBytes(const std::string& file, uint32_t recno, int len) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[12];
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const unsigned header = h[8] | h[9] << 8, record = h[10] | h[11] << 8;
  std::string s(static_cast<size_t>(len), '\0');
  in.seekg(header + (recno - 1) * record + 1);
  in.read(s.data(), len);
  return s;
}

void putFieldBytes(const std::string& file, uint32_t recno, const std::string& bytes) {
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(io.good()) << file;
  unsigned char h[12];
  io.read(reinterpret_cast<char*>(h), sizeof h);
  const unsigned header = h[8] | h[9] << 8, record = h[10] | h[11] << 8;
  io.seekp(header + (recno - 1) * record + 1);
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NumberFieldsTest : public TableTest {};

// A station under a Hungarian locale (another process) writes 7.25; this station, under "C",
// reads 7.25, and what this one writes the Hungarian one reads back as written.
TEST_F(NumberFieldsTest, StationsUnderCommaAndPointLocalesReadEachOthersAmounts) {
  if (!installed("hu_HU.UTF-8")) GTEST_SKIP() << "hu_HU.UTF-8 is not installed (./dev generates it)";
  createTable(path("SZLA"), {{"OSSZ", 'N', 8, 2}});
  WorkArea& here = open("SZLA");
  const std::string file = here.file().path();
  auto station = [&](const std::function<bool()>& work) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 1;
      try {
        NumericLocale hu("hu_HU.UTF-8");
        rt::Task task("hu station");
        rt::TaskScope scope(task);
        rc = work() ? 0 : 1;
      } catch (...) {
      }
      ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(station([&] {
    WorkArea& a = open("SZLA");
    if (!a.append()) return false;
    a.fieldPut(1, Value(7.25, 2));
    a.unlockAll();
    return true;
  }));
  EXPECT_EQ(fieldBytes(file, 1, 8), "    7.25");
  here.goTo(1);
  EXPECT_EQ(here.fieldGet(1).asNumber(), 7.25);

  add(here, {Value(12.5, 2)});
  EXPECT_TRUE(station([&] {
    WorkArea& a = open("SZLA");
    a.goTo(2);
    return a.fieldGet(1).asNumber() == 12.5;
  }));
}

// The bytes a value leaves in its field, whole numbers and plain texts included: right-aligned
// digits, "0" for minus zero, a value too wide refused with the record as it was; texts padded
// or cut to the width, one byte a character in the table's code page.
TEST_F(NumberFieldsTest, ValuesLeaveTheirFieldBytes) {
  struct Case {
    table::FieldDef field;
    Value value;
    const char* bytes;  // nullptr: refused
  } cases[] = {
      {{"F", 'N', 8, 0}, Value::number(7), "       7"},
      {{"F", 'N', 8, 0}, Value::number(-5), "      -5"},
      {{"F", 'N', 8, 0}, Value(-0.0, 0), "       0"},
      {{"F", 'N', 8, 0}, Value::number(12345678), "12345678"},
      {{"F", 'N', 8, 0}, Value::number(-1234567), "-1234567"},
      {{"F", 'N', 8, 0}, Value::number(123456789), nullptr},
      {{"F", 'N', 8, 0}, Value::number(-12345678), nullptr},
      {{"F", 'N', 8, 0}, Value(2.5, 1), "       3"},
      {{"F", 'N', 8, 0}, Value(-2.5, 1), "      -3"},
      {{"F", 'N', 8, 2}, Value::number(7), "    7.00"},
      {{"F", 'N', 15, 0}, Value::number(99999999999999), " 99999999999999"},
      {{"F", 'N', 16, 0}, Value::number(-999999999999999), "-999999999999999"},
      {{"F", 'N', 17, 0}, Value::number(1e15), " 1000000000000000"},
      {{"F", 'C', 5, 0}, Value("abc"), "abc  "},
      {{"F", 'C', 5, 0}, Value("abcdefg"), "abcde"},
      {{"F", 'C', 5, 0}, Value(""), "     "},
      {{"F", 'C', 5, 0}, Value("árvíz tes"), nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string name = "V" + std::to_string(n++);
    createTable(path(name), {c.field});
    WorkArea& a = open(name);
    const std::string file = a.file().path();
    ASSERT_TRUE(a.append());
    if (!c.bytes && c.value.isNumeric()) {
      a.fieldPut(1, Value::number(1));
      EXPECT_THROW(a.fieldPut(1, c.value), rt::RuntimeError);
      a.commit();
      EXPECT_EQ(fieldBytes(file, 1, c.field.len), std::string(static_cast<size_t>(c.field.len) - 1, ' ') + "1");
    } else if (!c.bytes) {
      // Not plain ASCII: converted, one byte a character, cut to the width; read back the same.
      a.fieldPut(1, c.value);
      a.commit();
      EXPECT_EQ(fieldBytes(file, 1, c.field.len).size(), 5u);
      EXPECT_EQ(a.fieldGet(1).asString(), "árvíz");
    } else {
      a.fieldPut(1, c.value);
      a.commit();
      EXPECT_EQ(fieldBytes(file, 1, c.field.len), c.bytes);
    }
    workAreas().closeAll();
  }
}

// Index keys of numbers carry the point too, under any locale.
TEST(NumberKeys, NtxNumbersKeepThePoint) {
  for (const char* name : vab::testing::kCommaLocales) {
    NumericLocale comma(name);
    if (!comma.ok()) GTEST_SKIP() << name << " is not installed (./dev generates it)";
    EXPECT_EQ(keyenc::ntxNumber(7.25, 8, 2), "00007.25") << name;
    EXPECT_EQ(keyenc::ntxNumberValue("00007.25"), 7.25) << name;
    EXPECT_EQ(keyenc::ntxNumberValue(keyenc::ntxNumber(-7.25, 8, 2)), -7.25) << name;
  }
}

TEST_F(NumberFieldsTest, BytesThatAreNoNumberReadAsEmptyAndAreReportedOncePerTable) {
  struct Case {
    const char* bytes;
    double want;
  } cases[] = {
      {"       nan", 0}, {"     1e999", 0}, {"      0x1F", 0},  {"**********", 0},     {"  -12-3.45", 0},
      {"   1 2.00 ", 0}, {"   12.3.4 ", 0}, {"     -    ", 0},  {"      inf ", 0},     {"    -12.50", -12.5},
      {"       .5 ", 0.5}, {"          ", 0}, {"     +3.25", 3.25}, {"1234567.89", 1234567.89},
  };
  createTable(path("TET"), {{"OSSZ", 'N', 10, 2}});
  std::string file;
  {
    WorkArea& a = open("TET");
    file = a.file().path();
    for (size_t i = 0; i < std::size(cases); ++i) add(a, {Value(0.0, 2)});
  }
  workAreas().closeAll();
  for (size_t i = 0; i < std::size(cases); ++i) putFieldBytes(file, static_cast<uint32_t>(i + 1), cases[i].bytes);

  std::vector<std::string> reports;
  DbfFile::setBadNumberHook([&](const std::string& table, const std::string& field, const std::string& bytes) {
    reports.push_back(table + "|" + field + "|" + bytes);
  });
  double sum = 0;
  for (int round = 0; round < 2; ++round) {  // a second open of the table reports nothing more
    WorkArea& a = open("TET");
    sum = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      a.goTo(static_cast<uint32_t>(i + 1));
      const Value v = a.fieldGet(1);
      EXPECT_EQ(v.asNumber(), cases[i].want) << "[" << cases[i].bytes << "]";
      sum += v.asNumber();
    }
    workAreas().closeAll();
  }
  DbfFile::setBadNumberHook({});
  EXPECT_TRUE(std::isfinite(sum));
  EXPECT_DOUBLE_EQ(sum, -12.5 + 0.5 + 3.25 + 1234567.89);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("|OSSZ|       nan"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace vab::table::testing
