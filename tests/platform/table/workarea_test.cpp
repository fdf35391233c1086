// Work areas: navigation with deleted records and filters, relations, record operations, areas
// and aliases, and the runtime functions over them.
#include "platform/rt/error.h"
#include "platform/rt/fieldhook.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "backend_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

// Each case with the tables in files and on a database server.
class WorkAreaTest : public BackendTest {
 protected:
  // Records 1..n with KOD = recno, NEV = "N<recno>"; the numbers in `deleted` are marked.
  WorkArea& makeTable(const std::string& file, int n, std::vector<int> deleted = {}) {
    createTable(path(file), {{"KOD", 'N', 5, 0}, {"NEV", 'C', 8, 0}});
    WorkArea& a = open(file);
    for (int i = 1; i <= n; ++i) {
      bool del = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
      add(a, {Value(i), Value("N" + std::to_string(i))}, del);
    }
    a.goTop();
    return a;
  }

  // The record numbers a walk from the top (or bottom) visits.
  static std::vector<uint32_t> walk(WorkArea& a, bool backward = false) {
    std::vector<uint32_t> out;
    if (backward) {
      for (a.goBottom(); !a.bof() && !a.eof(); a.skip(-1)) out.push_back(a.recNo());
    } else {
      for (a.goTop(); !a.eof(); a.skip()) out.push_back(a.recNo());
    }
    return out;
  }
};

using V = std::vector<uint32_t>;

TEST_P(WorkAreaTest, SkipAcrossDeletedRecordsWithSetDeletedOnAndOff) {
  WorkArea& a = makeTable("T", 6, {1, 3, 4, 6});
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(walk(a), (V{2, 5}));
  EXPECT_EQ(walk(a, true), (V{5, 2}));
  a.goTop();
  EXPECT_EQ(a.recNo(), 2u);
  a.skip(-1);
  EXPECT_TRUE(a.bof());
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recNo(), 2u);  // stays on the first visible record
  a.goBottom();
  EXPECT_EQ(a.recNo(), 5u);
  a.skip();
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recNo(), 7u);  // the phantom record
  a.skip(-1);
  EXPECT_EQ(a.recNo(), 5u);
  // A deleted record reached by GOTO stays current; SKIP moves off it.
  a.goTo(3);
  EXPECT_EQ(a.recNo(), 3u);
  EXPECT_TRUE(a.deleted());
  a.skip();
  EXPECT_EQ(a.recNo(), 5u);

  rt::currentTask().settings.deleted = false;
  EXPECT_EQ(walk(a), (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(walk(a, true), (V{6, 5, 4, 3, 2, 1}));
  a.goTo(2);
  a.skip(3);
  EXPECT_EQ(a.recNo(), 5u);
  a.skip(-10);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recNo(), 1u);
  a.goTo(99);
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.fieldGet("NEV").asString(), "        ");  // blank phantom record
}

TEST_P(WorkAreaTest, EmptyTableAndAllHiddenAreBothEofAndBof) {
  for (int n : {0, 3}) {
    SCOPED_TRACE(n);
    workAreas().closeAll();
    WorkArea& a = makeTable("E" + std::to_string(n), n, {1, 2, 3});
    rt::currentTask().settings.deleted = true;
    a.goTop();
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    a.goBottom();
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    a.skip();
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recNo(), static_cast<uint32_t>(n + 1));
  }
}

TEST_P(WorkAreaTest, FiltersHideRecordsAndDeletedRecordsStayHiddenOrShown) {
  WorkArea& a = makeTable("F", 8, {2, 4});
  auto evenBlock = rt::CodeBlock::fromFunction(
      [](rt::Args) { return Value(workAreas().need("t").fieldGet("KOD").asInt() % 2 == 0); });
  a.setFilter(evenBlock, "KOD % 2 = 0");
  EXPECT_EQ(a.filterText(), "KOD % 2 = 0");
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(walk(a), (V{6, 8}));
  EXPECT_EQ(walk(a, true), (V{8, 6}));
  rt::currentTask().settings.deleted = false;
  EXPECT_EQ(walk(a), (V{2, 4, 6, 8}));
  // A filter is evaluated in its own area even when another area is current.
  WorkArea& b = makeTable("G", 2);
  EXPECT_EQ(workAreas().current(), b.number());
  EXPECT_EQ(walk(a), (V{2, 4, 6, 8}));
  EXPECT_EQ(workAreas().current(), b.number());
  a.clearFilter();
  EXPECT_EQ(walk(a).size(), 8u);
}

// Whether a walk would pass over the current record: deleted under SET DELETED, out of the
// filter, the scope or the order's FOR condition. And a record image put back leaves the record
// as it was, with nothing written.
TEST_P(WorkAreaTest, HiddenRecordsAndARecordImagePutBack) {
  WorkArea& a = makeTable("H", 6, {2});
  struct Case {
    const char* what;
    std::function<void()> set, clear;
    uint32_t hidden, shown;
  } cases[] = {
      {"deleted", [] {}, [] {}, 2, 1},
      {"filter",
       [&] {
         a.setFilter(rt::CodeBlock::fromFunction([&a](rt::Args) { return Value(a.fieldGet(1).asInt() % 2 == 0); }),
                     "KOD % 2 = 0");
       },
       [&] { a.clearFilter(); }, 3, 4},
      {"scope",
       [&] {
         a.setOrder(1);
         a.setScope(0, Value(3));
         a.setScope(1, Value(4));
       },
       [&] {
         a.setScope(0, Value());
         a.setScope(1, Value());
         a.setOrder(0);
       },
       5, 3},
      {"FOR condition", [&] { a.setOrder(2); }, [&] { a.setOrder(0); }, 5, 4},
  };
  WorkArea::IndexCreate byKod;
  byKod.bagPath = path("H_KOD");
  byKod.keyText = "KOD";
  a.createIndex(byKod);
  WorkArea::IndexCreate below;
  below.bagPath = path("H_KIS");
  below.keyText = "KOD";
  below.forText = "KOD < 5";
  a.createIndex(below);
  a.setOrder(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    a.goTo(c.hidden);
    EXPECT_TRUE(a.hidden());
    a.goTo(c.shown);
    EXPECT_FALSE(a.hidden());
    c.clear();
    a.goTo(c.hidden);
    EXPECT_EQ(a.hidden(), c.hidden == 2);  // only the deleted one stays hidden
  }
  rt::currentTask().settings.deleted = false;
  a.goTo(2);
  EXPECT_FALSE(a.hidden());
  rt::currentTask().settings.deleted = true;

  a.goTo(1);
  ASSERT_TRUE(a.rlock());
  const WorkArea::RecordImage image = a.recordImage();
  const std::vector<uint8_t> before = readBytes(path("H.DBF"));
  a.fieldPut(2, Value("X"));
  a.restoreImage(image);
  EXPECT_EQ(a.fieldGet(2).asString(), "N1      ");
  a.unlockAll();
  EXPECT_TRUE(readBytes(path("H.DBF")) == before);
}

TEST_P(WorkAreaTest, RelationByRecordNumberAndByFieldText) {
  WorkArea& child = makeTable("CHILD", 5);
  createTable(path("PARENT"), {{"KOD", 'N', 5, 0}});
  WorkArea& parent = open("PARENT");
  for (int k : {3, 1, 9}) add(parent, {Value(k)});
  // Without an order in the child the key is a record number; "KOD" compiles as a field.
  parent.addRelation(child.number(), "KOD");
  parent.goTop();
  EXPECT_EQ(child.recNo(), 3u);
  EXPECT_EQ(rtrim(child.fieldGet("NEV").asString()), "N3");
  parent.skip();
  EXPECT_EQ(child.recNo(), 1u);
  parent.skip();
  EXPECT_TRUE(child.eof());  // no record 9
  parent.skip();
  EXPECT_TRUE(parent.eof());
  EXPECT_TRUE(child.eof());
  // A second child follows too; a relation back to the parent is refused.
  createTable(path("OTHER"), {{"X", 'N', 2, 0}});
  WorkArea& other = open("OTHER");
  for (int i = 1; i <= 3; ++i) add(other, {Value(i * 10)});
  parent.addRelation(other.number(), "KOD");
  parent.goTop();
  EXPECT_EQ(child.recNo(), 3u);
  EXPECT_EQ(other.fieldGet("X").asNumber(), 30);
  EXPECT_THROW(other.addRelation(parent.number(), "X"), rt::RuntimeError);
  EXPECT_THROW(parent.addRelation(parent.number(), "KOD"), rt::RuntimeError);
  // Closing the child drops the relation.
  workAreas().close(child.number());
  ASSERT_EQ(parent.relations().size(), 1u);
  EXPECT_EQ(parent.relations()[0].child, other.number());
  parent.goTop();
}

TEST_P(WorkAreaTest, AppendDeleteRecallPackZap) {
  WorkArea& a = makeTable("P", 5);
  workAreas().closeAll();
  WorkArea& x = open("P", false);
  x.goTo(2);
  x.deleteRecord();
  EXPECT_TRUE(x.deleted());
  x.goTo(4);
  x.deleteRecord();
  x.recall();
  x.goTo(5);
  x.deleteRecord();
  rt::currentTask().settings.deleted = false;
  x.pack();
  EXPECT_EQ(x.lastRec(), 3u);
  std::vector<std::string> names;
  for (x.goTop(); !x.eof(); x.skip()) names.push_back(rtrim(x.fieldGet("NEV").asString()));
  EXPECT_EQ(names, (std::vector<std::string>{"N1", "N3", "N4"}));
  x.zap();
  EXPECT_EQ(x.lastRec(), 0u);
  EXPECT_TRUE(x.eof());
  if (!onServer()) {
    EXPECT_EQ(readBytes(path("P.DBF")).size(), static_cast<size_t>(x.file().headerLen() + 1));
  }
  ASSERT_TRUE(x.append());
  EXPECT_EQ(x.recNo(), 1u);
  (void)a;
}

TEST_P(WorkAreaTest, SharedTablesNeedLocksAndExclusiveOpensAreRefused) {
  makeTable("L", 3);
  WorkArea& a = *workAreas().currentArea();
  a.goTo(1);
  try {
    a.fieldPut("NEV", Value("x"));
    ADD_FAILURE() << "write without lock";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_UNLOCKED);
  }
  // PACK and ZAP want the table alone.
  EXPECT_THROW(a.pack(), rt::RuntimeError);
  EXPECT_THROW(a.zap(), rt::RuntimeError);
  ASSERT_TRUE(a.rlock());
  a.fieldPut("NEV", Value("x"));
  // A second handle in the same task: its own lock is refused while ours is held.
  WorkArea& b = open("L", true, std::nullopt, "L2");
  b.goTo(1);
  EXPECT_FALSE(b.rlock());
  EXPECT_FALSE(b.flock());
  b.goTo(2);
  EXPECT_TRUE(b.rlock());
  EXPECT_FALSE(a.flock());  // FLOCK drops a's own record lock first, then meets b's
  b.unlockAll();
  EXPECT_TRUE(a.flock());
  b.goTo(3);
  EXPECT_FALSE(b.rlock());
  a.unlockAll();
  // b reads what a wrote once a let go.
  b.goTo(1);
  EXPECT_EQ(rtrim(b.fieldGet("NEV").asString()), "x");
  // An exclusive open is refused while the table is open; NETERR tells.
  OpenSpec ex;
  ex.file = path("L");
  ex.alias = "LX";
  ex.shared = false;
  EXPECT_EQ(workAreas().use(ex), 0);
  EXPECT_TRUE(workAreas().neterr());
  workAreas().closeAll();
  ASSERT_NE(workAreas().use(ex), 0);
  EXPECT_FALSE(workAreas().neterr());
  // ...and an exclusive table refuses every other open.
  OpenSpec sh;
  sh.file = path("L");
  sh.alias = "LS";
  EXPECT_EQ(workAreas().use(sh), 0);
  EXPECT_TRUE(workAreas().neterr());
}

// APPEND releases the record locks but never a file lock the caller still counts on.
TEST_P(WorkAreaTest, AppendKeepsAFileLock) {
  WorkArea& a = makeTable("F", 2);
  WorkArea& b = open("F", true, std::nullopt, "F2");
  ASSERT_TRUE(a.flock());
  ASSERT_TRUE(a.append());
  a.fieldPut("KOD", Value(3));
  a.commit();
  EXPECT_TRUE(a.file().fileLocked());
  for (uint32_t r : {1u, 2u, 3u}) {
    b.goTo(r);
    EXPECT_FALSE(b.rlock()) << r;
  }
  EXPECT_FALSE(b.flock());
  a.unlockAll();
  // Without a file lock the other record locks go, the new record's stays.
  a.goTo(1);
  ASSERT_TRUE(a.rlock());
  ASSERT_TRUE(a.append());
  EXPECT_EQ(a.lockList(), (std::vector<uint32_t>{4}));
  b.goTo(1);
  EXPECT_TRUE(b.rlock());
  b.goTo(4);
  EXPECT_FALSE(b.rlock());
}

// Exclusive means exclusive, read-only or not: refused while others have the table, and
// refusing others while held.
TEST_P(WorkAreaTest, ExclusiveReadOnlyOpensAreExclusive) {
  makeTable("X", 2);
  OpenSpec ro;
  ro.file = path("X");
  ro.alias = "XR";
  ro.shared = false;
  ro.readOnly = true;
  EXPECT_EQ(workAreas().use(ro), 0);
  EXPECT_TRUE(workAreas().neterr());
  workAreas().closeAll();
  int n = workAreas().use(ro);
  ASSERT_NE(n, 0);
  WorkArea& r = *workAreas().area(n);
  EXPECT_FALSE(r.shared());
  r.goBottom();
  EXPECT_EQ(r.fieldGet("KOD").asInt(), 2);
  EXPECT_THROW(r.fieldPut("KOD", Value(5)), rt::RuntimeError);
  for (bool readOnly : {false, true}) {
    OpenSpec other;
    other.file = path("X");
    other.alias = readOnly ? "XS1" : "XS2";
    other.readOnly = readOnly;
    EXPECT_EQ(workAreas().use(other), 0) << readOnly;
    EXPECT_TRUE(workAreas().neterr());
  }
}

TEST_P(WorkAreaTest, AreasAliasesAndReadOnly) {
  makeTable("PARTNER", 2);
  EXPECT_EQ(workAreas().areaOf("partner"), 1);
  // The archive-year alias: the same file under a suffixed alias in another area.
  WorkArea& arch = open("PARTNER", true, std::nullopt, "PARTNER_");
  EXPECT_EQ(arch.alias(), "PARTNER_");
  EXPECT_EQ(arch.number(), 2);
  OpenSpec dup;
  dup.file = path("PARTNER");
  try {
    workAreas().use(dup);
    ADD_FAILURE() << "duplicate alias";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_DUPALIAS);
  }
  EXPECT_TRUE(workAreas().select("Partner"));
  EXPECT_EQ(workAreas().current(), 1);
  EXPECT_FALSE(workAreas().select("NOSUCH"));
  workAreas().select(0);
  EXPECT_EQ(workAreas().current(), 3);
  EXPECT_EQ(workAreas().currentArea(), nullptr);
  EXPECT_THROW(workAreas().need("DBSKIP"), rt::RuntimeError);
  workAreas().close(1);
  EXPECT_EQ(workAreas().freeArea(), 1);
  OpenSpec ro;
  ro.file = path("PARTNER");
  ro.alias = "RO";
  ro.readOnly = true;
  WorkArea& r = *workAreas().area(workAreas().use(ro));
  EXPECT_THROW(r.append(), rt::RuntimeError);
  r.goTop();
  EXPECT_TRUE(r.rlock());
  try {
    r.fieldPut("NEV", Value("y"));
    ADD_FAILURE() << "write to read-only";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_READONLY);
  }
}

TEST_P(WorkAreaTest, RuntimeFunctionsAndTheFieldHook) {
  makeTable("PARTNER", 3, {2});
  WorkArea& p = *workAreas().currentArea();
  createTable(path("SZLA"), {{"ANEV", 'C', 6, 0}});
  WorkArea& s = open("SZLA");
  add(s, {Value("szla")});
  auto call = [](const char* name, std::vector<Value> args = {}) { return rt::callFunction(name, std::move(args)); };
  EXPECT_EQ(call("SELECT").asNumber(), s.number());
  EXPECT_EQ(call("SELECT", {Value("partner")}).asNumber(), p.number());
  EXPECT_EQ(call("ALIAS").asString(), "SZLA");
  EXPECT_EQ(call("ALIAS", {Value(p.number())}).asString(), "PARTNER");
  call("DBSELECTAREA", {Value("PARTNER")});
  EXPECT_EQ(call("FCOUNT").asNumber(), 2);
  EXPECT_EQ(call("FIELDPOS", {Value("nev")}).asNumber(), 2);
  EXPECT_EQ(call("FIELDNAME", {Value(1)}).asString(), "KOD");
  call("DBGOBOTTOM");
  EXPECT_EQ(call("RECNO").asNumber(), 3);
  EXPECT_EQ(call("LASTREC").asNumber(), 3);
  call("DBSKIP", {Value(-1)});
  EXPECT_EQ(call("RECNO").asNumber(), 1);  // record 2 is deleted
  EXPECT_EQ(call("FIELDGET", {Value(2)}).asString(), "N1      ");
  EXPECT_TRUE(call("RLOCK").asLogical());
  call("FIELDPUT", {Value(2), Value("Új")});
  EXPECT_TRUE(call("FIELDPUT", {Value(9), Value("x")}).isNil());
  EXPECT_TRUE(call("FIELDGET", {Value(0)}).isNil());
  EXPECT_EQ(call("DBRLOCKLIST").asArray()->size(), 1u);
  call("DBUNLOCK");
  EXPECT_EQ(call("DBRLOCKLIST").asArray()->size(), 0u);
  call("DBGOTO", {Value(2)});
  EXPECT_TRUE(call("DELETED").asLogical());
  Value st = call("DBSTRUCT");
  ASSERT_EQ(st.asArray()->size(), 2u);
  EXPECT_EQ(st.asArray()->at(2).asArray()->at(1).asString(), "NEV");
  EXPECT_EQ(st.asArray()->at(2).asArray()->at(3).asNumber(), 8);
  EXPECT_FALSE(call("FOUND").asLogical());
  EXPECT_THROW(call("DBUSEAREA", {Value(true), Value("ADSDBE"), Value(path("SZLA"))}), rt::RuntimeError);

  // The field hook: the current area, an alias, a number; unknown aliases raise EG_NOALIAS.
  rt::FieldHook* hook = rt::fieldHook();
  ASSERT_NE(hook, nullptr);
  rt::FieldSlot slot;
  uint64_t g0 = hook->generation();
  ASSERT_TRUE(hook->findField("SZLA", "ANEV", slot));
  EXPECT_EQ(hook->getField(slot).asString(), "szla  ");
  EXPECT_FALSE(hook->findField("", "ANEV", slot));  // PARTNER is current
  ASSERT_TRUE(hook->findField("", "NEV", slot));
  p.goTo(1);
  EXPECT_EQ(hook->getField(slot).asString(), "Új      ");
  EXPECT_THROW(hook->findField("NINCS", "X", slot), rt::RuntimeError);
  int prev = hook->selectArea("SZLA");
  EXPECT_EQ(workAreas().current(), s.number());
  EXPECT_NE(hook->generation(), g0);
  hook->restoreArea(prev);
  EXPECT_EQ(workAreas().current(), p.number());
  ASSERT_TRUE(hook->findField(std::to_string(s.number()), "ANEV", slot));
  s.goTop();
  ASSERT_TRUE(s.rlock());
  hook->putField(slot, Value("hook"));
  EXPECT_EQ(s.fieldGet("ANEV").asString(), "hook  ");
}

TEST_P(WorkAreaTest, WorkAreasBelongToTheirTask) {
  makeTable("T", 2);
  rt::Task other("other");
  {
    rt::TaskScope scope(other);
    EXPECT_EQ(workAreas().currentArea(), nullptr);
    open("T");  // the same alias in another task is fine
    EXPECT_EQ(workAreas().areaOf("T"), 1);
  }
  EXPECT_NE(workAreas().currentArea(), nullptr);
}

TEST_P(WorkAreaTest, CompiledTextsReadAndWriteFields) {
  makeTable("PARTNER", 3);
  WorkArea& p = *workAreas().currentArea();
  createTable(path("SZLA"), {{"ANEV", 'C', 6, 0}, {"OSSZ", 'N', 8, 2}});
  WorkArea& s = open("SZLA");
  add(s, {Value("első"), Value(10.5, 2)});
  p.goTo(2);
  EXPECT_EQ(rt::macroEval("OSSZ * 2").asNumber(), 21);
  EXPECT_EQ(rt::macroEval("PARTNER->KOD + 1").asNumber(), 3);
  EXPECT_EQ(rt::macroEval("ANEV + PARTNER->NEV").asString(), "első  N2      ");
  EXPECT_EQ(rt::macroEval("PARTNER->(RECNO())").asNumber(), 2);
  EXPECT_EQ(workAreas().current(), s.number());
  s.goTop();
  ASSERT_TRUE(s.rlock());
  rt::macroAssign("ANEV", Value("új"));
  EXPECT_EQ(s.fieldGet("ANEV").asString(), "új    ");
  // Writing a related table's field needs that record's lock.
  EXPECT_THROW(rt::macroAssign("PARTNER->NEV", Value("x")), rt::RuntimeError);
  ASSERT_TRUE(p.rlock());
  rt::macroAssign("PARTNER->NEV", Value("x"));
  EXPECT_EQ(rtrim(p.fieldGet("NEV").asString()), "x");
  // Too wide for N(8,2): refused, the field keeps its value.
  EXPECT_THROW(rt::macroAssign("OSSZ", Value(123456.0, 0)), rt::RuntimeError);
  EXPECT_EQ(s.fieldGet("OSSZ").asNumber(), 10.5);
  // The same text follows the current area (a new table in the area, another area selected).
  workAreas().select(p.number());
  EXPECT_EQ(rt::macroEval("KOD").asNumber(), 2);
  EXPECT_THROW(rt::macroEval("NINCS->KOD"), rt::RuntimeError);
}

TEST_P(WorkAreaTest, NamesResolveAgainstTheTaskDataDirAndDriveMap) {
  if (onServer()) GTEST_SKIP() << "a server table is named by its full address";
  std::filesystem::create_directories(dir_ / "adat");
  createTable(path("adat/partner.dbf"), {{"KOD", 'N', 3, 0}});
  rt::setTaskDataDir(path("adat"));
  OpenSpec rel;
  rel.file = "PARTNER";
  ASSERT_NE(workAreas().use(rel), 0);
  EXPECT_EQ(workAreas().currentArea()->file().path(), path("adat/partner.dbf"));
  rt::setDriveRoot('F', dir_.string());
  OpenSpec win;
  win.file = "F:\\ADAT\\PARTNER.DBF";
  win.alias = "P2";
  ASSERT_NE(workAreas().use(win), 0);
  EXPECT_EQ(workAreas().currentArea()->file().path(), path("adat/partner.dbf"));
  createTable("UJ", {{"A", 'C', 1, 0}});
  EXPECT_TRUE(std::filesystem::exists(path("adat/UJ.DBF")));
  rt::setDriveRoot('F', "");
  rt::setTaskDataDir("");
}

INSTANTIATE_TEST_SUITE_P(Backends, WorkAreaTest,
                         ::testing::Values(Backend{Engine::DbfNtx, false}, Backend{Engine::DbfNtx, true}), backendName);

}  // namespace
