#include "access_fixture.h"

#include <map>

#include "db/dict/catalogue.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace tb = table;

class OpenIndexTest : public AccessTest {
 protected:
  static std::vector<IndexSpec> twoSpecs() {
    return {{"PKOD", "PKOD", Value("Kód"), false, {}, {}}, {"PNEV", "UPPER(PNEV)", {}, false, {}, {}}};
  }
};

TEST_F(OpenIndexTest, TableWithoutSpecsTouchesNoIndexFile) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(tb::workAreas().currentArea()->orderCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(path("PKOD.NTX")));
  EXPECT_EQ(TableDesc(d).head().size(), 3u);  // nothing compared, no marker
}

TEST_F(OpenIndexTest, MissingSecondIndexOfSharedTableIsRebuiltAndAllAttached) {
  makeTable("partner.dbf", 3);
  makeNtx("partner.dbf", "pkod.ntx", "PKOD");
  auto before = std::filesystem::last_write_time(path("pkod.ntx"));
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d, Value(), Value(2)));
  auto* wa = tb::workAreas().currentArea();
  EXPECT_TRUE(wa->shared());  // reopened shared after the rebuild
  EXPECT_FALSE(TableDesc(d).lockFlag());
  EXPECT_EQ(wa->orderCount(), 2);
  EXPECT_EQ(wa->order(), 2);
  EXPECT_EQ(storedKey("PNEV.NTX"), "UPPER(PNEV)");
  EXPECT_EQ(std::filesystem::last_write_time(path("pkod.ntx")), before);  // the good one untouched
  EXPECT_EQ(TableDesc(d).head().size(), 5u);  // verified marker
  wa->goTop();
  EXPECT_EQ(wa->fieldGet(2).asString(), "név 1" + std::string(15, ' '));
  ASSERT_TRUE(DBSELECT(d, Value(), Value(1)));
  wa->goTop();
  EXPECT_EQ(wa->fieldGet(1).asString(), "K0001");
  EXPECT_TRUE(progress.empty());  // a small table gets no progress window
}

TEST_F(OpenIndexTest, AnExistingDataDirectorysIndexFilesAreFoundUnderTheirCatalogueNames) {
  // A data directory that an installation has kept for years: its tables and index files, named
  // as the system names them. Opened through the catalogue's specs, they are used as they are.
  const std::pair<const char*, std::vector<std::string>> kept[] = {
      {"SZERZKOD", {"SZKOD"}},
      {"SRENDFJA", {"SRFEJASZ", "SRFEJA_V"}},
      {"SRENDTTA", {"SRTETASZ", "SRTETAFT", "SRTETACK"}},
  };
  for (const auto& [name, files] : kept) {
    SCOPED_TRACE(name);
    const db::CatalogueTable* t = db::Catalogue::builtin().table(name);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->indexes.size(), files.size());
    std::vector<tb::FieldDef> fields;
    for (const db::CatalogueField& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    tb::createTable(path(t->file + ".DBF"), fields, tb::Engine::DbfNtx);
    std::vector<IndexSpec> specs;
    for (size_t i = 0; i < files.size(); ++i) {
      makeNtx(t->file + ".DBF", files[i] + ".NTX", t->indexes[i].key);
      specs.push_back({t->indexes[i].name, t->indexes[i].key, {}, t->indexes[i].unique, {}, {}});
    }
    std::map<std::string, std::filesystem::file_time_type> before;
    for (const auto& e : std::filesystem::directory_iterator(dir)) before[e.path().filename().string()] = e.last_write_time();
    Value d = makeDescriptor(TableHead{t->file, "t", false, {}}, Value::array(), Value(), specs);
    ASSERT_TRUE(DBSELECT(d));
    EXPECT_EQ(tb::workAreas().currentArea()->orderCount(), static_cast<int>(specs.size()));
    std::map<std::string, std::filesystem::file_time_type> after;
    for (const auto& e : std::filesystem::directory_iterator(dir)) after[e.path().filename().string()] = e.last_write_time();
    EXPECT_EQ(after, before);  // nothing built, nothing added
    ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  }
}

TEST_F(OpenIndexTest, IndexWithAnotherKeyIsRebuiltAlsoWhenItContainsTheKey) {
  makeTable("partner.dbf", 3);
  // Stored keys that merely contain the wanted one are not the wanted key.
  makeNtx("partner.dbf", "PKOD.NTX", "PKOD+PNEV");
  makeNtx("partner.dbf", "PNEV.NTX", "PNEV");
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(storedKey("PKOD.NTX"), "PKOD");
  EXPECT_EQ(storedKey("PNEV.NTX"), "UPPER(PNEV)");
  EXPECT_EQ(tb::workAreas().currentArea()->orderKey(1), "PKOD");
}

TEST_F(OpenIndexTest, AnIndexReplacedAfterTheFirstOpenIsComparedAgainAtEveryAttach) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  // Another station puts its own file in the place of this one's, again and again.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    makeNtx("partner.dbf", "PKOD.NTX", "PNEV");
    ASSERT_TRUE(DBSELECT(d));
    EXPECT_EQ(storedKey("PKOD.NTX"), "PKOD");
    EXPECT_EQ(tb::workAreas().currentArea()->orderKey(1), "PKOD");
    ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  }
  // A head that carries the marker from the start proves nothing of the files either.
  makeNtx("partner.dbf", "PNEV.NTX", "PKOD");
  Value fresh = partnerDesc(twoSpecs());
  TableDesc(fresh).markVerified();
  ASSERT_TRUE(DBSELECT(fresh));
  EXPECT_EQ(storedKey("PNEV.NTX"), "UPPER(PNEV)");
}

TEST_F(OpenIndexTest, ReindexFlagRebuildsEveryIndex) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  makeNtx("partner.dbf", "PKOD.NTX", "PNEV");
  ASSERT_TRUE(DBSELECT(d, Value(), Value(1), Value(true)));
  EXPECT_EQ(storedKey("PKOD.NTX"), "PKOD");
}

TEST_F(OpenIndexTest, ProgressWindowFromTwoHundredAndOneRecords) {
  struct Case {
    int records;
    bool window;
  } cases[] = {{200, false}, {201, true}};
  for (const auto& c : cases) {
    progress.clear();
    std::filesystem::remove(path("partner.dbf"));
    std::filesystem::remove(path("PKOD.NTX"));
    makeTable("partner.dbf", c.records);
    Value d = partnerDesc({{"PKOD", "PKOD", Value("Kód"), false, {}, {}}});
    ASSERT_TRUE(DBSELECT(d));
    EXPECT_EQ(tb::workAreas().currentArea()->orderCount(), 1);
    ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
    if (!c.window) {
      EXPECT_TRUE(progress.empty()) << c.records;
      continue;
    }
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front()[0].asString(), "E");
    EXPECT_EQ(progress.front()[1].asString(), "Partnerek (PARTNER) állomány|A Kód (PKOD) indexállomány kialakítása");
    EXPECT_FALSE(progress.front()[5].asLogical());  // a new window
    EXPECT_TRUE(progress[1][0].isNumeric());         // moved per record
    EXPECT_EQ(progress.back()[0].asString(), "U");
  }
}

TEST_F(OpenIndexTest, CompoundTableRewritesHupperAndBuildsTags) {
  makeTable("partner.dbf", 3, "", tb::Engine::FoxCdx);
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}, {"PNEV", "Hupper(PNEV)", {}, false, {}, Value("!Empty(PKOD)")}},
                        Value("FOXCDX"));
  ASSERT_TRUE(DBSELECT(d, Value(), Value(2)));
  EXPECT_EQ(TableDesc(d).index(2).key, "UPPER(PNEV)");
  auto* wa = tb::workAreas().currentArea();
  EXPECT_EQ(wa->engine(), tb::Engine::FoxCdx);
  EXPECT_EQ(wa->orderCount(), 2);
  EXPECT_EQ(wa->order(), 2);
  EXPECT_EQ(wa->orderKey(2), "UPPER(PNEV)");
  EXPECT_EQ(wa->orderFor(2), "!Empty(PKOD)");
  EXPECT_EQ(INDFILEEXT(0, d), ".CDX");
  // A compound file that lacks one tag's key has every tag rebuilt.
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  Value other = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}, {"PNEV", "PNEV", {}, false, {}, {}}}, Value("FOXCDX"));
  ASSERT_TRUE(DBSELECT(other, Value(), Value(2)));
  EXPECT_EQ(tb::workAreas().currentArea()->orderKey(2), "PNEV");
}

// An index file that cannot be attached stops the table: the clerk is told, the table is not
// left open without that order (nothing could be written past it), and the next open, which
// compares the stored keys again, builds the file anew.
TEST_F(OpenIndexTest, IndexThatCannotBeAttachedStopsTheTableUntilItIsRebuilt) {
  makeTable("partner.dbf", 201);
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  const auto damage = [this](const char* file) {
    std::ofstream damaged(path(file), std::ios::binary | std::ios::trunc);
    damaged << "not an index";
  };
  // Damaged after the first open: found changed at the next one, and rebuilt there.
  damage("PNEV.NTX");
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(storedKey("PNEV.NTX"), "UPPER(PNEV)");
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  // Another station damages the first file after it was found good, while this one rebuilds the
  // second (its progress window is told each step): the attach finds the damage.
  std::filesystem::remove(path("PNEV.NTX"));
  bool damaged = false;
  rt::registerFunction("MOZIZ", [&](rt::Args a) {
    if (!damaged && a[1].stringOr("") == "U") damage("PKOD.NTX"), damaged = true;
    return Value();
  });
  waits.clear();
  EXPECT_FALSE(DBSELECT(d));
  EXPECT_TRUE(damaged);
  EXPECT_EQ(waits, (std::vector<int>{100, 100, 100}));  // four tries
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].name, "RMESSAGEBOX");
  EXPECT_NE(boxes[0].text.find("PKOD.NTX\r\nindexe hibás a Partnerek állománynak!|Azonnal indexelje újra!"),
            std::string::npos) << boxes[0].text;
  EXPECT_EQ(tb::workAreas().areaOf("PARTNER"), 0);
  boxes.clear();
  ASSERT_TRUE(DBSELECT(d, Value(), Value(2)));
  EXPECT_TRUE(boxes.empty());
  auto* wa = tb::workAreas().currentArea();
  EXPECT_EQ(wa->orderCount(), 2);
  EXPECT_EQ(wa->order(), 2);
}

TEST_F(OpenIndexTest, TableFoundInSecondPathDirectoryBecomesTheDataDirectory) {
  std::filesystem::create_directories(dir / "adat");
  makeTable("partner.dbf", 3, "adat");
  std::ofstream(path("SETPATH.DEF")) << "adat\\\r\n";
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(AKTPATH(), "adat\\");
  EXPECT_TRUE(std::filesystem::exists(dir / "adat" / "PKOD.NTX"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PKOD.NTX"));
  EXPECT_EQ(tb::workAreas().currentArea()->orderCount(), 2);
}

TEST_F(OpenIndexTest, SmallQuestionsAboutIndexFiles) {
  makeTable("partner.dbf", 1);
  makeNtx("partner.dbf", "pkod.ntx", "PKOD");
  Value head = Value::array({Value("PARTNER"), Value(""), Value(false)});
  EXPECT_TRUE(INDFILEVAN("PKOD", head, ".NTX"));
  EXPECT_FALSE(INDFILEVAN("PKOD", head, ".CDX"));
  Value ntxHead = Value::array({Value("PARTNER"), Value(""), Value(false), Value("DBFNTX")});
  EXPECT_TRUE(INDFILEVAN("PKOD", ntxHead, ".CDX"));  // the engine decides the extension
  EXPECT_TRUE(VANINDFILE("pkod.ntx"));
  EXPECT_FALSE(VANINDFILE("PNEV"));
  EXPECT_EQ(INDFILEEXT(), ".NTX");
  Value list = Value::array({Value::array({Value("PARTNER.DBF"), {}, {}, {}, {}, Value("10"), Value(true)}),
                             Value::array({Value("CIKK.DBF"), {}, {}, {}, {}, Value("201"), Value(true)}),
                             Value::array({Value("RAKTAR.DBF"), {}, {}, {}, {}, Value("5000"), Value(false)})});
  EXPECT_TRUE(VANMEGINDFILE(list, partnerDesc()));
  Value cikk = makeDescriptor(TableHead{"CIKK", "", false, {}});
  EXPECT_FALSE(VANMEGINDFILE(list, cikk));  // the next one is not selected
}


TEST_F(OpenIndexTest, ReindexRunKeepsOneProgressWindowAcrossItsBigTables) {
  makeTable("partner.dbf", 201);
  makeTable("cikk.dbf", 201);
  Value partner = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
  Value cikk = makeDescriptor(TableHead{"CIKK", "Cikkek", false, {}}, Value::array(), Value(),
                              {{"CKOD", "PKOD", {}, false, {}, {}}});
  {
    VAB_PROC("REIND");
    rt::PrivateScope privs;
    privs.declare("aDbfList", Value::array({Value::array({Value("PARTNER.DBF"), {}, {}, {}, {}, Value("201"), Value(true)}),
                                            Value::array({Value("CIKK.DBF"), {}, {}, {}, {}, Value("201"), Value(true)})}));
    ASSERT_TRUE(DBSELECT(partner, Value(), Value(1), Value(true)));
    ASSERT_TRUE(DBSELECT(cikk, Value(), Value(1), Value(true)));
  }
  std::vector<std::string> opens, closes;
  for (const auto& call : progress) {
    if (call[0].isString() && call[0].asString() == "E") opens.push_back(call[5].asLogical() ? "same" : "new");
    if (call[0].isString() && call[0].asString() == "U") closes.push_back(call.size() > 1 && call[1].logicalOr(false) ? "keep" : "close");
  }
  EXPECT_EQ(opens, (std::vector<std::string>{"new", "same"}));
  EXPECT_EQ(closes, (std::vector<std::string>{"keep", "close"}));
  EXPECT_EQ(storedKey("CKOD.NTX"), "PKOD");
}


TEST_F(OpenIndexTest, KeyCheckWithoutTheEngineRoutinesStillComparesForEquality) {
  // The layer's own comparison, used while the key-check routines are not registered.
  std::vector<rt::FunctionInfo> saved;
  for (const char* name : {"INDKULCSELL", "INDKULCSELLC"}) {
    if (auto* f = rt::findFunction(name)) {
      saved.push_back(*f);
      rt::unregisterFunction(name);
    }
  }
  makeTable("partner.dbf", 3);
  makeNtx("partner.dbf", "PKOD.NTX", "PKOD+PNEV");
  makeNtx("partner.dbf", "pnev.ntx", "upper(pnev)");  // case does not matter, in names or keys
  auto before = std::filesystem::last_write_time(path("pnev.ntx"));
  Value d = partnerDesc(twoSpecs());
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(storedKey("PKOD.NTX"), "PKOD");
  EXPECT_EQ(std::filesystem::last_write_time(path("pnev.ntx")), before);
  EXPECT_FALSE(std::filesystem::exists(path("PNEV.NTX")));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  // Compound: a tag with another key rebuilds the file.
  makeTable("cikk.dbf", 3, "", tb::Engine::FoxCdx);
  Value c = makeDescriptor(TableHead{"CIKK", "Cikkek", false, Value("FOXCDX")}, Value::array(), Value(),
                           {{"CKOD", "PKOD", {}, false, {}, {}}});
  ASSERT_TRUE(DBSELECT(c));
  ASSERT_TRUE(DB_IO(c, DBIO_CLOSE));
  Value c2 = makeDescriptor(TableHead{"CIKK", "Cikkek", false, Value("FOXCDX")}, Value::array(), Value(),
                            {{"CKOD", "PNEV", {}, false, {}, {}}});
  ASSERT_TRUE(DBSELECT(c2));
  EXPECT_EQ(tb::workAreas().currentArea()->orderKey(1), "PNEV");
  for (const auto& f : saved) rt::registerFunction(f.name, f.fn, f.minArgs, f.maxArgs, f.pure);
}


// An index of 13-digit codes written 10 wide (every code "**********") has the right key text
// and the wrong width: it is rebuilt, and a code finds its own record.
TEST_F(OpenIndexTest, NumericIndexOfTheWrongWidthIsRebuilt) {
  std::string p = path("cikk.dbf");
  table::createTable(p, {{"EANKOD", 'N', 13, 0}, {"NEV", 'C', 10, 0}});
  {
    rt::Task t("maker");
    rt::TaskScope scope(t);
    table::OpenSpec s;
    s.file = p;
    s.shared = false;
    int n = table::workAreas().use(s);
    ASSERT_NE(n, 0);
    auto* wa = table::workAreas().area(n);
    for (double c : {4006381333948.0, 4006381333931.0}) {
      ASSERT_TRUE(wa->append());
      wa->fieldPut(1, Value(c, 0));
    }
    table::workAreas().closeAll();
    auto f = table::IndexFile::create(path("EANI.NTX"), table::IndexFormat::Ntx);
    table::OrderSpec os;
    os.keyExpr = "EANKOD";
    os.key = table::keyTypeOf(Value(1.0, 0), table::IndexFormat::Ntx, 10);
    auto& o = f->addOrder(os);
    o.insert(table::encodeKey(Value(4006381333948.0, 0), os.key, table::IndexFormat::Ntx), 1);
    o.insert(table::encodeKey(Value(4006381333931.0, 0), os.key, table::IndexFormat::Ntx), 2);
    f->flush();
  }
  Value d = makeDescriptor(TableHead{"CIKK", "Cikkek", false, {}}, Value::array(), Value(),
                           {{"EANI", "EANKOD", {}, false, {}, {}}});
  ASSERT_TRUE(DBSELECT(d));
  {
    auto f = table::IndexFile::open(path("EANI.NTX"), table::IndexFormat::Ntx, {true, false});
    EXPECT_EQ(f->order(0).keyType().length, 13);
  }
  auto* wa = tb::workAreas().currentArea();
  EXPECT_TRUE(wa->seek(Value(4006381333931.0, 0), false));
  EXPECT_EQ(wa->recNo(), 2u);
  EXPECT_FALSE(wa->seek(Value(4006381333999.0, 0), false));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  // Once right, the file is kept.
  auto before = std::filesystem::last_write_time(path("EANI.NTX"));
  Value d2 = makeDescriptor(TableHead{"CIKK", "Cikkek", false, {}}, Value::array(), Value(),
                            {{"EANI", "EANKOD", {}, false, {}, {}}});
  ASSERT_TRUE(DBSELECT(d2));
  EXPECT_EQ(std::filesystem::last_write_time(path("EANI.NTX")), before);
}

TEST_F(OpenIndexTest, ConditionAndUniqueFlagOfTheSpecsAreBuiltIn) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc({{"PKODF", "PKOD", {}, false, {}, Value("PKOD > 'K0001'")},
                         {"PKODU", "LEFT(PKOD,1)", {}, true, {}, {}}});
  ASSERT_TRUE(DBSELECT(d));
  auto f = tb::IndexFile::open(path("PKODF.NTX"), tb::IndexFormat::Ntx);
  EXPECT_EQ(f->order(0).count(), 2u);
  EXPECT_EQ(f->order(0).forExpr(), "PKOD > 'K0001'");
  auto u = tb::IndexFile::open(path("PKODU.NTX"), tb::IndexFormat::Ntx);
  EXPECT_TRUE(u->order(0).unique());
  EXPECT_EQ(u->order(0).count(), 1u);
}


// Two stations open a table whose indexes are missing at the same moment. The first to get the
// table alone builds them; the other, once it has the table alone or its clerk stops waiting for
// it, finds them good and attaches them without building them again.
TEST_F(OpenIndexTest, IndexesBuiltByAnotherStationWhileWaitingAreAttachedNotRebuilt) {
  struct Case {
    const char* what;
    tb::Engine engine;
    bool otherKeepsTheTable;
  } cases[] = {{"single files, the table free again", tb::Engine::DbfNtx, false},
               {"single files, the clerk stops waiting", tb::Engine::DbfNtx, true},
               {"compound file, the table free again", tb::Engine::FoxCdx, false},
               {"compound file, the clerk stops waiting", tb::Engine::FoxCdx, true}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "PART" + std::to_string(++round);
    const bool cdx = c.engine == tb::Engine::FoxCdx;
    makeTable(file + ".dbf", 201, "", c.engine);  // big enough that each build shows its progress
    auto desc = [&] {
      return makeDescriptor(TableHead{file, "Partnerek", false, Value(cdx ? "FOXCDX" : "DBFNTX")}, Value::array(),
                            Value(), {{file + "K", "PKOD", {}, false, {}, {}}, {file + "N", "UPPER(PNEV)", {}, false, {}, {}}});
    };
    Value mine = desc(), theirs = desc();
    rt::Task other("other");
    {
      rt::TaskScope s(other);
      rt::setTaskDataDir(dir.string());
      tb::OpenSpec o;
      o.file = path(file + ".dbf");
      o.engine = c.engine;
      ASSERT_NE(tb::workAreas().use(o), 0);  // the other station is in the table
    }
    // This station waits for the table alone: meanwhile the other station closes it, opens it
    // through the layer (building the missing indexes) and keeps it open or leaves it.
    bool built = false;
    onWait = [&](size_t) {
      if (built) return;
      built = true;
      rt::TaskScope s(other);
      tb::workAreas().closeAll();
      ASSERT_TRUE(DBSELECT(theirs));
      if (!c.otherKeepsTheTable) tb::workAreas().closeAll();
    };
    progress.clear();
    boxes.clear();
    answers = {"N"};
    ASSERT_TRUE(DBSELECT(mine, Value(), Value(2)));
    EXPECT_TRUE(built);
    size_t builds = 0;
    for (const auto& p : progress) builds += !p.empty() && p[0].isString() && p[0].asString() == "E";
    EXPECT_EQ(builds, 2u);  // the other station's two, none here
    EXPECT_EQ(boxes.size(), c.otherKeepsTheTable ? 1u : 0u);  // the retry question, answered no
    auto* wa = tb::workAreas().currentArea();
    ASSERT_NE(wa, nullptr);
    EXPECT_TRUE(wa->shared());
    EXPECT_FALSE(TableDesc(mine).lockFlag());
    EXPECT_EQ(wa->orderCount(), 2);
    EXPECT_EQ(wa->order(), 2);
    wa->goTop();
    EXPECT_EQ(wa->fieldGet(2).asString(), "név 1" + std::string(15, ' '));
    onWait = nullptr;
    tb::workAreas().closeAll();
    rt::TaskScope s(other);
    tb::workAreas().closeAll();
  }
}

TEST_F(OpenIndexTest, RebuildRefusedWhileAnotherHasTheTableOpen) {
  makeTable("partner.dbf", 3);
  rt::Task other("other");
  {
    rt::TaskScope s(other);
    tb::OpenSpec o;
    o.file = path("partner.dbf");
    ASSERT_NE(tb::workAreas().use(o), 0);
  }
  Value d = partnerDesc(twoSpecs());
  answers = {"N"};
  EXPECT_FALSE(DBSELECT(d));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].letters, "IN");  // the exclusive reopen asked
  EXPECT_EQ(tb::workAreas().areaOf("PARTNER"), 0);  // the table stays closed
  EXPECT_FALSE(TableDesc(d).lockFlag());
  EXPECT_FALSE(std::filesystem::exists(path("PKOD.NTX")));
  {
    rt::TaskScope s(other);
    tb::workAreas().closeAll();
  }
}

// Any station can write the index files and the descriptors may come from shared files: what
// they hold is compared with the descriptor from the header alone and compiled in restricted mode,
// so a planted call is rebuilt away or refused, never run.
class PlantedIndexTest : public OpenIndexTest {
 protected:
  void SetUp() override {
    OpenIndexTest::SetUp();
    rt::registerFunction("T_PLANTED", [this](rt::Args) {
      ++ran;
      return Value(false);
    });
  }
  void TearDown() override {
    rt::unregisterFunction("T_PLANTED");
    OpenIndexTest::TearDown();
  }
  // An index file whose header a station wrote by hand.
  void plant(const std::string& file, tb::IndexFormat fmt, const tb::OrderSpec& spec) {
    std::unique_ptr<tb::IndexFile> f;
    if (fmt == tb::IndexFormat::Cdx) {
      tb::OpenOptions o;
      o.shared = false;
      f = tb::IndexFile::open(path(file), fmt, o);
    } else {
      f = tb::IndexFile::create(path(file), fmt);
    }
    f->addOrder(spec);
    f->flush();
  }
  static tb::OrderSpec spec(std::string tag, std::string key, std::string cond = {}, bool unique = false,
                            bool descending = false) {
    tb::OrderSpec s;
    s.tag = std::move(tag);
    s.keyExpr = std::move(key);
    s.forExpr = std::move(cond);
    s.unique = unique;
    s.descending = descending;
    s.key = {'C', 5, 0};
    return s;
  }
  int ran = 0;
};

TEST_F(PlantedIndexTest, AnIndexFileThatDiffersInAnythingIsRebuiltBeforeAnyOfItRuns) {
  makeTable("partner.dbf", 3);
  const tb::OrderSpec planted[] = {
      spec("PKOD", "PKOD", "T_PLANTED()"),           // a condition the descriptor has not
      spec("PKOD", "IF(T_PLANTED(),PKOD,PKOD)"),     // another key
      spec("PKOD", "PKOD", {}, true),                // unique
      spec("PKOD", "PKOD", {}, false, true),         // descending
  };
  for (const tb::OrderSpec& p : planted) {
    SCOPED_TRACE(p.keyExpr + " FOR " + p.forExpr + (p.unique ? " unique" : "") + (p.descending ? " desc" : ""));
    plant("PKOD.NTX", tb::IndexFormat::Ntx, p);
    Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
    ASSERT_TRUE(DBSELECT(d));
    auto* wa = tb::workAreas().currentArea();
    EXPECT_EQ(wa->orderCount(), 1);
    EXPECT_EQ(wa->orderKey(1), "PKOD");
    EXPECT_EQ(wa->orderFor(1), "");
    wa->goTop();
    EXPECT_EQ(wa->fieldGet(1).asString(), "K0001");  // the rebuilt index holds every record
    DB_IO(d, DBIO_CLOSE);
    auto f = tb::IndexFile::open(path("PKOD.NTX"), tb::IndexFormat::Ntx);
    EXPECT_FALSE(f->order(0).unique());
    EXPECT_FALSE(f->order(0).descending());
    EXPECT_EQ(f->order(0).count(), 3u);
  }
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PlantedIndexTest, AnExtraTagInACompoundFileIsRebuiltAway) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc(twoSpecs(), Value("FOXCDX"));
  ASSERT_TRUE(DBSELECT(d));
  DB_IO(d, DBIO_CLOSE);
  plant("PARTNER.CDX", tb::IndexFormat::Cdx, spec("EVIL", "IF(T_PLANTED(),PKOD,PKOD)", "T_PLANTED()"));
  d = partnerDesc(twoSpecs(), Value("FOXCDX"));  // a new run compares again
  ASSERT_TRUE(DBSELECT(d));
  auto* wa = tb::workAreas().currentArea();
  EXPECT_EQ(wa->orderCount(), 2);
  EXPECT_FALSE(wa->setOrder("EVIL"));
  DB_IO(d, DBIO_CLOSE);
  auto f = tb::IndexFile::open(path("PARTNER.CDX"), tb::IndexFormat::Cdx);
  EXPECT_EQ(f->orderCount(), 2u);
  EXPECT_EQ(f->findOrder("EVIL"), nullptr);
  EXPECT_EQ(ran, 0);
}

TEST_F(PlantedIndexTest, ADescriptorKeyThatCallsAnythingButPureFunctionsIsRefused) {
  makeTable("partner.dbf", 3);
  const IndexSpec refused[] = {
      {"PKODX", "PKOD+IF(T_PLANTED(),'','')", {}, false, {}, {}},
      {"PKODX", "PKOD", {}, false, {}, Value("T_PLANTED()")},
      {"PKODX", "IIF(INDEXORD()==0,PKOD,ORDKEYVAL())", {}, false, {}, {}},
      {"PKODX", "PKOD+STR(DBPOSITION())", {}, false, {}, {}},
      {"PKODX", "PKOD+TYPE('T_PLANTED()')", {}, false, {}, {}},
  };
  for (const IndexSpec& s : refused) {
    SCOPED_TRACE(s.key);
    boxes.clear();
    Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}, s});
    EXPECT_FALSE(DBSELECT(d));
    EXPECT_EQ(tb::workAreas().areaOf("PARTNER"), 0);  // closed again
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("PKODX"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(std::filesystem::exists(path("PKODX.NTX")));
  }
  EXPECT_EQ(ran, 0);
  // The same table with pure keys only opens.
  ASSERT_TRUE(DBSELECT(partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}, {"PKODX", "PKOD+STR(LEN(PNEV),3)", {}, false, {}, {}}})));
  EXPECT_EQ(tb::workAreas().currentArea()->orderCount(), 2);
}

}  // namespace
}  // namespace vab::testing
