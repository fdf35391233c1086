// Rows added to an older menu table, the rights editor's guard, and the deletion of the
// personal menu tables.
#include <fstream>

#include "app/menu/menurights.h"
#include "app/menu/menutable.h"
#include "menu_test_support.h"

namespace vab::testing {
namespace {

using rt::Value;

class MenuRightsTest : public MenuTest {
 protected:
  void makeMenu(const std::vector<std::pair<const char*, const char*>>& rows) {
    const std::string path = (dir_ / "MENUDBF.DBF").string();
    table::createTable(path, {{"MENUAZON", 'C', 10, 0}, {"MENUSZOVEG", 'C', 40, 0}, {"MENUPROC", 'C', 40, 0}, {"MENURET", 'C', 3, 0},
                              {"MENUILL", 'N', 1, 0}, {"MENUSKIP", 'L', 1, 0}, {"MENUHELP", 'C', 80, 0}});
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture(path, "MKFIX");
    for (const auto& [id, call] : rows) {
      areas.area(n)->append();
      areas.area(n)->fieldPut(1, Value(id));
      areas.area(n)->fieldPut(2, Value("x"));
      areas.area(n)->fieldPut(3, Value(call));
    }
    areas.area(n)->commit();
    areas.close(n);
  }
  std::vector<std::string> menu4Calls() {
    std::vector<std::string> out;
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture((dir_ / "MENUDBF.DBF").string(), "MKREAD");
    table::WorkArea* w = areas.area(n);
    for (w->goTop(); !w->eof(); w->skip(1))
      if (std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) == "MENU4") out.emplace_back(rt::rtrim(w->fieldGet(3).stringOr("")));
    areas.close(n);
    return out;
  }
};

TEST_F(MenuRightsTest, MissingRowsAreAddedToMenu4Only) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> rows;
    bool online;
    std::vector<std::string> menu4;
  } cases[] = {
      {{{"MENU", "x()"}, {"MENU3", "NavSzlaJel()"}, {"MENU4", "Egy()"}},
       false,
       {"Egy()", "NavSzlaJel()", "SZOVKARB(,'KOZVSZLG.TXT')"}},
      {{{"MENU4", "navszlajel()"}, {"MENU4", "osugyintlst()"}},
       true,
       {"navszlajel()", "osugyintlst()", "OsFeladEll()", "SZOVKARB(,'KOZVSZLG.TXT')"}},
      {{{"MENU3", "Egy()"}}, true, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "MENUDBF.DBF");
    std::filesystem::remove(dir_ / "MENUAZON.NTX");
    std::filesystem::remove(dir_ / "OSSZAMLA.DBF");
    if (c.online) table::createTable((dir_ / "OSSZAMLA.DBF").string(), {{"X", 'C', 1, 0}});
    makeMenu(c.rows);
    MENUKIEG();
    EXPECT_EQ(menu4Calls(), c.menu4);
    EXPECT_EQ(table::workAreas().areaOf("MENUDBF"), 0);
  }
}

TEST_F(MenuRightsTest, OnlyPersonalMenuTablesAreDeleted) {
  for (const char* f : {"MENUDBF.DBF", "MENUDBF2.DBF", "MENUKATA.DBF", "menupeti.dbf", "MENU.TXT", "XMENU.DBF"})
    std::ofstream(dir_ / f) << "x";
  EXPECT_TRUE(deletePersonalMenus().empty());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"MENU.TXT", "MENUDBF.DBF", "MENUDBF2.DBF", "XMENU.DBF"}));
}

TEST_F(MenuRightsTest, TheEditorRefusesLevelsBelowNineAndDeletesOnlyAfterYes) {
  makeMenu({{"MENU", ""}});
  int pickers = 0;
  // The picker declares PRIVATEs of its own, as the real one does: the editor's own stay put.
  define("KODKERES", [&](rt::Args) {
    rt::PrivateScope scope;
    for (int i = 0; i < 300; ++i) scope.declare("nPick" + std::to_string(i), Value(i));
    ++pickers;
    return Value();
  });
  std::ofstream(dir_ / "MENUKATA.DBF") << "x";
  for (Value level : {Value(8), Value("ABC"), Value()}) {
    rt::publics::release("nIllKulcs");
    if (!level.isNil()) rt::publics::set("nIllKulcs", level);
    MENUIEDIT();
  }
  EXPECT_EQ(pickers, 0);
  EXPECT_EQ(boxes.size(), 3u);
  rt::publics::set("nIllKulcs", Value(9));
  boxAnswer = "N";
  MENUIEDIT();
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(table::workAreas().areaOf("MENUDBF"), 0);  // closed through the editor's descriptor
  EXPECT_TRUE(std::filesystem::exists(dir_ / "MENUKATA.DBF"));
  boxAnswer = "I";
  MENUIEDIT();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MENUKATA.DBF"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "MENUDBF.DBF"));
}

// The picker heads the editor's columns in their order (the caption, the workstation's mark and
// the level), the level column with "Szint".
TEST_F(MenuRightsTest, TheEditorsColumnsHaveTheirHeadings) {
  makeMenu({{"MENU", ""}});
  rt::publics::set("nIllKulcs", Value(9));
  boxAnswer = "N";
  std::vector<Value> got;
  define("KODKERES", [&](rt::Args a) {
    got = {a[3], a[5]};
    return Value();
  });
  MENUIEDIT();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(rt::debugString(got[0]), "{1, 2, 3, 5}");
  EXPECT_EQ(rt::debugString(got[1]), "{\"Menü\", \"Feldolgozás\", \"Szint\"}");
}

}  // namespace
}  // namespace vab::testing
