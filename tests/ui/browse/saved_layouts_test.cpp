#include "ui/browse/saved_layouts.h"

#include <poll.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <fstream>
#include <map>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/literal.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;
using BD = browse::BrowseData;

namespace {

// The thread object of a menu function: its call text and the kept list criteria.
class ListThread : public gui::FunctionThread {
 public:
  Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "CPROC") return cProc;
    if (n == "ALEKERD") return aLekerd;
    return gui::FunctionThread::getMember(name);
  }
  Value cProc, aLekerd;
};

const char* const kReadRows = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for r in t:
        if dbf.is_deleted(r):
            continue
        felt = (r.kvfelt or '').replace('\r\n', '\\n')
        out.write('|'.join([r.kvproc.strip(), r.kvkimnev.strip(), r.kvlevmezo.strip(), r.kvlstmezo.strip(),
                            r.kvuser.strip(), felt]) + '\n')
    t.close()
)";

std::string chr255() { return rt::chr(255); }

std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t p = 0;
  for (size_t q; (q = s.find(sep, p)) != std::string::npos; p = q + sep.size()) out.push_back(s.substr(p, q - p));
  out.push_back(s.substr(p));
  return out;
}
std::vector<int> numbers(const Value& a) {
  std::vector<int> out;
  for (const Value& v : a.asArray()->items) out.push_back(static_cast<int>(v.numberOr(0)));
  return out;
}
Value elem(const Value& a, size_t i) { return a.asArray()->items.at(i - 1); }

class SavedLayoutsTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    access_detail::resetForTests();
    provide("FLDEGYEZIK", [](rt::Args a) {
      if (a[1].type() != a[2].type()) return Value(false);
      if (a[1].isArray()) return Value(a[1].asArray() == a[2].asArray());
      return Value(a[1].isNumeric() && a[1].asNumber() == a[2].asNumber());
    });
    provide("KIMUTFILE", [](rt::Args) {
      return makeDescriptor({"KIMUTVEZ", "Kimutatások", false, {}},
                            arr({Value(""), Value("Kimutatás neve"), Value(""), Value(""), Value(""), Value(""), Value("")}),
                            arr({Value(""), Value("Kimutatás neve"), Value(""), Value(""), Value(""), Value(""), Value("")}),
                            {ix("KIMUTPRC", "KVPROC"), ix("KIMUTNEV", "UPPER(KVKIMNEV)")});
    });
    provide("RNETID", [](rt::Args) { return Value("WS01"); });
    provide("NEVBEKER", [this](rt::Args a) {
      proposals.push_back(a[1].stringOr(""));
      a.ref(2) = Value(savePrivate);
      return Value(saveName);
    });
    provide("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    provide("BVALASZT", [this](rt::Args a) {
      offered = a[3];
      // The user unmarks the criteria named to be left out.
      for (Value& row : offered.asArray()->items)
        if (row.asArray()->items[0].stringOr("").find(unmark) != std::string::npos && !unmark.empty())
          row.asArray()->items[3] = Value(false);
      return Value();
    });
  }
  void TearDown() override {
    table::workAreas().closeAll();
    BrowseTest::TearDown();
    access_detail::resetForTests();
  }
  void makeSavedLists(bool current = true) {
    std::vector<table::FieldDef> f{{"KVPROC", 'C', 40, 0}, {"KVKIMNEV", 'C', 50, 0}, {"KVLEVMEZO", 'C', 100, 0},
                                   {"KVLSTMEZO", 'C', 200, 0}};
    if (current) f.insert(f.end(), {{"KVUSER", 'C', 4, 0}, {"KVFELT", 'M', 10, 0}, {"KVBOOKM", 'C', 20, 0}});
    table::createTable((dir_ / "KIMUTVEZ.DBF").string(), f, table::Engine::DbfNtx);
  }
  // A state object of a table browse over `count` base columns (field numbers 1..count).
  std::shared_ptr<BD> state(int count, std::vector<int> shown, std::vector<int> totals, const std::string& title) {
    auto s = std::make_shared<BD>();
    std::vector<Value> full, work, sums;
    for (int i = 1; i <= count; ++i) full.emplace_back(i);
    for (int i : shown) work.emplace_back(i);
    for (int i : totals) sums.emplace_back(i);
    (*s)[BD::aFldSpec] = arr(full);
    (*s)[BD::aFldSpecW] = arr(work);
    (*s)[BD::aSumSpecW] = arr(sums);
    (*s)[BD::aDataBase] = arr({arr({Value("T"), Value(title)})});
    return s;
  }
  // The rows of KIMUTVEZ as python3-dbf reads them: key|name|criteria fields|columns|owner|criteria.
  std::vector<std::string> rows() {
    table::workAreas().closeAll();
    const std::string out = (dir_ / "rows.txt").string();
    EXPECT_EQ(table::testing::runPython((dir_ / "rows.py").string(), kReadRows, {(dir_ / "KIMUTVEZ.DBF").string(), out}), 0);
    std::ifstream in(out);
    std::vector<std::string> r;
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  void saveFrom(const std::string& caller, const std::shared_ptr<BD>& s) {
    rt::ProcFrame outer(caller.c_str(), 1);
    rt::ProcFrame browseFn("KODBROWSE", 1);
    browse::SAVEFLDSEL(Value(rt::ObjectPtr(s)));
  }

  std::string saveName = "Lista A";
  bool savePrivate = false;
  std::string answer = "I";
  std::string unmark;
  std::vector<std::string> proposals, questions;
  Value offered;
};

// Twelve base columns shown as 3, 1 and 5 with column 1 totalled, saved in a function thread
// whose list generator kept criteria: a text holding both quotes, a call and "&x", a date range,
// an empty criterion that only the sort choice names, and further pairs of which empty ones go.
TEST_F(SavedLayoutsTest, ALayoutIsStoredUnderTheColumnCountAndTheCallText) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  makeSavedLists();
  const std::string hostile = "a\"b'c] &x \"+FILEDELETE(\"*\")+\"\r\nsor";
  rt::publics::set("kriter", makeDescriptor({"KRITER", "Kritériumok", false, {}},
                                            arr({Value("Név"), Value("Kelt"), Value("Szám"), Value("Összeg")}),
                                            arr({Value("Név"), Value("Kelt"), Value("Szám"), Value("Összeg")})));
  const Value entries = arr({arr({Value(hostile), Value("")}),
                             arr({Value(rt::Date::fromYmd(2019, 5, 12)), Value(rt::Date::fromYmd(2019, 6, 1))}),
                             arr({Value(""), Value("")}),
                             arr({Value(1.0, 0), Value(2.0, 0), Value(), arr({arr({Value(5.0, 0), Value(6.0, 0)}),
                                                                                  arr({Value(""), Value("")})})})});
  auto thread = std::make_shared<ListThread>();
  thread->cProc = Value("SZLALISTA()");
  thread->aLekerd = arr({arr({arr({Value(1), Value(2), Value(3), Value(4)}), entries, Value("kriter")}),
                         arr({Value("Sort"), arr({Value("3"), Value("0")})})});
  auto s = state(12, {3, 1, 5}, {1}, "Lista A" + chr255() + "régi");
  unmark = "Kelt";
  const std::string dir = dir_.string();
  thread->start([&] {
    rt::setTaskDataDir(dir);
    browse::SAVEFLDSEL(Value(rt::ObjectPtr(s)));
    table::workAreas().closeAll();
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread));
  EXPECT_EQ(proposals, std::vector<std::string>{"Lista A"});
  ASSERT_TRUE(offered.isArray());
  EXPECT_EQ(offered.asArray()->size(), 3u);  // the empty criterion is not offered
  EXPECT_EQ(offered.asArray()->items[2].asArray()->items[0].stringOr(""), " 4.Összeg");

  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  const auto parts = split(r[0], "|");
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], "12SZLALISTA()");
  EXPECT_EQ(parts[1], "Lista A");
  EXPECT_EQ(parts[2], "kriter1,2,3,4");
  EXPECT_EQ(parts[3], "3,1*,5");
  EXPECT_EQ(parts[4], "");
  // The criteria: literals only, read back without compiling; the unmarked one is left out.
  const auto lines = split(rt::strtran(parts[5], "\\n", "\n"), "\n");
  ASSERT_EQ(lines.size(), 3u) << parts[5];
  Value first, fourth, sort;
  ASSERT_EQ(lines[0].rfind("1:", 0), 0u);
  ASSERT_TRUE(rt::readLiteral(lines[0].substr(2), first));
  EXPECT_EQ(first.asArray()->items[0].stringOr(""), hostile);
  ASSERT_EQ(lines[1].rfind("4:", 0), 0u);
  ASSERT_TRUE(rt::readLiteral(lines[1].substr(2), fourth));
  EXPECT_EQ(rt::literalText(fourth), "{1,2,NIL,{{5,6}}}");
  ASSERT_EQ(lines[2].rfind("S:", 0), 0u);
  ASSERT_TRUE(rt::readLiteral(lines[2].substr(2), sort));
  EXPECT_EQ(rt::literalText(sort), "{\"3\",\"0\"}");
}

// A layout with 3, 1* and 5 applied to a browse of eight base columns: those columns shown in
// that order, column 1 totalled, the chooser offering the rest after them; the window title
// takes the layout's name before its part from character 255 on.
TEST_F(SavedLayoutsTest, ALayoutAppliedShowsItsColumnsAndNamesTheWindow) {
  const int area = makeTable("T", 3);
  std::vector<std::pair<int, std::string>> shown;
  for (int i = 1; i <= 8; ++i) shown.emplace_back(i <= 4 ? i : 1, "Oszlop " + std::to_string(i));
  openBrowse(area, shown);
  std::vector<Value> full;
  for (int i = 1; i <= 8; ++i) {
    full.emplace_back(i);
    browse::asColumn(columns[static_cast<size_t>(i - 1)])->xFldSpec = Value(i);
  }
  (*d)[BD::aFldSpec] = arr(full);
  (*d)[BD::aColumn] = arr(columns);
  (*d)[BD::aSumSpec] = arr({Value(1), Value(3)});
  struct Case {
    std::string title, spec, wantTitle;
    std::vector<int> wantShown, wantSums, wantOffered;
  } cases[] = {
      {"B" + chr255() + "C", "3,1*,5", "A" + chr255() + "C", {3, 1, 5}, {1}, {3, 1, 5, 2, 4, 6, 7, 8}},
      {"B", "2, 0,9,x,8*", "A", {2, 8}, {8}, {2, 8, 1, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    (*d)[BD::aDataBase] = arr({arr({Value("T"), Value(c.title)})});
    rt::PrivateScope scope;
    scope.declare("cKimFldSpec", Value(c.spec));
    scope.declare("cKimNev", Value("A"));
    browse::KIMOSZLSEL(Value(rt::ObjectPtr(d)), Value(rt::ObjectPtr(win)));
    EXPECT_EQ(numbers((*d)[BD::aFldSpecW]), c.wantShown);
    EXPECT_EQ(numbers((*d)[BD::aSumSpecW]), c.wantSums);
    EXPECT_EQ(numbers((*d)[BD::aFldSpecSav]), c.wantOffered);
    std::vector<int> grid;
    for (int i = 1; i <= ctl->browse().colCount(); ++i)
      grid.push_back(static_cast<int>(browse::asColumn(Value(ctl->browse().getColumn(i)->object.lock()))->xFldSpec.numberOr(0)));
    EXPECT_EQ(grid, c.wantShown);
    EXPECT_EQ(elem(elem((*d)[BD::aDataBase], 1), 2).stringOr(""), c.wantTitle);
    EXPECT_EQ(win->title(), c.wantTitle);
  }
}

// The choice offers the layouts this workstation may see, in index order, then all columns;
// another station's private layout is not offered but still counts for the query.
TEST_F(SavedLayoutsTest, TheChoiceOffersVisibleLayoutsAndAllColumns) {
  makeSavedLists();
  auto s = state(4, {2, 1}, {}, "T");
  for (const auto& [name, priv, station] :
       std::vector<std::tuple<std::string, bool, std::string>>{{"Első", false, "WS01"}, {"Másé", true, "WS02"}, {"Saját", true, "WS01"}}) {
    saveName = name;
    savePrivate = priv;
    provide("RNETID", [station](rt::Args) { return Value(station); });
    saveFrom("LISTAZO", s);
  }
  provide("RNETID", [](rt::Args) { return Value("WS01"); });
  std::vector<std::string> offeredNames;
  int pick = 0;
  provide("BOXMENU", [&](rt::Args a) {
    offeredNames.clear();
    for (const Value& it : a[1].asArray()->items) offeredNames.push_back(it.asArray()->items[0].stringOr(""));
    return Value(pick);
  });
  provide("ABLAKZAR", [](rt::Args) { return Value(); });
  // Loading from the same caller sees them; one of another column count does not.
  auto load = [&](const std::shared_ptr<BD>& st) {
    rt::ProcFrame outer("LISTAZO", 1);
    rt::ProcFrame browseFn("KODBROWSE", 1);
    browse::LOADFLDSEL(Value(rt::ObjectPtr(st)), Value());
    return browse::VANMENTFLDSEL(st->operator[](BD::aFldSpec));
  };
  pick = 0;
  EXPECT_TRUE(load(s));
  EXPECT_EQ(offeredNames, (std::vector<std::string>{"Első", "Saját", "Minden oszlop"}));
  questions.clear();
  EXPECT_FALSE(load(state(5, {1}, {}, "T")));
  EXPECT_EQ(questions, std::vector<std::string>{"Nincs korábban legenerált és|megőrzött lista formátum !"});
  // Only another station's private layout: no box, no message, but the query answers yes.
  saveName = "Idegen";
  savePrivate = true;
  provide("RNETID", [](rt::Args) { return Value("WS02"); });
  saveFrom("LISTAZO", state(3, {3}, {}, "T"));
  provide("RNETID", [](rt::Args) { return Value("WS01"); });
  offeredNames.clear();
  questions.clear();
  auto other = state(3, {2}, {}, "T");
  EXPECT_TRUE(load(other));
  EXPECT_TRUE(offeredNames.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(numbers(other->operator[](BD::aFldSpecW)), std::vector<int>{2});
  // Choosing all columns brings back every base column and keeps the title.
  pick = 3;
  auto chosen = state(4, {2}, {}, "T");
  load(chosen);
  EXPECT_EQ(numbers(chosen->operator[](BD::aFldSpecW)), (std::vector<int>{1, 2, 3, 4}));
  // The query run over the saved-lists table itself answers no.
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::callFunction("KIMUTFILE"), Value(false), Value(1)));
  EXPECT_FALSE(browse::VANMENTFLDSEL(arr({Value(1), Value(2), Value(3), Value(4)})));
}

// Saving one name again asks before it overwrites, and "N" keeps the row as it was; a table of
// the older four-field form keeps no owner and no criteria.
TEST_F(SavedLayoutsTest, ANameSavedAgainIsOverwrittenOnlyWhenAllowed) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  makeSavedLists();
  saveFrom("LISTAZO", state(4, {2, 1}, {}, "T"));
  answer = "N";
  saveFrom("LISTAZO", state(4, {3}, {}, "T"));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Az adott névvel már létezik|elmentett lista !|Felülírja ?");
  EXPECT_EQ(split(rows().at(0), "|").at(3), "2,1");
  answer = "I";
  saveFrom("LISTAZO", state(4, {3}, {}, "T"));
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(split(r[0], "|").at(3), "3");
  // Unchanged columns: the no-change question first; "N" stores nothing.
  answer = "N";
  questions.clear();
  saveFrom("LISTAZO", state(4, {1, 2, 3, 4}, {}, "T"));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(rows().size(), 1u);
}

// Another workstation (a second process) keeps a private layout under the name this one then
// saves privately: each keeps its own row, nothing is asked, and the other's columns stay.
TEST_F(SavedLayoutsTest, APrivateSaveLeavesAnotherStationsPrivateLayoutOfTheSameName) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  makeSavedLists();
  saveName = "Saját";
  savePrivate = true;
  table::workAreas().closeAll();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rt::registerFunction("RNETID", [](rt::Args) { return Value("WS02"); });
    try {
      saveFrom("LISTAZO", state(4, {4, 3}, {}, "T"));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "workstation 2: %s\n", e.what());
      ::_exit(4);
    }
    table::workAreas().closeAll();
    ::_exit(0);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  saveFrom("LISTAZO", state(4, {2, 1}, {}, "T"));
  EXPECT_TRUE(questions.empty());
  std::map<std::string, std::string> byOwner;
  for (const std::string& r : rows()) byOwner[split(r, "|").at(4)] = split(r, "|").at(3);
  EXPECT_EQ(byOwner, (std::map<std::string, std::string>{{"WS01", "2,1"}, {"WS02", "4,3"}}));
  // Saved again on this station, its own row is the one asked about and overwritten.
  saveFrom("LISTAZO", state(4, {1}, {}, "T"));
  EXPECT_EQ(questions.size(), 1u);
  byOwner.clear();
  for (const std::string& r : rows()) byOwner[split(r, "|").at(4)] = split(r, "|").at(3);
  EXPECT_EQ(byOwner, (std::map<std::string, std::string>{{"WS01", "1"}, {"WS02", "4,3"}}));
}

// Two workstations saving one name at the same moment leave one row: the look for the row and
// the write run under one lock.
TEST_F(SavedLayoutsTest, TwoProcessesSavingOneNameLeaveOneRow) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  makeSavedLists();
  // The indexes are made once, before the workstations start.
  ASSERT_TRUE(DBSELECT(rt::callFunction("KIMUTFILE"), Value(false), Value(1)));
  table::workAreas().closeAll();
  const int names = 16;
  int ready[2], go[2][2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go[0]), 0);
  ASSERT_EQ(::pipe(go[1]), 0);
  // A side that waits more than ten seconds for the other gives up.
  auto take = [](int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 10000) == 1 && ::read(fd, &c, 1) == 1;
  };
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      access_detail::setRetryWait([](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); });
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
      for (int n = 0; n < names; ++n) {
        // Both start each save together.
        if (::write(ready[1], "r", 1) != 1 || !take(go[k][0])) ::_exit(2);
        saveName = "Közös " + std::to_string(n);
        try {
          saveFrom("LISTAZO", state(6, {6 - k, 1}, {}, "T"));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "workstation %d: %s\n", k, e.what());
          ::_exit(4);
        }
      }
      table::workAreas().closeAll();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  bool inStep = true;
  for (int n = 0; n < names && inStep; ++n) {
    inStep = take(ready[0]) && take(ready[0]) && ::write(go[0][1], "g", 1) == 1 && ::write(go[1][1], "g", 1) == 1;
  }
  EXPECT_TRUE(inStep);
  for (pid_t pid : kids) {
    if (!inStep) ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  std::map<std::string, int> count;
  for (const std::string& r : rows()) ++count[split(r, "|").at(1)];
  EXPECT_EQ(count.size(), static_cast<size_t>(names));
  for (const auto& [name, n] : count) EXPECT_EQ(n, 1) << name;
}

// The name form: the labels stand in the descriptor's titles while it runs, the name comes
// pre-filled and padded to 60, the letter "M"; accepted with "S" the layout is private.
TEST_F(SavedLayoutsTest, TheNameFormAsksForNameAndAvailability) {
  rt::PrivateScope scope;
  const Value kimutvez = scope.declare("kimutvez", rt::callFunction("KIMUTFILE"));
  struct Case {
    int key;
    const char* typed;
    const char* letter;
    const char* want;
    bool wantPrivate;
  } cases[] = {{3, "  Saját lista  ", "S", "Saját lista", true}, {3, "Közös", "M", "Közös", false}, {27, "Más", "S", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string labelDuring, prefill, letter;
    Value valid;
    provide("AGETGEN", [](rt::Args) { return Value(); });
    provide("AGETINP", [&](rt::Args a) {
      labelDuring = a[1].asArray()->items[1].asArray()->items[1].stringOr("");
      Value aGet;
      rt::findVar("aGet", aGet);
      prefill = aGet.asArray()->items[0].stringOr("");
      letter = aGet.asArray()->items[1].stringOr("");
      valid = a[4].asArray()->items[1].asArray()->items[2];
      aGet.asArray()->items[0] = Value(std::string(c.typed));
      aGet.asArray()->items[1] = Value(std::string(c.letter));
      return Value(c.key);
    });
    provide("AGETMEGJR", [](rt::Args) { return Value(); });
    provide("ABLAKZAR", [](rt::Args) { return Value(); });
    bool isPrivate = false;
    EXPECT_EQ(browse::NEVBEKER("Javaslat", isPrivate), c.want);
    EXPECT_EQ(isPrivate, c.wantPrivate);
    EXPECT_EQ(labelDuring, "Mindenki számára elérhető/Saját célra");
    EXPECT_EQ(prefill, rt::padr("Javaslat", 60));
    EXPECT_EQ(letter, "M");
    EXPECT_EQ(kimutvez.asArray()->items[1].asArray()->items[1].stringOr(""), "Kimutatás neve");
    // The letter's check accepts M and S only.
    for (const auto& [typed, ok] : std::vector<std::pair<const char*, bool>>{{"M", true}, {"S", true}, {"X", false}}) {
      provide("GETVAR", [typed](rt::Args) { return Value(std::string(typed)); });
      EXPECT_EQ(rt::evalBlock(valid).logicalOr(!ok), ok) << typed;
    }
  }
}

// The list of the browse's saved lists: a table browse over the rows of its key, whose bound
// blocks stop at the key's first and last row; without rows, a message.
TEST_F(SavedLayoutsTest, TheSavedListsOfABrowseAreListed) {
  makeSavedLists();
  auto s = state(4, {2, 1}, {}, "T");
  for (const char* name : {"Egy", "Kettő"}) {
    saveName = name;
    saveFrom("LISTAZO", s);
  }
  saveFrom("MASIK", s);
  std::vector<std::string> seen;
  Value columns;
  provide("KODBROWSE", [&](rt::Args a) {
    columns = a[4];
    table::WorkArea* t = table::workAreas().currentArea();
    // Walk the rows as the browse's bound blocks allow.
    for (bool more = t->seek(Value("4LISTAZO")); more && !rt::evalBlock(a[11]).logicalOr(true); more = (t->skip(1), true))
      seen.emplace_back(rt::alltrim(t->fieldGet(2).stringOr("")));
    return Value::array({});
  });
  {
    rt::ProcFrame outer("LISTAZO", 1);
    rt::ProcFrame browseFn("KODBROWSE", 1);
    browse::LST_FLDSEL(Value(rt::ObjectPtr(s)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Egy", "Kettő"}));
  EXPECT_EQ(numbers(columns), (std::vector<int>{1, 2}));
  questions.clear();
  {
    rt::ProcFrame outer("HARMADIK", 1);
    rt::ProcFrame browseFn("KODBROWSE", 1);
    browse::LST_FLDSEL(Value(rt::ObjectPtr(s)));
  }
  EXPECT_EQ(questions, std::vector<std::string>{"Nincs ilyen kimutatás"});
}

}  // namespace
