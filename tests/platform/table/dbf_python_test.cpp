// An independent reader agrees: tables with memos written by the engine are read back by
// Debian's python3-dbf field by field, and a table python3-dbf writes is read by the engine.
#include <cstdio>
#include <sstream>

#include "platform/rt/error.h"
#include "python_reader.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

// Dumps a table: one line per record, "|"-separated: deletion mark, then each field.
const char* kDumpScript = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8', newline='')
for rec in t:
    parts = ['*' if dbf.is_deleted(rec) else ' ']
    for name in t.field_names:
        info = t.field_info(name)
        v = rec[name]
        ft = chr(info.field_type) if isinstance(info.field_type, int) else str(info.field_type)
        ft = ft[-1] if ft else '?'
        if v is None:
            s = ''
        elif ft in 'NF':
            s = '%.*f' % (info.decimal, v)
        elif ft == 'D':
            s = v.strftime('%Y%m%d')
        elif ft == 'L':
            s = 'T' if v else 'F'
        else:
            s = str(v).rstrip(' ').replace('\r', '\\r').replace('\n', '\\n')
        parts.append(s)
    out.write('|'.join(parts) + '\n')
t.close()
)PY";

const char* kWriteScript = R"PY(
import sys, dbf, datetime
kind = sys.argv[2]
t = dbf.Table(sys.argv[1], 'NEV C(12); OSSZEG N(10,2); DATUM D; AKTIV L; MEGJ M',
              dbf_type=kind, codepage='cp852')
t.open(dbf.READ_WRITE)
t.append(('Ügyfél Őrség', 1234.56, datetime.date(2024, 2, 29), True, 'hosszú\r\nmegjegyzés ű'))
t.append(('második', -0.5, None, False, ''))
t.append(('törölt', 3, datetime.date(1999, 1, 1), None, 'x'))
dbf.delete(t[2])
t.close()
)PY";

class DbfPython : public TableTest {
 protected:
  // Runs python3 with a script and arguments; returns its exit status.
  int runPython(const char* script, std::vector<std::string> args) {
    return table::testing::runPython(path("script.py"), script, std::move(args));
  }

  std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  // The same dump as the script makes, from the engine's values.
  static std::string dumpRecord(WorkArea& a) {
    std::string s = a.deleted() ? "*" : " ";
    for (int i = 1; i <= a.fieldCount(); ++i) {
      Value v = a.fieldGet(i);
      const auto& f = a.file().fields()[static_cast<size_t>(i - 1)];
      s += '|';
      switch (f.type) {
        case 'N': {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.*f", f.dec, v.asNumber());
          s += buf;
          break;
        }
        case 'D': s += v.asDate().empty() ? "" : v.asDate().dtos(); break;
        case 'L': s += v.asLogical() ? "T" : "F"; break;
        default: {
          std::string t = f.type == 'C' ? rtrim(v.asString()) : v.asString();
          for (char c : t) {
            if (c == '\r') s += "\\r";
            else if (c == '\n') s += "\\n";
            else s += c;
          }
        }
      }
    }
    return s;
  }
};

TEST_F(DbfPython, ReadsWhatTheEngineWrote) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    SCOPED_TRACE(engineName(e));
    std::string file = e == Engine::DbfNtx ? "engine_ntx.dbf" : "engine_cdx.dbf";
    createTable(path(file),
                {{"NEV", 'C', 20, 0}, {"SZAM", 'N', 12, 3}, {"DB", 'N', 5, 0}, {"DATUM", 'D', 8, 0},
                 {"AKTIV", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}},
                e);
    WorkArea& a = open(file, true, e);
    const std::vector<std::vector<Value>> rows = {
        {Value("Árvíztűrő tükörfúrógép"), Value(-1234.567, 3), Value(42), Value(rt::Date::fromYmd(2026, 1, 31)),
         Value(true), Value("első sor\r\nmásodik sor: őŐűŰ")},
        {Value("plain"), Value(0.0, 3), Value(-9999), Value(rt::Date()), Value(false), Value("")},
        {Value("törölt"), Value(1.5, 1), Value(1), Value(rt::Date::fromYmd(1999, 12, 31)), Value(true),
         Value(std::string(3000, 'm') + "é")},
    };
    for (size_t i = 0; i < rows.size(); ++i) add(a, rows[i], i == 2);
    // A memo rewritten keeps only its latest text.
    a.goTo(2);
    ASSERT_TRUE(a.rlock());
    a.fieldPut("MEGJ", Value("később írt"));
    a.unlockAll();
    std::vector<std::string> expect;
    rt::currentTask().settings.deleted = false;
    for (a.goTop(); !a.eof(); a.skip()) expect.push_back(dumpRecord(a));
    workAreas().closeAll();

    ASSERT_EQ(runPython(kDumpScript, {path(file), path("dump.txt")}), 0);
    EXPECT_EQ(lines(path("dump.txt")), expect);
    ASSERT_EQ(expect.size(), 3u);
    // The 22-character name was cut to the 20 characters of its field.
    EXPECT_EQ(expect[0].rfind(" |Árvíztűrő tükörfúróg|-1234.567|42|20260131|T|első sor\\r\\nmásodik", 0), 0u);
  }
}

TEST_F(DbfPython, EngineReadsWhatPythonWrote) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  for (const char* kind : {"db3", "vfp"}) {
    SCOPED_TRACE(kind);
    std::string file = std::string("py_") + kind + ".dbf";
    ASSERT_EQ(runPython(kWriteScript, {path(file), kind}), 0);
    Engine e = std::string(kind) == "vfp" ? Engine::FoxCdx : Engine::DbfNtx;
    WorkArea& a = open(file, true, e);
    rt::currentTask().settings.deleted = false;
    a.goTop();
    EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), "Ügyfél Őrség");
    EXPECT_DOUBLE_EQ(a.fieldGet("OSSZEG").asNumber(), 1234.56);
    EXPECT_EQ(a.fieldGet("DATUM").asDate(), rt::Date::fromYmd(2024, 2, 29));
    EXPECT_TRUE(a.fieldGet("AKTIV").asLogical());
    EXPECT_EQ(a.fieldGet("MEGJ").asString(), "hosszú\r\nmegjegyzés ű");
    EXPECT_FALSE(a.deleted());
    a.skip();
    EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), "második");
    EXPECT_DOUBLE_EQ(a.fieldGet("OSSZEG").asNumber(), -0.5);
    EXPECT_TRUE(a.fieldGet("DATUM").asDate().empty());
    EXPECT_FALSE(a.fieldGet("AKTIV").asLogical());
    EXPECT_EQ(a.fieldGet("MEGJ").asString(), "");
    a.skip();
    EXPECT_TRUE(a.deleted());
    EXPECT_EQ(a.fieldGet("MEGJ").asString(), "x");
    a.skip();
    EXPECT_TRUE(a.eof());
    // And the engine can go on writing the table python made.
    ASSERT_TRUE(a.append());
    a.fieldPut("NEV", Value("engine"));
    a.fieldPut("MEGJ", Value("tőlünk"));
    a.unlockAll();
    workAreas().closeAll();
    ASSERT_EQ(runPython(kDumpScript, {path(file), path("dump.txt")}), 0);
    auto got = lines(path("dump.txt"));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], " |engine||||tőlünk");  // blank numbers and logicals are empty to python
  }
}

// An exclusive table appended in bulk (more than its write buffer holds) and closed without a
// commit: every record reaches the file and the header counts them.
TEST_F(DbfPython, ReadsATableAppendedExclusively) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    SCOPED_TRACE(engineName(e));
    std::string file = e == Engine::DbfNtx ? "bulk_ntx.dbf" : "bulk_cdx.dbf";
    createTable(path(file), {{"NEV", 'C', 250, 0}, {"DB", 'N', 6, 0}}, e);
    WorkArea& a = open(file, false, e);
    const int n = 4500;
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(a.append());
      a.fieldPut("NEV", Value("tétel " + std::to_string(i)));
      a.fieldPut("DB", Value(i));
    }
    workAreas().closeAll();
    ASSERT_EQ(runPython(kDumpScript, {path(file), path("dump.txt")}), 0);
    auto got = lines(path("dump.txt"));
    ASSERT_EQ(got.size(), size_t(n));
    for (int i = 1; i <= n; i += 499) EXPECT_EQ(got[size_t(i - 1)], " |tétel " + std::to_string(i) + "|" + std::to_string(i));
    EXPECT_EQ(got.back(), " |tétel 4500|4500");
  }
}

}  // namespace
