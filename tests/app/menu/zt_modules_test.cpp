// The utility and base modules: calculator and calendar writing into the active entry field,
// name days, the settings boxes, the reindex run, backup and restore, the year archive and the
// user rights with their salted password hashes.
#include "app/menu/zt_modules.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/menu/lib_dialogs.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "menu_test_support.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/numeric_locale.h"
#include "ui/dates_words.h"
#include "ui/entry/entry_window.h"
#include "ui/entry/xget.h"
#include "ui/form/entry_state.h"
#include "util/libraries.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace key = gui::key;
namespace fs = std::filesystem;
using vab::testing::NumericLocale;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ZtTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("nIllKulcs", Value(9));  // the administrator: the data jobs need level 9
    zt::rights_detail::logOut();              // no user of an earlier start is logged in
    entry::registerXgetFunctions();
  }
  void TearDown() override {
    if (win_) win_->destroy();
    MenuTest::TearDown();
  }
  // An empty table of the catalogue's structure in the data folder.
  void createCatalogued(const std::string& name) {
    const db::CatalogueTable* ct = db::Catalogue::builtin().table(name);
    std::vector<table::FieldDef> fields;
    for (const auto& f : ct->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((dir_ / (name + ".DBF")).string(), fields);
  }
  // MENUDBF holding `rows`; the main "Menü" row lists the workstations AAAA and this one.
  struct MenuRow {
    const char *id, *caption, *call, *marks;
  };
  void makeMenu(std::initializer_list<MenuRow> rows) {
    createCatalogued("MENUDBF");
    const std::string stations = "AAAA|" + RNETID();
    const int n = openFixture((dir_ / "MENUDBF.DBF").string(), "MFIX");
    for (const MenuRow& r : rows) {
      table::WorkArea* w = table::workAreas().area(n);
      w->append();
      w->fieldPut("MENUAZON", Value(r.id));
      w->fieldPut("MENUSZOVEG", Value(r.caption));
      w->fieldPut("MENUPROC", Value(r.call));
      w->fieldPut("MENURET", Value(r.marks));
      if (std::string(r.id) == "MENU" && std::string(r.caption) == "Menü") w->fieldPut("MENUHELP", Value(stations));
    }
    table::workAreas().area(n)->commit();
    table::workAreas().close(n);
  }
  // A real entry field over a variable holding `start`.
  std::shared_ptr<entry::TdcXget> field(Value start, const std::string& picture = {}) {
    if (!win_) {
      win_ = gui::Window::createDialog("entry", {0, 0}, {640, 400});
      win_->show();
    }
    var_ = std::make_shared<Value>(std::move(start));
    auto var = var_;
    std::vector<Value> a(29);
    a[0] = Value(2);
    a[1] = Value(2);
    a[2] = Value(rt::CodeBlock::fromFunction([var](rt::Args x) {
      if (x.count() >= 1) *var = x[1];
      return *var;
    }));
    a[3] = Value(rt::ObjectPtr(win_->drawingAreaPtr()));
    a[4] = Value(10);
    a[5] = Value(rt::ObjectPtr(win_));
    if (!picture.empty()) a[6] = Value(picture);
    const Value f = rt::callFunction("TDXGET", a);
    auto x = f.isObject() ? std::dynamic_pointer_cast<entry::TdcXget>(f.asObject()) : nullptr;
    if (x) x->setData();
    return x;
  }
  // Runs `fn` in a function thread and waits for its window.
  std::shared_ptr<gui::FunctionThread> run(std::function<void()> fn, const std::string& title) {
    auto t = gui::test::startThread(std::move(fn));
    window_ = gui::test::waitWindow(*t, title);
    return t;
  }
  std::shared_ptr<gui::Control> first(gui::ControlKind kind) {
    auto all = gui::test::controls(*window_, kind);
    return all.empty() ? nullptr : all.front();
  }
  std::vector<std::shared_ptr<gui::Control>> all(gui::ControlKind kind) { return gui::test::controls(*window_, kind); }

  std::shared_ptr<gui::Window> win_, window_;
  std::shared_ptr<Value> var_;
};

TEST(Calculator, SumsAreReadNeverCompiled) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"12.5+3*2", 18.5}, {"1,5*2", 3},       {"-(2)*3", -6}, {"(1+2)*(3+4)/7", 3}, {" 10 / 4 ", 2.5},
               {"1/0", {}},        {"2+", {}},         {"", {}},       {"X(1)", {}},         {"1;2", {}},
               {"(1+2", {}},       {"1.2.3", {}},      {"--4", 4},     {"8/2/2", 2},         {"7-2-1", 4}};
  // Deep nesting is refused, not followed down the stack.
  EXPECT_FALSE(libdlg::calcValue(std::string(100000, '(') + "1" + std::string(100000, ')')));
  for (const Case& c : cases) {
    const auto v = libdlg::calcValue(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
  }
}

// The calculator under a Hungarian and the C number locale alike: a comma or a point is the
// decimal sign, the sum is exact to the shown places, and the result shows in the program's
// number format (its decimal separator, here the comma), never the C library's.
TEST(Calculator, SameResultsUnderEveryLocale) {
  if (!NumericLocale("hu_HU.UTF-8").ok()) GTEST_SKIP() << "hu_HU.UTF-8 is not installed (./dev generates it)";
  const std::string previous = entry::TDDECSEP();
  entry::TDDECSEP(Value(","));
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {{"0,1+0,2", "0,3"}, {"1234567,5*2", "2469135"}, {"10/4", "2,5"}, {"1.5+1", "2,5"},
               {"-7,25*3", "-21,75"}, {"1/3", "0,3333333333"}, {"0,1*3-0,3", "0"}};
  for (const char* name : {"hu_HU.UTF-8", "C"}) {
    NumericLocale locale(name);
    for (const Case& c : cases) {
      const auto v = libdlg::calcValue(c.text);
      ASSERT_TRUE(v) << name << ": " << c.text;
      EXPECT_EQ(libdlg::calcShown(*v), c.shown) << name << ": " << c.text;
    }
  }
  entry::TDDECSEP(Value(previous));
}

TEST(NameDays, HungarianCalendarFromTheBuiltInList) {
  EXPECT_EQ(zt::nameDays(1, 1), "Fruzsina");
  EXPECT_EQ(zt::nameDays(12, 24), "Ádám, Éva");
  EXPECT_EQ(zt::nameDays(8, 20), "István");
  EXPECT_EQ(zt::nameDays(2, 30), "");
  int named = 0;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) named += zt::nameDays(m, d).empty() ? 0 : 1;
  EXPECT_EQ(named, 365);
}

// The field and the calendar in one function thread, as F2 in a form's date entry calls it.
TEST_F(ZtTest, ChosenDateLandsInTheDateEntry) {
  std::shared_ptr<entry::TdcXget> f;
  auto calendar = [&] {
    if (!f) f = field(Value(rt::Date::fromYmd(2026, 3, 30)));
    rt::callFunction("NAPT_", {Value(rt::ObjectPtr(f))});
  };
  // Right, Down and PgDn move a day, a week and a month; Enter takes the day.
  auto t = run(calendar, "Naptár");
  ASSERT_TRUE(f);
  const auto shown = gui::test::texts(*window_);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "2026. " + MCMONTH(Value(3))), shown.end());
  for (int k : {key::Right, key::Down, key::PgDn}) gui::test::sendKey(*t, k);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(var_->asDate(), rt::Date::fromYmd(2026, 5, 7));
  // Esc leaves the value as it was.
  auto again = run(calendar, "Naptár");
  gui::test::sendKey(*again, key::Left);
  gui::test::sendKey(*again, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*again));
  EXPECT_EQ(var_->asDate(), rt::Date::fromYmd(2026, 5, 7));
}

// The calendar started from the menu is its thread's top window while it is open, so that
// closing the main window lists the function and asks; left, it is no more.
TEST_F(ZtTest, TheCalendarIsOnItsThreadsWindowStackWhileOpen) {
  MDOPROC(Value("Napt_()"));
  std::shared_ptr<THREAD_R> fn;
  std::shared_ptr<gui::Window> box;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    for (auto& t : threads())
      if (auto w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr; w && w->title() == "Naptár" && w->isVisible()) {
        fn = t;
        box = w;
      }
    return box != nullptr;
  }));
  const Value top = fn->getMember("oLastWin");
  EXPECT_TRUE(top.isObject() && top.asObject() == box);
  gui::test::sendKey(*fn, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*fn));
  EXPECT_TRUE(rt::isEmpty(fn->getMember("oLastWin")));
}

TEST_F(ZtTest, ComputedSumLandsInTheActiveNumericEntry) {
  auto f = field(Value::number(0, 2), "99999.99");
  ASSERT_TRUE(f);
  // Without an argument the calculator takes the thread's active entry field.
  auto t = run([&] {
    form::SETOGETACTIVE(Value(rt::ObjectPtr(f)));
    rt::callFunction("CALC_");
  }, "Számológép");
  auto input = first(gui::ControlKind::EntryField);
  ASSERT_TRUE(input);
  gui::test::sendKeys(input, "12.5+3*2");
  gui::test::sendKey(input, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    const auto shown = gui::test::texts(*window_);
    // In the program's number format: its decimal separator follows the regional settings.
    return std::find(shown.begin(), shown.end(), "= 18" + entry::TDDECSEP() + "5") != shown.end();
  }));
  EXPECT_DOUBLE_EQ(var_->numberOr(-1), 0);  // shown, not yet taken
  gui::test::sendKey(input, key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_DOUBLE_EQ(var_->numberOr(-1), 18.5);
  EXPECT_EQ(rt::alltrim(f->getEditBuffer()), "18.50");
}

TEST_F(ZtTest, SettingsBoxesStoreTheChoiceAndSaveTheSettings) {
  struct Case {
    const char* call;
    Value arg;
    const char* setting;
    Value before;
    std::vector<int> keys;
    Value after;
  } cases[] = {
      {"MARGOMOD", Value(), "SMBalMargo", Value(0), {key::Down, key::Down, key::Down}, Value(3)},
      {"SORSZ_MOD", Value(), "SMSor_Lap", Value(60), {key::Down}, Value(61)},
      {"EZREDMOD1", Value(true), "SMXEvezred", Value(true), {key::Up}, Value(false)},
      {"EZREDMOD1", Value(), "SMEvezred", Value(true), {key::Up}, Value(false)},
      {"PRKODKER", Value(), "SMPrKod", Value(437), {key::Down}, Value(852)},
      {"OUTPUTMOD", Value(), "SMPrinter", Value("LPT1"), {key::Down, key::Down}, Value("LPT3")},
      {"TMPDRVMOD", Value(), "SMTmpDrv", Value("Q"), {}, Value("")},
  };
  for (const Case& c : cases) {
    rt::publics::set(c.setting, c.before);
    auto t = gui::test::startThread([&] { rt::callFunction(c.call, {c.arg}); });
    window_ = gui::test::waitWindow(*t);
    ASSERT_TRUE(window_) << c.call;
    auto list = first(gui::ControlKind::ListBox);
    ASSERT_TRUE(list) << c.call;
    for (int k : c.keys) gui::test::sendKey(list, k);
    gui::test::sendKey(list, key::Enter);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << c.call;
    EXPECT_TRUE(rt::valuesEqual(rt::publics::get(c.setting), c.after, true)) << c.call << " " << rt::debugString(rt::publics::get(c.setting));
  }
  // Each choice was saved in the settings file.
  bool saved = false;
  for (const auto& e : fs::directory_iterator(dir_)) saved = saved || rt::upper(e.path().extension().string()) == ".XPF";
  EXPECT_TRUE(saved);
  // Esc keeps the setting.
  rt::publics::set("SMBalMargo", Value(4));
  auto t = gui::test::startThread([] { rt::callFunction("MARGOMOD"); });
  window_ = gui::test::waitWindow(*t);
  gui::test::sendKey(first(gui::ControlKind::ListBox), key::Down);
  gui::test::sendKey(first(gui::ControlKind::ListBox), key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(rt::publics::get("SMBalMargo").asInt(), 4);
}

// Two tables of the catalogue with an index each; a row is added behind each index's back.
TEST_F(ZtTest, ReindexRunRebuildsEveryIndex) {
  struct T {
    const char* file;
    const char* index;
    const char* key;
    Value first, added;
  } tables[] = {{"UNNEP", "UNN_DAT", "KIVNAP", Value(rt::Date::fromYmd(2026, 1, 1)), Value(rt::Date::fromYmd(2026, 12, 25))},
                {"TPHELY", "TP_SORSZ", "TPSZAM", Value(1), Value(7)}};
  for (const T& t : tables) {
    const db::CatalogueTable* ct = db::Catalogue::builtin().table(t.file);
    ASSERT_TRUE(ct);
    std::vector<table::FieldDef> fields;
    for (const auto& f : ct->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((dir_ / (std::string(t.file) + ".DBF")).string(), fields);
    const Value desc = makeDescriptor(TableHead{t.file, t.file, false, Value()}, Value(), Value(),
                                      {IndexSpec{t.index, t.key, Value(""), false, Value(), Value()}});
    rt::publics::set(ct->alias, desc);
    ASSERT_TRUE(DBSELECT(desc));
    table::WorkArea* w = table::workAreas().currentArea();
    w->append();
    w->fieldPut(t.key, t.first);
    w->commit();
    DB_IO(desc, DBIO_CLOSE);
    // The row the index does not know.
    const int raw = openFixture((dir_ / (std::string(t.file) + ".DBF")).string(), "RAW");
    table::workAreas().area(raw)->append();
    table::workAreas().area(raw)->fieldPut(t.key, t.added);
    table::workAreas().area(raw)->commit();
    table::workAreas().close(raw);
  }
  auto seeks = [&](const T& t) {
    const int n = openFixture((dir_ / (std::string(t.file) + ".DBF")).string(), "SEEK");
    table::WorkArea* w = table::workAreas().area(n);
    w->addIndexFile((dir_ / (std::string(t.index) + ".NTX")).string());
    w->setOrder(1);
    const bool found = w->seek(t.added);
    table::workAreas().close(n);
    return found;
  };
  for (const T& t : tables) EXPECT_FALSE(seeks(t)) << t.file;
  rt::callFunction("REIND", {Value(1)});
  for (const T& t : tables) EXPECT_TRUE(seeks(t)) << t.file;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("2 tábla"), std::string::npos) << boxes[0];
}

// A new data directory, its descriptors not set up: every index of every table comes back.
TEST_F(ZtTest, ReindexRunRebuildsEveryIndexOfANewDataDirectory) {
  const db::NewDataDirReport made = db::createDataDir({dir_.string(), "Próba Kft.", 1});
  std::vector<fs::path> indexes;
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string ext = rt::upper(e.path().extension().string());
    if (ext == ".NTX" || ext == ".CDX") indexes.push_back(e.path());
  }
  ASSERT_TRUE(std::any_of(indexes.begin(), indexes.end(), [](const fs::path& p) { return p.filename() == "MENUAZON.NTX"; }));
  for (const fs::path& p : indexes) fs::remove(p);
  rt::callFunction("REIND", {Value(1)});
  for (const fs::path& p : indexes) EXPECT_TRUE(fs::exists(p)) << p.filename();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("|" + std::to_string(made.tables) + " tábla"), std::string::npos) << boxes[0];
}

TEST_F(ZtTest, BackupThenRestoreGivesEqualTables) {
  table::createTable((dir_ / "PARTNER.DBF").string(), {{"KOD", 'N', 4, 0}, {"NEV", 'C', 20, 0}});
  {
    const int n = openFixture((dir_ / "PARTNER.DBF").string(), "P");
    for (int i = 1; i <= 3; ++i) {
      table::workAreas().area(n)->append();
      table::workAreas().area(n)->fieldPut("KOD", Value(i));
      table::workAreas().area(n)->fieldPut("NEV", Value("Név " + std::to_string(i)));
    }
    table::workAreas().area(n)->commit();
    table::workAreas().close(n);
  }
  std::ofstream(dir_ / "SETPATH.DEF") << "F:\\ADAT\\\r\n";
  const std::string table = bytesOf(dir_ / "PARTNER.DBF"), marker = bytesOf(dir_ / "SETPATH.DEF");
  // The backup through the entry, as at program exit.
  rt::callFunction("MENTTOLT", {Value(1)});
  const auto backups = zt::backupsOf(dir_.string());
  ASSERT_EQ(backups.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(backups[0]), std::string::npos);
  // The data change, then the restore gives the backed-up files back.
  {
    const int n = openFixture((dir_ / "PARTNER.DBF").string(), "P");
    table::workAreas().area(n)->append();
    table::workAreas().area(n)->commit();
    table::workAreas().close(n);
  }
  fs::remove(dir_ / "SETPATH.DEF");
  ASSERT_NE(bytesOf(dir_ / "PARTNER.DBF"), table);
  ASSERT_TRUE(zt::restoreDataDir(backups[0], dir_.string()));
  EXPECT_EQ(bytesOf(dir_ / "PARTNER.DBF"), table);
  EXPECT_EQ(bytesOf(dir_ / "SETPATH.DEF"), marker);
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename().string().rfind(".restore-", 0), 0u);
}

TEST_F(ZtTest, AnArchiveWithPathsInItIsRefusedWhole) {
  const fs::path bad = dir_ / "bad.zip";
  int err = 0;
  zip_t* z = zip_open(bad.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_TRUE(z);
  for (const char* name : {"GOOD.DBF", "../EVIL.TXT"}) {
    static const char data[] = "x";
    zip_file_add(z, name, zip_source_buffer(z, data, 1, 0), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
  EXPECT_FALSE(zt::restoreDataDir(bad.string(), (dir_ / "data").string()));
  EXPECT_FALSE(fs::exists(dir_ / "EVIL.TXT"));
  EXPECT_FALSE(fs::exists(dir_ / "data" / "GOOD.DBF"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("../EVIL.TXT"), std::string::npos);
}

TEST_F(ZtTest, YearArchiveCopiesAndNeverMoves) {
  std::ofstream(dir_ / "SZAMLA.DBF") << "one";
  rt::callFunction("DBFARCHIV", {Value(2025), Value()});
  EXPECT_EQ(bytesOf(dir_ / "A2025" / "SZAMLA.DBF"), "one");
  EXPECT_EQ(bytesOf(dir_ / "SZAMLA.DBF"), "one");
  // An archive already there is kept unless the user agrees to overwrite it.
  std::ofstream(dir_ / "SZAMLA.DBF") << "two";
  boxAnswer = "N";
  rt::callFunction("DBFARCHIV", {Value(2025), Value()});
  EXPECT_EQ(bytesOf(dir_ / "A2025" / "SZAMLA.DBF"), "one");
  boxAnswer = "I";
  rt::callFunction("DBFARCHIV", {Value(2025), Value()});
  EXPECT_EQ(bytesOf(dir_ / "A2025" / "SZAMLA.DBF"), "two");
  EXPECT_TRUE(fs::exists(dir_ / "SZAMLA.DBF"));
}

TEST(PasswordHash, SaltedAndNeverThePassword) {
  const std::string a = zt::passwordHash("titok"), b = zt::passwordHash("titok");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("titok"), std::string::npos);
  EXPECT_LE(a.size(), 100u);
  EXPECT_TRUE(zt::passwordMatches("titok", a));
  EXPECT_TRUE(zt::passwordMatches("titok", a + "   "));
  EXPECT_FALSE(zt::passwordMatches("Titok", a));
  EXPECT_FALSE(zt::passwordMatches("", a));
  std::string tampered = a;
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  for (const std::string& stored : {tampered, std::string(), std::string("titok"), std::string("1$$"), a.substr(0, 40)})
    EXPECT_FALSE(zt::passwordMatches("titok", stored)) << stored;
}

class RightsTest : public ZtTest {
 protected:
  void makeRights() {
    createCatalogued("ILLETEK");
    const int n = openFixture((dir_ / "ILLETEK.DBF").string(), "ILL");
    table::WorkArea* w = table::workAreas().area(n);
    w->append();
    w->fieldPut("FKOD", Value(5));
    w->fieldPut("FNEV", Value("Kiss"));
    w->fieldPut("FSZINT", Value(7));
    w->fieldPut("FROGZKOD", Value(12));
    w->fieldPut("FJELSZO", Value(zt::passwordHash("titok")));
    w->commit();
    table::workAreas().close(n);
  }
  // The log-in with the typed code and password (nullopt: left with Esc).
  Value logIn(std::optional<std::pair<std::string, std::string>> typed) {
    Value result;
    auto t = run([&] { result = rt::callFunction("ILLETEKBE"); }, "Belépés");
    auto fields = all(gui::ControlKind::EntryField);
    EXPECT_EQ(fields.size(), 2u);
    if (typed && fields.size() == 2) {
      gui::test::sendKeys(fields[0], typed->first);
      gui::test::sendKey(fields[0], key::Enter);
      gui::test::sendKeys(fields[1], typed->second);
      gui::test::sendKey(fields[1], key::Enter);
    }
    // A refused try opens the box again: leave it.
    gui::test::pumpUntil([&] { return !t->running() || (gui::Window::topWindowOf(*t->task()) && boxes.size() > 0); }, 2000);
    if (t->running()) gui::test::sendKey(*t, key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return result;
  }
};

TEST_F(RightsTest, LogInGivesTheUsersLevelAndNeverAnEmptyRight) {
  EXPECT_EQ(rt::callFunction("ILLETEKBE").asInt(), 9);  // no rights table: as at start-up
  makeRights();
  rt::publics::set("nRogz", Value(0));
  EXPECT_EQ(logIn(std::make_pair("5", "titok")).asInt(), 7);
  EXPECT_EQ(rt::publics::get("nRogz").asInt(), 12);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(logIn(std::make_pair("5", "rossz")).asInt(), 1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("Hibás felhasználó kód vagy jelszó"), std::string::npos);
  EXPECT_EQ(logIn(std::make_pair("6", "titok")).asInt(), 1);
  EXPECT_EQ(logIn(std::nullopt).asInt(), 1);
}

TEST_F(RightsTest, AdministrationBelowNineIsRefusedWhoeverStartsIt) {
  for (const Value& level : {Value(5), Value(), Value("9"), Value::number(8.9)}) {
    rt::publics::set("nIllKulcs", level);
    for (const char* f : {"ILLETEKFELV", "ILLETEKMOD", "ILLETEKLST"}) {
      boxes.clear();
      rt::callFunction(f);
      EXPECT_EQ(boxes, std::vector<std::string>{"Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !"})
          << f << " " << rt::debugString(level);
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "ILLETEK.DBF"));
}

TEST_F(RightsTest, DataJobsBelowNineAreRefusedWhoeverStartsThem) {
  struct Job {
    const char* name;
    std::vector<Value> args;
  } jobs[] = {{"REIND", {}}, {"MENTTOLT", {Value(1)}}, {"MENTTOLT", {Value(2)}}, {"DBFARCHIV", {Value(2020), Value(true)}}};
  for (const Value& level : {Value(5), Value(), Value("9")}) {
    rt::publics::set("nIllKulcs", level);
    for (const Job& j : jobs) {
      boxes.clear();
      rt::callFunction(j.name, j.args);
      EXPECT_EQ(boxes, std::vector<std::string>{"Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !"})
          << j.name << " " << rt::debugString(level);
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "MENTES"));
  EXPECT_FALSE(fs::exists(dir_ / "A2020"));
}

TEST_F(RightsTest, NewUserFormLeftMakesNoTableAndLettersAreNoRecordingCode) {
  rt::publics::set("nIllKulcs", Value(9));
  auto t = run([] { rt::callFunction("ILLETEKFELV", {Value(1)}); }, "Új felhasználó");
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  ASSERT_FALSE(fs::exists(dir_ / "ILLETEK.DBF"));  // an empty table would lock everyone out

  auto again = run([] { rt::callFunction("ILLETEKFELV", {Value(1)}); }, "Új felhasználó");
  auto fields = all(gui::ControlKind::EntryField);
  ASSERT_EQ(fields.size(), 7u);
  const char* typed[] = {"3", "Nagy Anna", "9", "", "AB", "abc123", "abc123"};
  for (size_t i = 0; i < 7; ++i) {
    gui::test::sendKeys(fields[i], typed[i]);
    gui::test::sendKey(fields[i], key::Enter);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes[0], "|A rögzítő kód 0 és 999 közötti szám !");
  gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*again->task()) != nullptr; }, 2000);
  gui::test::sendKey(*again, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*again));
  EXPECT_FALSE(fs::exists(dir_ / "ILLETEK.DBF"));
}

TEST_F(RightsTest, NewUserIsStoredWithTheHashOnly) {
  rt::publics::set("nIllKulcs", Value(9));
  auto t = run([] { rt::callFunction("ILLETEKFELV", {Value(1)}); }, "Új felhasználó");
  auto fields = all(gui::ControlKind::EntryField);
  ASSERT_EQ(fields.size(), 7u);
  const char* typed[] = {"3", "Nagy Anna", "9", "", "4", "abc123", "abc123"};
  for (size_t i = 0; i < 7; ++i) {
    gui::test::sendKeys(fields[i], typed[i]);
    gui::test::sendKey(fields[i], key::Enter);
  }
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const int n = openFixture((dir_ / "ILLETEK.DBF").string(), "ILL");
  table::WorkArea* w = table::workAreas().area(n);
  ASSERT_EQ(w->lastRec(), 1u);
  w->goTop();
  EXPECT_EQ(w->fieldGet("FKOD").asInt(), 3);
  EXPECT_EQ(rt::rtrim(w->fieldGet("FNEV").asString()), "Nagy Anna");
  EXPECT_EQ(w->fieldGet("FSZINT").asInt(), 9);
  const std::string stored = w->fieldGet("FJELSZO").asString();
  table::workAreas().close(n);
  EXPECT_EQ(stored.find("abc123"), std::string::npos);
  EXPECT_TRUE(zt::passwordMatches("abc123", stored));
  // The same code again is refused under the table lock; the box opens again to be left.
  auto again = run([] { rt::callFunction("ILLETEKFELV", {Value(1)}); }, "Új felhasználó");
  fields = all(gui::ControlKind::EntryField);
  for (size_t i = 0; i < 7; ++i) {
    gui::test::sendKeys(fields[i], typed[i]);
    gui::test::sendKey(fields[i], key::Enter);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !boxes.empty(); }));
  EXPECT_NE(boxes[0].find("Ilyen kódú felhasználó már van"), std::string::npos);
  gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*again->task()) != nullptr; }, 2000);
  gui::test::sendKey(*again, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*again));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// This workstation is the second of the list: its marks are the second character of MENURET.
TEST_F(ZtTest, QuickStartMarksOfThisWorkstation) {
  makeMenu({{"MENU", "Menü", "", ""},
            {"MENU", "Törzsek", "", ""},
            {"MENU1", "Partnerek", "Partner()", " *"},
            {"MENU1", "*", "", ""},
            {"MENU1", "Számlák", "Szamla()", "* "}});

  auto t = run([] { rt::callFunction("BOOKMARKEDIT", {Value(1)}); }, "Gyorsindítás beállítása");
  auto list = std::dynamic_pointer_cast<gui::ListBox>(first(gui::ControlKind::ListBox));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1), "* Partnerek");
  EXPECT_EQ(list->item(2), "  Számlák");
  for (int k : {key::Space, key::Down, key::Space}) gui::test::sendKey(list, k);
  gui::test::sendKey(list, key::Enter);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  std::vector<std::string> marks;
  const int m = openFixture((dir_ / "MENUDBF.DBF").string(), "MREAD");
  for (uint32_t r : {3u, 5u}) {
    table::workAreas().area(m)->goTo(r);
    marks.emplace_back(rt::rtrim(table::workAreas().area(m)->fieldGet("MENURET").asString()));
  }
  table::workAreas().close(m);
  // Only the second position changed: the first workstation keeps its marks.
  EXPECT_EQ(marks, (std::vector<std::string>{"", "**"}));
}

// The base module's item collection: the menu rows pinned at this workstation's position, then
// the saved lists pinned there, into the caller's array.
TEST_F(ZtTest, QuickStartItemsOfTheMenuAndTheSavedLists) {
  makeMenu({{"MENU", "Menü", "", ""},
            {"MENU", "Törzsek", "", ""},
            {"MENU1", "Partnerek", "Partner()", " *"},
            {"MENU1", "Számlák", "Szamla()", "* "}});
  createCatalogued("KIMUTVEZ");
  const int k = openFixture((dir_ / "KIMUTVEZ.DBF").string(), "KFIX");
  for (const char* marks : {" *", "* "}) {
    table::WorkArea* w = table::workAreas().area(k);
    w->append();
    w->fieldPut("KVPROC", Value("3{||Lista()}"));
    w->fieldPut("KVKIMNEV", Value(std::string("Mentett ") + marks));
    w->fieldPut("KVBOOKM", Value(marks));
  }
  table::workAreas().area(k)->commit();
  table::workAreas().close(k);

  const Value items = Value::array();
  bool found = false;
  libraryCall(DLLLOAD_R(Value("ZT_BASE")), "WMenuFeldB", {Value("MENU"), items, Value(true)}, &found);
  ASSERT_TRUE(found);
  std::vector<std::string> captions;
  for (const Value& it : items.asArray()->items) captions.push_back(it.asArray()->at(1).stringOr("?"));
  EXPECT_EQ(captions, (std::vector<std::string>{"Partnerek", "Mentett  *"}));
  EXPECT_EQ(items.asArray()->at(2).asArray()->at(2).stringOr(""), "KimProc(1)");
}

// The conversion entry of the base module restructures the table through the engine.
TEST_F(ZtTest, ConversionEntryRestructuresTheTable) {
  table::createTable((dir_ / "KODOK.DBF").string(), {{"KOD", 'N', 3, 0}});
  const Value desc = makeDescriptor(TableHead{"KODOK", "Kódok", false, Value()});
  const Value wider = Value::array({Value::array({Value("KOD"), Value("N"), Value(3), Value(0)}),
                                    Value::array({Value("NEV"), Value("C"), Value(20), Value(0)})});
  EXPECT_TRUE(libraryCall(DLLLOAD_R(Value("ZT_BASE")), "DBConv_", {desc, wider, Value(true), Value()}).logicalOr(false));
  const int n = openFixture((dir_ / "KODOK.DBF").string(), "KREAD");
  EXPECT_EQ(table::workAreas().area(n)->fieldPos("NEV"), 2);
  table::workAreas().close(n);
}

}  // namespace
}  // namespace vab::testing
