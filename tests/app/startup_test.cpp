// The start-up, the event loop and quitting, run as the program runs: MAIN on a data directory
// made as `vab --create-data` makes it, offscreen, with a script of steps that reads the windows
// and answers them from the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/menu/dispatch.h"
#include "app/menu/hotkeys.h"
#include "app/menu/zt_modules.h"
#include "app/start/program.h"
#include "app/start/startup.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;
using testing::ThreadR;
namespace fs = std::filesystem;


struct Step {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

std::shared_ptr<gui::Window> windowTitled(const std::string& title) {
  for (auto& w : gui::Window::windowsOf(rt::currentTask()))
    if (w->isVisible() && w->title() == title) return w;
  return nullptr;
}

// The visible window one of whose texts contains `text`.
std::shared_ptr<gui::Window> windowWithText(const std::string& text) {
  for (auto& w : gui::Window::windowsOf(rt::currentTask())) {
    if (!w->isVisible()) continue;
    for (const auto& t : gui::test::texts(*w))
      if (t.find(text) != std::string::npos) return w;
  }
  return nullptr;
}

std::string allTexts(gui::Window& w) {
  std::string out;
  for (const auto& t : gui::test::texts(w)) out += t + "\n";
  return out;
}

void press(const std::shared_ptr<gui::Window>& w, const std::string& letter) {
  auto b = gui::buttonByLetter(*w, letter);
  ASSERT_TRUE(b) << "no button " << letter << " in " << w->title();
  b->click();
}

std::shared_ptr<gui::Menu> infoMenu() {
  auto root = ROOTWINDOW();
  if (!root) return nullptr;
  auto bar = gui::MenuBar::of(*root);
  if (!bar || bar->numItems() < 1) return nullptr;
  return bar->getItem(1)->submenu;
}

bool selectItem(const std::string& caption) {
  auto m = infoMenu();
  if (!m) return false;
  for (int i = 1; i <= m->numItems(); ++i)
    if (m->getItem(i)->caption == caption) return m->selectItem(i);
  return false;
}

bool started() { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); }

void postQuit() { gui::postEvent(rt::currentTask(), gui::Event{gui::ev::Quit, {}, {}, nullptr}); }

class StartupTest : public testing::ShellTest {
 protected:
  // Functions the tests stand in for; the program's own ones come back after each test.
  static constexpr const char* kStandIns[] = {"MENUKIEG", "ONLSZLADAT", "OnlSzlaTask", "MDOPROC", "OsFeladEll",
                                              "PRINTSCREEN"};
  std::vector<rt::FunctionInfo> kept_;
  void SetUp() override {
    ShellTest::SetUp();
    dir_ = fs::temp_directory_path() / ("vab_start_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    rt::setTaskDataDir(dir_.string());
    access_detail::resetForTests();
    ::setenv("HCIM", "T1", 1);
    detail::resetIdentity();
    for (const char* f : kStandIns)
      if (const rt::FunctionInfo* info = rt::findFunction(f)) kept_.push_back(*info);
  }
  void TearDown() override {
    for (const char* f : kStandIns) rt::unregisterFunction(f);
    for (const rt::FunctionInfo& f : kept_) rt::registerFunction(f);
    zt::rights_detail::logOut();
    ::unsetenv("HCIM");
    rt::clock::setFixed(std::nullopt);
    gui::setHotKey(-40, Value());
    hotkeys_detail::reset();
    rt::setTaskDataDir("");
    access_detail::resetForTests();
    ShellTest::TearDown();
    fs::remove_all(dir_);
  }
  void touch(const std::string& name, const std::string& text = "x") { rt::writeFileAtomic((dir_ / name).string(), text); }
  // The rights table, with one user (code 1, password "titok") at `level` when level > 0.
  void makeRights(int level) {
    const db::CatalogueTable* ct = db::Catalogue::builtin().table("ILLETEK");
    std::vector<table::FieldDef> fields;
    for (const auto& f : ct->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    const std::string path = (dir_ / "ILLETEK.DBF").string();
    table::createTable(path, fields);
    if (level <= 0) return;
    const int n = table::workAreas().use(testing::openSpec(path));
    table::WorkArea* w = table::workAreas().area(n);
    w->append();
    w->fieldPut("FKOD", Value(1));
    w->fieldPut("FNEV", Value("Admin"));
    w->fieldPut("FSZINT", Value(level));
    w->fieldPut("FROGZKOD", Value(4));
    w->fieldPut("FJELSZO", Value(zt::passwordHash("titok")));
    w->commit();
    table::workAreas().close(n);
  }

  // Runs MAIN while the steps run one after another from the event loop, each when it is ready.
  int runMain(std::vector<Step> steps, const std::string& site = {}, const std::string& lang = {}) {
    size_t next = 0;
    bool stuck = false;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (programEnding()) return;
      // A step acts once the program reads: the start-up lets through what came before.
      if (next < steps.size() && gui::test::readsInput(rt::currentTask()) && steps[next].ready()) {
        Step s = steps[next++];
        s.act();
        return;
      }
      if (clock.elapsed() > 20000) {
        stuck = true;
        for (auto& w : gui::Window::windowsOf(rt::currentTask()))
          if (w != ROOTWINDOW()) w->destroy();
        endProgram(99);
        gui::postEvent(rt::currentTask(), gui::Event{gui::ev::User, {}, {}, nullptr});
      }
    });
    timer.start();
    const int code = MAIN(site, lang);
    timer.stop();
    EXPECT_FALSE(stuck) << "stuck before: " << (next < steps.size() ? steps[next].what : "the end");
    EXPECT_EQ(next, steps.size());
    return code;
  }
  fs::path dir_;
};

TEST_F(StartupTest, LanguageFromTheMarkerAndTheProgramFile) {
  struct Case {
    const char* marker;
    const char* file;
    int code;
    const char* kod;
  } cases[] = {
      {"", "VAB", 1, ""},           {"DE", "VAB", 2, "D"},      {"NEMET", "VAB", 2, "D"},
      {".F.", "VAB", 2, "D"},       {"EN", "VAB", 3, "E"},      {"ANGOL", "VAB", 3, "E"},
      {"de", "VAB", 1, ""},         {"", "PROG_E.EXE", 3, "E"}, {"E", "PROG_D.EXE", 3, "E"},
      {"", "prog_d.exe", 2, "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marker) + " " + c.file);
    const LanguageChoice l = chooseLanguage(c.marker, c.file);
    EXPECT_EQ(l.code, c.code);
    EXPECT_EQ(l.hun, c.code == 1);
    EXPECT_EQ(l.nyelvKod, c.kod);
  }
  EXPECT_EQ(shortFirmName("ALFA BETA GAMMA DELTA EPSZILON KFT"), "ALFA KFT");
  EXPECT_EQ(shortFirmName(std::string(35, 'X')), std::string(35, 'X'));
  EXPECT_EQ(shortFirmName("ABCDEFGHIJKLMNOPQRSTUVWXYZ ABC"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABC");
  EXPECT_EQ(shortFirmName("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP ÉS TÁRSA KFT"), "ÁRVÍZTŰRŐ KFT");
}

TEST_F(StartupTest, QuitFromTheMenuAsksAndEndsWithTablesClosed) {
  int exitRuns = 0;
  auto worker = std::make_shared<ThreadR>();
  bool workerOpened = false;
  std::vector<Step> steps = {
      {"the root window", started,
       [&] {
         // The firm at work follows the program's name; no user logs in without a rights table.
         EXPECT_EQ(ROOTWINDOW()->title(), " KERESKEDELMI RENDSZER Win 1.3 (2019.06.28) 1.91 - Demo Kft.");
         ASSERT_TRUE(infoMenu());
         EXPECT_EQ(infoMenu()->title(), "~Információ");
         EXPECT_EQ(rt::publics::get("R_Nyelv").numberOr(0), 1);
         EXPECT_FALSE(rt::publics::exists("cNyelvKod"));
         EXPECT_EQ(rt::publics::get("TelepSzam").numberOr(0), 1);
         EXPECT_EQ(rt::publics::get("nIllKulcs").numberOr(0), 9);
         EXPECT_TRUE(rt::publics::get("lVerzValt").logicalOr(false));
         rt::publics::set("bExitProc", Value(rt::CodeBlock::fromFunction([&](rt::Args) {
           ++exitRuns;
           return Value();
         })));
         // A table of the main thread and one of a function thread, open at the quit.
         table::workAreas().use(testing::openSpec((dir_ / "PARTNER.DBF").string()));
         rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(worker))}));
         worker->start([&] {
           table::workAreas().use(testing::openSpec((dir_ / "RAKTAR.DBF").string()));
           workerOpened = true;
           gui::waitUntil([] { return false; });
         });
         EXPECT_TRUE(selectItem("~Kilépés"));
       }},
      {"the question", [] { return windowTitled("Kilép") != nullptr; },
       [&] {
         auto w = windowTitled("Kilép");
         EXPECT_NE(allTexts(*w).find("Valóban ki akar lépni ?"), std::string::npos);
         press(w, "N");
       }},
      {"declined", [] { return windowTitled("Kilép") == nullptr; },
       [&] {
         EXPECT_FALSE(programEnding());
         EXPECT_EQ(exitRuns, 0);
         EXPECT_TRUE(workerOpened);
         EXPECT_TRUE(selectItem("~Kilépés"));
       }},
      {"asked again", [] { return windowTitled("Kilép") != nullptr; }, [] { press(windowTitled("Kilép"), "I"); }},
  };
  EXPECT_EQ(runMain(steps), 0);
  EXPECT_EQ(exitRuns, 1);
  EXPECT_TRUE(table::workAreas().usedAreas().empty());
  {
    rt::TaskScope scope(*worker->task());
    EXPECT_TRUE(table::workAreas().usedAreas().empty());
  }
  EXPECT_EQ(ROOTWINDOW(), nullptr);
  std::string version;
  ASSERT_TRUE(rt::readFile((dir_ / "VAB.VER").string(), version));
  EXPECT_EQ(version, "Win 1.3 (2019.06.28) 1.91");

  // The next start finds the version stored.
  bool changed = true;
  EXPECT_EQ(runMain({{"started", started,
                      [&] {
                        changed = rt::publics::get("lVerzValt").logicalOr(true);
                        postQuit();
                      }}}),
            0);
  EXPECT_FALSE(changed);
}

TEST_F(StartupTest, EnglishSiteThreeAndTheQuitEventWithoutQuestion) {
  std::string title, menu;
  double site = 0;
  EXPECT_EQ(runMain({{"started", started,
                      [&] {
                        title = ROOTWINDOW()->title();
                        menu = infoMenu()->title();
                        site = rt::publics::get("TelepSzam").numberOr(0);
                        EXPECT_EQ(rt::publics::get("cNyelvKod").stringOr(""), "E");
                        postQuit();
                      }}},
                    "3", "E"),
            0);
  EXPECT_EQ(title.rfind(" COMMERCE SYSTEM Win 1.3 (2019.06.28) 1.91", 0), 0u) << title;
  EXPECT_EQ(menu, "~Information");
  EXPECT_EQ(site, 3);
  for (const char* bad : {"0", "X"}) {
    EXPECT_EQ(runMain({{"started", started, [&] {
                          site = rt::publics::get("TelepSzam").numberOr(0);
                          postQuit();
                        }}},
                      bad),
              0);
    EXPECT_EQ(site, 1) << bad;
  }
}

TEST_F(StartupTest, OpenFunctionsAreListedAndTheLogWrittenOnEveryAnswer) {
  auto fn = std::make_shared<ThreadR>();
  fn->cargo = Value::array({Value("SZLA"), Value("~Számlázás")});
  std::string shown;
  std::vector<Step> steps = {
      {"started", started,
       [&] {
         fn->oLastWin = Value(rt::ObjectPtr(ROOTWINDOW()));
         rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(fn))}));
         rt::publics::set("cFileNaplo", Value("12:00:00 PARTNER"));
         ::setenv("HCIM", "PC07", 1);
         postQuit();
       }},
      {"asked though the quit event", [] { return windowTitled("Kilép") != nullptr; },
       [&] {
         auto w = windowTitled("Kilép");
         shown = allTexts(*w);
         press(w, "N");
       }},
      {"declined", [] { return windowTitled("Kilép") == nullptr; },
       [&] {
         // The function closed its window; with LOADER.TXT the menu item asks no more.
         fn->oLastWin = Value();
         touch("LOADER.TXT");
         ::setenv("HCIM", "", 1);
         ::unsetenv("HCIM");
         touch("SINGLE.USR");
         detail::resetIdentity();
         EXPECT_TRUE(selectItem("~Kilépés"));
       }},
  };
  EXPECT_EQ(runMain(steps), 0);
  EXPECT_NE(shown.find("Számlázás"), std::string::npos);
  EXPECT_EQ(shown.find("~"), std::string::npos);
  EXPECT_NE(shown.find("funkció(k) még aktív(ak) !"), std::string::npos);
  EXPECT_NE(shown.find("Valóban ki akar lépni ?"), std::string::npos);
  std::string log;
  EXPECT_TRUE(rt::readFile((dir_ / "F_N_PC07.TXT").string(), log));
  EXPECT_EQ(log, "12:00:00 PARTNER");
  EXPECT_TRUE(rt::readFile((dir_ / "F_N_MENT.TXT").string(), log));
}

TEST_F(StartupTest, NoQuitFlagRefusesAndWritesNothing) {
  int exitRuns = 0;
  std::vector<Step> steps = {
      {"started", started,
       [&] {
         rt::publics::set("NO_X", Value(true));
         rt::publics::set("cFileNaplo", Value("log"));
         rt::publics::set("bExitProc", Value(rt::CodeBlock::fromFunction([&](rt::Args) {
           ++exitRuns;
           return Value();
         })));
         EXPECT_TRUE(selectItem("~Kilépés"));
       }},
      {"the refusal", [] { return windowWithText("a program működését leállítani !") != nullptr; },
       [&] {
         EXPECT_EQ(windowTitled("Kilép"), nullptr);
         press(windowWithText("a program működését leállítani !"), "O");
       }},
      {"still running", [] { return windowWithText("leállítani") == nullptr; },
       [&] {
         EXPECT_FALSE(programEnding());
         EXPECT_FALSE(fs::exists(dir_ / "F_N_T1.TXT"));
         EXPECT_EQ(exitRuns, 0);
         SET_NO_X(Value(false));
         postQuit();
       }},
  };
  EXPECT_EQ(runMain(steps), 0);
  EXPECT_EQ(exitRuns, 1);
  EXPECT_TRUE(fs::exists(dir_ / "F_N_T1.TXT"));
}

TEST_F(StartupTest, LargeProgramFontAsksWithTheProgramsOwnBox) {
  touch("FONTT1.TXT", "16.Arial");
  struct Case {
    const char* lang;
    const char* no;
    const char* yes;
  } cases[] = {{"", "N", "I"}, {"D", "N", "J"}, {"E", "N", "Y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    auto box = [] { return windowWithText("Valóban ki akar lépni ?") ? windowWithText("Valóban ki akar lépni ?")
                                                                      : windowWithText("Wirklich beenden ?")
                                                                            ? windowWithText("Wirklich beenden ?")
                                                                            : windowWithText("Really quit ?"); };
    std::vector<Step> steps = {
        {"started", started,
         [] {
           EXPECT_EQ(rt::publics::get("cZTFont").stringOr(""), "16.Arial");
           EXPECT_TRUE(selectItem(rt::publics::get("R_Nyelv").numberOr(1) == 1   ? "~Kilépés"
                                  : rt::publics::get("R_Nyelv").numberOr(1) == 2 ? "~Beenden"
                                                                                 : "~Quit"));
         }},
        {"the question", [&] { return box() != nullptr; },
         [&] {
           EXPECT_EQ(windowTitled("Kilép"), nullptr);
           press(box(), c.no);
         }},
        {"declined", [&] { return box() == nullptr; },
         [&] {
           EXPECT_FALSE(programEnding());
           EXPECT_TRUE(selectItem(rt::publics::get("R_Nyelv").numberOr(1) == 1   ? "~Kilépés"
                                  : rt::publics::get("R_Nyelv").numberOr(1) == 2 ? "~Beenden"
                                                                                 : "~Quit"));
         }},
        {"asked again", [&] { return box() != nullptr; }, [&] { press(box(), c.yes); }},
    };
    EXPECT_EQ(runMain(steps, "", c.lang), 0);
  }
}

TEST_F(StartupTest, SplashWindowAndProgressLine) {
  APPSYS();
  auto splash = splashWindow();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->title(), "LOAD");
  EXPECT_EQ(splash->size().width, 408);  // "KERESKEDELMI RENDSZER": 21 characters
  EXPECT_EQ(splash->size().height, 200);
  const auto texts = gui::test::texts(*splash);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Fő modul betöltés"), texts.end());
  STARTDISP("Adatállományok ellenőrzése");
  EXPECT_EQ(gui::test::texts(*splash).back(), "Adatállományok ellenőrzése");
  // By name: the window itself while it lives; .F. ends it.
  const Value byName = rt::callFunction("SPLASHWINDOW");
  ASSERT_TRUE(byName.isObject());
  EXPECT_EQ(byName.asObject().get(), static_cast<rt::Object*>(splash.get()));
  EXPECT_TRUE(rt::callFunction("SPLASHWINDOW", {Value(false)}).isNil());
  EXPECT_TRUE(splash->destroyed());
  EXPECT_TRUE(rt::callFunction("SPLASHWINDOW").isNil());
  STARTDISP("x");  // nothing left to show it on
  EXPECT_EQ(splashWindow(), nullptr);
  touch("SPLSHNEM.TXT");
  APPSYS();
  EXPECT_EQ(splashWindow(), nullptr);
}

// The maker's card from the information menu: this program's own name and version on a station
// that sets nothing, the station's settings once it sets them (read at each opening).
TEST_F(StartupTest, CompanyWindowFromTheMenu) {
  static const char* const kSettings[] = {"VAB_MAKER_NAME", "VAB_MAKER_FORM", "VAB_MAKER_ADDRESS", "VAB_MAKER_PHONES",
                                          "VAB_MAKER_WEB_MAIL"};
  struct Kept {
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    ~Kept() {
      for (const auto& [name, v] : values)
        if (v) ::setenv(name.c_str(), v->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
  } kept;
  for (const char* name : kSettings) {
    const char* v = std::getenv(name);
    kept.values.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(name);
  }
  int screenPrints = 0;
  rt::registerFunction("PRINTSCREEN", [&](rt::Args) {
    ++screenPrints;
    return Value();
  }, 0, 2);
  std::string own, set;
  std::vector<Step> steps = {
      {"started", started, [] { EXPECT_TRUE(selectItem("~Cég adatok")); }},
      {"the window", [] { return windowTitled("Céginfo") != nullptr; },
       [&] {
         const Value spec = GETABLAK();
         EXPECT_EQ(spec.asArray()->at(1).numberOr(0), 5);
         EXPECT_EQ(spec.asArray()->at(3).numberOr(0), 16);  // rows 5 to 15, one added by the stack
         own = allTexts(*windowTitled("Céginfo"));
         gui::postKey(windowTitled("Céginfo"), 16);  // Ctrl+P prints the screen and keeps the window
       }},
      {"after Ctrl+P", [ticks = 0]() mutable { return ++ticks > 10; },
       [] {
         ASSERT_TRUE(windowTitled("Céginfo"));
         gui::postKey(windowTitled("Céginfo"), gui::key::Esc);
       }},
      {"closed", [] { return windowTitled("Céginfo") == nullptr; },
       [] {
         ::setenv("VAB_MAKER_NAME", "  Minta Szoftver Kft.  ", 1);
         ::setenv("VAB_MAKER_FORM", "Korlátolt felelősségű társaság", 1);
         ::setenv("VAB_MAKER_ADDRESS", "1111 Budapest, Minta u. 1.", 1);
         ::setenv("VAB_MAKER_PHONES", "Tel.: +36 1 000 0000", 1);
         ::setenv("VAB_MAKER_WEB_MAIL", "www.minta.example  info@minta.example", 1);
         EXPECT_TRUE(selectItem("~Cég adatok"));
       }},
      {"the window again", [] { return windowTitled("Céginfo") != nullptr; },
       [&] {
         set = allTexts(*windowTitled("Céginfo"));
         gui::postKey(windowTitled("Céginfo"), gui::key::PgDn);
       }},
      {"closed again", [] { return windowTitled("Céginfo") == nullptr; }, [] { postQuit(); }},
  };
  EXPECT_EQ(runMain(steps), 0);
  EXPECT_EQ(screenPrints, 1);
  // Each card line a text of its own, in card order.
  const auto lines = [](const std::string& texts, const std::vector<std::string>& want) {
    size_t at = 0;
    for (const std::string& line : want) {
      const size_t found = texts.find("\n" + line + "\n", at == 0 ? 0 : at - 1);
      if (found == std::string::npos) return ::testing::AssertionFailure() << "no line \"" << line << "\" in order:\n" << texts;
      at = found + line.size() + 2;
    }
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(lines("\n" + own, {"vab", "Kereskedelmi rendszer", std::string("Változat: ") + VAB_TEST_VERSION}));
  EXPECT_TRUE(lines("\n" + set, {"Minta Szoftver Kft.", "Korlátolt felelősségű társaság", "1111 Budapest, Minta u. 1.",
                                  "Tel.: +36 1 000 0000", "www.minta.example  info@minta.example"}));
  EXPECT_EQ(set.find("Változat"), std::string::npos) << set;
}

TEST_F(StartupTest, FirmNameAndSiteNameFromTheSiteTable) {
  std::vector<Step> steps = {
      {"started", started,
       [] {
         EXPECT_EQ(rt::publics::get("TelepSzam").numberOr(0), 1);
         EXPECT_EQ(rt::publics::get("KFTNEV").stringOr("").rfind("Demo Kft.", 0), 0u)
             << rt::publics::get("KFTNEV").stringOr("(not a text)");
         EXPECT_EQ(rt::publics::get("Felhnev").stringOr(""), "Demo Kft.");
         postQuit();
       }},
  };
  EXPECT_EQ(runMain(steps), 0);
}

// Without its site table the program cannot know its firm: the start-up stops after the box.
TEST_F(StartupTest, AnUnopenableSiteTableStopsTheStartUp) {
  for (const auto& e : fs::directory_iterator(dir_))
    if (QString::fromStdString(e.path().filename().string()).toUpper().startsWith("TPHELY.")) fs::remove(e.path());
  std::string said;
  std::vector<Step> steps = {
      {"the access layer's box", [] { return windowTitled("Tranzakció hiba") != nullptr; },
       [&] {
         auto box = windowTitled("Tranzakció hiba");
         said = allTexts(*box);
         auto buttons = gui::test::controls(*box, gui::ControlKind::PushButton);
         ASSERT_FALSE(buttons.empty());
         std::static_pointer_cast<gui::PushButton>(buttons.front())->click();
       }},
  };
  EXPECT_EQ(runMain(steps), 1);
  EXPECT_NE(said.find("TPHELY"), std::string::npos) << said;
  EXPECT_FALSE(windowTitled("Tranzakció hiba"));
  // The data dictionary did not run: no table of it is described.
  EXPECT_FALSE(rt::publics::exists("partner"));
}

TEST_F(StartupTest, HotKeyF11RunsAndTheKeyReachesItsTarget) {
  int hot = 0, reached = 0;
  std::vector<Step> steps = {
      {"started", started,
       [&] {
         rt::callFunction("SETKEY_R", {Value(-40), Value(rt::CodeBlock::fromFunction([&](rt::Args) {
                                          ++hot;
                                          return Value();
                                        }))});
         auto root = ROOTWINDOW();
         root->keyboardBlock = Value(rt::CodeBlock::fromFunction([&](rt::Args a) {
           if (a[1].numberOr(0) == gui::key::fn(11)) ++reached;
           return Value();
         }));
         gui::postKey(root, gui::key::fn(11));
       }},
      {"the key handled", [&] { return hot > 0 && reached > 0; }, [] { postQuit(); }},
  };
  EXPECT_EQ(runMain(steps), 0);
  EXPECT_EQ(hot, 1);
  EXPECT_EQ(reached, 1);
}

TEST_F(StartupTest, DatedStepsBackgroundTaskAndRights) {
  int menuRows = 0, started_ = 0, checks = 0;
  rt::registerFunction("MENUKIEG", [&](rt::Args) { ++menuRows; return Value(); }, 0, 0);
  rt::registerFunction("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); }, 0, 0);
  rt::registerFunction("OnlSzlaTask", [](rt::Args) { return Value(); }, 0, 0);
  rt::registerFunction("MDOPROC", [&](rt::Args a) {
    EXPECT_EQ(a[1].stringOr(""), "OnlSzlaTask()");
    ++started_;
    return Value();
  }, 0, 5);
  rt::registerFunction("OsFeladEll", [&](rt::Args a) {
    EXPECT_TRUE(a[1].logicalOr(false));
    ++checks;
    return Value();
  }, 0, 1);
  auto quitAtOnce = [] { return std::vector<Step>{{"started", started, [] { postQuit(); }}}; };

  rt::clock::setFixedLocal(2018, 8, 30, 10);
  EXPECT_EQ(runMain(quitAtOnce()), 0);
  EXPECT_EQ(menuRows, 1);
  EXPECT_EQ(started_, 1);
  EXPECT_EQ(checks, 1);  // the exit block ran once, at the end

  // A new run of the program: nothing of the first one's variables is left.
  rt::publics::clearAll();
  rt::clock::setFixedLocal(2018, 8, 31, 10);
  touch("OSTSTOP.TXT");
  makeRights(0);
  double level = 0, rogz = -1;
  bool exitBlock = true;
  EXPECT_EQ(runMain({{"started", started,
                      [&] {
                        level = rt::publics::get("nIllKulcs").numberOr(0);
                        rogz = rt::publics::get("nRogz").numberOr(-1);
                        exitBlock = rt::publics::exists("bExitProc");
                        postQuit();
                      }}}),
            0);
  EXPECT_EQ(menuRows, 1);
  EXPECT_EQ(started_, 1);
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(exitBlock);
  // A rights table without users: a single-user installation with every right, no log-in.
  EXPECT_EQ(level, 9);
  EXPECT_EQ(rogz, 0);
}

// Records appended to a table file of the data directory, each a list of field values.
void appendTo(const fs::path& file, const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
  const int n = table::workAreas().use(testing::openSpec(file.string()));
  table::WorkArea* w = table::workAreas().area(n);
  for (const auto& row : rows) {
    w->append();
    for (const auto& [field, value] : row) w->fieldPut(field, value);
    w->commit();
  }
  table::workAreas().close(n);
}

std::vector<std::string> columnOf(const fs::path& file, const char* field) {
  std::vector<std::string> out;
  const int n = table::workAreas().use(testing::openSpec(file.string()));
  table::WorkArea* w = table::workAreas().area(n);
  for (w->goTop(); !w->eof(); w->skip()) out.emplace_back(rt::rtrim(w->fieldGet(field).stringOr("")));
  table::workAreas().close(n);
  return out;
}

// The start-up converts the article table's 25 % codes once from 2012 on; a second start finds
// the conversion done and leaves codes written since.
TEST_F(StartupTest, VatConversionAtTheFirstStartOnly) {
  ASSERT_TRUE(rt::functionExists("CIKK201227"));
  fs::remove(dir_ / "AGAFAOK3.TXT");
  appendTo(dir_ / "FADO.DBF", {{{"FAKOD", Value("25")}, {"FASZAZ", Value(25.0, 2)}, {"FAKIFOK", Value("467")}}});
  appendTo(dir_ / "AGTOR.DBF", {{{"ASZAM", Value("A1")}, {"AAFA", Value("25")}}, {{"ASZAM", Value("A2")}, {"AAFA", Value("18")}}});
  auto quitAtOnce = [] { return std::vector<Step>{{"started", started, [] { postQuit(); }}}; };
  // Before 2012 the start leaves the codes.
  rt::clock::setFixedLocal(2011, 12, 31, 10);
  EXPECT_EQ(runMain(quitAtOnce()), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AGAFAOK3.TXT"));
  EXPECT_EQ(columnOf(dir_ / "AGTOR.DBF", "AAFA"), (std::vector<std::string>{"25", "18"}));

  rt::publics::clearAll();
  rt::clock::setFixedLocal(2012, 1, 2, 10);
  EXPECT_EQ(runMain(quitAtOnce()), 0);
  EXPECT_TRUE(fs::exists(dir_ / "AGAFAOK3.TXT"));
  EXPECT_EQ(columnOf(dir_ / "AGTOR.DBF", "AAFA"), (std::vector<std::string>{"27", "18"}));
  EXPECT_EQ(columnOf(dir_ / "AGTOR25.DBF", "AAFA"), (std::vector<std::string>{"25", "18"}));
  EXPECT_EQ(columnOf(dir_ / "FADO.DBF", "FAKOD"), (std::vector<std::string>{"25", "27"}));

  // The next start: done already.
  appendTo(dir_ / "AGTOR.DBF", {{{"ASZAM", Value("A3")}, {"AAFA", Value("25")}}});
  rt::publics::clearAll();
  rt::clock::setFixedLocal(2012, 1, 3, 10);
  EXPECT_EQ(runMain(quitAtOnce()), 0);
  EXPECT_EQ(columnOf(dir_ / "AGTOR.DBF", "AAFA"), (std::vector<std::string>{"27", "18", "25"}));
  EXPECT_EQ(columnOf(dir_ / "FADO.DBF", "FAKOD"), (std::vector<std::string>{"25", "27"}));
}

// The log-in window's two entries typed and confirmed.
void typeLogIn(const std::string& code, const std::string& password) {
  auto w = windowTitled("Belépés");
  ASSERT_TRUE(w);
  auto fields = gui::test::controls(*w, gui::ControlKind::EntryField);
  ASSERT_EQ(fields.size(), 2u);
  gui::test::sendKeys(fields[0], code);
  gui::test::sendKey(fields[0], gui::key::Enter);
  gui::test::sendKeys(fields[1], password);
  gui::test::sendKey(fields[1], gui::key::Enter);
}

// The processing menu's item under "Rendszer".
bool selectSystemItem(const std::string& caption) {
  auto root = ROOTWINDOW();
  auto bar = root ? gui::MenuBar::of(*root) : nullptr;
  if (!bar) return false;
  auto plain = [](std::string c) {
    std::erase(c, '~');
    return std::string(rt::alltrim(c));
  };
  for (int i = 1; i <= bar->numItems(); ++i) {
    auto m = bar->getItem(i)->submenu;
    if (!m || plain(m->title()) != "Feldolgozások") continue;
    for (int j = 1; j <= m->numItems(); ++j) {
      auto sub = m->getItem(j)->submenu;
      if (!sub || (plain(m->getItem(j)->caption) != "Rendszer" && plain(sub->title()) != "Rendszer")) continue;
      for (int k = 1; k <= sub->numItems(); ++k)
        if (plain(sub->getItem(k)->caption) == caption) return sub->selectItem(k);
    }
  }
  return false;
}

std::shared_ptr<THREAD_R> threadWithWindow(const std::string& title) {
  const Value reg = rt::publics::get("aThread");
  if (!reg.isArray()) return nullptr;
  for (const Value& v : reg.asArray()->items) {
    auto t = std::dynamic_pointer_cast<THREAD_R>(v.isObject() ? v.asObject() : nullptr);
    if (!t || !t->task()) continue;
    for (auto& w : gui::Window::windowsOf(*t->task()))
      if (w->isVisible() && w->title() == title) return t;
  }
  return nullptr;
}

TEST_F(StartupTest, UsersInTheRightsTableLogInAndTheAdministratorReachesTheUsers) {
  makeRights(9);
  std::shared_ptr<THREAD_R> job;
  std::vector<Step> steps = {
      {"the log-in", [] { return windowTitled("Belépés") != nullptr; }, [] { typeLogIn("1", "rossz"); }},
      {"refused", [] { return windowWithText("Hibás felhasználó kód vagy jelszó") != nullptr; },
       [] {
         EXPECT_EQ(rt::publics::get("nIllKulcs").numberOr(0), 1);
         press(windowWithText("Hibás felhasználó kód vagy jelszó"), "O");
       }},
      {"asked again", [] { return windowTitled("Belépés") != nullptr && !windowWithText("Hibás"); },
       [] { typeLogIn("1", "titok"); }},
      {"started", started,
       [] {
         EXPECT_EQ(rt::publics::get("nIllKulcs").numberOr(0), 9);
         EXPECT_EQ(rt::publics::get("nRogz").numberOr(0), 4);
         EXPECT_EQ(ROOTWINDOW()->title(), " KERESKEDELMI RENDSZER Win 1.3 (2019.06.28) 1.91 - Demo Kft. - Admin");
         // The finance set-up's own log-in finds the user logged in.
         EXPECT_EQ(rt::callFunction("ILLETEKBE", {Value(), Value()}).numberOr(0), 9);
         EXPECT_TRUE(selectSystemItem("Felhasználó felvétele"));
       }},
      {"the new-user form", [&] { return (job = threadWithWindow("Új felhasználó")) != nullptr; },
       [&] { gui::test::sendKey(*job, gui::key::Esc); }},
      {"left", [&] { return !job->running(); }, [] { postQuit(); }},
  };
  EXPECT_EQ(runMain(steps), 0);
}

TEST_F(StartupTest, ALeftLogInOrAnUnreadableRightsTableEndsTheProgram) {
  makeRights(9);
  EXPECT_EQ(runMain({{"the log-in", [] { return windowTitled("Belépés") != nullptr; },
                      [] { gui::postKey(windowTitled("Belépés"), gui::key::Esc); }}}),
            1);
  EXPECT_NE(rt::publics::get("nIllKulcs").numberOr(0), 9);

  // Three wrong passwords.
  rt::publics::clearAll();
  std::vector<Step> wrong;
  for (int i = 0; i < 3; ++i) {
    wrong.push_back({"the log-in", [] { return windowTitled("Belépés") != nullptr; }, [] { typeLogIn("1", "rossz"); }});
    wrong.push_back({"refused", [] { return windowWithText("Hibás felhasználó kód vagy jelszó") != nullptr; },
                     [] { press(windowWithText("Hibás felhasználó kód vagy jelszó"), "O"); }});
  }
  EXPECT_EQ(runMain(wrong), 1);

  // A rights table held by another station is told and gives no level.
  rt::publics::clearAll();
  table::OpenSpec held = testing::openSpec((dir_ / "ILLETEK.DBF").string());
  held.shared = false;
  held.alias = "HELD";
  const int heldArea = table::workAreas().use(held, table::workAreas().freeArea());
  ASSERT_GT(heldArea, 0);
  EXPECT_EQ(runMain({{"the message", [] { return windowWithText("nem nyitható meg") != nullptr; },
                      [] { press(windowWithText("nem nyitható meg"), "O"); }}}),
            1);
  EXPECT_NE(rt::publics::get("nIllKulcs").numberOr(0), 9);
  table::workAreas().close(heldArea);

  // A damaged rights table is told and gives no level.
  rt::publics::clearAll();
  touch("ILLETEK.DBF", "not a table");
  EXPECT_EQ(runMain({{"the message", [] { return windowWithText("nem nyitható meg") != nullptr; },
                      [] { press(windowWithText("nem nyitható meg"), "O"); }}}),
            1);
  EXPECT_NE(rt::publics::get("nIllKulcs").numberOr(0), 9);
}

TEST_F(StartupTest, VersionFile) {
  const std::string v = VERZIO();
  struct Case {
    const char* what;
    std::optional<std::string> content;
    bool changed;
  } cases[] = {
      {"none", std::nullopt, true},
      {"same", v, false},
      {"same with a line end", v + "\r\n", false},
      {"older", std::string("Win 1.3 (2018.01.10) 1.80"), true},
      {"empty", std::string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "VAB.VER");
    if (c.content) touch("VAB.VER", *c.content);
    EXPECT_EQ(VERZVALT(v), c.changed);
  }
  ASSERT_TRUE(VERZSAV(v));
  std::string back;
  ASSERT_TRUE(rt::readFile((dir_ / "VAB.VER").string(), back));
  EXPECT_EQ(back, v);
  EXPECT_EQ(FELDNEV(), " KERESKEDELMI RENDSZER ");
  EXPECT_EQ(FELDNEV(0), " KERESKEDELMI RENDSZER ");
  EXPECT_EQ(FELDNEV(2), " HANDELSSYSTEM ");
  EXPECT_EQ(PROGNEV(), "VAB");
}

// Qt's own dialogs and buttons follow the interface language the program chose.
TEST(QtTranslation, QtsOwnTextsSpeakTheInterfaceLanguage) {
  gui::test::app();
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(); };
  if (!useQtTranslation(1)) GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
  EXPECT_EQ(cancel(), "Mégse");
  ASSERT_TRUE(useQtTranslation(2));
  EXPECT_EQ(cancel(), "Abbrechen");
  EXPECT_FALSE(useQtTranslation(3));
  EXPECT_EQ(cancel(), "Cancel");
}

}  // namespace
}  // namespace vab
