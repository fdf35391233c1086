// The processing menu from the menu table: ids of submenus, separators, supplementary menus by
// code, help lines with their right, languages, the workstation's quick-start entries, and an
// empty table filled once by the menu module.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/menu/calltext.h"
#include "app/menu/mainbar.h"
#include "app/menu/menutable.h"
#include "platform/gui/events.h"
#include "menu_test_support.h"
#include "util/libraries.h"

namespace vab::testing {
namespace {

using rt::Value;

struct Row {
  const char* id;
  const char* caption;
  const char* call = "";
  const char* marks = "";
  const char* right = "";
  const char* help = "";
  const char* code = "";
  const char* de = "";
  const char* deHelp = "";
};

class MenuTableTest : public MenuTest {
 protected:
  void makeTable(const std::vector<Row>& rows) {
    const std::string path = (dir_ / "MENUDBF.DBF").string();
    table::createTable(path, {{"MENUAZON", 'C', 10, 0},  {"MENUSZOVEG", 'C', 30, 0}, {"MENUPROC", 'C', 40, 0},
                              {"MENURET", 'C', 3, 0},    {"MENUILL", 'C', 1, 0},     {"MENUSKIP", 'L', 1, 0},
                              {"MENUHELP", 'C', 60, 0},  {"MENUSZOVX", 'C', 30, 0},  {"MENUHELPX", 'C', 30, 0},
                              {"MENUSZOVD", 'C', 30, 0}, {"MENUHELPD", 'C', 30, 0},  {"MNKIEGMENU", 'C', 1, 0},
                              {"MENUGROUP", 'C', 5, 0}});
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture(path, "MKFIX");
    table::WorkArea* w = areas.area(n);
    for (const Row& r : rows) {
      w->append();
      w->fieldPut(1, Value(r.id));
      w->fieldPut(2, Value(r.caption));
      w->fieldPut(3, Value(r.call));
      w->fieldPut(4, Value(r.marks));
      w->fieldPut(5, Value(r.right));
      w->fieldPut(7, Value(r.help));
      w->fieldPut("MENUSZOVD", Value(r.de));
      w->fieldPut("MENUHELPD", Value(r.deHelp));
      w->fieldPut("MNKIEGMENU", Value(r.code));
      w->fieldPut("MENUGROUP", Value(std::string(*r.call ? "G" : "")));
    }
    w->commit();
    areas.close(n);
  }
  std::vector<Row> fixture() {
    const std::string list = "AAAA|" + RNETID() + "|CCCC";
    stations_ = list;
    return {
        {"MENU", "Főmenü", "", "", "", stations_.c_str()},
        {"MENU", "Törzsek"},                                                   // owns MENU1
        {"MENU", "*"},                                                         // not counted
        {"MENU", "Kiegészítők", "", "", "", "", "A"},                          // counted, not built
        {"MENU", "Bizonylatok"},                                               // owns MENU3
        {"MENU", "Számla kieg", "SzamlaK()", "", "", "", "A"},                 // letter: only in "A"
        {"MENU", "Cikkek", "Cikk()", "**", "", "", "1"},                       // digit: in both; title of "1"
        {"MENU", "Cikk lista", "CikkLst()", "**", "", "", "1"},
        {"MENU1", "Partnerek", "Partner()", " *", "B", "Partnerek karbantartása", "", "Partner", "Partnerpflege"},
        {"MENU1", "*-----"},
        {"MENU3", "Számlák", "Szamla()", "* ", "", "Számlák"},
    };
  }
  std::shared_ptr<gui::MenuBar> build(Value& quick) {
    root_ = makeRoot({0, 0}, {400, 300});
    auto bar = gui::MenuBar::create(*root_);
    bar->addItem("~Info", Value());
    MENUFELD("MENU", bar, quick);
    return bar;
  }
  static std::shared_ptr<gui::Menu> sub(gui::MenuBase& m, int pos) { return m.getItem(pos) ? m.getItem(pos)->submenu : nullptr; }
  static std::vector<std::string> captions(gui::MenuBase& m) {
    std::vector<std::string> out;
    for (int i = 1; i <= m.numItems(); ++i) {
      const gui::MenuItem* it = m.getItem(i);
      out.push_back(it->style == gui::menu::Separator ? "-" : it->submenu ? "[" + it->submenu->title() + "]" : it->caption);
    }
    return out;
  }
  std::string stations_;
  std::shared_ptr<gui::Window> root_;
};

TEST_F(MenuTableTest, IdsSeparatorsSupplementaryMenusAndQuickStart) {
  makeTable(fixture());
  rt::publics::set("lHun", Value(true));
  Value quick = Value::array();
  auto bar = build(quick);
  ASSERT_EQ(bar->numItems(), 4);
  EXPECT_FALSE(bar->isItemEnabled(2));
  auto proc = sub(*bar, 2);
  ASSERT_TRUE(proc);
  EXPECT_EQ(proc->title(), "~Főmenü");
  EXPECT_EQ(captions(*proc), (std::vector<std::string>{"[~Törzsek]", "-", "[~Bizonylatok]", "Cikkek", "Cikk lista"}));
  EXPECT_EQ(captions(*sub(*proc, 1)), (std::vector<std::string>{"Partnerek", "-"}));
  EXPECT_EQ(captions(*sub(*proc, 3)), (std::vector<std::string>{"Számlák"}));
  // Cargo: one entry per item; the character right ends the help line.
  const rt::Array& c1 = *sub(*proc, 1)->cargo.asArray();
  ASSERT_EQ(c1.size(), 2u);
  EXPECT_EQ(c1.at(1).asArray()->at(1).asString(), "Partnerek karbantartása (\"B\")");
  EXPECT_EQ(c1.at(1).asArray()->at(2).asString(), "Partner()");
  EXPECT_EQ(c1.at(1).asArray()->at(3).asString(), "B");
  EXPECT_TRUE(c1.at(2).asArray()->items.empty());
  EXPECT_TRUE(proc->cargo.asArray()->at(1).asArray()->items.empty());
  // Supplementary menus: digit first, though the letter was met first.
  EXPECT_EQ(sub(*bar, 3)->title(), "Cikkek");
  EXPECT_EQ(captions(*sub(*bar, 3)), (std::vector<std::string>{"Cikk lista"}));
  EXPECT_EQ(sub(*bar, 4)->title(), "Kiegészítők");
  EXPECT_EQ(captions(*sub(*bar, 4)), (std::vector<std::string>{"Számla kieg"}));
  // This workstation is the second of the list.
  ASSERT_EQ(quick.asArray()->size(), 2u);
  const rt::Array& q1 = *quick.asArray()->at(1).asArray();
  EXPECT_EQ(q1.at(1).asString(), "Partnerek");
  EXPECT_EQ(q1.at(2).asString(), "Partner()");
  EXPECT_EQ(q1.size(), 5u);  // with its group
  // A coded row's entry comes from its supplementary menu, where "Cikkek" is the title.
  EXPECT_EQ(quick.asArray()->at(2).asArray()->at(2).asString(), "CikkLst()");
  // The rows' rights reach calls that have none of their own.
  EXPECT_EQ(menuRightOf("PARTNER()").asString(), "B");
  // The table is closed again.
  EXPECT_EQ(table::workAreas().areaOf("MENUDBF"), 0);
}

TEST_F(MenuTableTest, GermanWithTheTwoLanguageMarker) {
  makeTable(fixture());
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("lHun", Value(false));
  rt::publics::set("cNyelvKod", Value("D"));
  std::ofstream(dir_ / "MENU2LNG.TXT") << "x";
  Value quick;
  auto bar = build(quick);
  auto partners = sub(*sub(*bar, 2), 1);
  EXPECT_EQ(partners->getItem(1)->caption, "Partner / Partnerek");
  EXPECT_EQ(partners->cargo.asArray()->at(1).asArray()->at(1).asString(),
            "Partnerpflege / Partnerek karbantartása (\"B\")");
}

TEST(Workstations, LineOfTheIdInTheList) {
  struct Case {
    const char* id;
    const char* list;
    int line;
  } cases[] = {
      {"BBBB", "AAAA|BBBB|CCCC", 2}, {"ZZZZ", "AAAA|BBBB", 0}, {"", "AAAA|BBBB", 0},  {"BB", "AAAA|BBBBXX", 2},
      {"BBBBB", "AAAA|BBBB", 0},     {"CC", "AAAA\r\nCCDD", 2}, {"AAAA", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FELHNETID(c.id, c.list), c.line) << c.id << " in " << c.list;
  EXPECT_EQ(VALIDSTR("a-b_c 9é"), "ab_c9");
  EXPECT_EQ(KIEGMENUSORT("B1A "), " 1AB");
}

TEST_F(MenuTableTest, AnEmptyTableIsFilledOnceByTwoProcesses) {
  makeTable({});
  {
    // The index is made first, as a new data directory has it.
    const Value desc = MENUDBF();
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    DB_IO(desc, DBIO_CLOSE);
  }
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t kids[2];
  for (pid_t& kid : kids) {
    kid = ::fork();
    if (kid == 0) {
      rt::PrivateScope scope;
      // A lock wait that runs long on a loaded machine retries instead of asking nobody.
      rt::registerFunction("MESSAGEBOX", [](rt::Args a) {
        const std::string letters = a[5].stringOr("");
        return rt::Value(letters.empty() ? std::string(" ") : letters.substr(0, 1));
      });
      ::alarm(120);
      const Value desc = scope.declare("MenuDbf", MENUDBF());
      bool ok = DBSELECT(desc, Value(false), Value(1));
      char c = 'r';
      ok = ok && ::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1;
      // Both have seen the table empty before either writes.
      if (ok) libraryCall(DLLLOAD_R(Value("VABMENU")), "MenuGen", {});
      ::_exit(ok ? 0 : 1);
    }
  }
  char c;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  for (pid_t kid : kids) {
    int status = 0;
    ::waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  table::WorkAreas& areas = table::workAreas();
  const int n = openFixture((dir_ / "MENUDBF.DBF").string(), "MKREAD");
  EXPECT_EQ(areas.area(n)->lastRec(), menugen_detail::planRows());
  areas.close(n);
  // The menus are then built from the generated rows.
  Value quick;
  auto bar = build(quick);
  EXPECT_EQ(sub(*bar, 2)->title(), "~Feldolgozások");
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 1)),
            (std::vector<std::string>{"Menüfunkciók ellenőrzése", "Feldolgozás napló", "Feldolgozás napló leválogatás",
                                      "Illetékesség módosítása", "-", "Felhasználó felvétele", "Felhasználó módosítása",
                                      "Felhasználók listája", "-", "Indexek újraépítése", "Adatmentés",
                                      "Adatmentés visszatöltése", "Év archiválása", "Könyvek zárása", "Zárási napló",
                                      "Menütábla megtekintése", "Bizonylatszámok négyjegyű évre", "Készletkezelés kikapcsolása",
                                      "Sorszámok törlése", "-", "Adatmódosítások leválogatása",
                                      "Módosított mezők leválogatása", "Módosított adatok listája", "-",
                                      "2000. év konverzió", "Adatév választása", "Számlatételek áfakulcsa",
                                      "Rendeléstételek áfakulcsa", "Nyitó készletérték pótlása", "Üres készletsorok törlése",
                                      "Cikkszámok cseréje", "Kereskedelmi táblák szerkezete", "Rendelésszám numerikusra",
                                      "Árutörzs cikkszám mezője", "Szállítói rendelések devizája",
                                      "Nem mozgó áruk", "Tárolt tételértékek listája", "Számlák pénzügyi teljesítése",
                                      "Számlaösszegek újraszámolása", "Áthozott mozgások ára",
                                      "Átadott mozgások ára"}));
  // The business rows stand under their own submenus.
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 2)),
            (std::vector<std::string>{"Éves forgalmi statisztika", "Árutörzs", "Árukészlet lista", "Áru felvétele", "Áruk leválogatása",
                                      "Cikktörzs ellenőrzés", "Partner cikkszámok", "Árváltozás címkék", "Bevételezés vonalkód címkéi",
                                      "Bevételezés címkenyomtatón", "Polccímke", "Megváltozott árú áruk címkéi",
                                      "Vonalkód lista", "Ládajegyek", "Ládacímke", "Gyártási lista", "Utolsó árak",
                                      "Code 128 próbalap", "Cikkszám ellenőrzés",
                                      "Árucsoport törzs rendezése", "Árucsoport törzs létrehozása", "-",
                                      "Webáruház terméklista", "Haszonkulcs táblázat készítése",
                                      "Haszonkulcs táblázat betöltése"}));
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 3)),
            (std::vector<std::string>{"Partnerek", "Partner felvétele", "Törölt partnerek kiürítése",
                                      "Szerződések leválogatása", "Személyek leválogatása", "Csoportindex kialakítása",
                                      "Archív partnerek", "Partnercím-táblázat rendezése", "Partnerek leválogatása",
                                      "Címkejelölések törlése", "Partnerek jelölése címkéhez", "Címkék jelölés szerint",
                                      "Címkék kiadványlista szerint", "Boríték beállítás: kisméretű", "Boríték beállítás: közepes",
                                      "Boríték beállítás: nagyméretű", "Boríték beállítás: egyedi", "Címke elrendezés",
                                      "Címke példányszám", "Csekk próbanyomtatás", "Adószámok ellenőrzése", "Partner árengedmények"}));
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 5)), (std::vector<std::string>{"Partner kedvezmény rögzítés", "Partner kedvezmény lista", "Akciós ártábla rögzítés",
                                      "Akciós eladási árak", "Beszerzési árak rögzítése", "Beszerzési árak leválogatása",
                                      "Beszerzési árak felgyűjtése", "Beszerzési árak törlése",
                                      "Partner ártábla rögzítés", "Ártábla leválogatás",
                                      "Partner ártábla lista", "Partner ártáblák", "[~Árfolyamok]"}));
  EXPECT_EQ(captions(*sub(*sub(*sub(*bar, 2), 5), 13)), (std::vector<std::string>{"Árfolyamok rögzítése", "Árfolyamok listája"}));
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 6)),
            (std::vector<std::string>{"Számla felvétele", "Jóváíró számla felvétele", "Egyszerűsített számla tétel", "Számla módosítása",
                                      "Számla sztornózása", "Mennyiségi jóváírás", "Számlák áttekintése", "Számlák nyomtatása",
                                      "Számlák csoportos nyomtatása", "Szállítók csoportos nyomtatása", "Vevői rendelések",
                                      "Ajánlatok", "Előszámlák", "Szállító lista", "Számlázatlan szállítók", "Szállítók ismétlése", "Szállítási terv",
                                      "Szállítói rendelések", "Számlaformátum", "Számlapéldány szöveg", "Számlanyomtatás beállítása",
                                      "Pénztárgép", "Pénztárgép teszt", "Bizonylatok pdf-be",
                                      // The captions as this table's 30 characters hold them.
                                      "Online számla rendszer elérés", "Online számla forgalom lista", "Online szállítói számlák",
                                      "NAV-nak bejelentendő számlák e", "Online számla techn.felhasznál"}));
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 7)),
            (std::vector<std::string>{"Rendelés felvétele", "Rendelések módosítása", "Rendelések törlése", "Rendelések áttekintése", "-",
                                      "Ajánlat felvétele", "Ajánlatok módosítása", "Ajánlatok törlése", "Ajánlatok áttekintése", "-",
                                      "Rendelések nyomtatása", "Ajánlatok nyomtatása", "-", "Webshop rendelések beolvasása",
                                      "Új rendelések felülvizsgálata", "Rendelés táblázatból", "Postafiók próbaolvasása",
                                      "Tárolt levelek feldolgozása", "-", "Rendelés kimutatás", "Rendeléstétel kimutatás",
                                      "Ajánlat kimutatás", "Ajánlattétel kimutatás", "Rendelések rendelésmód szerint",
                                      "Teljesítetlen rendeléstételek", "Készlet a rendelésekkel", "Lejárt rendeléstételek",
                                      "Lejárt szállítói tételek", "-", "Régi rendelések törlése", "Régi ajánlatok törlése",
                                      "Szállítói rendelések törlése", "Régi ajánlatkérések törlése", "-",
                                      "Rendelésértékek feltöltése", "Számlák feldolgozása"}));
  EXPECT_EQ(captions(*sub(*sub(*bar, 2), 8)),
            (std::vector<std::string>{"Szállítói rendelés felvétele", "Szállítói rendelés módosítása", "Szállítói rendelés törlése",
                                      "Szállítói rendelés áttekintés", "-", "Ajánlatkérés felvétele", "Ajánlatkérés módosítása",
                                      "Ajánlatkérés törlése", "Ajánlatkérések áttekintése", "-", "Saját megrendelések nyomtatása",
                                      "Szállítói rendelés nyomtatás", "Rendelés levélként (írógépes)",
                                      "Előszámla saját megrendelésből", "-",
                                      "Ajánlatkérésből rendelés", "Rendelésből ajánlatkérés", "Szállítói rendelés táblázatból", "-",
                                      "Beszállítás felvétele", "Beszállítás bruttó árakkal", "Visszáru felvétele",
                                      "Beszállítás módosítása", "Beszállítás törlése", "Beszállítás áttekintése",
                                      "Beszállítás egységár javítása", "Beszállítások nyomtatása",
                                      "Beszállítási bizonylat", "Továbbított szállítás fogadása", "-", "Elszámoló ár aktualizálás",
                                      "Árváltozások felgyűjtése"}));
  // Every call text of the plan names a registered function.
  for (const Value& e : sub(*sub(*bar, 2), 1)->cargo.asArray()->items)
    if (e.isArray() && e.asArray()->size() >= 2) {
      EXPECT_TRUE(rt::functionExists(callTextName(e.asArray()->at(2).asString()))) << e.asArray()->at(2).asString();
    }
}


// The menu check lists each row whose function a menu cannot start: an unknown name and a
// registered function that is no entry point alike; rows naming entry points pass.
TEST_F(MenuTableTest, TheMenuCheckListsRowsNamingNoEntryPoint) {
  makeTable({{"MENU", "Főmenü"},
             {"MENU", "Jogok", "MenuIEdit()"},
             {"MENU", "Tábla", "MenuDbf()"},
             {"MENU", "Nincs", "NincsIlyen(1)"},
             {"MENU", "Törzsek"}});
  MENUFUNCELL();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "|MenuDbf\r\nNincsIlyen\r\nrutin hiányzik !");
}

// With every row naming an entry point the check says so: the clerk who asked gets an answer.
TEST_F(MenuTableTest, TheMenuCheckSaysWhenNothingIsMissing) {
  makeTable({{"MENU", "Főmenü"}, {"MENU", "Jogok", "MenuIEdit()"}, {"MENU", "Törzsek"}});
  MENUFUNCELL();
  EXPECT_EQ(boxes, std::vector<std::string>{"|Minden menüsor rutinja megvan."});
}

// The generated menu table in the three languages: its separators stay separators, never
// blank items, under the German and English captions too.
TEST_F(MenuTableTest, TheGeneratedMenusHaveSeparatorsInEveryLanguage) {
  table::createTable((dir_ / "MENUDBF.DBF").string(),
                     {{"MENUAZON", 'C', 10, 0},  {"MENUSZOVEG", 'C', 50, 0}, {"MENUPROC", 'C', 80, 0},
                      {"MENURET", 'C', 20, 0},   {"MENUILL", 'N', 1, 0},     {"MENUSKIP", 'L', 1, 0},
                      {"MENUHELP", 'C', 200, 0}, {"MENUSZOVD", 'C', 50, 0},  {"MENUHELPD", 'C', 100, 0},
                      {"MENUSZOVE", 'C', 50, 0}, {"MENUHELPE", 'C', 100, 0}, {"MNKIEGMENU", 'C', 1, 0},
                      {"MENUGROUP", 'C', 10, 0}});
  {
    rt::PrivateScope scope;
    const Value desc = scope.declare("MenuDbf", MENUDBF());
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    libraryCall(DLLLOAD_R(Value("VABMENU")), "MenuGen", {});
    DB_IO(desc, DBIO_CLOSE);
  }
  {
    // Every separator row carries "*" in each caption; the first one is then made as an older
    // generator wrote it, its German caption empty: it stays a separator all the same.
    const int n = openFixture((dir_ / "MENUDBF.DBF").string(), "MKSEP");
    table::WorkArea* w = table::workAreas().area(n);
    int separators = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (std::string(rt::rtrim(w->fieldGet("MENUSZOVEG").stringOr(""))) != "*") continue;
      ++separators;
      EXPECT_EQ(std::string(rt::rtrim(w->fieldGet("MENUSZOVD").stringOr(""))), "*");
      EXPECT_EQ(std::string(rt::rtrim(w->fieldGet("MENUSZOVE").stringOr(""))), "*");
      if (separators == 1 && w->rlock()) w->fieldPut("MENUSZOVD", Value(""));
    }
    EXPECT_EQ(separators, 29);
    w->commit();
    w->unlockAll();
    table::workAreas().close(n);
  }
  struct Case {
    int lang;
    const char* code;
    const char* first;
  } cases[] = {{1, "", "Menüfunkciók ellenőrzése"}, {2, "D", "Menüfunktionen prüfen"}, {3, "E", "Check menu functions"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    menutable_detail::reset();
    rt::publics::set("R_Nyelv", Value(c.lang));
    rt::publics::set("lHun", Value(c.lang == 1));
    rt::publics::set("cNyelvKod", Value(c.code));
    Value quick;
    auto bar = build(quick);
    auto system = sub(*sub(*bar, 2), 1);
    ASSERT_TRUE(system);
    const std::vector<std::string> items = captions(*system);
    ASSERT_EQ(items.size(), 41u);
    EXPECT_EQ(items[0], c.first);
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i] == "-", i == 4 || i == 8 || i == 19 || i == 23) << i << " " << items[i];
    for (const std::string& item : items) EXPECT_FALSE(item.empty() || item.front() == '[');
    root_->destroy();
  }
}


// ---- the main menu bar ---------------------------------------------------------------------

class MainBarTest : public MenuTableTest {
 protected:
  std::shared_ptr<gui::MenuBar> buildBar(Value& quick) {
    root_ = makeRoot({0, 0}, {600, 400});
    auto bar = gui::MenuBar::create(*root_);
    bar->addItem("~Info", Value());
    CREATEMENUSYSTEM(bar, quick);
    return bar;
  }
  // Hands the main task's queued events (menu selections) to their targets.
  static void runMainQueue() {
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  }
};

TEST_F(MainBarTest, MenusByLanguageAndMode) {
  struct Case {
    int lang;
    bool ownerDrawn;
    std::string settingsTitle, settingsBar, toolsTitle, toolsBar;
    bool calculator;
  } cases[] = {
      {1, false, "~Beállítások", "", "~Segédeszközök", "", true},
      {3, false, "Options", "", "Tools", "", false},
      {1, true, "~Beállítások     ", "Beállítások", "~Segédeszközök     ", "Segéd", true},
      {2, true, "~Einstellungen     ", "Einstellungen", "~Werkzeuge     ", "Werkzeuge", false},
      {3, true, "~Settings     ", "Settings", "~Tools     ", "Tools", false},
  };
  makeTable(fixture());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lang) + (c.ownerDrawn ? " owner-drawn" : " plain"));
    basemenu_detail::reset();
    menutable_detail::reset();
    std::filesystem::remove(dir_ / "OWNERDRN.TXT");
    if (c.ownerDrawn) std::ofstream(dir_ / "OWNERDRN.TXT") << "x";
    rt::publics::set("R_Nyelv", Value(c.lang));
    rt::publics::set("lHun", Value(c.lang == 1));
    Value quick = Value::array({Value("left over")});
    auto bar = buildBar(quick);
    // Info, processing, supplementary "1" and "A", settings, tools.
    ASSERT_EQ(bar->numItems(), 6);
    auto settings = sub(*bar, 5), tools = sub(*bar, 6);
    EXPECT_EQ(settings->title(), c.settingsTitle);
    EXPECT_EQ(tools->title(), c.toolsTitle);
    if (c.ownerDrawn) {
      EXPECT_EQ(std::dynamic_pointer_cast<gui::ImageMenu>(settings)->barText, c.settingsBar);
      EXPECT_EQ(std::dynamic_pointer_cast<gui::ImageMenu>(tools)->barText, c.toolsBar);
      EXPECT_EQ(settings->getItem(1)->attribute, gui::menu::OwnerDraw);
    }
    EXPECT_EQ(settings->numItems(), 27);
    EXPECT_EQ(settings->getItem(27)->caption, "Betűméret hangolás");
    EXPECT_EQ(settings->getItem(2)->style, gui::menu::Separator);
    EXPECT_EQ(tools->itemByLetter(U'S') > 0, c.calculator);
    EXPECT_EQ(quick.asArray()->size(), 2u);  // emptied first, then the menu table's
    root_->destroy();
  }
}

TEST_F(MainBarTest, StatusBarHelpOfTheBarsMenus) {
  makeTable(fixture());
  auto status = gui::Window::createDialog("status", {0, 0}, {100, 20});
  rt::publics::set("oMainStatus", Value(rt::ObjectPtr(status)));
  Value quick;
  auto bar = buildBar(quick);
  auto settings = sub(*bar, 5), tools = sub(*bar, 6);
  EXPECT_EQ(settings->cargo.asArray()->size(), 26u);
  MENUHELP(1, Value(rt::ObjectPtr(settings)));
  EXPECT_EQ(status->caption(), "Grafikus vagy DOS módú nyomtatás");
  MENUHELP(27, Value(rt::ObjectPtr(settings)));  // no help entry: cleared
  EXPECT_EQ(status->caption(), "");
  MENUHELP(1, Value(rt::ObjectPtr(tools)));
  EXPECT_EQ(status->caption(), "~Naptár");
  MENUHELP(3, Value(rt::ObjectPtr(tools)));  // name days: empty entry
  EXPECT_EQ(status->caption(), "");
  // A processing item shows its help line and leaves its call text with the status bar.
  auto partners = sub(*sub(*bar, 2), 1);
  MENUHELP(1, Value(rt::ObjectPtr(partners)));
  EXPECT_EQ(status->caption(), "Partnerek karbantartása (\"B\")");
  EXPECT_EQ(status->cargo.asString(), "Partner()");
  MENUHELP(2, Value(rt::ObjectPtr(partners)));  // separator: cleared, cargo kept
  EXPECT_EQ(status->caption(), "");
  EXPECT_EQ(status->cargo.asString(), "Partner()");
  status->destroy();
}

// On a seeded menu table: items open their windows in threads of their own while the main
// window and other items stay usable; the log gets its rows; refusals are shown.
TEST_F(MainBarTest, ItemsStartTheirFunctionsInThreadsOfTheirOwn) {
  makeTable(fixture());
  makeLog();
  rt::publics::set("nIllKulcs", Value("AB"));
  define("PARTNER", [this](rt::Args) {
    ABLAKNYIT(Value::array({Value(5), Value(5), Value(10), Value(30)}), Value("Partnerek"));
    gui::waitUntil([this] { return release; });
    ABLAKZAR();
    return Value();
  });
  define("SZAMLA", [this](rt::Args) {
    ABLAKNYIT(Value::array({Value(5), Value(5), Value(10), Value(30)}), Value("Számlák"));
    gui::waitUntil([this] { return release; });
    ABLAKZAR();
    return Value();
  });
  Value quick;
  auto bar = buildBar(quick);
  auto proc = sub(*bar, 2);
  ASSERT_TRUE(sub(*proc, 1)->selectItem(1));  // Partnerek
  runMainQueue();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return threads().size() == 1 && !rt::isEmpty(threads()[0]->oLastWin); }));
  // The main window's menus still answer: a second item opens beside the first.
  ASSERT_TRUE(sub(*proc, 3)->selectItem(1));  // Számlák
  runMainQueue();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return threads().size() == 2 && !rt::isEmpty(threads()[1]->oLastWin); }));
  EXPECT_EQ(threads()[0]->cargo.asArray()->at(2).asString(), "Partnerek");
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], ZT_U_NEV() + "/VAB");
  EXPECT_EQ(rows[0][4], "Partner()");
  EXPECT_EQ(rows[0][3], "");
  // A user without the item's right, and an item whose function does not exist.
  rt::publics::set("nIllKulcs", Value("AC"));
  ASSERT_TRUE(sub(*proc, 1)->selectItem(1));
  runMainQueue();
  rt::publics::set("nIllKulcs", Value(9));
  ASSERT_TRUE(proc->selectItem(4));  // Cikkek: Cikk() does not exist
  runMainQueue();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !",
                                             "|A kívánt funkció nem aktivizálható !"}));
  EXPECT_EQ(threads().size(), 2u);
  EXPECT_EQ(logRows().size(), 2u);
  release = true;
  for (auto& t : threads()) gui::wakeTask(*t->task());
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !threads()[0]->running() && !threads()[1]->running(); }));
  EXPECT_EQ(logRows()[0][3].size(), 8u);
}

// Any station can write the menu table's index files. A condition planted in the single index
// file, or a tag added to the compound one, is found different from the descriptor and built
// again before anything of it is compiled: the start goes on and nothing planted runs.
TEST_F(MenuTableTest, PlantedIndexFilesAreRebuiltAndTheMenuStillComes) {
  const table::Engine engineBefore = table::defaultEngine();
  int ran = 0;
  define("T_MENU_PLANTED", [&ran](rt::Args) {
    ++ran;
    return Value(true);
  });
  const std::filesystem::path owned = dir_ / "owned.txt";
  const std::string runs = "RUNCMD('sh -c \"touch " + owned.string() + "\"')";
  auto found = [&](const std::string& upperName) {
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (rt::upper(e.path().filename().string()) == upperName) return e.path().string();
    return std::string();
  };
  auto planted = [&](const char* tag, const std::string& key, const std::string& cond) {
    table::OrderSpec s;
    s.tag = tag;
    s.keyExpr = key;
    s.forExpr = cond;
    s.key = {'C', 10, 0};
    return s;
  };
  for (table::Engine e : {table::Engine::DbfNtx, table::Engine::FoxCdx}) {
    const bool cdx = e == table::Engine::FoxCdx;
    SCOPED_TRACE(cdx ? "CDX" : "NTX");
    table::setDefaultEngine(e);
    makeTable(fixture());
    rt::publics::set("lHun", Value(true));
    {
      Value quick = Value::array();
      build(quick);  // the index made
    }
    const std::string file = found(cdx ? "MENUDBF.CDX" : "MENUAZON.NTX");
    ASSERT_FALSE(file.empty());
    if (cdx) {
      table::OpenOptions o;
      o.shared = false;
      auto f = table::IndexFile::open(file, table::IndexFormat::Cdx, o);
      f->addOrder(planted("EVIL", "IF(T_MENU_PLANTED(),MENUAZON,MENUAZON)", runs));
      f->flush();
    } else {
      auto f = table::IndexFile::create(file, table::IndexFormat::Ntx);
      f->addOrder(planted("", "MENUAZON", runs + ".AND.T_MENU_PLANTED()"));
      f->flush();
    }
    Value quick = Value::array();
    auto bar = build(quick);
    ASSERT_EQ(bar->numItems(), 4);
    EXPECT_EQ(captions(*sub(*bar, 2)),
              (std::vector<std::string>{"[~Törzsek]", "-", "[~Bizonylatok]", "Cikkek", "Cikk lista"}));
    auto f = table::IndexFile::open(found(cdx ? "MENUDBF.CDX" : "MENUAZON.NTX"),
                                    cdx ? table::IndexFormat::Cdx : table::IndexFormat::Ntx);
    ASSERT_EQ(f->orderCount(), 1u);
    EXPECT_EQ(rt::upper(f->order(0).keyExpr()), "MENUAZON");
    EXPECT_EQ(f->order(0).forExpr(), "");
    EXPECT_EQ(table::workAreas().areaOf("MENUDBF"), 0);
    f.reset();
    std::filesystem::remove(found("MENUDBF.DBF"));
    std::filesystem::remove(found(cdx ? "MENUDBF.CDX" : "MENUAZON.NTX"));
  }
  table::setDefaultEngine(engineBefore);
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(std::filesystem::exists(owned));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
