// Work areas with index orders: creation, order switching, seeks, scopes, relations through a
// child's order, and index maintenance on append, field writes, delete and pack.
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "backend_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

// Every case runs on each engine, with the tables in files and on a database server.
class WorkAreaIndex : public BackendTest {
 protected:
  // NEV / KOD pairs in record order.
  WorkArea& makeTable(const std::vector<std::pair<std::string, int>>& recs, bool exclusive = false) {
    createTable(path("T"), {{"NEV", 'C', 8, 0}, {"KOD", 'N', 5, 0}}, engine());
    WorkArea& a = open("T", !exclusive, engine());
    for (const auto& [n, k] : recs) add(a, {Value(n), Value(k)});
    return a;
  }

  void index(WorkArea& a, const std::string& name, const std::string& key, const std::string& forText = "",
             bool unique = false) {
    WorkArea::IndexCreate c;
    c.bagPath = engine() == Engine::DbfNtx ? path(name) : "";
    c.tag = name;
    c.keyText = key;
    c.forText = forText;
    c.unique = unique;
    a.createIndex(c);
  }

  static std::vector<uint32_t> walk(WorkArea& a, bool backward = false) {
    std::vector<uint32_t> out;
    if (backward) {
      for (a.goBottom(); !a.eof() && !a.bof(); a.skip(-1)) out.push_back(a.recNo());
    } else {
      for (a.goTop(); !a.eof(); a.skip()) out.push_back(a.recNo());
    }
    return out;
  }

  // Every order holds exactly the records it should, in order.
  static void expectConsistent(WorkArea& a, size_t expectKeys) {
    for (int i = 1; i <= a.orderCount(); ++i) {
      auto* bag = &a;
      (void)bag;
    }
    int saved = a.order();
    for (int i = 1; i <= a.orderCount(); ++i) {
      a.setOrder(i);
      bool del = rt::currentTask().settings.deleted;
      rt::currentTask().settings.deleted = false;
      std::vector<uint32_t> seen = walk(a);
      rt::currentTask().settings.deleted = del;
      EXPECT_EQ(seen.size(), expectKeys) << a.orderName(i);
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "duplicate entries";
    }
    a.setOrder(saved);
  }
};

using V = std::vector<uint32_t>;

TEST_P(WorkAreaIndex, OrdersNavigateSeekAndSwitch) {
  WorkArea& a = makeTable({{"dió", 4}, {"alma", 2}, {"körte", 9}, {"alma", 7}, {"barack", 1}});
  index(a, "TNEV", "NEV");
  index(a, "TKOD", "KOD");
  ASSERT_EQ(a.orderCount(), 2);
  EXPECT_EQ(a.order(), 2);
  EXPECT_EQ(a.orderName(1), "TNEV");
  EXPECT_EQ(a.orderKey(2), "KOD");
  EXPECT_EQ(walk(a), (V{5, 2, 1, 4, 3}));
  EXPECT_EQ(walk(a, true), (V{3, 4, 1, 2, 5}));
  ASSERT_TRUE(a.setOrder("tnev"));
  EXPECT_EQ(walk(a), (V{2, 4, 5, 1, 3}));
  EXPECT_EQ(rt::callFunction("INDEXORD").asNumber(), 1);
  EXPECT_EQ(rt::callFunction("INDEXKEY", {Value(0)}).asString(), "NEV");
  EXPECT_EQ(rt::callFunction("ORDSETFOCUS", {Value("TKOD")}).asString(), "TNEV");
  EXPECT_EQ(a.order(), 2);
  a.setOrder(0);
  EXPECT_EQ(walk(a), (V{1, 2, 3, 4, 5}));
  EXPECT_FALSE(a.setOrder(3));
  EXPECT_FALSE(a.seek(Value("alma")));  // no order: not found, eof
  EXPECT_TRUE(a.eof());

  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value("alma")));
  EXPECT_EQ(a.recNo(), 2u);
  EXPECT_TRUE(a.found());
  EXPECT_TRUE(a.seek(Value("alma"), false, true));  // seek last
  EXPECT_EQ(a.recNo(), 4u);
  EXPECT_TRUE(a.seek(Value("kö")));  // a prefix finds
  EXPECT_EQ(a.recNo(), 3u);
  EXPECT_FALSE(a.seek(Value("c")));
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(a.seek(Value("c"), true));  // soft: on the next key
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recNo(), 1u);
  EXPECT_FALSE(a.found());
  EXPECT_FALSE(a.seek(Value("zz"), true));
  EXPECT_TRUE(a.eof());
  rt::currentTask().settings.softSeek = true;
  EXPECT_FALSE(a.seek(Value("c")));
  EXPECT_EQ(a.recNo(), 1u);
  rt::currentTask().settings.softSeek = false;
  a.goTo(3);
  EXPECT_EQ(rtrim(a.keyValue().asString()), "körte");
  a.setOrder(2);
  EXPECT_TRUE(a.seek(Value(9)));
  EXPECT_EQ(a.recNo(), 3u);
  EXPECT_THROW(a.seek(Value("x")), rt::RuntimeError);  // a text key in a numeric order
}

TEST_P(WorkAreaIndex, MaintainedOnAppendWriteDeleteAndPack) {
  WorkArea& a = makeTable({{"c", 3}, {"a", 1}, {"b", 2}}, true);
  index(a, "TNEV", "NEV");
  index(a, "TKOD", "KOD");
  a.setOrder(1);
  add(a, {Value("aa"), Value(0)});
  EXPECT_EQ(walk(a), (V{2, 4, 3, 1}));
  // Changing a key field moves the record in every order.
  a.goTo(1);
  a.fieldPut("NEV", Value("0"));
  a.fieldPut("KOD", Value(10));
  a.skip();  // the write lands, keys follow
  EXPECT_EQ(walk(a), (V{1, 2, 4, 3}));
  a.setOrder(2);
  EXPECT_EQ(walk(a), (V{4, 2, 3, 1}));
  expectConsistent(a, 4);
  // Deleted records stay in the index and are hidden by SET DELETED.
  a.goTo(2);
  a.deleteRecord();
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(walk(a), (V{4, 3, 1}));
  a.setOrder(1);
  EXPECT_FALSE(a.seek(Value("a ")));  // the only "a" is deleted
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.seek(Value("a")));  // "aa" matches the prefix
  EXPECT_EQ(a.recNo(), 4u);
  expectConsistent(a, 4);
  a.pack();
  EXPECT_EQ(a.lastRec(), 3u);
  expectConsistent(a, 3);
  EXPECT_EQ(walk(a), (V{1, 3, 2}));  // "0", "aa", "b" after renumbering
  a.zap();
  expectConsistent(a, 0);
  add(a, {Value("z"), Value(5)});
  expectConsistent(a, 1);
}

TEST_P(WorkAreaIndex, ForConditionUniqueScopeAndReopen) {
  WorkArea& a = makeTable({{"x", 5}, {"y", 1}, {"x", 3}, {"z", 8}, {"w", 2}});
  index(a, "TBIG", "KOD", "KOD > 2");
  EXPECT_EQ(a.orderFor(), "KOD > 2");
  EXPECT_EQ(walk(a), (V{3, 1, 4}));
  index(a, "TUNI", "NEV", "", true);
  EXPECT_EQ(walk(a), (V{5, 1, 2, 4}));
  // A record leaving the FOR condition leaves the order.
  a.goTo(4);
  ASSERT_TRUE(a.rlock());
  a.fieldPut("KOD", Value(0));
  a.unlockAll();
  a.setOrder("TBIG");
  EXPECT_EQ(walk(a), (V{3, 1}));
  // Scopes bound the walk of the controlling order.
  a.setOrder("TUNI");
  a.setScope(0, Value("x"));
  a.setScope(1, Value("y"));
  EXPECT_EQ(walk(a), (V{1, 2}));
  a.setScope(0, Value());
  EXPECT_EQ(walk(a), (V{5, 1, 2}));
  a.setScope(1, Value());
  // A descending order walks from the greatest key, and its scope runs the same way.
  WorkArea::IndexCreate d;
  d.bagPath = path("TDESC");  // its own file with either engine
  d.tag = "TDESC";
  d.keyText = "NEV";
  d.descending = true;
  a.createIndex(d);
  EXPECT_EQ(walk(a), (V{4, 2, 3, 1, 5}));  // equal keys in reverse too
  a.setScope(0, Value("y"));
  a.setScope(1, Value("x"));
  EXPECT_EQ(walk(a), (V{2, 3, 1}));
  EXPECT_TRUE(a.seek(Value("x"), false, true));
  EXPECT_EQ(a.recNo(), 1u);
  a.setScope(0, Value());
  a.setScope(1, Value());
  a.clearIndexes();
  std::filesystem::remove(path(engine() == Engine::DbfNtx ? "TDESC.NTX" : "TDESC.CDX"));
  // Reopened from the files: the stored key and FOR texts come back.
  workAreas().closeAll();
  WorkArea& b = open("T", true, engine());
  if (engine() == Engine::FoxCdx) {
    b.addIndexFile(path("T"));
  } else {
    b.addIndexFile(path("TBIG"));
    b.addIndexFile(path("TUNI.NTX"));
  }
  ASSERT_EQ(b.orderCount(), 2);
  EXPECT_EQ(b.order(), 1);
  EXPECT_EQ(b.orderKey(1), "KOD");
  EXPECT_EQ(b.orderFor(1), "KOD > 2");
  EXPECT_TRUE(b.orderFor(2).empty());
  EXPECT_EQ(walk(b), (V{3, 1}));
  ASSERT_TRUE(b.append());
  b.fieldPut("NEV", Value("a"));
  b.fieldPut("KOD", Value(4));
  b.unlockAll();
  EXPECT_EQ(walk(b), (V{3, 6, 1}));
  b.setOrder(2);
  EXPECT_EQ(walk(b), (V{6, 5, 1, 2, 4}));
}

TEST_P(WorkAreaIndex, RelationSeeksInTheChildOrderAndFiltersCompileFromText) {
  createTable(path("PARTNER"), {{"PKOD", 'N', 4, 0}, {"PNEV", 'C', 10, 0}}, engine());
  WorkArea& p = open("PARTNER", true, engine());
  for (auto [k, n] : std::vector<std::pair<int, const char*>>{{20, "Kovács"}, {10, "Szabó"}, {30, "Tóth"}})
    add(p, {Value(k), Value(n)});
  WorkArea::IndexCreate c;
  c.bagPath = engine() == Engine::DbfNtx ? path("PKOD") : "";
  c.tag = "PKOD";
  c.keyText = "PKOD";
  p.createIndex(c);
  createTable(path("SZLA"), {{"SZAM", 'N', 4, 0}, {"PKOD", 'N', 4, 0}}, engine());
  WorkArea& s = open("SZLA", true, engine());
  for (auto [n, k] : std::vector<std::pair<int, int>>{{1, 30}, {2, 10}, {3, 99}, {4, 20}}) add(s, {Value(n), Value(k)});
  s.addRelation(p.number(), "PKOD");
  std::vector<std::string> names;
  for (s.goTop(); !s.eof(); s.skip())
    names.push_back(p.eof() ? "-" : rtrim(p.fieldGet("PNEV").asString()));
  EXPECT_EQ(names, (std::vector<std::string>{"Tóth", "Szabó", "-", "Kovács"}));
  // Texts through the macro compiler: a filter and an aliased field.
  s.setFilter(nullptr, "PKOD >= 20 .AND. PARTNER->PNEV <> \"Tóth\"");
  names.clear();
  for (s.goTop(); !s.eof(); s.skip()) names.push_back(std::to_string(s.fieldGet("SZAM").asInt()));
  EXPECT_EQ(names, (std::vector<std::string>{"3", "4"}));  // 3 has no partner: a blank name
}

TEST_P(WorkAreaIndex, RuntimeFunctionsCreateAndReadOrders) {
  makeTable({{"b", 5}, {"a", 1}, {"c", 3}});
  auto call = [](const char* name, std::vector<Value> args = {}) { return rt::callFunction(name, std::move(args)); };
  call("ORDCONDSET", {Value("KOD > 2")});
  call("ORDCREATE", {Value(engine() == Engine::DbfNtx ? "TBIG" : ""), Value("TBIG"), Value("KOD")});
  call("ORDCREATE", {Value(engine() == Engine::DbfNtx ? "TNEV" : ""), Value("TNEV"), Value("NEV")});
  EXPECT_EQ(call("ORDCOUNT").asNumber(), 2);
  EXPECT_EQ(call("ORDFOR", {Value(1)}).asString(), "KOD > 2");
  EXPECT_EQ(call("ORDFOR", {Value("TNEV")}).asString(), "");  // the condition served one creation
  EXPECT_EQ(call("ORDKEY", {Value("TBIG")}).asString(), "KOD");
  EXPECT_EQ(call("ORDNAME", {Value(2)}).asString(), "TNEV");
  call("DBSETORDER", {Value(1)});
  call("DBGOTOP");
  EXPECT_EQ(call("RECNO").asNumber(), 3);
  EXPECT_TRUE(call("DBSEEK", {Value(5)}).asLogical());
  EXPECT_TRUE(call("FOUND").asLogical());
  EXPECT_EQ(call("RECNO").asNumber(), 1);
  EXPECT_EQ(call("ORDKEYVAL").asNumber(), 5);
  call("ORDSCOPE", {Value(0), Value(4)});
  call("DBGOTOP");
  EXPECT_EQ(call("RECNO").asNumber(), 1);
  call("DBSKIP", {Value(-1)});
  EXPECT_TRUE(call("BOF").asLogical());
  call("ORDLISTCLEAR");
  EXPECT_EQ(call("ORDCOUNT").asNumber(), 0);
  EXPECT_EQ(call("INDEXORD").asNumber(), 0);
}

// Barcodes are 13-digit numbers: each is a key of its own, and a code nobody has is not found.
TEST_P(WorkAreaIndex, ThirteenDigitCodesAreKeysOfTheirFullWidth) {
  createTable(path("EAN"), {{"EANKOD", 'N', 13, 0}, {"NEV", 'C', 8, 0}}, engine());
  WorkArea& a = open("EAN", true, engine());
  const double codes[] = {4006381333931.0, 4006381333948.0, 5990000000001.0, 12.0};
  for (double c : codes) add(a, {Value(c, 0), Value("A")});
  index(a, "EANI", "EANKOD");
  struct Case {
    double seek;
    uint32_t recno;  // 0: not found
  } cases[] = {{4006381333931.0, 1}, {4006381333948.0, 2}, {5990000000001.0, 3}, {12.0, 4},
               {4006381333999.0, 0}, {400638133393.0, 0}, {9999999999999.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seek));
    EXPECT_EQ(a.seek(Value(c.seek, 0), false), c.recno != 0);
    if (c.recno) {
      EXPECT_EQ(a.recNo(), c.recno);
    }
  }
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{4, 1, 2, 3}));
  if (engine() == Engine::DbfNtx) {
    auto f = IndexFile::open(path("EANI.NTX"), IndexFormat::Ntx, {true, false});
    EXPECT_EQ(f->order(0).keyType().length, 13);  // the field's width, as the layout stores it
  }
}

// The header lock is held by another handle when the record goes out: neither the record nor
// its keys are written, and the next flush writes both.
TEST_P(WorkAreaIndex, ChangeWhoseIndexLockTimedOutStaysPending) {
  if (onServer()) GTEST_SKIP() << "a server table's record goes out with its keys in one statement, under no index lock";
  WorkArea& a = makeTable({{"A", 1}, {"B", 2}});
  index(a, "TK", "KOD");
  WorkArea& other = open("T", true, engine(), "OTHER");
  setIndexLockTries(3);
  struct Restore {
    ~Restore() { setIndexLockTries(20000); }
  } restore;
  auto lockFails = [&] {
    try {
      a.commit();
    } catch (const rt::RuntimeError& e) {
      return e.info().genCode == rt::EG_LOCK;
    }
    return false;
  };
  struct Case {
    const char* what;
    bool append;
    int kod;
    uint32_t recno;
  } cases[] = {{"changed key", false, 10, 1}, {"appended record", true, 20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.append) {
      ASSERT_TRUE(a.append());
    } else {
      a.goTo(c.recno);
      ASSERT_TRUE(a.rlock());
    }
    a.fieldPut("KOD", Value(c.kod));
    ASSERT_TRUE(other.file().lockHeader());
    EXPECT_TRUE(lockFails());
    EXPECT_TRUE(lockFails());  // still pending, still refused
    other.goTo(c.recno);
    EXPECT_NE(other.fieldGet("KOD").asInt(), c.kod);  // nothing half-written
    other.file().unlockHeader();
    a.commit();
    a.unlockAll();
    other.goTo(c.recno);
    EXPECT_EQ(other.fieldGet("KOD").asInt(), c.kod);
    EXPECT_TRUE(a.seek(Value(c.kod), false));
    EXPECT_EQ(a.recNo(), c.recno);
  }
  EXPECT_FALSE(a.seek(Value(1), false));  // the old key went with the change
  expectConsistent(a, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkAreaIndex, allBackends(), backendName);

}  // namespace
