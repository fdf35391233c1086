// Saved lists run again: the list key's call handed on as text, kept criteria and the sort order
// read as literals, the browse of one kind and owner with its quick-start pins, the quick-start
// items and their run, and the pick of a saved column set.
#include "print/lists/saved_runs.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "lists_test_support.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/lists/saved_lists.h"
#include "print/lists/saved_lists_fixture.h"
#include "util/libraries.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;
using S = std::vector<std::string>;

const auto& kFields = kSavedListFields;

struct Row {
  std::string proc, name, query, columns, owner, felt, marks;
  bool deleted = false;
};

class SavedRunsTest : public SavedListsBase {
 protected:
  void SetUp() override {
    SavedListsBase::SetUp();
    provide("RNETID", [this](rt::Args) { return Value(station); });
    provideMenuLookups();
    provide("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("O");
    });
    provide("MDOPROC", [this](rt::Args a) {
      dispatched.push_back(a[1].stringOr("?"));
      context = a[2];
      return Value();
    });
    provide("DOPROC", [this](rt::Args a) {
      inPlace.push_back(a[1].stringOr("?"));
      for (const char* n : {"cKimFldSpec", "cLekFldSpec", "cKimNev", "aSortSpec", "cFeltSpec", "nFeltDb", "aSortEltol"}) {
        Value v;
        seen[n] = rt::findVar(n, v) ? rt::debugString(v) : "absent";
      }
      return Value();
    });
    makeMenu(25);
  }
  // The menu table whose record 1 lists the workstations WS01 .. WSnn.
  void makeMenu(int stations) {
    table::WorkArea& m = createMenuTable();
    m.append();
    m.fieldPut(1, Value("MENU"));
    std::string list;
    for (int i = 1; i <= stations; ++i) list += (i > 1 ? "\r\n" : "") + std::string(i < 10 ? "WS0" : "WS") + std::to_string(i);
    m.fieldPut(7, Value(list));
    m.unlockAll();
    table::workAreas().closeAll();
  }
  void makeSaved(const std::vector<Row>& rows, size_t fields = 7) {
    table::workAreas().closeAll();
    std::filesystem::remove(dir_ / "KIMUTVEZ.DBF");
    for (const char* f : {"KIMUTVEZ.DBT", "KIMUTPRC.NTX", "KIMUTNEV.NTX"}) std::filesystem::remove(dir_ / f);
    const std::string file = (dir_ / "KIMUTVEZ.DBF").string();
    table::createTable(file, {kFields.begin(), kFields.begin() + static_cast<long>(fields)}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(spec, 0));
    for (const Row& r : rows) {
      a.append();
      const std::string v[] = {r.proc, r.name, r.query, r.columns, r.owner, r.felt, r.marks};
      for (size_t i = 0; i < fields; ++i) a.fieldPut(static_cast<int>(i + 1), Value(v[i]));
      if (r.deleted) a.deleteRecord();
    }
    a.unlockAll();
    table::workAreas().closeAll();
  }
  std::string marksOf(uint32_t rec) {
    table::OpenSpec spec;
    spec.file = (dir_ / "KIMUTVEZ.DBF").string();
    spec.alias = "CHECK";
    const int before = table::workAreas().current();
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    a.goTo(rec);
    const std::string m(rt::rtrim(a.fieldGet(7).stringOr("")));
    table::workAreas().close(n);
    table::workAreas().select(before);
    return m;
  }
  std::string station = "WS02";
  S boxes, dispatched, inPlace;
  Value context;
  std::map<std::string, std::string> seen;
};

TEST_F(SavedRunsTest, SavedTextsAreReadNotRun) {
  struct Call {
    std::string key, call;
  } calls[] = {{"12{||FldNaplLev()}", "FldNaplLev()"},
               {"123{||Lista(1,'A')}", "Lista(1,'A')"},
               {"  7{||Lista()}   ", "Lista()"},
               {"1234{||Lista()}", "1234{||Lista()"},  // "{" beyond the fourth character: no call text
               {"", ""}};
  for (const Call& c : calls) EXPECT_EQ(savedCallText(c.key), c.call) << c.key;

  Value sort;
  EXPECT_EQ(splitSavedCriteria("1:{20240101,20240131}\r\n3:\"KP\"\r\nS:{\"7\",\"3\",\"  \"}", sort), "1:{20240101,20240131}\r\n3:\"KP\"");
  EXPECT_EQ(rt::debugString(sort), "{\"7\", \"3\", \"  \"}");
  sort = Value();
  EXPECT_EQ(splitSavedCriteria("S:{2,0,0}", sort), "");
  EXPECT_EQ(rt::debugString(sort), "{2, 0, 0}");
  sort = Value();
  EXPECT_EQ(splitSavedCriteria("1:\"x\"\r\nS:{Quit()}", sort), "1:\"x\"");
  EXPECT_TRUE(sort.isNil());
  EXPECT_EQ(splitSavedCriteria("1:\"x\"", sort), "1:\"x\"");

  struct Pos {
    std::string text;
    std::vector<long> positions;
  } positions[] = {{"{2,4}", {2, 4}}, {"2,4", {2, 4}}, {"1,3*,4", {1, 3, 4}}, {"SZLAFEJ1,3SZLATET2", {1, 3, 2}},
                   {"2.5,-1,0,x", {}},  {"{Quit()}", {}},  {"", {}}};
  for (const Pos& p : positions) EXPECT_EQ(savedPositions(p.text), p.positions) << p.text;
}

// A report runs through the dispatcher with its run context; in place the list sees the values
// as PRIVATE variables; a plain layout runs without criteria even when its memo holds some.
TEST_F(SavedRunsTest, AnEntryRunsThroughTheDispatcherOrInPlace) {
  makeSaved({{"12{||FldNaplLev()}", "Napló", "FLDNAPLO1,3", "1,2*", "", "1:\"a\"\r\nS:{\"2\",\"  \",\"  \"}", ""},
             {"5{||Lista()}", "Terv", "SZLAFEJ,", "3", "", "1:\"a\"", ""}});
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(1);
  KIMDOPROC(Value(1));
  EXPECT_EQ(dispatched, (S{"FldNaplLev()"}));
  EXPECT_EQ(rt::debugString(context), "{\"1,2*\", \"FLDNAPLO1,3\", \"Napló\", {}, {\"2\", \"  \", \"  \"}, \"1:\"a\"\", 0}");
  KIMDOPROC(Value(), Value(true));
  EXPECT_EQ(inPlace, (S{"FldNaplLev()"}));
  EXPECT_EQ(seen["cFeltSpec"], "NIL");
  EXPECT_EQ(seen["aSortSpec"], "NIL");
  EXPECT_EQ(seen["cLekFldSpec"], "\"FLDNAPLO1,3\"");
  EXPECT_EQ(seen["aSortEltol"], "{}");
  // Query fields without a digit: an empty field list.
  w->goTo(2);
  KIMDOPROC(Value(1), Value(true));
  EXPECT_EQ(seen["cLekFldSpec"], "\"\"");
  EXPECT_EQ(seen["cFeltSpec"], "\"1:\"a\"\"");
  // Nothing is left behind.
  EXPECT_FALSE(rt::varExists("cLekFldSpec"));
}

// The browse shows one kind and one owner; "+" pins the row at this station's position, which
// another station's marks keep; F9 deletes and the table is packed when the browse ends; the
// chosen row runs in its own thread.
TEST_F(SavedRunsTest, BrowseOfOneKindWithPins) {
  makeSaved({{"3{||A()}", "Publikus lista", "", "1", "", "", " "},
             {"3{||B()}", "Publikus jelentés", "X1", "1", "", "", "   *"},
             {"3{||C()}", "Saját jelentés", "X1,2", "1", "WS02", "", " *"},
             {"3{||D()}", "Más jelentése", "X1", "1", "WS03", "", ""},
             {"3{||E()}", "Törölt", "X1", "1", "", "", "", true},
             {"3{||F()}", "WS0 jelentése", "X1", "1", "WS0", "", ""}});
  Value recnos, columns, marked, chosen;
  S keys;
  int packs = 0;
  std::vector<std::function<void()>> inBrowse;
  provide("SETLIMITED", [&](rt::Args a) { recnos = a[1]; return Value(); });
  provide("SETKEY_R", [&](rt::Args a) { keys.push_back(std::to_string(static_cast<int>(a[1].numberOr(0))) + (a[2].isBlock() ? "B" : "-")); return Value(); });
  provide("FIZTORLO", [&](rt::Args) { ++packs; return Value(); });
  provide("KODBROWSE", [&](rt::Args a) {
    rt::evalBlock(at(a[3], 4));  // the start block
    columns = a[4];
    marked = table::workAreas().currentArea()->cargo;
    for (auto& f : inBrowse) f();
    return chosen;
  });
  KIMLST(Value(1), Value(true));
  EXPECT_EQ(rt::debugString(recnos), "{3}");  // own reports: exactly this station's
  keys.clear();
  KIMLST(Value(1));
  EXPECT_EQ(rt::debugString(recnos), "{2}");
  ASSERT_EQ(len(columns), 2u);
  EXPECT_EQ(at(at(columns, 2), 1).asString(), "Jel");
  EXPECT_EQ(keys, (S{"-8B", "-8-"}));
  EXPECT_TRUE(packs == 0);
  KIMLST();
  EXPECT_EQ(rt::debugString(recnos), "{1}");

  // Station 2 pins the public report; station 4's mark stays; the Jel column shows it.
  auto rowJel = [&] { return rt::evalBlock(at(at(columns, 2), 2)).stringOr("?"); };
  S jel;
  inBrowse = {[&] {
    table::workAreas().currentArea()->goTo(2);
    jel.push_back(rowJel());
    rt::evalBlock([] { Value v; rt::findVar("bCargoEllA", v); return v; }());
    jel.push_back(rowJel());
  }};
  boxes.clear();
  KIMLST(Value(1));
  EXPECT_EQ(jel, (S{" ", "X"}));
  EXPECT_EQ(marksOf(2), " * *");
  EXPECT_TRUE(rt::debugString(marked) == "{}");
  // The pin changed: without the base library the user is told to start again.
  EXPECT_EQ(boxes, (S{"A változtatás megjelenésehez ki kell lépnie a programból|és újra belépni !"}));

  // Unpinned again, with the base library rebuilding the buttons.
  Value rebuilt;
  const auto ownBase = libraryModuleFunctions("ZT_BASE");
  registerLibraryModule("ZT_BASE", {{"WMenuFeldB", [](rt::Args a) {
                                       a[2].asArray()->items.push_back(arr({"Gomb", "X()", "Gomb"}));
                                       return Value();
                                     }}});
  provide("BOOKMARKPUSHB", [&](rt::Args a) { rebuilt = a[1]; return Value(); });
  inBrowse = {[&] {
    table::workAreas().currentArea()->goTo(2);
    rt::evalBlock([] { Value v; rt::findVar("bCargoEllK", v); return v; }());
  }};
  boxes.clear();
  KIMLST(Value(1));
  if (ownBase.empty()) unregisterLibraryModule("ZT_BASE");
  else registerLibraryModule("ZT_BASE", ownBase);
  EXPECT_EQ(marksOf(2), "   *");
  EXPECT_EQ(rt::debugString(rebuilt), "{{\"Gomb\", \"X()\", \"Gomb\"}}");
  EXPECT_TRUE(boxes.empty());
  // The marked list the browse starts with: field 1 and field 2 joined.
  station = "WS04";
  inBrowse.clear();
  KIMLST(Value(1));
  ASSERT_EQ(len(marked), 1u);
  EXPECT_EQ(at(marked, 1).asString(), rt::padr("3{||B()}", 40) + rt::padr("Publikus jelentés", 50));

  // Position 25: no character to write, nothing changes.
  station = "WS25";
  inBrowse = {[&] {
    table::workAreas().currentArea()->goTo(2);
    rt::evalBlock([] { Value v; rt::findVar("bCargoEllA", v); return v; }());
  }};
  KIMLST(Value(1));
  EXPECT_EQ(marksOf(2), "   *");

  // Chosen with Enter: the entry runs through the dispatcher; a deletion packs the table.
  station = "WS02";
  chosen = Value("x");
  inBrowse = {[] {
    table::workAreas().currentArea()->goTo(2);
    rt::assignVar("lTorolt", Value(true));
  }};
  KIMLST(Value(1));
  EXPECT_EQ(dispatched, (S{"B()"}));
  EXPECT_EQ(packs, 1);
  EXPECT_FALSE(rt::varExists("lTorolt"));

  boxes.clear();
  makeSaved({});
  KIMLST();
  EXPECT_EQ(boxes, (S{"Nincs bejegyzés létrehozva !"}));
}

// The quick-start items: pinned at this position, public or this station's own; the fourth
// element follows the items before them; an old table is upgraded instead.
TEST_F(SavedRunsTest, QuickStartItemsAndTheirRun) {
  makeSaved({{"3{||A()}", "  Első  ", "", "1", "", "", " *"},
             {"3{||B()}", "Más saját", "X1", "1", "WS03", "", " *"},
             {"3{||C()}", "Saját", "X1", "1", "WS02", "1:\"x\"", " *"},
             {"3{||D()}", "Máshol", "", "1", "", "", "*"},
             {"3{||E()}", "Törölt", "", "1", "", "", " *", true}});
  Value items = Value::array();
  KIMUTFELD(items);
  EXPECT_EQ(rt::debugString(items), "{{\"Első\", \"KimProc(1)\", \"Első\"}, {\"Saját\", \"KimProc(3)\", \"Saját\"}}");
  items = arr({arr({"M", "M()", "M", 5})});
  KIMUTFELD(items);
  EXPECT_EQ(rt::debugString(at(items, 2)), "{\"Első\", \"KimProc(1)\", \"Első\", 0}");
  items = arr({arr({"M", "M()", "M", "A"})});
  KIMUTFELD(items);
  EXPECT_EQ(rt::debugString(at(items, 3)), "{\"Saját\", \"KimProc(3)\", \"Saját\", \" \"}");
  station = "WS01";
  items = Value::array();
  KIMUTFELD(items);
  EXPECT_EQ(rt::debugString(items), "{{\"Máshol\", \"KimProc(4)\", \"Máshol\"}}");

  // The button's run: in place, with the criteria when the memo holds some.
  KIMPROC(Value(3));
  EXPECT_EQ(inPlace, (S{"C()"}));
  EXPECT_EQ(seen["cFeltSpec"], "\"1:\"x\"\"");
  KIMPROC(Value(1));
  EXPECT_EQ(seen["cFeltSpec"], "NIL");
  // A row deleted or gone since the start runs nothing and says so.
  KIMPROC(Value(5));
  KIMPROC(Value(99));
  EXPECT_EQ(inPlace.size(), 2u);
  EXPECT_EQ(boxes, (S{"A kívánt funkció nem aktivizálható !", "A kívánt funkció nem aktivizálható !"}));
  EXPECT_EQ(KIMPROCBLK(Value(17)), "KimProc(17)");

  // A six-field table: upgraded, no items this time.
  makeSaved({{"3{||A()}", "Régi", "", "1", "", "", ""}}, 6);
  items = Value::array();
  KIMUTFELD(items);
  EXPECT_EQ(len(items), 0u);
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->fieldCount(), 7);
}

TEST_F(SavedRunsTest, ColumnSetPick) {
  const std::string key = rt::padr("4{||Lista()}", 40);
  makeSaved({{"4{||Lista()}", "Egyik", "SZLAFEJ1,3", "{2,4}", "", "", ""},
             {"4{||Lista()}", "Másik", "", "1,3*,4,9", "", "", ""},
             {"4{||Lista()}", "Idegen", "", "1", "WS03", "", ""},
             {"5{||Lista()}", "Más kulcs", "", "1", "", "", ""}});
  const Value all = arr({"a", "b", "c", "d"}), all2 = arr({10, 20, 30, 40});
  S offered;
  int choice = 2;
  provide("BOXMENU", [&](rt::Args a) {
    offered.clear();
    for (const Value& it : a[1].asArray()->items) offered.push_back(std::string(rt::rtrim(at(it, 1).stringOr(""))));
    return Value(choice);
  });
  provide("ABLAKZAR", [](rt::Args) { return Value(); });
  provide("WINDEF", [](rt::Args) { return Value::array(); });
  Value out2 = Value("unchanged");
  const Value second = KIMFELD(Value(key), Value(2), all, all2, &out2, 5);
  EXPECT_EQ(offered, (S{"Egyik", "Másik"}));  // another station's private entry is not offered
  EXPECT_EQ(rt::debugString(second), "{\"a\", \"c\", \"d\"}");
  EXPECT_EQ(rt::debugString(out2), "{10, 30, 40}");
  choice = 1;
  EXPECT_EQ(rt::debugString(KIMFELD(Value(key), Value(2), all, Value(), nullptr, 3)), "{\"b\", \"d\"}");
  EXPECT_EQ(rt::debugString(KIMFELD(Value(key), Value(1), all, Value(), nullptr, 3)), "{\"a\", \"c\"}");
  // Cancelled: no value, the second array as it was.
  choice = 0;
  out2 = Value("unchanged");
  EXPECT_TRUE(KIMFELD(Value(key), Value(2), all, all2, &out2, 5).isNil());
  EXPECT_EQ(out2.stringOr(""), "unchanged");
  // One entry: no question.
  offered.clear();
  EXPECT_EQ(rt::debugString(KIMFELD(Value("5{||Lista()}"), Value(2), all, Value(), nullptr, 3)), "{\"a\"}");
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(KIMFELD(Value("6{||Lista()}"), Value(2), all, Value(), nullptr, 3).isNil());
  // Without the table: no value, no error, the caller's area current again.
  table::workAreas().closeAll();
  std::filesystem::remove(dir_ / "KIMUTVEZ.DBF");
  EXPECT_TRUE(KIMFELD(Value(key), Value(2), all, Value(), nullptr, 3).isNil());
  boxes.clear();
  KIMLST(Value(1));
  EXPECT_EQ(boxes, (S{"Nincs bejegyzés létrehozva !"}));
}

// Two workstations pin one saved list at the same time at their own positions: both pins stay.
TEST_F(SavedRunsTest, TwoStationsPinningOneRowKeepBothPins) {
  makeSaved({{"3{||A()}", "Közös", "X1", "1", "", "", ""}});
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));
  table::workAreas().closeAll();
  const int rounds = 20;
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      access_detail::setRetryWait([](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); });
      try {
        rt::PrivateScope scope;
        scope.declare("lVoltBMMod", Value(false));
        if (!DBSELECT(KIMUTFILE(), Value(false), Value(1))) ::_exit(3);
        for (int i = 0; i < rounds; ++i) {
          table::workAreas().currentArea()->goTo(1);
          KIMSETBM(k == 0 ? 3 : 7, i % 2 == 0 || i == rounds - 1 ? 1 : 0);
          KIMSETBM(k == 0 ? 3 : 7, 1);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %d: %s\n", k, e.what());
        ::_exit(4);
      }
      table::workAreas().closeAll();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  EXPECT_EQ(marksOf(1), "  *   *");  // positions 3 and 7
}

}  // namespace
}  // namespace vab::test
