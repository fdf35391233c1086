// The saved-lists table: its descriptor per language, the presence test, the workstation's
// position, the quick-start mark test, the upgrade of older structures, and a column layout
// saved and loaded again through the real descriptor.
#include "print/lists/saved_lists.h"

#include <unistd.h>

#include <fstream>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/literal.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "print/lists/saved_lists_fixture.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/saved_layouts.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;
using BD = browse::BrowseData;

const auto& kSevenFields = kSavedListFields;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
std::string str(const Value& a, size_t i) { return a.asArray()->at(i).stringOr("?"); }

class SavedListsTest : public SavedListsBase {
 protected:
  // KIMUTVEZ with the first `count` of the seven fields and the given (proc, name, marks) rows.
  void makeSavedLists(size_t count, const std::vector<std::array<std::string, 3>>& rows = {}) {
    const std::string file = (dir_ / "KIMUTVEZ.DBF").string();
    table::createTable(file, {kSevenFields.begin(), kSevenFields.begin() + static_cast<long>(count)}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(spec, 0));
    for (const auto& r : rows) {
      EXPECT_TRUE(a.append());
      a.fieldPut(1, Value(r[0]));
      a.fieldPut(2, Value(r[1]));
      a.fieldPut(4, Value("1,2*"));
      if (count >= 6) a.fieldPut(6, Value("1:\"x\"\r\nS:{1}"));
      if (count >= 7) a.fieldPut(7, Value(r[2]));
    }
    a.unlockAll();
    table::workAreas().closeAll();
  }
};

// Hungarian, German and English texts; Serbian takes the English ones. The second order folds
// case with the Hungarian upper-case function and is titled like the name field.
TEST_F(SavedListsTest, TheDescriptorSpeaksTheLanguageOfTheRun) {
  struct Case {
    int lang;
    std::string title, nameTitle, keyTitle;
  } cases[] = {{1, "Kimutatások", "Kimutatás neve", "Funkció neve"},
               {2, "Listenname", "Titel der Liste", "Funktion name"},
               {3, "Generated lists", "Title of the list", "Function name"},
               {4, "Generated lists", "Title of the list", "Function name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    rt::publics::set("R_Nyelv", Value(c.lang));
    const Value d = KIMUTFILE();
    TableDesc td(d);
    EXPECT_EQ(td.file(), "KIMUTVEZ");
    EXPECT_EQ(td.head().at(2).stringOr(""), c.title);
    EXPECT_FALSE(td.head().at(3).logicalOr(true));
    const Value titles = d.asArray()->at(2);
    ASSERT_EQ(titles.asArray()->size(), 4u);
    EXPECT_EQ(rt::literalText(titles), "{\"\",\"" + c.nameTitle + "\",\"\",\"\"}");
    EXPECT_EQ(rt::literalText(d.asArray()->at(3)), rt::literalText(titles));
    ASSERT_EQ(d.asArray()->size(), 5u);
    const IndexSpec byKey = indexSpecFrom(d.asArray()->at(4)), byName = indexSpecFrom(d.asArray()->at(5));
    EXPECT_EQ(byKey.name + " " + byKey.key + " " + byKey.title.stringOr(""), "KIMUTPRC KVPROC " + c.keyTitle);
    EXPECT_EQ(byName.name + " " + byName.key + " " + byName.title.stringOr(""), "KIMUTNEV HUpper(KVKIMNEV) " + c.nameTitle);
  }
  // On the database server the name order folds case with the server's own function.
  setDefaultEngineName("ADSDBE");
  const IndexSpec onServer = indexSpecFrom(KIMUTFILE().asArray()->at(5));
  engine_detail::resetForTests();
  EXPECT_EQ(onServer.key, "Upper(KVKIMNEV)");
  // A new array each time: a caller's change does not reach the next one.
  const Value a = KIMUTFILE();
  a.asArray()->at(1).asArray()->at(2) = Value("changed");
  EXPECT_NE(str(KIMUTFILE().asArray()->at(1), 2), "changed");
}

// Found on the data path; it must also be in the current directory, or under cRegiDir when
// that is set and not empty.
TEST_F(SavedListsTest, ThePresenceTestWantsTheFileOnThePathAndAtHome) {
  EXPECT_FALSE(VANKIMUT());
  makeSavedLists(7);
  EXPECT_TRUE(VANKIMUT());
  // On the path only, in another folder.
  const std::filesystem::path other = dir_ / "other";
  std::filesystem::create_directories(other);
  std::filesystem::rename(dir_ / "KIMUTVEZ.DBF", other / "KIMUTVEZ.DBF");
  SETPATH(arr({Value(other.string() + "/")}));
  struct Case {
    const char* regiDir;  // nullptr: no such variable
    bool want;
  } cases[] = {{nullptr, false}, {"", false}, {"  ", false}, {"nowhere/", false}, {"other/", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.regiDir ? c.regiDir : "none");
    rt::PrivateScope scope;
    if (c.regiDir) scope.declare("cRegiDir", Value(c.regiDir));
    EXPECT_EQ(VANKIMUT(), c.want);
  }
  // Under cRegiDir but not on the path: no.
  SETPATH(arr({Value((dir_ / "nowhere").string() + "/")}));
  rt::PrivateScope scope;
  scope.declare("cRegiDir", Value("other/"));
  EXPECT_FALSE(VANKIMUT());
}

// The line of the workstation's id in record 1's list; an id not listed, or no menu table,
// gives 1. The caller's table, order and record are as they were.
TEST_F(SavedListsTest, TheWorkstationPositionIsItsLineInTheMenuList) {
  EXPECT_EQ(FELHNEVPOS(), 1);  // nothing to read the list from
  {
    table::WorkArea& m = createMenuTable();
    ASSERT_TRUE(m.append());
    m.fieldPut(1, Value("ZZ"));  // record 1 sorts last in the id order
    m.fieldPut(7, Value("WS01\r\nWS02\r\nWS03"));
    ASSERT_TRUE(m.append());
    m.fieldPut(1, Value("AA"));
    m.fieldPut(7, Value("WS09"));
    m.unlockAll();
    table::workAreas().closeAll();
  }
  provideMenuLookups();
  std::string station;
  provide("RNETID", [&station](rt::Args) { return Value(station); });
  makeSavedLists(7, {{"1A", "b", ""}, {"2B", "a", ""}, {"3C", "c", ""}});
  const Value caller = KIMUTFILE();
  ASSERT_TRUE(DBSELECT(caller, Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(3);
  const int area = table::workAreas().current();
  for (const auto& [id, want] : std::vector<std::pair<std::string, int>>{{"WS03", 3}, {"WS02", 2}, {"WS09", 1}, {"XX", 1}}) {
    SCOPED_TRACE(id);
    station = id;
    EXPECT_EQ(FELHNEVPOS(), want);
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(w->recNo(), 3u);
    EXPECT_EQ(w->order(), 2);
  }
}

// A mark is a non-blank character at the position; past the field's width there is none, and a
// table without a seventh field has no marks at all.
TEST_F(SavedListsTest, AMarkIsANonBlankCharacterAtThePosition) {
  makeSavedLists(7, {{"1A", "a", "  *"}, {"1A", "b", "*"}, {"1A", "c", std::string(19, ' ') + "x"}});
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  struct Case {
    uint32_t rec;
    std::vector<int> marked;
  } cases[] = {{1, {3}}, {2, {1}}, {3, {20}}};
  for (const Case& c : cases) {
    w->goTo(c.rec);
    std::vector<int> got;
    for (int p = -1; p <= 25; ++p)
      if (BOOKMARKSOR(p)) got.push_back(p);
    EXPECT_EQ(got, c.marked) << c.rec;
  }
  table::workAreas().closeAll();
  makeSavedLists(6, {{"1A", "a", ""}});
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(0)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_FALSE(BOOKMARKSOR(1));
}

const char* const kReadTable = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    out.write(';'.join('%s %s %d' % (n.upper(), t.field_info(n).field_type.name[0] if hasattr(t.field_info(n).field_type, 'name') else chr(t.field_info(n).field_type), t.field_info(n).length) for n in t.field_names) + '\n')
    for r in t:
        out.write('|'.join(str(v).rstrip() for v in r).replace('\r\n', '/') + '\n')
    t.close()
)";

// Tables of 4, 5 and 6 fields get the missing fields at the end and keep their records; a
// table of seven fields is left as it is.
TEST_F(SavedListsTest, AnOlderTableIsUpgradedToSevenFieldsKeepingItsRecords) {
  if (::access(table::testing::kPython, X_OK) != 0) GTEST_SKIP() << "no python3";
  for (size_t count : {4u, 5u, 6u, 7u}) {
    SCOPED_TRACE(count);
    makeSavedLists(count, {{"12{||LISTA()}", "Első", "*"}, {"3{||MAS()}", "Második", ""}});
    const auto before = std::filesystem::last_write_time(dir_ / "KIMUTVEZ.DBF");
    EXPECT_TRUE(KIMUTCONV());
    if (count == 7) {
      EXPECT_EQ(std::filesystem::last_write_time(dir_ / "KIMUTVEZ.DBF"), before);
    }
    table::workAreas().closeAll();
    const std::string out = (dir_ / "read.txt").string();
    ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), kReadTable, {(dir_ / "KIMUTVEZ.DBF").string(), out}), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "KVPROC C 40;KVKIMNEV C 50;KVLEVMEZO C 100;KVLSTMEZO C 200;KVUSER C 4;KVFELT M 10;KVBOOKM C 20");
    const std::string felt = count >= 6 ? "1:\"x\"/S:{1}" : "";
    EXPECT_EQ(lines[1], "12{||LISTA()}|Első||1,2*||" + felt + "|" + (count == 7 ? "*" : ""));
    EXPECT_EQ(lines[2], "3{||MAS()}|Második||1,2*||" + felt + "|");
    std::filesystem::remove(dir_ / "KIMUTVEZ.DBF");
    std::filesystem::remove(dir_ / "KIMUTVEZ.DBT");
  }
}

// A column layout saved by the browse and loaded again, through this descriptor on a table made
// with the seven fields and both orders: the chosen entry's columns and totals are applied.
TEST_F(SavedListsTest, ALayoutSavedByTheBrowseComesBackOnLoad) {
  makeSavedLists(7);
  ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(1)));  // builds both indexes
  table::workAreas().closeAll();
  provide("FLDEGYEZIK", [](rt::Args a) { return Value(a[1].isNumeric() && a[2].isNumeric() && a[1].asNumber() == a[2].asNumber()); });
  provide("RNETID", [](rt::Args) { return Value("WS01"); });
  provide("NEVBEKER", [](rt::Args) { return Value("Rövid lista"); });
  provide("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
  std::vector<std::string> offered;
  provide("BOXMENU", [&offered](rt::Args a) {
    for (const Value& it : a[1].asArray()->items) offered.push_back(it.asArray()->items[0].stringOr(""));
    return Value(1);
  });
  provide("ABLAKZAR", [](rt::Args) { return Value(); });
  auto state = [](std::vector<int> shown, std::vector<int> totals) {
    auto s = std::make_shared<BD>();
    std::vector<Value> full, work, sums;
    for (int i = 1; i <= 6; ++i) full.emplace_back(i);
    for (int i : shown) work.emplace_back(i);
    for (int i : totals) sums.emplace_back(i);
    (*s)[BD::aFldSpec] = arr(full);
    (*s)[BD::aFldSpecW] = arr(work);
    (*s)[BD::aSumSpecW] = arr(sums);
    (*s)[BD::aSumSpec] = arr(full);
    (*s)[BD::aDataBase] = arr({arr({Value("T"), Value("Lista")})});
    return s;
  };
  rt::ProcFrame outer("LISTAZO", 1);
  rt::ProcFrame browseFn("KODBROWSE", 1);
  browse::SAVEFLDSEL(Value(rt::ObjectPtr(state({4, 2}, {2}))));
  {
    ASSERT_TRUE(DBSELECT(KIMUTFILE(), Value(false), Value(2)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_FALSE(w->eof());
    std::string row;
    for (int f = 1; f <= 5; ++f) row += std::string(rt::rtrim(w->fieldGet(f).stringOr(""))) + "|";
    EXPECT_EQ(row, "6LISTAZO|Rövid lista||4,2*||");
    table::workAreas().closeAll();
  }
  auto loaded = state({1, 2, 3, 4, 5, 6}, {});
  browse::LOADFLDSEL(Value(rt::ObjectPtr(loaded)), Value());
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), "Rövid lista");
  std::vector<double> shown, sums;
  for (const Value& v : (*loaded)[BD::aFldSpecW].asArray()->items) shown.push_back(v.numberOr(0));
  for (const Value& v : (*loaded)[BD::aSumSpecW].asArray()->items) sums.push_back(v.numberOr(0));
  EXPECT_EQ(shown, (std::vector<double>{4, 2}));
  EXPECT_EQ(sums, std::vector<double>{2});
}

}  // namespace
}  // namespace vab::test
