// Structure upgrades: fields appended to a table keep every record, deletion mark and memo; a
// table held elsewhere, or killed at any step, stays whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;

// "deleted|KOD|NEV|memo|EXTRA" per record, as python3-dbf reads the table ("-" for no EXTRA field).
const char* kDump = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
names = [n.upper() for n in t.field_names]
for r in t:
    extra = ('[%s]' % r['extra']) if 'EXTRA' in names else '-'
    out.write('%d|%d|%s|%s|%s\n' % (dbf.is_deleted(r), r['kod'], r['nev'].rstrip(), (r['megj'] or '').rstrip(), extra))
t.close()
)PY";

class ConvertTest : public testing::DataDirTest {
 protected:
  ConvertTest() : DataDirTest("convert", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[1].stringOr(""));
      return Value("N");
    });
    makeTable();
  }

  // The table with three records, one deleted, two memos, and its index.
  void makeTable() {
    for (const char* f : {"CONV.DBF", "CONV.DBT", "CONV_K.NTX"}) std::filesystem::remove(root_ + "/" + f);
    table::createTable(root_ + "/CONV.DBF", {{"KOD", 'N', 4, 0}, {"NEV", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}});
    desc = makeDescriptor(TableHead{"CONV", "Próbatábla", false, {}}, {}, {}, {testing::ix("CONV_K", "KOD")});
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea& a = table::workAreas().need("test");
    const struct {
      int kod;
      const char* nev;
      const char* megj;
      bool deleted;
    } rows[] = {{3, "három", "", false}, {1, "egy", "első megjegyzés", false}, {2, "kettő", "második", true}};
    for (const auto& r : rows) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(r.kod));
      a.fieldPut(2, Value(r.nev));
      a.fieldPut(3, Value(r.megj));
      if (r.deleted) a.deleteRecord();
      a.commit();
    }
    DB_IO(desc, DBIO_CLOSE);
  }
  void TearDown() override {
    engine_detail::setConvertStepHook({});
    DataDirTest::TearDown();
  }

  Value newStructure(const char* type = "C", int width = 15) {
    auto f = [](const char* n, const char* t, int w) { return Value::array({Value(n), Value(t), Value(w), Value(0)}); };
    return Value::array({f("KOD", "N", 4), f("NEV", "C", 10), f("MEGJ", "M", 10), f("EXTRA", type, width)});
  }

  std::string dump() {
    const std::string out = root_ + "/dump.txt";
    if (table::testing::runPython(root_ + "/dump.py", kDump, {root_ + "/CONV.DBF", out}) != 0) return "python3-dbf failed";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string bytes(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static constexpr const char* kOld = "0|3|három||-\n0|1|egy|első megjegyzés|-\n1|2|kettő|második|-\n";
  static constexpr const char* kNew =
      "0|3|három||[               ]\n0|1|egy|első megjegyzés|[               ]\n1|2|kettő|második|[               ]\n";

  Value desc;
  std::vector<std::string> boxes;
};

TEST_F(ConvertTest, EveryRecordMarkAndMemoIsKeptAndTheIndexesServe) {
  ASSERT_EQ(dump(), kOld);
  const std::string memo = bytes("CONV.DBT");
  EXPECT_TRUE(DBCONV(desc, newStructure()));
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(dump(), kNew);
  EXPECT_EQ(bytes("CONV.DBT"), memo);  // the memo file is not rewritten
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  EXPECT_FALSE(TableDesc(desc).lockFlag());
  for (const auto& e : std::filesystem::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find("DBCONV"), std::string::npos) << e.path();
  // The index finds the records by their keys.
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("test");
  EXPECT_TRUE(a.seek(Value(1)));
  EXPECT_EQ(a.recNo(), 2u);
  EXPECT_EQ(a.fieldGet("EXTRA").asString(), std::string(15, ' '));
  DB_IO(desc, DBIO_CLOSE);

  // A second start finds the field and changes nothing.
  const std::string after = bytes("CONV.DBF");
  EXPECT_TRUE(DBCONV(desc, newStructure()));
  EXPECT_EQ(bytes("CONV.DBF"), after);
}

TEST_F(ConvertTest, CalledByNameWithTheOlderCallersExtraArgumentsConvertsAlike) {
  // As compiled code calls it: the call is checked against the registered number of arguments.
  (*rt::macroBlock("{|d, s| DBCONV(d, s, .T., .F.)}"))(desc, newStructure());
  EXPECT_EQ(dump(), kNew);
}

TEST_F(ConvertTest, ATableHeldElsewhereIsNotConverted) {
  const std::string before = bytes("CONV.DBF");
  rt::Task other("other");
  {
    rt::TaskScope scope(other);
    rt::setTaskDataDir(root_);
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  }
  EXPECT_FALSE(DBCONV(desc, newStructure()));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(bytes("CONV.DBF"), before);
  {
    rt::TaskScope scope(other);
    table::workAreas().closeAll();
  }
  EXPECT_EQ(dump(), kOld);
}

TEST_F(ConvertTest, AStructureThatDropsFieldsIsRefused) {
  const std::string before = bytes("CONV.DBF");
  const Value shorter = Value::array({Value::array({Value("KOD"), Value("N"), Value(4), Value(0)}),
                                      Value::array({Value("EXTRA"), Value("C"), Value(3), Value(0)})});
  EXPECT_THROW(DBCONV(desc, shorter), rt::RuntimeError);
  EXPECT_EQ(bytes("CONV.DBF"), before);
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
}

// Structures that keep every stored value convert, field by field; the table then has exactly
// the structure given, and converting to it again changes nothing.
TEST_F(ConvertTest, WiderFieldsMoreDecimalsAndFieldsAnywhereKeepEveryValue) {
  table::createTable(root_ + "/ARU.DBF", {{"KOD", 'N', 4, 0}, {"NEV", 'C', 6, 0}, {"AR", 'N', 7, 2}, {"MEGJ", 'M', 10, 0},
                                          {"DAT", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"URES", 'C', 3, 0}});
  const Value aru = makeDescriptor(TableHead{"ARU", "Áruk", false, {}}, {}, {}, {testing::ix("ARU_K", "NEV")});
  ASSERT_TRUE(DBSELECT(aru, Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  const struct {
    int kod;
    const char* nev;
    double ar;
    const char* megj;
  } rows[] = {{1, "őrölt", -12.5, "első"}, {2, "ÁBCDEF", 1234.56, ""}, {3, "", 0, "harmadik"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(a.append());
    a.fieldPut(1, Value(r.kod));
    a.fieldPut(2, Value(r.nev));
    a.fieldPut(3, Value::number(r.ar, 2));
    a.fieldPut(4, Value(r.megj));
    a.fieldPut(5, Value(rt::Date::fromYmd(2024, 2, 29)));
    a.fieldPut(6, Value(r.kod == 2));
  }
  a.deleteRecord();
  a.commit();
  DB_IO(aru, DBIO_CLOSE);
  auto f = [](const char* n, const char* t, int w, int d) { return Value::array({Value(n), Value(t), Value(w), Value(d)}); };
  // A field in front and one in the middle; wider text and number, more decimals; a field left
  // out that holds nothing; memo, date and logical as they were.
  const Value wider = Value::array({f("UJ", "C", 2, 0), f("KOD", "N", 6, 0), f("NEV", "C", 20, 0), f("KOZEP", "N", 3, 0),
                                    f("AR", "N", 12, 4), f("MEGJ", "M", 10, 0), f("DAT", "D", 8, 0), f("OK", "L", 1, 0)});
  EXPECT_TRUE(DBCONV(aru, wider));
  EXPECT_EQ(boxes, std::vector<std::string>{});
  ASSERT_TRUE(DBSELECT(aru, Value(false), Value(1)));
  table::WorkArea& b = table::workAreas().need("t");
  const auto st = b.structure();
  ASSERT_EQ(st.size(), 8u);
  EXPECT_EQ(st[2].len, 20);
  EXPECT_EQ(st[4].len, 12);
  EXPECT_EQ(st[4].dec, 4);
  rt::currentTask().settings.deleted = false;
  for (int i = 0; i < 3; ++i) {
    b.goTo(static_cast<uint32_t>(i + 1));
    SCOPED_TRACE(i);
    EXPECT_EQ(b.fieldGet("UJ").asString(), "  ");
    EXPECT_EQ(b.fieldGet("KOD").asNumber(), rows[i].kod);
    EXPECT_EQ(b.fieldGet("NEV").asString(), rt::padr(rows[i].nev, 20));
    EXPECT_EQ(b.fieldGet("KOZEP").asNumber(), 0);
    EXPECT_DOUBLE_EQ(b.fieldGet("AR").asNumber(), rows[i].ar);
    EXPECT_EQ(b.fieldGet("MEGJ").asString(), rows[i].megj);
    EXPECT_EQ(b.fieldGet("DAT").asDate(), rt::Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(b.fieldGet("OK").asLogical(), rows[i].kod == 2);
    EXPECT_EQ(b.deleted(), i == 2);
  }
  rt::currentTask().settings.deleted = true;
  EXPECT_TRUE(b.seek(Value("őrölt")));  // the index was built on the wider key
  EXPECT_EQ(b.recNo(), 1u);
  DB_IO(aru, DBIO_CLOSE);
  const std::string after = bytes("ARU.DBF");
  EXPECT_TRUE(DBCONV(aru, wider));
  EXPECT_EQ(bytes("ARU.DBF"), after);
}

// A structure that would cut or lose a stored value is refused, naming the table, the field
// and the record; the table stays as it was.
TEST_F(ConvertTest, AStructureThatWouldLoseAValueIsRefusedByFieldAndRecord) {
  auto f = [](const char* n, const char* t, int w, int d) { return Value::array({Value(n), Value(t), Value(w), Value(d)}); };
  struct Case {
    Value structure;
    const char* names;  // what the message names
  } cases[] = {
      // "három" is five characters: three do not hold it
      {Value::array({f("KOD", "N", 4, 0), f("NEV", "C", 3, 0), f("MEGJ", "M", 10, 0)}), "field NEV in record 1"},
      {Value::array({f("KOD", "D", 8, 0), f("NEV", "C", 10, 0), f("MEGJ", "M", 10, 0)}), "field KOD in record 1"},
      {Value::array({f("KOD", "N", 4, 0), f("NEV", "N", 10, 0), f("MEGJ", "M", 10, 0)}), "field NEV in record 1"},
      // the memo of record 2 would be lost
      {Value::array({f("KOD", "N", 4, 0), f("NEV", "C", 10, 0)}), "field MEGJ in record 2"},
  };
  const std::string before = bytes("CONV.DBF");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    try {
      DBCONV(desc, c.structure);
      ADD_FAILURE() << "converted";
    } catch (const rt::RuntimeError& e) {
      EXPECT_NE(e.info().description.find("CONV"), std::string::npos) << e.info().description;
      EXPECT_NE(e.info().description.find(c.names), std::string::npos) << e.info().description;
    }
    EXPECT_EQ(bytes("CONV.DBF"), before);
    EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
    for (const auto& e : std::filesystem::directory_iterator(root_))
      EXPECT_EQ(e.path().filename().string().find("DBCONV"), std::string::npos) << e.path();
  }
  EXPECT_EQ(dump(), kOld);
  // Numbers: fewer decimals that drop only zeros keep the value; a narrower field that does not
  // hold it, or decimals that would be rounded away, do not.
  table::createTable(root_ + "/DEC.DBF", {{"AR", 'N', 9, 3}});
  const Value dec = makeDescriptor(TableHead{"DEC", "d", false, {}});
  ASSERT_TRUE(DBSELECT(dec, Value(false)));
  for (double v : {2.0, 12345.5}) {
    ASSERT_TRUE(table::workAreas().need("t").append());
    table::workAreas().need("t").fieldPut(1, Value::number(v, 3));
  }
  DB_IO(dec, DBIO_CLOSE);
  const std::string decBefore = bytes("DEC.DBF");
  for (const Value& s : {Value::array({f("AR", "N", 6, 1)}), Value::array({f("AR", "N", 9, 0)})}) {
    try {
      DBCONV(dec, s);
      ADD_FAILURE() << "converted";
    } catch (const rt::RuntimeError& e) {
      EXPECT_NE(e.info().description.find("field AR in record 2"), std::string::npos) << e.info().description;
    }
    EXPECT_EQ(bytes("DEC.DBF"), decBefore);
  }
  EXPECT_TRUE(DBCONV(dec, Value::array({f("AR", "N", 7, 1)})));
  ASSERT_TRUE(DBSELECT(dec, Value(false)));
  table::workAreas().need("t").goTo(2);
  EXPECT_EQ(table::workAreas().need("t").fieldGet(1).asNumber(), 12345.5);
  DB_IO(dec, DBIO_CLOSE);
}

TEST_F(ConvertTest, AFirstMemoFieldGetsItsMemoFile) {
  table::createTable(root_ + "/PLAIN.DBF", {{"KOD", 'N', 4, 0}});
  const Value plain = makeDescriptor(TableHead{"PLAIN", "p", false, {}});
  ASSERT_TRUE(DBSELECT(plain, Value(false)));
  ASSERT_TRUE(table::workAreas().need("t").append());
  table::workAreas().need("t").fieldPut(1, Value(7));
  DB_IO(plain, DBIO_CLOSE);
  EXPECT_TRUE(DBCONV(plain, Value::array({Value::array({Value("KOD"), Value("N"), Value(4), Value(0)}),
                                          Value::array({Value("M"), Value("M"), Value(10), Value(0)})})));
  ASSERT_TRUE(DBSELECT(plain, Value(false)));
  table::WorkArea& a = table::workAreas().need("t");
  EXPECT_EQ(a.fieldGet(1).asNumber(), 7);
  ASSERT_TRUE(a.rlock());
  a.fieldPut(2, Value("szöveg"));
  a.commit();
  EXPECT_EQ(a.fieldGet(2).asString(), "szöveg");
  DB_IO(plain, DBIO_CLOSE);
}

TEST_F(ConvertTest, AKillAtAnyStepLeavesTheTableWhole) {
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine_detail::setConvertStepHook([step](int s) {
        if (s == step) ::raise(SIGKILL);
      });
      DBCONV(desc, newStructure());
      ::_exit(3);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL);
    EXPECT_EQ(dump(), step >= 3 ? kNew : kOld);
    // The next start finishes the job or finds it done.
    EXPECT_TRUE(DBCONV(desc, newStructure()));
    EXPECT_EQ(dump(), kNew);
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    EXPECT_TRUE(table::workAreas().need("t").seek(Value(3)));
    DB_IO(desc, DBIO_CLOSE);
    makeTable();
  }
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

// With the fourth argument: numbers turned text keep their digits right-aligned, a renamed
// second field keeps its values in place; a number too wide for its text field is refused with
// the table as it was.
const char* kKeepDump = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write(' '.join(n.upper() for n in t.field_names) + '\n')
for r in t:
    out.write('%s[%s]|[%s]\n' % (type(r[0]).__name__, r[0], r[1].rstrip()))
t.close()
)PY";

TEST_F(ConvertTest, KeptNumbersBecomeRightAlignedTextAndARenamedFieldKeepsItsValues) {
  auto f = [](const char* n, const char* t, int w) { return Value::array({Value(n), Value(t), Value(w), Value(0)}); };
  table::createTable(root_ + "/KEEP.DBF", {{"PTSZAM", 'N', 10, 0}, {"NEV", 'C', 10, 0}});
  const Value keep = makeDescriptor(TableHead{"KEEP", "k", false, {}});
  ASSERT_TRUE(DBSELECT(keep, Value(false)));
  const struct {
    double number;
    bool blank;
    const char* name;
  } rows[] = {{123, false, "első"}, {0, false, "nulla"}, {0, true, ""}, {9999999999.0, false, "utolsó"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(table::workAreas().need("t").append());
    if (!r.blank) table::workAreas().need("t").fieldPut(1, Value::number(r.number));
    table::workAreas().need("t").fieldPut(2, Value(r.name));
  }
  table::workAreas().need("t").commit();
  DB_IO(keep, DBIO_CLOSE);
  const Value text = Value::array({f("PTSZAM", "C", 10), f("KNEV", "C", 10)});
  const std::string before = bytes("KEEP.DBF");
  // Without the fourth argument the type change is refused, as ever.
  EXPECT_THROW(DBCONV(keep, text), rt::RuntimeError);
  EXPECT_EQ(bytes("KEEP.DBF"), before);
  // By name, as the callers pass it: no third argument, .T. as the fourth.
  rt::Value args[] = {keep, text, Value(), Value(true)};
  EXPECT_TRUE(rt::callFunction("DBCONV", rt::Args(args)).asLogical());
  const std::string out = root_ + "/keep.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/keep.py", kKeepDump, {root_ + "/KEEP.DBF", out}), 0);
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(),
            "PTSZAM KNEV\nstr[       123]|[első]\nstr[         0]|[nulla]\nstr[          ]|[]\nstr[9999999999]|[utolsó]\n");

  // Eleven digits do not go into ten characters: refused, naming the record, byte for byte.
  table::createTable(root_ + "/WIDE.DBF", {{"KPENZTSZ", 'N', 11, 0}});
  const Value wide = makeDescriptor(TableHead{"WIDE", "w", false, {}});
  ASSERT_TRUE(DBSELECT(wide, Value(false)));
  for (double v : {5.0, 12345678901.0}) {
    ASSERT_TRUE(table::workAreas().need("t").append());
    table::workAreas().need("t").fieldPut(1, Value::number(v));
  }
  table::workAreas().need("t").commit();
  DB_IO(wide, DBIO_CLOSE);
  const std::string wideBefore = bytes("WIDE.DBF");
  try {
    DBCONV(wide, Value::array({f("KPENZTSZ", "C", 10)}), true);
    ADD_FAILURE() << "converted";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(e.info().description.find("field KPENZTSZ in record 2"), std::string::npos) << e.info().description;
  }
  EXPECT_EQ(bytes("WIDE.DBF"), wideBefore);
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
}

TEST_F(ConvertTest, NumericTextsBecomeNumbersAndAnythingElseIsRefusedByRecord) {
  auto f = [](const char* n, const char* t, int w, int d = 0) { return Value::array({Value(n), Value(t), Value(w), Value(d)}); };
  auto make = [&](const std::vector<const char*>& values) {
    std::filesystem::remove(root_ + "/TXT.DBF");
    table::createTable(root_ + "/TXT.DBF", {{"RSZAM", 'C', 10, 0}});
    const Value d = makeDescriptor(TableHead{"TXT", "t", false, {}});
    EXPECT_TRUE(DBSELECT(d, Value(false)));
    for (const char* v : values) {
      EXPECT_TRUE(table::workAreas().need("t").append());
      table::workAreas().need("t").fieldPut(1, Value(v));
    }
    table::workAreas().need("t").commit();
    DB_IO(d, DBIO_CLOSE);
    return d;
  };
  const Value number = Value::array({f("RSZAM", "N", 10, 2)});
  const Value d = make({"123", " 45.5", "", "-7"});
  rt::Value args[] = {d, number, Value(), Value(true)};
  EXPECT_TRUE(rt::callFunction("DBCONV", rt::Args(args)).asLogical());
  ASSERT_TRUE(DBSELECT(d, Value(false)));
  std::vector<std::string> got;
  table::WorkArea& a = table::workAreas().need("t");
  for (a.goTop(); !a.eof(); a.skip(1)) got.push_back(a.fieldGet(1).isNumeric() ? rt::str(a.fieldGet(1).asNumber(), 10, 2) : "?");
  DB_IO(d, DBIO_CLOSE);
  EXPECT_EQ(got, (std::vector<std::string>{"    123.00", "     45.50", "      0.00", "     -7.00"}));

  const struct {
    const char* value;
    const char* why;
  } refused[] = {{"12a", "a letter"}, {"1.234", "decimals the field cannot hold"}, {"12345678", "too wide"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    const Value t = make({"1", r.value});
    const std::string before = bytes("TXT.DBF");
    try {
      DBCONV(t, Value::array({f("RSZAM", "N", 9, 2)}), true);
      ADD_FAILURE() << "converted";
    } catch (const rt::RuntimeError& e) {
      EXPECT_NE(e.info().description.find("TXT"), std::string::npos) << e.info().description;
      EXPECT_NE(e.info().description.find("field RSZAM in record 2"), std::string::npos) << e.info().description;
    }
    EXPECT_EQ(bytes("TXT.DBF"), before);
  }
}

TEST_F(ConvertTest, TheFillChangesEveryRecordOfTheCopyAndCanRefuseIt) {
  // The names marked in the same copy that widens them (the stored text is in the code page).
  auto wider = [] {
    auto f = [](const char* n, const char* t, int w) { return Value::array({Value(n), Value(t), Value(w), Value(0)}); };
    return Value::array({f("KOD", "N", 4), f("NEV", "C", 12), f("MEGJ", "M", 10)});
  };
  std::vector<uint32_t> seen;
  const ConvertFill mark = [&](ConvertRecord& r, std::string&) {
    seen.push_back(r.recNo());
    return r.setRaw(2, std::string(rt::rtrim(r.raw(2))) + "!") && !r.setRaw(2, std::string(13, 'x'));
  };
  ASSERT_TRUE(DBCONV(desc, wider(), false, mark));
  EXPECT_EQ(dump(), "0|3|három!||-\n0|1|egy!|első megjegyzés|-\n1|2|kettő!|második|-\n");
  // Once for the copy and once for its check, deleted records too.
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));

  makeTable();
  const std::string before = bytes("CONV.DBF");
  const ConvertFill refuse = [](ConvertRecord& r, std::string& field) {
    if (r.recNo() < 3) return true;
    field = r.field(2).name;
    return false;
  };
  try {
    DBCONV(desc, wider(), false, refuse);
    ADD_FAILURE() << "converted";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(e.info().description.find("field NEV in record 3"), std::string::npos) << e.info().description;
  }
  EXPECT_EQ(bytes("CONV.DBF"), before);
}

TEST_F(ConvertTest, ATextBecomingAMemoCarriesItsText) {
  table::createTable(root_ + "/NOTE.DBF", {{"KOD", 'N', 4, 0}, {"TMEGJ", 'C', 20, 0}});
  const Value note = makeDescriptor(TableHead{"NOTE", "n", false, {}});
  ASSERT_TRUE(DBSELECT(note, Value(false)));
  for (const auto& [k, t] : {std::pair{1, "első megjegyzés"}, std::pair{2, ""}, std::pair{3, "harmadik"}}) {
    ASSERT_TRUE(table::workAreas().need("t").append());
    table::workAreas().need("t").fieldPut(1, Value(k));
    table::workAreas().need("t").fieldPut(2, Value(t));
  }
  table::workAreas().need("t").commit();
  DB_IO(note, DBIO_CLOSE);
  auto f = [](const char* n, const char* t, int w) { return Value::array({Value(n), Value(t), Value(w), Value(0)}); };
  ASSERT_TRUE(DBCONV(note, Value::array({f("KOD", "N", 4), f("TMEGJ", "M", 10)})));
  const std::string out = root_ + "/note.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/note.py", R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w', encoding='utf-8') as o:
    o.write(str(t.field_info('tmegj')[0]) + '|')  # 77: 'M'
    o.write('|'.join('%d=%s' % (r['kod'], (r['tmegj'] or '').rstrip()) for r in t))
)PY", {root_ + "/NOTE.DBF", out}), 0);
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "77|1=első megjegyzés|2=|3=harmadik");
}

}  // namespace
}  // namespace vab
