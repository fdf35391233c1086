// The four-digit years: the century rule, the start-up check and the conversion of the trade
// tables (narrowed identifiers widened and completed in one copy each, the supply identifier that
// marks a converted data set last, a held table refusing the whole job, a stopped run finished by
// the next).
#include "tools/maintenance/year2000.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

TEST(CenturyRule, SevenAndEightCharacterIdentifiersGetTheirCentury) {
  const struct {
    Value in;
    const char* type;
    Value out;
  } cases[] = {
      {Value("9912345"), "C", Value("199912345")},    {Value("0123456"), "C", Value("200123456")},
      {Value("12345678"), "C", Value("2012345678")},  {Value("  9912345 "), "C", Value("199912345")},
      {Value("991234"), "C", Value("991234")},        {Value("199912345"), "C", Value("199912345")},
      {Value("       "), "C", Value("       ")},      {Value::number(9912345, 0), "N", Value::number(199912345, 0)},
      {Value::number(123456, 0), "N", Value::number(123456, 0)}, {Value::number(1234567, 0), "N", Value::number(201234567, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.isString() ? "'" + c.in.asString() + "'" : std::to_string(c.in.asNumber()));
    const Value got = rt::callFunction("AZKIEG", {c.in, Value(c.type)});
    if (c.out.isString()) EXPECT_EQ(got.stringOr("?"), c.out.asString());
    else EXPECT_DOUBLE_EQ(got.numberOr(-1), c.out.asNumber());
    EXPECT_EQ(got.isNumeric(), c.out.isNumeric());
  }
}

class Year2000 : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("y2k");
    openDataDir();
    // The branch-transfer log's descriptor, as the transfer module defines it.
    rt::registerFunction("FILESMUSZ", [](rt::Args) {
      TableHead head;
      head.file = "MUSZAK";
      rt::publics::set("muszak", makeDescriptor(head));
      return Value(true);
    });
    for (const char* box : {"RMESSAGEBOX", "MESSAGEBOX"})
      rt::registerFunction(box, [this](rt::Args a) {
        boxes.push_back(a[3].stringOr(""));
        return Value(answer);
      });
  }
  void TearDown() override {
    engine_detail::setConvertStepHook({});
    rt::clock::setFixed(std::nullopt);
    rt::currentTask().settings.century = false;
    rt::currentTask().settings.dateFormat = "yy.mm.dd";
    closeDataDir();
  }
  // The field of a table made narrower, as an installation from before the widening keeps it.
  void narrow(const char* var, int field, int width) {
    const Value d = rt::publics::get(var);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    f[static_cast<size_t>(field - 1)].len = width;
    ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
  }
  void add(const char* var, std::vector<std::pair<int, Value>> values, bool deleted = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    ASSERT_TRUE(a->append());
    for (const auto& [n, v] : values) a->fieldPut(n, v);
    if (deleted) a->deleteRecord();
    a->commit();
    DB_IO(rt::publics::get(var), DBIO_CLOSE);
  }
  // A narrowed data set: invoices, their lines and incoming supplies with 8-wide identifiers.
  void narrowedData() {
    narrow("szlafej", 1, 8);
    narrow("szlatet", 1, 8);
    narrow("bszfej", 2, 8);
    rt::callFunction("FILESMUSZ");
    narrow("muszak", 2, 8);
    narrow("muszak", 4, 8);
    add("szlafej", {{1, Value("9912345")}, {22, Value::number(9905001, 0)}});
    add("szlafej", {{1, Value("0012345")}});
    add("szlafej", {{1, Value("123456")}});
    add("szlatet", {{1, Value("9912345")}});
    add("szlatet", {{1, Value("0112345")}}, true);
    add("bszfej", {{2, Value::number(9912345, 0)}});
    add("muszak", {{1, Value(1)}, {2, Value("9912345")}, {3, Value("199912399")}, {4, Value::number(9900001, 0)}});
  }
  int width(const char* var, int field) {
    const Value d = rt::publics::get(var);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    const int w = table::workAreas().currentArea()->fieldDef(field).len;
    DB_IO(d, DBIO_CLOSE);
    return w;
  }
  // python3-dbf's reading of one field of every record (deleted ones too).
  std::string readByPython(const char* file, int field) {
    const std::string out = (dir_ / "py.out").string();
    const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
n = int(sys.argv[3])
with open(sys.argv[2], 'w') as o:
    o.write(','.join(str(r[n]).strip() for r in t))
)PY", {(data_ / file).string(), out, std::to_string(field - 1)});
    EXPECT_EQ(rc, 0);
    std::ifstream in(out);
    std::string s;
    std::getline(in, s);
    return s;
  }
  std::string bytes(const char* file) {
    std::ifstream in(data_ / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> boxes;
  std::string answer = "I";
};

TEST_F(Year2000, TheStartUpCheckSwitchesYearsByTheIdentifierWidthAndAsksOnlyWhenAllowed) {
  const struct {
    const char* what;
    const char* id;
    bool marker, femir, late;
    const char* answer;
    bool asked, four, konv;
  } cases[] = {
      {"converted", "1999123456", true, false, true, "I", false, true, false},
      {"accepted", "99123456", false, false, true, "I", true, true, true},
      {"refused", "99123456", false, false, true, "N", true, false, false},
      {"before December 1999", "99123456", false, false, false, "I", false, false, false},
      {"marker brings it forward", "99123456", true, false, false, "I", true, true, true},
      {"LFEMIR", "99123456", true, true, true, "I", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    answer = c.answer;
    rt::publics::set("lEv2000", Value());
    rt::publics::set("lEv2000Konv", Value(false));
    if (c.marker) std::ofstream(data_ / "KONV2000.TXT") << "x";
    else fs::remove(data_ / "KONV2000.TXT");
    rt::registerFunction("LFEMIR", [&c](rt::Args) { return Value(c.femir); });
    if (c.late) rt::clock::setFixedLocal(2026, 1, 5);
    else rt::clock::setFixedLocal(1999, 11, 30);
    rt::callFunction("Y2KELL", {Value(c.id)});
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_NE(boxes[0].find("Kívánja most elvégezni ?|FIGYELEM !"), std::string::npos);
    }
    EXPECT_EQ(rt::publics::get("lEv2000").logicalOr(!c.four), c.four);
    EXPECT_EQ(rt::publics::get("lEv2000Konv").logicalOr(!c.konv), c.konv);
    EXPECT_EQ(rt::currentTask().settings.dateFormat, c.four ? "yyyy.mm.dd" : "yy.mm.dd");
    EXPECT_EQ(rt::currentTask().settings.century, c.four);
    // An accepted question takes the marker away.
    EXPECT_EQ(fs::exists(data_ / "KONV2000.TXT"), c.marker && !c.konv);
  }
}

TEST_F(Year2000, TheConversionWidensAndCompletesEveryIdentifierOnceAndTheSupplyIdentifierLast) {
  narrowedData();
  int converted = 0;
  engine_detail::setConvertStepHook([&](int step) { converted += step == 3; });
  std::vector<std::string> left;
  const bool done = tools::convertYear2000(&left);
  std::string named;
  for (const auto& t : left) named += t + " ";
  for (const auto& b : boxes) named += "|" + b;
  ASSERT_TRUE(done) << named;
  EXPECT_EQ(width("szlafej", 1), 10);
  EXPECT_EQ(width("szlafej", 22), 12);
  EXPECT_EQ(width("szlatet", 1), 10);
  EXPECT_EQ(width("bszfej", 2), 10);
  EXPECT_EQ(readByPython("SZLAFEJ.DBF", 1), "199912345,200012345,123456");
  EXPECT_EQ(readByPython("SZLAFEJ.DBF", 22), "199905001,None,None");
  EXPECT_EQ(readByPython("SZLATET.DBF", 1), "199912345,200112345") << "deleted lines too";
  EXPECT_EQ(readByPython("BSZFEJ.DBF", 2), "199912345");
  // The transfer log keeps its records, its ranges in the same form as the documents.
  EXPECT_EQ(width("muszak", 2), 10);
  EXPECT_EQ(width("muszak", 4), 10);
  EXPECT_EQ(readByPython("MUSZAK.DBF", 2), "199912345");
  EXPECT_EQ(readByPython("MUSZAK.DBF", 3), "199912399");
  EXPECT_EQ(readByPython("MUSZAK.DBF", 4), "199900001");
  // The indexes are made again on the widened keys.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  EXPECT_TRUE(table::workAreas().currentArea()->seek(Value("200012345 ")));
  DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);

  // A second run finds nothing to do.
  const std::string before[] = {bytes("SZLAFEJ.DBF"), bytes("SZLATET.DBF"), bytes("BSZFEJ.DBF")};
  EXPECT_EQ(converted, 4);
  converted = 0;
  ASSERT_TRUE(tools::convertYear2000());
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(bytes("SZLAFEJ.DBF"), before[0]);
  EXPECT_EQ(bytes("SZLATET.DBF"), before[1]);
  EXPECT_EQ(bytes("BSZFEJ.DBF"), before[2]);
}

TEST_F(Year2000, ATableHeldAtAnotherWorkstationRefusesTheWholeJob) {
  narrowedData();
  const std::string before[] = {bytes("SZLAFEJ.DBF"), bytes("SZLATET.DBF"), bytes("BSZFEJ.DBF")};
  {
    OtherWorkstation other(data_ / "SZLATET.DBF", OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    answer = "N";
    EXPECT_FALSE(tools::convertYear2000());
  }
  EXPECT_EQ(bytes("SZLAFEJ.DBF"), before[0]);
  EXPECT_EQ(bytes("SZLATET.DBF"), before[1]);
  EXPECT_EQ(bytes("BSZFEJ.DBF"), before[2]);
  std::string said;
  for (const auto& b : boxes) said += b + "\n";
  EXPECT_NE(rt::upper(said).find("SZLATET"), std::string::npos) << said;
}

TEST_F(Year2000, AStoppedRunIsFinishedByTheNextWithEveryCenturyPutOnce) {
  narrowedData();
  int replaced = 0;
  engine_detail::setConvertStepHook([&](int step) {
    // Stopped right after the invoice lines' copy was put in place.
    if (step == 3 && ++replaced == 2) throw std::runtime_error("stopped");
  });
  EXPECT_THROW(tools::convertYear2000(), std::runtime_error);
  engine_detail::setConvertStepHook({});
  EXPECT_EQ(width("bszfej", 2), 8) << "the marker of a converted data set has not changed";
  ASSERT_TRUE(tools::convertYear2000());
  EXPECT_EQ(readByPython("SZLAFEJ.DBF", 1), "199912345,200012345,123456");
  EXPECT_EQ(readByPython("SZLATET.DBF", 1), "199912345,200112345");
  EXPECT_EQ(readByPython("BSZFEJ.DBF", 2), "199912345");
}

}  // namespace
}  // namespace vab::testing
