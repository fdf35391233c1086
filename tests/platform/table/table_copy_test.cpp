// COPY TO, APPEND FROM, restructure and structure arrays.
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class TableCopy : public TableTest {
 protected:
  // KOD 1..6, NEV, MEGJ memo; records 2 and 5 deleted.
  WorkArea& source(Engine e = Engine::DbfNtx) {
    createTable(path("SRC"), {{"KOD", 'N', 4, 0}, {"NEV", 'C', 8, 0}, {"MEGJ", 'M', 10, 0}}, e);
    WorkArea& a = open("SRC", true, e);
    for (int i = 1; i <= 6; ++i)
      add(a, {Value(i), Value("név" + std::to_string(i)), Value(i % 2 ? "memo " + std::to_string(i) : "")},
          i == 2 || i == 5);
    return a;
  }

  std::vector<std::string> rows(const std::string& file, std::optional<Engine> e = std::nullopt) {
    WorkArea& a = open(file, true, e, "R" + std::to_string(workAreas().freeArea()));
    std::vector<std::string> out;
    bool saved = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = false;
    for (a.goTop(); !a.eof(); a.skip()) {
      std::string r = a.deleted() ? "*" : "";
      for (int i = 1; i <= a.fieldCount(); ++i) {
        Value v = a.fieldGet(i);
        r += v.isString() ? rtrim(v.asString()) : v.isNumeric() ? std::to_string(v.asInt()) : rt::debugString(v);
        r += ";";
      }
      out.push_back(r);
    }
    rt::currentTask().settings.deleted = saved;
    workAreas().close(a.number());
    return out;
  }

  static rt::BlockPtr kodAbove(int n) {
    return rt::CodeBlock::fromFunction([n](rt::Args) { return Value(workAreas().need("t").fieldGet("KOD").asInt() > n); });
  }
  static rt::BlockPtr kodBelow(int n) {
    return rt::CodeBlock::fromFunction([n](rt::Args) { return Value(workAreas().need("t").fieldGet("KOD").asInt() < n); });
  }
};

using S = std::vector<std::string>;

TEST_F(TableCopy, CopyToHonoursDeletedScopeAndFields) {
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    SCOPED_TRACE(engineName(e));
    workAreas().closeAll();
    WorkArea& a = source(e);
    std::filesystem::create_directories(dir_ / "other");

    rt::currentTask().settings.deleted = false;  // deleted records travel with their marks
    CopySpec all;
    all.path = path("other/ALL");
    EXPECT_EQ(copyTo(a, all), 6u);
    EXPECT_EQ(rows("other/ALL", e), (S{"1;név1;memo 1;", "*2;név2;;", "3;név3;memo 3;", "4;név4;;", "*5;név5;memo 5;",
                                      "6;név6;;"}));

    rt::currentTask().settings.deleted = true;
    CopySpec some;
    some.path = path("SOME");
    some.fields = {"nev", "KOD"};
    some.forCond = kodAbove(2);
    EXPECT_EQ(copyTo(a, some), 3u);
    EXPECT_EQ(rows("SOME", e), (S{"név3;3;", "név4;4;", "név6;6;"}));

    // WHILE and NEXT start at the current record.
    a.goTo(3);
    CopySpec w;
    w.path = path("WHILE");
    w.whileCond = kodBelow(6);
    EXPECT_EQ(copyTo(a, w), 2u);
    EXPECT_EQ(rows("WHILE", e), (S{"3;név3;memo 3;", "4;név4;;"}));
    a.goTo(1);
    CopySpec nx;
    nx.path = path("NEXT");
    nx.next = 3;
    EXPECT_EQ(copyTo(a, nx), 3u);
    EXPECT_EQ(rows("NEXT", e), (S{"1;név1;memo 1;", "3;név3;memo 3;", "4;név4;;"}));
  }
}

TEST_F(TableCopy, AppendFromMatchesFieldsByNameAndConvertsTypes) {
  WorkArea& a = source();
  (void)a;
  createTable(path("DST"), {{"NEV", 'C', 5, 0}, {"KOD", 'C', 3, 0}, {"UJ", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}});
  WorkArea& d = open("DST");
  rt::currentTask().settings.deleted = false;
  CopySpec from;
  from.path = path("SRC");
  from.forCond = kodBelow(4);
  EXPECT_EQ(appendFrom(d, from), 3u);
  EXPECT_EQ(workAreas().current(), d.number());
  EXPECT_EQ(rows("DST"), (S{"név1;1;.F.;memo 1;", "*név2;2;.F.;;", "név3;3;.F.;memo 3;"}));
  // The source's WHILE stops the walk from its first record.
  CopySpec wh;
  wh.path = path("SRC");
  wh.whileCond = kodBelow(2);
  EXPECT_EQ(appendFrom(d, wh), 1u);
  EXPECT_EQ(d.lastRec(), 4u);
}

TEST_F(TableCopy, RestructureCarriesValuesByName) {
  WorkArea& a = source();
  workAreas().closeAll();
  (void)a;
  restructure(path("SRC"), {{"KOD", 'C', 6, 0}, {"NEV", 'C', 4, 0}, {"UJ", 'N', 5, 1}, {"MEGJ", 'M', 10, 0}});
  EXPECT_EQ(rows("SRC"), (S{"1;név1;0;memo 1;", "*2;név2;0;;", "3;név3;0;memo 3;", "4;név4;0;;", "*5;név5;0;memo 5;",
                            "6;név6;0;;"}));
  restructure(path("SRC"), {{"KOD", 'N', 3, 0}, {"NEV", 'C', 2, 0}});
  EXPECT_EQ(rows("SRC").front(), "1;né;");
  EXPECT_FALSE(std::filesystem::exists(path("SRC.DBT")));
  // A table in use is neither restructured nor replaced by a copy or a create.
  WorkArea& inUse = open("SRC");
  EXPECT_THROW(restructure(path("SRC"), {{"KOD", 'N', 3, 0}}), rt::RuntimeError);
  CopySpec over;
  over.path = path("SRC");
  createTable(path("OTHER"), {{"KOD", 'N', 3, 0}});
  WorkArea& other = open("OTHER");
  EXPECT_THROW(copyTo(other, over), rt::RuntimeError);
  EXPECT_THROW(createTable(path("SRC"), {{"X", 'C', 1, 0}}), rt::RuntimeError);
  EXPECT_EQ(inUse.lastRec(), 6u);
  inUse.goTop();
  EXPECT_EQ(inUse.fieldGet("KOD").asNumber(), 1);
  // A FoxPro table stays one.
  workAreas().closeAll();
  createTable(path("FOX"), {{"A", 'N', 2, 0}}, Engine::FoxCdx);
  restructure(path("FOX"), {{"A", 'C', 4, 0}, {"M", 'M', 4, 0}});
  WorkArea& fox = open("FOX", true, Engine::FoxCdx);
  EXPECT_EQ(fox.file().version(), 0x30);
  EXPECT_TRUE(std::filesystem::exists(path("FOX.FPT")));
}

// A restructure killed at any step of its swap leaves one whole pair: the next open finds the
// new table with its own memos; a station opening during the swap finds the table in use.
TEST_F(TableCopy, RestructureKilledDuringTheSwapLeavesAWholePair) {
  const std::vector<FieldDef> wider = {{"KOD", 'N', 4, 0}, {"NEV", 'C', 8, 0}, {"UJ", 'C', 2, 0}, {"MEGJ", 'M', 10, 0}};
  const S after = {"1;név1;;memo 1 again;", "*2;név2;;;", "3;név3;;memo 3;", "4;név4;;;", "*5;név5;;memo 5;", "6;név6;;;"};
  for (int step = 2; step <= 5; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    for (const char* f : {"SRC.DBF", "SRC.DBT"}) std::filesystem::remove(path(f));
    WorkArea& a = source();
    a.goTo(1);
    ASSERT_TRUE(a.rlock());
    a.fieldPut("MEGJ", Value("memo 1 again"));  // the old memo file's blocks differ from the new one's
    workAreas().closeAll();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DbfFile::setPackStepHook([step](int s) {
        if (s == step) ::_exit(0);
      });
      try {
        restructure(path("SRC"), wider);
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(rows("SRC"), after);
    EXPECT_FALSE(std::filesystem::exists(path("SRC.PCK")));
  }
  int checked = 0;
  DbfFile::setPackStepHook([&](int s) {
    if (s != 2 && s != 3) return;
    bool shared = false;
    EXPECT_EQ(DbfFile::open(path("SRC"), Engine::DbfNtx, false, true, &shared), nullptr);
    EXPECT_TRUE(shared);
    ++checked;
  });
  restructure(path("SRC"), {{"KOD", 'N', 4, 0}, {"MEGJ", 'M', 10, 0}});
  DbfFile::setPackStepHook({});
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(rows("SRC").front(), "1;memo 1 again;");
}

TEST_F(TableCopy, StructureArraysRoundTrip) {
  Value st = Value::array({Value::array({Value("kod"), Value("N"), Value(6), Value(2)}),
                           Value::array({Value("NEV"), Value("C"), Value(12), Value(0)}),
                           Value::array({Value("D"), Value("D"), Value(8), Value(0)})});
  rt::callFunction("DBCREATE", {Value(path("ST")), st, Value("FOXCDX")});
  WorkArea& a = open("ST", true, Engine::FoxCdx);
  EXPECT_EQ(a.file().version(), 0x30);
  Value back = rt::callFunction("DBSTRUCT");
  ASSERT_EQ(back.asArray()->size(), 3u);
  EXPECT_EQ(back.asArray()->at(1).asArray()->at(1).asString(), "KOD");
  EXPECT_EQ(back.asArray()->at(1).asArray()->at(4).asNumber(), 2);
  auto fields = structureFromArray(back);
  EXPECT_EQ(fields[1].len, 12);
  EXPECT_THROW(rt::callFunction("DBCREATE", {Value(path("X")), st, Value("ODBCDBE")}), rt::RuntimeError);
}

}  // namespace
