// Engine questions, sessions and the unavailable server engine; the collation switch; the index
// key check (equal, not contained); the sort-order choice; the pack, also killed half-way; the
// file and command helpers.
#include "db/engine/engine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/error.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/collation.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"

using namespace vab;
namespace fs = std::filesystem;
using rt::Value;
using vab::testing::ix;

namespace {

Value head(std::vector<Value> items) { return Value::array({Value::array(std::move(items)), Value::array(), Value()}); }

class EngineTest : public vab::testing::DataDirTest {
 protected:
  EngineTest() : DataDirTest("engine", "N", [](int) {}) {}
  void resetState() override { engine_detail::resetForTests(); }
  void TearDown() override {
    engine_detail::setPackStepHook({});
    rt::unregisterFunction("BOXMENU");
    DataDirTest::TearDown();
  }
};

TEST_F(EngineTest, EngineQuestionsByDescriptor) {
  Value session = DacSessionNew();
  struct Case {
    std::string defEngine;
    Value descriptor;
    std::string driver;
    bool ads, cdx, odbc;
  } cases[] = {
      {"DBFNTX", head({Value("T"), Value("t"), Value(false)}), "DBFNTX", false, false, false},
      {"ADSDBE", head({Value("T"), Value("t"), Value(false), Value("FOXCDX")}), "FOXCDX", false, true, false},
      {"FOXCDX", head({Value("T"), Value("t"), Value(false), Value("")}), "", false, true, false},
      {"ADSDBE", head({Value("T"), Value("t"), Value(false), session}), "ADSDBE", true, false, false},
      {"ODBCDBE", Value(), "ODBCDBE", false, false, true},
      {"ADSDBE", Value::array(), "ADSDBE", true, false, false},
  };
  for (const auto& c : cases) {
    setDefaultEngineName(c.defEngine);
    EXPECT_EQ(DRIVER(c.descriptor), c.driver) << c.defEngine;
    EXPECT_EQ(LADSDBE(c.descriptor), c.ads) << c.defEngine;
    EXPECT_EQ(LCDX(c.descriptor), c.cdx) << c.defEngine;
    EXPECT_EQ(LODBCDBE(c.descriptor), c.odbc) << c.defEngine;
    EXPECT_EQ(rt::callFunction("DRIVER", {c.descriptor}).stringOr("?"), c.driver);
    // By name one function answers both questions: a descriptor's engine, and without an
    // argument the run's (as the key functions ask it).
    EXPECT_EQ(rt::callFunction("LCDX", {c.descriptor}).logicalOr(!c.cdx), c.cdx) << c.defEngine;
    EXPECT_EQ(rt::callFunction("LCDX").logicalOr(true), c.defEngine == "FOXCDX") << c.defEngine;
  }
  setDefaultEngineName("FOXCDX");
  EXPECT_EQ(table::defaultEngine(), table::Engine::FoxCdx);
}

TEST_F(EngineTest, AdtModeIsDecidedOnceAndOnlyForTheServer) {
  std::ofstream(root_ + "/ADSADT.TXT") << "x";
  EXPECT_FALSE(ADSADT());  // default DBFNTX: never ADT
  engine_detail::resetForTests();
  access_detail::resetForTests();
  setDefaultEngineName("ADSDBE");
  EXPECT_TRUE(ADSADT());
  EXPECT_FALSE(ADSADT(head({Value("T"), Value("t"), Value(false), DacSessionNew()})));
  EXPECT_FALSE(ADSADT(head({Value("T"), Value("t"), Value(false), Value("DBFNTX")})));
  EXPECT_TRUE(ADSADT(head({Value("T"), Value("t"), Value(false)})));
  fs::remove(root_ + "/ADSADT.TXT");
  EXPECT_TRUE(ADSADT());  // kept for the run
}

TEST_F(EngineTest, SessionsAndTheUnavailableServer) {
  EXPECT_TRUE(ADSSESSION().isNil());
  Value s = DacSessionNew();
  rt::publics::set("oSession", s);
  {
    // A function thread without a thread object holding a session gets none.
    rt::Task fn("function");
    rt::TaskScope ts(fn);
    ASSERT_NE(fn.id(), 1);
    EXPECT_TRUE(ADSSESSION().isNil());
  }
  if (task_->id() == 1) {
    EXPECT_TRUE(ADSSESSION().isObject());
  }
  try {
    s.asObject()->callMethod("Connect", rt::Args{});
    FAIL() << "Connect succeeded";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(e.info().description.find("ADSDBE"), std::string::npos);
  }
  EXPECT_TRUE(s.asObject()->callMethod("Disconnect", rt::Args{}).logicalOr(false));
  // A table of the server engine is refused with a clear error, never opened by another engine.
  table::createTable(root_ + "/SRV.DBF", {{"A", 'C', 2, 0}});
  Value d = makeDescriptor(TableHead{"SRV", "Server", false, Value("ADSDBE")});
  try {
    DBSELECT(d);
    FAIL() << "opened";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_UNSUPPORTED);
  }
  EXPECT_EQ(table::workAreas().areaOf("SRV"), 0);
}

TEST_F(EngineTest, CollationIsActivatedWithHungarianOrder) {
  EXPECT_EQ(activeCollation(), 0);
  rt::callFunction("COLLATSET");
  EXPECT_EQ(activeCollation(), 16);
  using table::collation::weight;
  EXPECT_EQ(weight('a'), weight('A'));
  EXPECT_LT(weight('A'), weight(181));  // Á
  EXPECT_LT(weight(181), weight('B'));
  EXPECT_LT(weight(153), weight(138));  // Ö before Ő
  EXPECT_LT(weight(138), weight('P'));
  EXPECT_GT(weight('['), weight('z'));
}

TEST_F(EngineTest, CollationOrdersTheRunsTextComparisons) {
  auto shown = [](const char* text) { return rt::debugString(rt::macroEval(text)); };
  EXPECT_EQ(shown("'Á' < 'B'"), ".F.");  // code page order: Á is 181
  rt::callFunction("COLLATSET");
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"'Á' < 'B'", ".T."},
      {"'Á' > 'A'", ".T."},
      {"'Ö' > 'O'", ".T."},
      {"'Ödön' < 'Pál'", ".T."},
      {"'Ő' > 'Ö'", ".T."},
      {"'árvíz' < 'Béla'", ".T."},
      {"'a' <= 'A' .AND. 'A' <= 'a'", ".T."},
      // equality keeps its meaning
      {"'a' = 'A'", ".F."},
      {"'a' == 'A'", ".F."},
      {"ASort({'Zoltán', 'ödön', 'Olga', 'Bea', 'ábel'})", "{\"ábel\", \"Bea\", \"Olga\", \"ödön\", \"Zoltán\"}"},
      {"Max('Ödön', 'Pál')", "\"Pál\""},
      {"Min('Ödön', 'Pál')", "\"Ödön\""},
      // the range up to the last byte still takes every accented key
      {"'Ábel' <= '' + Chr(255) .AND. 'Ödön' <= Chr(255) .AND. 'Zoltán' <= Chr(255)", ".T."},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
  // The same order as the compound-index keys.
  using table::collation::compare;
  EXPECT_LT(compare(rt::fromUtf8Subst("Ödön", rt::CodePage::Cp852), rt::fromUtf8Subst("Pál", rt::CodePage::Cp852)), 0);
  engine_detail::resetForTests();
  EXPECT_EQ(shown("'Á' < 'B'"), ".F.");
}

TEST_F(EngineTest, IndexKeyMustBeEqualNotContained) {
  table::createTable(root_ + "/T.DBF", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}});
  table::OpenSpec s;
  s.file = root_ + "/T.DBF";
  auto* wa = table::workAreas().area(table::workAreas().use(s));
  table::WorkArea::IndexCreate c;
  c.bagPath = root_ + "/TNEV.NTX";
  c.keyText = "UPPER(NEV)";
  wa->createIndex(c);
  table::workAreas().closeAll();
  EXPECT_TRUE(INDKULCSELL("upper(nev)", root_ + "/TNEV.NTX"));
  EXPECT_FALSE(INDKULCSELL("NEV", root_ + "/TNEV.NTX"));  // contained, but another key
  EXPECT_FALSE(INDKULCSELL("UPPER(NEV)", root_ + "/MISSING.NTX"));

  table::createTable(root_ + "/F.DBF", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}}, table::Engine::FoxCdx);
  s.file = root_ + "/F.DBF";
  s.engine = table::Engine::FoxCdx;
  wa = table::workAreas().area(table::workAreas().use(s));
  for (auto [tag, key] : {std::pair{"F1", "STR(KOD,4)"}, std::pair{"F2", "UPPER(NEV)"}}) {
    table::WorkArea::IndexCreate cc;
    cc.bagPath = root_ + "/F.CDX";
    cc.tag = tag;
    cc.keyText = key;
    wa->createIndex(cc);
  }
  table::workAreas().closeAll();
  Value good = makeDescriptor(TableHead{"F", "f", false, {}}, {}, {}, {ix("F1", "STR(KOD,4)"), ix("F2", "upper(nev)")});
  Value bad = makeDescriptor(TableHead{"F", "f", false, {}}, {}, {}, {ix("F1", "STR(KOD,4)"), ix("F2", "NEV")});
  Value none = makeDescriptor(TableHead{"F", "f", false, {}});
  EXPECT_TRUE(INDKULCSELLC(good, root_ + "/F.CDX"));
  EXPECT_FALSE(INDKULCSELLC(bad, root_ + "/F.CDX"));
  EXPECT_TRUE(INDKULCSELLC(none, root_ + "/F.CDX"));
  EXPECT_FALSE(INDKULCSELLC(good, root_ + "/NONE.CDX"));
}

TEST_F(EngineTest, SortOrderChoice) {
  table::createTable(root_ + "/T.DBF", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}});
  table::OpenSpec s;
  s.file = root_ + "/T.DBF";
  auto* wa = table::workAreas().area(table::workAreas().use(s));
  for (auto [bag, key] : {std::pair{"/T1.NTX", "KOD"}, std::pair{"/T2.NTX", "NEV"}}) {
    table::WorkArea::IndexCreate c;
    c.bagPath = root_ + bag;
    c.keyText = key;
    wa->createIndex(c);
  }
  wa->setOrder(0);
  Value spec = Value::array({Value(5), Value(10), Value(20), Value(60), Value(), Value(true), Value(3), Value(1)});
  IndexSpec t1 = ix("T1", "KOD");
  t1.title = Value("Kód-;szerint");
  IndexSpec t2 = ix("T2", "NEV");
  t2.title = Value("Egy nagyon hosszú;név szerinti rendezés");
  Value d = makeDescriptor(TableHead{"T", "t", false, {}}, {}, {}, {t1, t2});
  std::vector<Value> seen;
  int answer = 0;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    seen.assign(a.span().begin(), a.span().end());
    return Value(answer);
  });
  EXPECT_FALSE(ORDSELECT(spec, makeDescriptor(TableHead{"T", "t", false, {}})));
  EXPECT_TRUE(seen.empty());

  answer = 2;
  EXPECT_TRUE(ORDSELECT(spec, d));
  EXPECT_EQ(wa->order(), 1);
  ASSERT_EQ(seen.size(), 5u);
  const auto& texts = *seen[1].asArray();
  EXPECT_EQ(texts.at(1).asString(), "Adatbeadás sorrendje");
  EXPECT_EQ(texts.at(2).asString(), "Kódszerint");
  EXPECT_EQ(texts.at(3).asString(), "Egy nagyon hosszú név szerinti rendezés");
  EXPECT_EQ(seen[3].asNumber(), 1);  // natural order was active
  const auto& box = *seen[4].asArray();
  EXPECT_EQ(box.at(1).asNumber(), 6);
  EXPECT_EQ(box.at(3).asNumber(), 5 + 2 * 1);  // top + 2 x (elements - 4)
  EXPECT_EQ(box.at(4).asNumber(), 10 + (39 + 5) + 4);
  EXPECT_EQ(box.at(7).asNumber(), 9);
  EXPECT_EQ(box.at(9).asNumber(), -1);

  answer = 2;  // the active order again
  EXPECT_FALSE(ORDSELECT(spec, d));
  EXPECT_EQ(seen[3].asNumber(), 2);
  answer = 0;
  EXPECT_FALSE(ORDSELECT(spec, d));
  EXPECT_EQ(wa->order(), 1);

  // The texts are R_NYELV's choice, which may differ from R_Nyelv (two-language menus here).
  rt::registerFunction("R_NYELV", [](rt::Args a) {
    return Value(a[1].asArray()->at(2).asString() + " / " + a[1].asArray()->at(1).asString());
  }, 1, 1);
  EXPECT_FALSE(ORDSELECT(spec, d));
  rt::unregisterFunction("R_NYELV");
  EXPECT_EQ(seen[1].asArray()->at(1).asString(), "Eintragsreihenfolge / Adatbeadás sorrendje");
}

// ---- pack ----------------------------------------------------------------------------------

class PackTest : public EngineTest {
 protected:
  Value makeTable(int n, std::vector<IndexSpec> more = {}) {
    table::createTable(root_ + "/RAKTAR.DBF", {{"KOD", 'N', 5, 0}, {"NEV", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}});
    table::OpenSpec s;
    s.file = root_ + "/RAKTAR.DBF";
    auto* wa = table::workAreas().area(table::workAreas().use(s));
    // Entered in descending codes, so the index order differs from the entry order.
    for (int i = n; i >= 1; --i) {
      EXPECT_TRUE(wa->append());
      wa->fieldPut(1, Value(i));
      wa->fieldPut(2, Value("N" + std::to_string(i)));
      wa->fieldPut(3, Value("memo " + std::to_string(i)));
      if (i % 3 == 0) wa->deleteRecord();
    }
    wa->commit();
    table::workAreas().closeAll();
    std::vector<IndexSpec> specs{ix("RAKTAR1", "KOD")};
    specs.insert(specs.end(), more.begin(), more.end());
    Value d = makeDescriptor(TableHead{"RAKTAR", "Stock", false, {}}, {}, {}, specs);
    rt::publics::set("raktar", d);
    return d;
  }
  // Codes of the table in record order, with their deletion marks and memos checked.
  std::vector<int> codes(const Value& d) {
    std::vector<int> out;
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(1)));
    auto& areas = table::workAreas();
    auto* wa = areas.area(areas.areaOf("RAKTAR"));
    rt::currentTask().settings.deleted = false;
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      int k = static_cast<int>(wa->fieldGet(1).numberOr(0));
      out.push_back(wa->deleted() ? -k : k);
      EXPECT_EQ(std::string(rt::rtrim(wa->fieldGet(3).stringOr(""))), "memo " + std::to_string(k));
    }
    rt::currentTask().settings.deleted = true;
    // The index answers for every live record.
    for (int k : out)
      if (k > 0) {
        EXPECT_TRUE(wa->seek(Value(k))) << k;
      }
    DB_IO(d, DBIO_CLOSE);
    return out;
  }
};

TEST_F(PackTest, KeepsLiveRecordsInIndexOrder) {
  Value d = makeTable(10);
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
  FIZTORLOT(d);
  EXPECT_FALSE(TableDesc(d).lockFlag());  // open shared again
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR") != 0, true);
  DB_IO(d, DBIO_CLOSE);
  EXPECT_EQ(codes(d), (std::vector<int>{1, 2, 4, 5, 7, 8, 10}));
  // No work file left beside the table.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find("DBWORK"), std::string::npos) << e.path();
}

// A memo file whose memos were rewritten many times shrinks to the kept records' memos, which
// read back here and through an independent reader, in the index order.
TEST_F(PackTest, ShrinksTheMemoFileToTheKeptMemos) {
  Value d = makeTable(12);
  {
    table::OpenSpec s;
    s.file = root_ + "/RAKTAR.DBF";
    auto* wa = table::workAreas().area(table::workAreas().use(s));
    for (int round = 0; round < 20; ++round)
      for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
        wa->goTo(r);
        ASSERT_TRUE(wa->rlock());
        const int k = static_cast<int>(wa->fieldGet(1).numberOr(0));
        wa->fieldPut(3, Value(round == 19 ? "memo " + std::to_string(k) : std::string(size_t(200 + 40 * round), 'x')));
      }
    wa->commit();
    table::workAreas().closeAll();
  }
  std::string memo;
  for (const auto& e : fs::directory_iterator(root_))
    if (e.path().extension() == ".DBT" || e.path().extension() == ".FPT") memo = e.path().string();
  ASSERT_FALSE(memo.empty());
  const auto before = fs::file_size(memo);
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
  FIZTORLOT(d);
  DB_IO(d, DBIO_CLOSE);
  const auto after = fs::file_size(memo);
  EXPECT_LT(after * 20, before) << before << " -> " << after;
  EXPECT_EQ(codes(d), (std::vector<int>{1, 2, 4, 5, 7, 8, 10, 11}));  // each memo read back
  EXPECT_FALSE(fs::exists(root_ + "/RAKTAR.PCK"));
  const std::string dump = root_ + "/dump.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/dump.py", R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as out:
    for rec in t:
        out.write('%d|%s\n' % (rec['kod'], rec['megj'] or ''))
t.close()
)PY", {root_ + "/RAKTAR.DBF", dump}), 0);
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string want;
  for (int k : {1, 2, 4, 5, 7, 8, 10, 11}) want += std::to_string(k) + "|memo " + std::to_string(k) + "\n";
  EXPECT_EQ(text, want);
}

// Whatever the area hides or orders by, every record not marked deleted stays.
TEST_F(PackTest, KeepsEveryLiveRecordWhateverTheAreaHides) {
  IndexSpec oneEach = ix("RAKTAR2", "LEFT(NEV,1)");  // every record has the same key
  oneEach.unique = true;
  struct Case {
    const char* what;
    int order;
    std::function<void(table::WorkArea&)> narrow;
  } cases[] = {
      {"unique order", 2, {}},
      {"filter", 1, [](table::WorkArea& wa) { wa.setFilter(nullptr, "KOD > 3"); }},
      {"scope", 1, [](table::WorkArea& wa) { wa.setScope(0, Value(2)); wa.setScope(1, Value(4)); }},
      {"record order, filter", 0, [](table::WorkArea& wa) { wa.setFilter(nullptr, "KOD < 2"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    fs::remove_all(root_);
    fs::create_directories(root_);
    access_detail::resetForTests();
    Value d = makeTable(6, {oneEach});  // 6 and 3 are marked deleted
    ASSERT_TRUE(DBSELECT(d, Value(true), Value(c.order)));  // held exclusively: packed in place
    auto& areas = table::workAreas();
    auto* wa = areas.area(areas.areaOf("RAKTAR"));
    ASSERT_NE(wa, nullptr);
    if (c.narrow) c.narrow(*wa);
    FIZTORLOT(d);
    DB_IO(d, DBIO_CLOSE);
    std::vector<int> got = codes(d);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 4, 5}));
  }
}

TEST_F(PackTest, RefusedWhileAnotherHandleHasTheTable) {
  Value d = makeTable(6);
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
  rt::Task other("other");
  {
    rt::TaskScope ts(other);
    table::OpenSpec s;
    s.file = root_ + "/RAKTAR.DBF";
    table::workAreas().use(s);
  }
  FIZTORLOT(d);
  {
    rt::TaskScope ts(other);
    table::workAreas().closeAll();
  }
  DB_IO(d, DBIO_CLOSE);
  EXPECT_EQ(codes(d).size(), 6u);
}

TEST_F(PackTest, KilledAtAnyStepLeavesOldOrNewTableWhole) {
  for (int step = 1; step <= 5; ++step) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    access_detail::resetForTests();
    Value d = makeTable(7);
    std::vector<int> before = codes(d);
    table::workAreas().closeAll();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine_detail::setPackStepHook([step](int s) {
        if (s == step) ::raise(SIGKILL);
      });
      DBSELECT(d, Value(false), Value(1));
      FIZTORLOT(d);
      ::_exit(3);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "step " << step;
    TableDesc(d).setLockFlag(false);
    std::vector<int> after = codes(d);
    std::vector<int> packed;
    for (int k : before)
      if (k > 0) packed.push_back(k);
    std::sort(packed.begin(), packed.end());
    EXPECT_TRUE(after == before || after == packed) << "step " << step;
    EXPECT_EQ(after == packed, step >= 4) << "step " << step;
  }
}

// ---- file and command helpers ----------------------------------------------------------------

TEST_F(EngineTest, FieldTestOnTheFile) {
  table::createTable(root_ + "/MEZO.DBF", {{"KOD_1", 'N', 3, 0}, {"KODNEV", 'C', 5, 0}, {"AR", 'N', 5, 0}});
  struct Case {
    const char* field;
    bool found;
  } cases[] = {{"KOD", true}, {"KODNEV", true}, {"KOD_1", true}, {"AR", true}, {"KODN", false}, {"kod", false}, {"NINCS", false}};
  for (const auto& c : cases) EXPECT_EQ(ZTVANMEZO("MEZO", c.field), c.found) << c.field;
  EXPECT_FALSE(ZTVANMEZO("NOFILE", "KOD"));
}

TEST(EngineHelpers, LongestLine) {
  EXPECT_EQ(SZELHOSSZ(""), 0);
  EXPECT_EQ(SZELHOSSZ("12345\n  123456789012  \r\n1234567"), 12);
  EXPECT_EQ(SZELHOSSZ("árvíztűrő"), 9);
  EXPECT_EQ(SZELHOSSZ(std::string(100, 'x')), 79);
}

TEST_F(EngineTest, OutsideCommandsRunFromAnArgumentVector) {
  EXPECT_TRUE(RUNCMD(Value("ErrLev")).isNil());
  EXPECT_TRUE(RUNCMD(Value("sh -c \"exit 3\"")).logicalOr(false));
  EXPECT_EQ(RUNCMD(Value("ErrLev")).asNumber(), 3);
  // Data in the line is never read by a shell.
  std::string marker = root_ + "/made";
  EXPECT_TRUE(RUNCMD(Value("true x; touch " + marker), {}, Value(true)).logicalOr(false));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(RUNCMD(Value("no-such-program-here arg")).logicalOr(true));
  EXPECT_EQ(rt::callFunction("RUNCMD", {Value("ErrLevel")}).asNumber(), -1);
  EXPECT_EQ(AGP_RUNSHELL("missing.pdf"), 2);
}

TEST_F(EngineTest, DriveTest) {
  rt::setDriveRoot('Q', root_);
  EXPECT_EQ(ISDRIVEREADY("Q"), 0);
  rt::setDriveRoot('Q', root_ + "/gone");
  EXPECT_EQ(ISDRIVEREADY("Q:"), -2);
  rt::setDriveRoot('Q', "");
}

TEST_F(EngineTest, RightLevelRoundTrip) {
  rt::registerFunction("ENCRYPT", [](rt::Args a) {
    std::string s = a[1].stringOr("");
    for (auto& c : s) c = static_cast<char>(c ^ 0x11);
    return Value(s);
  });
  rt::publics::set("SMIllTip", Value("N"));
  for (std::string user : {"KOVACS", "AB", "Zoli"}) {
    for (int right : {0, 3, 9}) {
      std::string code = ILLCNVNTOC(user, Value(right));
      EXPECT_EQ(code.size(), 4u);
      EXPECT_EQ(ILLCNVCTON(user, code).asNumber(), right) << user;
    }
  }
  rt::publics::set("SMIllTip", Value("T"));
  EXPECT_EQ(ILLCNVCTON("X", ILLCNVNTOC("X", Value("ADMIN"))).stringOr(""), "ADMIN");
  rt::unregisterFunction("ENCRYPT");
}

}  // namespace
