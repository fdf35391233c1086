#include "access_fixture.h"

#include "platform/rt/codepage.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace tb = table;

class TableOpsTest : public AccessTest {};

TEST_F(TableOpsTest, DescriptorLayoutAndTypedAccess) {
  Value d = makeDescriptor(TableHead{"TPHELY", "Telephelyek", false, {}}, Value::array({Value("Szám")}), Value(),
                           {IndexSpec{"TPSZAM", "TPSZAM", {}, false, {}, {}}});
  TableDesc t(d);
  EXPECT_EQ(t.head().size(), 3u);  // no engine element unless one is named
  EXPECT_EQ(t.file(), "TPHELY");
  EXPECT_EQ(t.title(), "Telephelyek");
  EXPECT_FALSE(t.lockFlag());
  EXPECT_EQ(t.indexCount(), 1);
  EXPECT_FALSE(t.verified());
  t.markVerified();
  EXPECT_EQ(t.head().size(), 5u);
  EXPECT_TRUE(t.verified());
  // A spec of two elements: not unique, no title, no condition.
  IndexSpec s = indexSpecFrom(Value::array({Value("X"), Value("PKOD")}));
  EXPECT_EQ(s.key, "PKOD");
  EXPECT_FALSE(s.unique);
  EXPECT_TRUE(s.title.isNil());
  EXPECT_TRUE(s.condition.isNil());
  EXPECT_THROW(TableDesc(Value("PARTNER")), rt::RuntimeError);
}

TEST_F(TableOpsTest, SelectOpensSharedOnceThenOnlySelects) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc();
  Value area;
  ASSERT_TRUE(DBSELECT(d, Value(), Value(), Value(), &area));
  auto& areas = tb::workAreas();
  ASSERT_NE(area.asInt(), 0);
  auto* wa = areas.area(static_cast<int>(area.asInt()));
  ASSERT_NE(wa, nullptr);
  EXPECT_TRUE(wa->shared());
  EXPECT_EQ(wa->alias(), "PARTNER");
  EXPECT_FALSE(TableDesc(d).lockFlag());
  areas.select(0);
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(areas.current(), area.asInt());
  EXPECT_EQ(areas.usedAreas().size(), 1u);
  // Through the registry with the area by reference.
  Value args[] = {d, Value(), Value(), Value(), Value()};
  auto* fn = rt::findFunction("DBSELECT");
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn->fn(rt::Args(std::span<Value>(args))).asLogical());
  EXPECT_EQ(args[4].asInt(), area.asInt());
}

TEST_F(TableOpsTest, LockWantedOpensExclusiveAndFlagFollowsLockAndUnlock) {
  makeTable("partner.dbf", 1);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d, Value(true)));
  EXPECT_FALSE(tb::workAreas().currentArea()->shared());
  EXPECT_TRUE(TableDesc(d).lockFlag());
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  EXPECT_FALSE(TableDesc(d).lockFlag());

  // Open shared, then a file lock, then its release.
  ASSERT_TRUE(DBSELECT(d));
  auto* wa = tb::workAreas().currentArea();
  EXPECT_FALSE(wa->file().fileLocked());
  ASSERT_TRUE(DBSELECT(d, Value(true)));
  EXPECT_TRUE(wa->file().fileLocked());
  EXPECT_TRUE(TableDesc(d).lockFlag());
  ASSERT_TRUE(DBSELECT(d, Value(false)));
  EXPECT_FALSE(wa->file().fileLocked());
  EXPECT_FALSE(TableDesc(d).lockFlag());
  // Empty values (0, "") mean no lock.
  ASSERT_TRUE(DBSELECT(d, Value(0)));
  EXPECT_FALSE(TableDesc(d).lockFlag());
}

TEST_F(TableOpsTest, SelectByAreaNumberAndOrderBeyondSpecs) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}, {"PNEV", "PNEV", {}, false, {}, {}}});
  Value area;
  ASSERT_TRUE(DBSELECT(d, Value(), Value(2), Value(), &area));
  auto* wa = tb::workAreas().currentArea();
  EXPECT_EQ(wa->order(), 2);
  ASSERT_TRUE(DBSELECT(d, Value(), Value(7)));  // beyond the specs: order kept
  EXPECT_EQ(wa->order(), 2);
  ASSERT_TRUE(DBSELECT(d, Value(), Value(0)));
  EXPECT_EQ(wa->order(), 0);
  tb::workAreas().select(0);
  ASSERT_TRUE(DBSELECT(area));  // by number: order 1 exists
  EXPECT_EQ(tb::workAreas().current(), area.asInt());
  EXPECT_EQ(wa->order(), 1);
  ASSERT_TRUE(DBSELECT(area, Value(), Value(5)));  // no order 5: unchanged
  EXPECT_EQ(wa->order(), 1);
}

TEST_F(TableOpsTest, SingleUserOpensExclusiveAndFileLocksSucceedAtOnce) {
  makeTable("partner.dbf", 2);
  std::ofstream(path("single.usr")) << "";
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_TRUE(singleUser());
  auto* wa = tb::workAreas().currentArea();
  EXPECT_FALSE(wa->shared());
  EXPECT_TRUE(TableDesc(d).lockFlag());  // every open is exclusive
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  ASSERT_TRUE(DB_IO(d, DBIO_OPEN_SHARED));  // performed as an exclusive open
  wa = tb::workAreas().currentArea();
  EXPECT_FALSE(wa->shared());
  TableDesc(d).setLockFlag(false);
  EXPECT_TRUE(DB_IO(d, DBIO_FLOCK));
  EXPECT_FALSE(TableDesc(d).lockFlag());  // nothing done, flag untouched
  wa->goTop();
  EXPECT_TRUE(DB_IO(d, DBIO_RLOCK));  // record locks are still performed
  EXPECT_TRUE(wa->isLocked(wa->recNo()));
  EXPECT_TRUE(waits.empty());
}

// Another task (another window) holds record 1 of PARTNER, or the whole file.
struct OtherHolder {
  rt::Task task{"other"};
  int area = 0;
  explicit OtherHolder(const std::string& file, bool fileLock = false) {
    rt::TaskScope s(task);
    tb::OpenSpec o;
    o.file = file;
    area = tb::workAreas().use(o);
    auto* wa = tb::workAreas().area(area);
    wa->goTo(1);
    EXPECT_TRUE(fileLock ? wa->flock() : wa->rlock());
  }
  void release() {
    rt::TaskScope s(task);
    tb::workAreas().area(area)->unlockAll();
  }
  ~OtherHolder() {
    rt::TaskScope s(task);
    tb::workAreas().closeAll();
  }
};

TEST_F(TableOpsTest, RecordLockRetriesElevenTimesThenAsksAndNoGivesUp) {
  makeTable("partner.dbf", 2);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  tb::workAreas().currentArea()->goTo(1);
  OtherHolder other(path("partner.dbf"));
  answers = {"N"};
  Value ans;
  bool ok;
  {
    VAB_PROC("SZAMLAKARB");
    ok = DB_IO(d, DBIO_RLOCK, &ans);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(ans.asString(), "N");
  ASSERT_EQ(waits.size(), 11u);  // eleven tries 0.1 s apart before the question
  for (int w : waits) EXPECT_EQ(w, 100);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].name, "MESSAGEBOX");
  EXPECT_EQ(boxes[0].title, "Tranzakció hiba");
  EXPECT_EQ(boxes[0].letters, "IN");
  EXPECT_EQ(boxes[0].text,
            "A Partnerek (PARTNER) állomány rekordjának elérésekor|hiba lépett fel !"
            "|Az állomány vagy a kért adat kizárólagos használat alatt áll.|Megkíséreljem mégegyszer ?");
  EXPECT_EQ(boxes[0].layout.asArray()->at(5).asString(), "N/W,N/BG,,,B/W");
  EXPECT_FALSE(tb::workAreas().currentArea()->isLocked(1));

  // The error log: named after the time the box was shown (1.1 s after 09:30:15).
  const std::string raw = readText(path("XA093016.LOG"));
  ASSERT_FALSE(raw.empty());
  // Written for people, as the program's other logs: code page 852.
  EXPECT_NE(raw.find("H\xA1v\xA2 rutin:\r\n"), std::string::npos);
  EXPECT_NE(raw.find("rekordj\xA0nak el\x82r\x82sekor"), std::string::npos);
  const std::string log = rt::cp852ToUtf8(raw);
  EXPECT_NE(log.find("Partnerek (PARTNER)\r\n"), std::string::npos);
  EXPECT_NE(log.find("rekordjának elérésekor\r\nhiba lépett fel !\r\n"), std::string::npos);
  const std::string head = "Hívó rutin:\r\n";
  auto at = log.find(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.substr(at + head.size(), 11), "SZAMLAKARB(");  // the caller of DB_IO first
}

TEST_F(TableOpsTest, RetryAnswerStartsElevenMoreTriesInGerman) {
  makeTable("partner.dbf", 2);
  rt::publics::set("R_Nyelv", Value(2));
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  tb::workAreas().currentArea()->goTo(1);
  OtherHolder other(path("partner.dbf"));
  answers = {"J", "N"};
  EXPECT_FALSE(DB_IO(d, DBIO_RLOCK));
  EXPECT_EQ(waits.size(), 22u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].letters, "JN");
  EXPECT_EQ(boxes[0].title, "Transaktionsfehler");
}

TEST_F(TableOpsTest, AnswerLettersAreTheLanguageFunctionsChoice) {
  // R_NYELV decides the language beyond R_Nyelv (a German program file, lHun): here it picks
  // German while R_Nyelv says Hungarian, and "J" must count as yes.
  makeTable("partner.dbf", 2);
  rt::publics::set("R_Nyelv", Value(1));
  rt::registerFunction("R_NYELV", [](rt::Args a) { return a[1].asArray()->at(2); }, 1, 1);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  tb::workAreas().currentArea()->goTo(1);
  OtherHolder other(path("partner.dbf"));
  answers = {"J", "N"};
  const bool ok = DB_IO(d, DBIO_RLOCK);
  rt::unregisterFunction("R_NYELV");
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.size(), 2u);  // "J" confirmed a retry
  EXPECT_EQ(boxes[0].letters, "JN");
  EXPECT_EQ(waits.size(), 22u);
}

TEST_F(TableOpsTest, LockReleasedDuringTheRetriesSucceedsWithoutAQuestion) {
  makeTable("partner.dbf", 2);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  tb::workAreas().currentArea()->goTo(1);
  OtherHolder other(path("partner.dbf"));
  onWait = [&](size_t n) {
    if (n == 5) other.release();
  };
  EXPECT_TRUE(DB_IO(d, DBIO_RLOCK));
  EXPECT_EQ(waits.size(), 5u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(tb::workAreas().currentArea()->isLocked(1));
}

TEST_F(TableOpsTest, ExclusiveOpenRefusedAsksFileLockAsks) {
  makeTable("partner.dbf", 2);
  Value d = partnerDesc();
  OtherHolder other(path("partner.dbf"));  // open shared elsewhere
  answers = {"N", "N"};
  EXPECT_FALSE(DBSELECT(d, Value(true)));  // exclusive open refused
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].letters, "IN");
  EXPECT_NE(boxes[0].text.find("megnyitásakor"), std::string::npos);
  EXPECT_FALSE(TableDesc(d).lockFlag());
  // Shared open works; the file lock is refused while the other holds a record.
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_FALSE(DBSELECT(d, Value(true)));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("használatakor"), std::string::npos);
  EXPECT_FALSE(TableDesc(d).lockFlag());
  EXPECT_EQ(waits.size(), 22u);
}

// A second window: a task of its own working in the same data directory.
struct Window {
  rt::Task task{"window"};
  explicit Window(const std::string& dataDir) {
    rt::TaskScope s(task);
    rt::setTaskDataDir(dataDir);
  }
  template <class F>
  void operator()(F&& fn) {
    rt::TaskScope s(task);
    fn();
  }
  ~Window() {
    rt::TaskScope s(task);
    tb::workAreas().closeAll();
    SETARCHIV();
    rt::setTaskDataDir("");
  }
};

// Two windows on one table through the one descriptor every window shares: each window's
// lock and unlock are its own.
TEST_F(TableOpsTest, EachWindowLocksAndUnlocksOnlyItsOwnArea) {
  makeTable("partner.dbf", 3);
  Value d = partnerDesc();
  auto area = [&] { return tb::workAreas().area(tb::workAreas().areaOf("PARTNER")); };
  struct Case {
    const char* what;
    std::function<void(Window&)> run;
  };
  const Case cases[] = {
      {"another window's re-select does not lose this window's file lock",
       [&](Window& b) {
         ASSERT_TRUE(DBSELECT(d, Value(true)));
         ASSERT_TRUE(area()->file().fileLocked());
         b([&] { ASSERT_TRUE(DBSELECT(d)); });
         ASSERT_TRUE(DBSELECT(d, Value(false)));
         EXPECT_FALSE(area()->file().fileLocked());
         b([&] { EXPECT_TRUE(DBSELECT(d, Value(true))); });  // the file is free again
       }},
      {"a lock wanted while another window holds the file is refused, not pretended",
       [&](Window& b) {
         ASSERT_TRUE(DBSELECT(d, Value(true)));
         b([&] {
           EXPECT_FALSE(DBSELECT(d, Value(true)));
           EXPECT_FALSE(area()->file().fileLocked());
           EXPECT_FALSE(TableDesc(d).lockFlag());
         });
         EXPECT_TRUE(TableDesc(d).lockFlag());
         EXPECT_EQ(boxes.size(), 1u);  // asked to retry
       }},
      {"another window's lock and unlock leave this window's record lock",
       [&](Window& b) {
         ASSERT_TRUE(DBSELECT(d, Value(true)));
         ASSERT_TRUE(DB_IO(d, DBIO_UNLOCK));
         b([&] {
           area()->goTo(2);
           ASSERT_TRUE(DB_IO(d, DBIO_RLOCK));
           ASSERT_TRUE(DBSELECT(d, Value(false)));
           EXPECT_TRUE(area()->isLocked(2));
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    Window b(dir.string());
    ASSERT_TRUE(DBSELECT(d));
    b([&] { ASSERT_TRUE(DBSELECT(d)); });
    c.run(b);
    tb::workAreas().closeAll();
  }
}

// The main thread waits to open the current year's table while a window turns to an archived
// year and opens its table: the main thread's retry still opens what it asked for.
TEST_F(TableOpsTest, RetryOpensTheTableAskedForWhileAWindowTurnsToAnArchivedYear) {
  makeTable("partner.dbf", 2);
  makeTable("partner.dbf", 5, "A2019");
  makeNtx("A2019/partner.dbf", "A2019/PKOD.NTX", "PKOD");
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
  struct Case {
    const char* what;
    std::function<void()> toArchive;
  };
  const Case cases[] = {{"the window's data path", [] { AKTPATH(Value("A2019\\")); }},
                        {"the window's archive selection", [] { SETARCHIV(Value("A2019\\"), Value("_")); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window window(dir.string());
    auto holder = std::make_unique<OtherHolder>(path("partner.dbf"));  // the exclusive open waits
    size_t windowArea = 0;
    onWait = [&](size_t n) {
      if (n == 1) {
        window([&] {
          c.toArchive();
          Value got;
          ASSERT_TRUE(DB_IO(d, DBIO_OPEN_SHARED, nullptr, &got));
          ASSERT_TRUE(DBOPENIND(d, Value(1), Value()));
          windowArea = static_cast<size_t>(got.asInt());
          EXPECT_EQ(tb::workAreas().area(static_cast<int>(windowArea))->lastRec(), 5u);
        });
      }
      if (n == 3) holder.reset();
    };
    waits.clear();
    ASSERT_TRUE(DBSELECT(d, Value(true)));
    onWait = nullptr;
    EXPECT_NE(windowArea, 0u);
    auto* wa = tb::workAreas().currentArea();
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(wa->alias(), "PARTNER");
    EXPECT_EQ(wa->lastRec(), 2u);  // the current year's table
    EXPECT_FALSE(wa->shared());
    EXPECT_EQ(AKTPATH(), "");
    EXPECT_EQ(archiveDir(), "");
    EXPECT_TRUE(std::filesystem::exists(path("PKOD.NTX")));  // its index beside it
    tb::workAreas().closeAll();
  }
}

TEST_F(TableOpsTest, CloseOfATableNotOpenDoesNothingAndClearsTheFlag) {
  Value d = partnerDesc();
  TableDesc(d).setLockFlag(true);
  EXPECT_TRUE(DB_IO(d, DBIO_CLOSE));
  EXPECT_FALSE(TableDesc(d).lockFlag());
  EXPECT_TRUE(boxes.empty());
  // A record lock on a table that is not open is a runtime fault, not a retry.
  EXPECT_THROW(DB_IO(d, DBIO_RLOCK), rt::RuntimeError);
}

TEST_F(TableOpsTest, MissingTableShowsNotFoundWithOkOnly) {
  Value d = partnerDesc();
  EXPECT_FALSE(DBSELECT(d));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].letters, "");
  EXPECT_EQ(boxes[0].text, "A Partnerek (PARTNER) állomány keresésekor|hiba lépett fel ! állomány nem elérhető !");
  EXPECT_TRUE(waits.empty());
}

TEST_F(TableOpsTest, AppendAndCommitThroughDbIo) {
  makeTable("partner.dbf", 1);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  auto* wa = tb::workAreas().currentArea();
  Value area;
  tb::workAreas().select(0);
  ASSERT_TRUE(DB_IO(d, DBIO_APPEND, nullptr, &area));
  EXPECT_EQ(area.asInt(), wa->number());
  EXPECT_EQ(wa->recNo(), 2u);
  EXPECT_TRUE(wa->isLocked(2));
  EXPECT_NE(tb::workAreas().current(), wa->number());  // the caller's area stays current
  {
    tb::AreaScope s(wa->number());
    wa->fieldPut(1, Value("UJ"));
  }
  EXPECT_TRUE(DB_IO(d, DBIO_COMMIT));
  EXPECT_TRUE(DB_IO(d, DBIO_UNLOCK));
  EXPECT_FALSE(wa->isLocked(2));
}

// An append beside another task's file lock is refused: retried, then the plain message (no
// question); nothing is added. Once the lock goes, the retried append succeeds.
TEST_F(TableOpsTest, AppendRefusedBesideAFileLockInformsAndSucceedsOnceItGoes) {
  makeTable("partner.dbf", 2);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  auto* wa = tb::workAreas().currentArea();
  wa->goTo(1);
  OtherHolder other(path("partner.dbf"), true);
  EXPECT_FALSE(DB_IO(d, DBIO_APPEND));
  EXPECT_TRUE(tb::workAreas().neterr());
  EXPECT_EQ(waits.size(), 11u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].letters, "");
  EXPECT_EQ(boxes[0].text, "A Partnerek (PARTNER) állomány bővítésekor|hiba lépett fel !");
  EXPECT_EQ(wa->file().refreshCount(), 2u);
  EXPECT_EQ(wa->recNo(), 1u);

  waits.clear();
  boxes.clear();
  onWait = [&](size_t n) {
    if (n == 3) other.release();
  };
  ASSERT_TRUE(DB_IO(d, DBIO_APPEND));
  EXPECT_EQ(waits.size(), 3u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(wa->recNo(), 3u);
  EXPECT_TRUE(wa->isLocked(3));
}

TEST_F(TableOpsTest, NeveloArticles) {
  struct Case {
    const char* word;
    const char* want;
  } cases[] = {{"alma", "Az alma"}, {"Ügyfél", "Az Ügyfél"}, {"Őr", "Az Őr"}, {"Partner", "A Partner"},
               {"", "A "}, {"ékszer", "Az ékszer"}};
  for (const auto& c : cases) EXPECT_EQ(NEVELO(c.word), c.want) << c.word;
  rt::publics::set("R_Nyelv", Value(3));
  EXPECT_EQ(NEVELO("alma"), "alma");
}


TEST_F(TableOpsTest, ErrorBoxTextsLettersByLanguage) {
  struct Case {
    int lang;
    int op;
    const char* text;
    const char* letters;
    const char* title;
  } cases[] = {
      {1, 8, "A Partnerek (PARTNER) állomány bővítésekor|hiba lépett fel !", "", "Tranzakció hiba"},
      {1, 7, "A Partnerek (PARTNER) állomány adatfrissítés visszaírásakor|hiba lépett fel !", "", "Tranzakció hiba"},
      {2, 3,
       "Partnerek (PARTNER) Datei benutzen|Fehler !|Zugriff momentan verweigert. Datei oder Feld wegen Benutzung "
       "gesperrt.|Nochmals probieren ?",
       "JN", "Transaktionsfehler"},
      {3, 9, "Partnerek (PARTNER) file accessing|error ! file can not be accessed !", "", "Transaction error"},
      {4, 2, "Partnerek (PARTNER) file opening|error !|File or record is exclusively locked.|Retry ?", "DN",
       "Transaction error"},
  };
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    boxes.clear();
    DB_ERROR(partnerDesc(), c.op);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text) << c.lang << "/" << c.op;
    EXPECT_EQ(boxes[0].letters, c.letters) << c.lang << "/" << c.op;
    EXPECT_EQ(boxes[0].title, c.title);
  }
  // A box without a question never answers yes, whatever comes back.
  rt::publics::set("R_Nyelv", Value(1));
  answers = {"I"};
  EXPECT_EQ(DB_ERROR(partnerDesc(), DBIO_APPEND), "O");
  // A work-area number or an alias names the table by its alias.
  makeTable("partner.dbf", 1);
  Value area;
  ASSERT_TRUE(DBSELECT(partnerDesc(), Value(), Value(), Value(), &area));
  boxes.clear();
  DB_ERROR(area, DBIO_CLOSE);
  DB_ERROR(Value("VALAMI"), DBIO_CLOSE);
  EXPECT_EQ(boxes[0].text, "A PARTNER állomány lezárásakor|hiba lépett fel !");
  EXPECT_EQ(boxes[1].text, "A VALAMI állomány lezárásakor|hiba lépett fel !");
}

TEST_F(TableOpsTest, MakroErrorLeavesTheSequence) {
  Value old = rt::setErrorBlock(Value(rt::macroBlock("{|e| MAKRO_ERROR()}")));
  bool completed = rt::beginSequence([] { rt::macroEval("1 + \"a\""); });
  rt::setErrorBlock(old);
  EXPECT_FALSE(completed);
}


TEST_F(TableOpsTest, OwnEngineOfTheDescriptorAndOpenByFileName) {
  makeTable("partner.dbf", 2);
  tb::setDefaultEngine(tb::Engine::FoxCdx);
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}}, Value("DBFNTX"));
  ASSERT_TRUE(DBSELECT(d));
  auto* wa = tb::workAreas().currentArea();
  EXPECT_EQ(wa->engine(), tb::Engine::DbfNtx);
  EXPECT_EQ(INDFILEEXT(), ".NTX");
  EXPECT_TRUE(std::filesystem::exists(path("PKOD.NTX")));
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  tb::setDefaultEngine(tb::Engine::DbfNtx);
  // A file name: the default engine, the bare name as alias.
  Value area;
  ASSERT_TRUE(DB_IO(Value("partner"), DBIO_OPEN_SHARED, nullptr, &area));
  EXPECT_EQ(tb::workAreas().area(static_cast<int>(area.asInt()))->alias(), "PARTNER");
  // An engine that does not exist here is a clear error, never a silent fallback.
  ASSERT_TRUE(DB_IO(Value(area), DBIO_CLOSE));
  Value odd = partnerDesc({}, Value("SQLDBE"));
  EXPECT_THROW(DB_IO(odd, DBIO_OPEN_SHARED), rt::RuntimeError);
}


TEST_F(TableOpsTest, EveryRoutineIsReachableByName) {
  for (const char* name : {"ELEME", "MFILL", "NAT", "STRTR", "CIMCOLORGEN", "ABLVIZSG", "SZINDEF", "DBSELECT", "DB_IO",
                           "DB_ERROR", "NEVELO", "MAKRO_ERROR", "DBOPEN", "DBOPENIND", "INDFILEEXT", "INDFILEVAN",
                           "INDCDXVAN", "VANINDFILE", "VANMEGINDFILE", "INDJELZ", "PATHGEN", "FILEPATH", "VANFILE",
                           "VANDBFILE", "AKTPATH", "GETAKTPATH", "GETPATH", "SETPATH", "SETARCHIV", "GETARCHIV",
                           "ARCHIVNEM", "DIRVAN", "DIRMAKE", "TIMEROGZ", "SECTOHOUR", "TIMETOSEC", "BDBF", "ROPENJELZ"})
    EXPECT_NE(rt::findFunction(name), nullptr) << name;
  // DB_IO by name hands the answer and the area back by reference.
  makeTable("partner.dbf", 2);
  Value d = partnerDesc();
  Value args[] = {d, Value(1), Value(), Value()};
  EXPECT_TRUE(rt::findFunction("DB_IO")->fn(rt::Args(std::span<Value>(args))).asLogical());
  EXPECT_EQ(args[3].asInt(), tb::workAreas().areaOf("PARTNER"));
}

}  // namespace
}  // namespace vab::testing
