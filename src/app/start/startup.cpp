#include "app/start/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "app/menu/zt_modules.h"
#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "app/settings/settings.h"
#include "app/start/end_of_run.h"
#include "app/start/program.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/stdboxes.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/errorhandler.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/value_text.h"

namespace vab {
namespace {

using rt::Value;
namespace pub = rt::publics;

std::mutex gSplashMutex;
std::shared_ptr<gui::Window> gSplash;
std::shared_ptr<gui::Static> gProgress;

std::string trimS(std::string_view s) { return std::string(rt::alltrim(s)); }

// The numeric value of a text as VAL() reads it: leading blanks, a sign, digits, a fraction.
double valOf(std::string_view s) {
  const std::string t(rt::alltrim(s));
  return rt::parseNumber(t);
}

bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The runtime's own file test: the main thread's current directory, not the path list.
bool fileHere(const char* name) {
  const std::string path = rt::resolveTaskPath(name);
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return rt::findInDir(dir, name).has_value();
}

bool onPath(const char* name) { return !util::callIfExists("FILEPATH", {Value(name)}).stringOr("").empty(); }

using util::callIfExists;

Value compiledBlock(const char* text) {
  try {
    return rt::macroEval(text);
  } catch (const rt::RuntimeError&) {
    return Value();
  }
}

void bindHotKey(int key, const char* text) {
  Value block = compiledBlock(text);
  if (rt::functionExists("SETKEY_R")) rt::callFunction("SETKEY_R", {Value(key), block});
  else gui::setHotKey(key, block);
}

Value hotKeyBlock(int key) {
  if (rt::functionExists("SETKEY_R")) return rt::callFunction("SETKEY_R", {Value(key)});
  return gui::hotKey(key);
}

void closeAll() { callIfExists("DB_CLOSEALL"); }

rt::Task* gMainTask = nullptr;

}  // namespace

// ---------------------------------------------------------------- small rules

LanguageChoice chooseLanguage(std::string_view marker, std::string_view programFile) {
  LanguageChoice c;
  const std::string m = marker.empty() ? std::string(" ") : std::string(marker);
  const std::string f = rt::upper(std::string(programFile));
  if (beginsWith(m, "D") || beginsWith(m, "N") || beginsWith(m, ".F.") || f.find("_D.") != std::string::npos) {
    c = {2, false, "D"};
  }
  if (beginsWith(m, "A") || beginsWith(m, "E") || f.find("_E.") != std::string::npos) c = {3, false, "E"};
  return c;
}

std::string shortFirmName(const std::string& name) {
  if (rt::utf8Length(name) <= 30) return name;
  const size_t first = name.find(' ');
  if (first == std::string::npos) return name;
  return name.substr(0, first) + name.substr(name.rfind(' '));
}

// ---------------------------------------------------------------- splash and progress

std::shared_ptr<gui::Window> splashWindow() {
  std::lock_guard lock(gSplashMutex);
  return gSplash && !gSplash->destroyed() ? gSplash : nullptr;
}

void destroySplashWindow() {
  std::shared_ptr<gui::Window> w;
  {
    std::lock_guard lock(gSplashMutex);
    w = std::move(gSplash);
    gProgress.reset();
  }
  if (w && !w->destroyed()) w->destroy();
}

void STARTDISP(const std::string& text) {
  std::shared_ptr<gui::Static> line;
  {
    std::lock_guard lock(gSplashMutex);
    if (!gSplash || gSplash->destroyed()) return;
    line = gProgress;
  }
  if (line) line->setCaption(text);
}

void APPSYS() {
  VAB_PROC("APPSYS");
  pub::set("lThreadStart", Value(true));
  pub::set("cZTFont", Value());
  const double dw = APPDESKTOPX(), dh = APPDESKTOPY();
  if (rt::functionExists("FELDNEV") && !fileHere("SPLSHNEM.TXT")) {
    const int lang = R_NYELVM();
    std::string title = rt::callFunction("FELDNEV", {Value(lang)}).stringOr("");
    title = trimS(title);
    double width = 350;
    const size_t len = rt::utf8Length(title);
    if (len > 18) width = std::trunc(350.0 * static_cast<double>(len) / 18);
    auto w = gui::Window::createDialog("LOAD", {(dw - width) / 2, (dh - 200) / 2}, {width, 200});
    if (w->widget()) w->widget()->setWindowFlag(Qt::FramelessWindowHint, true);
    w->setPointer(3);
    w->drawingArea().setPointer(3);
    const std::string face = "Times New Roman CE Bold";
    auto field = [&](gui::Point p, gui::Size s, const std::string& font, const std::string& text) {
      auto st = gui::makeControl<gui::Static>(w->drawingArea(), p, s);
      st->setAlignment(gui::align::Centre | gui::align::VCentre);
      if (!font.empty()) st->setFontCompoundName(font);
      st->setCaption(text);
      return st;
    };
    field({5, 140}, {width - 10, 20}, "15." + face, title);
    field({60, 100}, {width - 120, 20}, "12." + face, txt("betöltése folyik", "wird geladen", "is loading"));
    field({110, 60}, {width - 220, 20}, "12." + face + " Italic", txt("Kis türelmet...", "Bitte warten", "Please wait"));
    auto progress = field({5, 25}, {width - 10, 20}, "", txt("Fő modul betöltés", "Hauptmodul wird geladen", "Loading main modul"));
    w->cargo = Value(rt::ObjectPtr(progress));
    {
      std::lock_guard lock(gSplashMutex);
      gSplash = w;
      gProgress = progress;
    }
    w->show();
    Value caption = callIfExists("BGETSYSTEMMETRICS", {Value(4)});
    TITLEBARY(caption.isNumeric() ? caption : Value(gui::systemMetric(4)));
  }
  // The runtime's locale items and the cancel key have no counterpart here: numbers are shown
  // with "." and "," by the picture functions already, and no key breaks off the program.
  callIfExists("ZTHELPLOAD");
}

void runStartHooks() {
  callIfExists("ERRORSYS");
  callIfExists("DBESYS");
  APPSYS();
}

bool useQtTranslation(int languageCode) {
  static QTranslator* installed = nullptr;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  const char* name = languageCode == 1 ? "qtbase_hu" : languageCode == 2 ? "qtbase_de" : nullptr;
  if (!name || !QCoreApplication::instance()) return false;
  auto* t = new QTranslator;
  if (!t->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  installed = t;
  return true;
}

// ---------------------------------------------------------------- MAIN

void finishStoppedDocuments() {
  // Documents a stopped run left half-written are finished before anyone works on them.
  callIfExists("IRASBEFEJEZ");
  closeAll();
  if (rt::functionExists("FORGBEFEJEZ")) callIfExists("FORGBEFEJEZ");  // and the goods movements' saves
  closeAll();
  // and the incoming supplies' saves and deletes
  if (rt::functionExists("BSZBEFEJEZ")) callIfExists("BSZBEFEJEZ");
  closeAll();
  // and a branch's merge into the central tables
  if (rt::functionExists("DATAIMPBEFEJEZ")) callIfExists("DATAIMPBEFEJEZ");
  closeAll();
}

int MAIN(const std::string& site, const std::string& language) {
  VAB_PROC("MAIN");
  end_detail::reset();
  gMainTask = &rt::currentTask();
  // An error that closes the program down ends it through the same path as a quit.
  setProgramEndHook([](int code) { endProgram(code); });
  try {
    // 1-3: language.
    const LanguageChoice lang = chooseLanguage(rt::isEmpty(Value(language)) ? " " : language, programFileMarkerName());
    pub::set("nTphKod", Value());
    pub::set("R_Nyelv", Value(lang.code));
    pub::set("lHun", Value(lang.hun));
    pub::set("oSession", Value());
    if (!lang.nyelvKod.empty()) pub::set("cNyelvKod", Value(lang.nyelvKod));
    else pub::release("cNyelvKod");
    static const char* const yes[] = {"~Igen", "~Ja", "~Yes"};
    static const char* const no[] = {"~Nem", "~Nein", "~No"};
    static const char* const cancel[] = {"~Mégse", "~Abbrechen", "~Cancel"};
    gui::setStandardButtonCaptions(yes[lang.code - 1], no[lang.code - 1], "~OK", cancel[lang.code - 1]);
    useQtTranslation(lang.code);
    // 4-6: program-wide variables.
    STARTDISP(txt("Belső változók létrehozása", "Erschaffen innere Variablen", "Creating internal variables"));
    pub::set("TelepSzam", Value());
    pub::set("nFokszLen", Value(9));
    if (!trimS(site).empty() && valOf(site) > 0) pub::set("TelepSzam", Value(site));
    pub::set("aMenuHelp", Value::array());
    pub::set("nIllKulcs", Value(1));
    pub::set("SMPBizKell", Value());
    pub::set("lVerzValt", Value(false));
    pub::set("nRogz", Value(0));
    pub::set("lEv2000", Value());
    pub::set("lEv2000Konv", Value(false));
    pub::set("SMPtarGep", Value(false));
    pub::set("SMPKeret", Value(true));
    pub::set("SMPLSzov", Value());
    pub::set("nMennyLimit", Value(0));
    // 7-9.
    pub::set("lVerzValt", Value(VERZVALT(VERZIO())));
    callIfExists("HELPSET", {Value(true), Value(0), Value(0)});
    pub::set("bLevelSzin", Value::array({Value("{|x|if(aArray[n,nTo],{5,6},{3,4})}")}));
    // 10-11: root window, user settings.
    ROOTDIALOGGEN(Value(905), Value(FELDNEV(lang.code) + VERZIO()));
    SMGEN();
    // 12-15: own site and user firm.
    pub::set("KFTNEV", Value());
    pub::set("TelepNev", Value());
    pub::set("lElszAr", Value(true));
    const bool siteTable = rt::functionExists("FILESTPH");
    if (siteTable) {
      // Without the site table neither the firm nor the width of site numbers can be known: the
      // access layer has said why it cannot be opened, and the start-up goes no further.
      if (!callIfExists("FILESTPH").logicalOr(false) || !callIfExists("DBSELECT", {pub::get("tphely"), Value(false), Value(1)}).logicalOr(false))
        throw ProgramEnd{1};
    }
    if (!pub::get("TelepSzam").isString()) pub::set("TelepSzam", Value("1"));
    pub::set("TelepSzam", Value::number(valOf(pub::get("TelepSzam").asString())));
    auto lookup = [&](int field) {
      if (!siteTable) return Value();
      return callIfExists("KODKIF", {pub::get("tphely"), pub::get("TelepSzam"), Value(field), Value(false)});
    };
    pub::set("TelepNev", lookup(2));
    pub::set("KFTNEV", lookup(3));
    const Value firm = pub::get("KFTNEV");
    pub::set("Felhnev", Value(shortFirmName(firm.isString() ? trimS(firm.asString()) : std::string())));
    {
      const Value address = lookup(4);
      Value seat = callIfExists("SSZEKHELY", {address});
      if (seat.isNil() && address.isString()) seat = Value(trimS(address.asString()));
      pub::set("FelhSzekh", seat.isNil() ? Value("") : seat);
    }
    if (siteTable) callIfExists("DB_IO", {pub::get("tphely"), Value(5)});
    // 16-19: data dictionary, runtime settings, hot keys.
    STARTDISP(txt("Adatállományok ellenőrzése", "Datenprüfung", "Checking data files"));
    callIfExists("FILES");
    rt::Settings& set = rt::currentTask().settings;
    set.dateFormat = set.century ? "yyyy.mm.dd" : "yy.mm.dd";
    set.epoch = 1920;
    set.deleted = true;
    // The clerk asked for the four-digit years' conversion now: it runs and ends the program.
    if (pub::get("lEv2000Konv").logicalOr(false)) {
      callIfExists("KONV2000", {Value(true)});
      if (programEnding()) throw ProgramEnd{endExitCode()};
    }
    bindHotKey(-7, "{|aWin,aDB|OrdSelect(aWin,aDB)}");
    bindHotKey(-41, "{||AgList()}");
    bindHotKey(-40, "{||PtList()}");
    pub::set("OsszFt", Value());
    pub::set("OsszAfa", Value());
    pub::set("OsszColPos", Value(6));
    pub::set("nAfapos", Value());
    pub::set("nNetPos", Value());
    pub::set("nTetInp", Value());
    pub::set("lTorolt", Value(false));
    // 20-21: menu.
    const rt::Date today = rt::clock::today();
    if (today < rt::Date::fromYmd(2018, 8, 31)) callIfExists("MENUKIEG");
    callIfExists("WHMENUKIEG");
    STARTDISP(txt("Feldolgozási menü létrehozása", "Erschaffen vom Menu", "Creating application menu"));
    auto root = ROOTWINDOW();
    Value quick = Value::array();
    if (rt::functionExists("CREATEMENUSYSTEM") && root) {
      std::vector<Value> args{Value(rt::ObjectPtr(gui::MenuBar::create(*root))), Value()};
      rt::callFunction("CREATEMENUSYSTEM", rt::Args(std::span<Value>(args)));
      if (args[1].isArray()) quick = args[1];
    }
    if (programEnding()) throw ProgramEnd{endExitCode()};
    // 22-25.
    if (pub::get("lVerzValt").logicalOr(false)) callIfExists("UFCONV");
    // The user's right level and recording code come from the log-in when the rights table
    // holds users; without users every user has the full level. A log-in that is left or
    // failed, or a rights table that cannot be read, ends the program.
    const std::optional<int> level = zt::startLogIn();
    if (!level) throw ProgramEnd{1};
    pub::set("nIllKulcs", Value(*level));
    // The main window names the firm and the user at work, so that a clerk with two windows open
    // sees whose and which firm's each is.
    if (root) {
      std::string title = FELDNEV(lang.code) + VERZIO();
      const Value firmName = pub::get("KFTNEV");
      if (firmName.isString() && !trimS(firmName.asString()).empty()) title += " - " + trimS(firmName.asString());
      if (const std::string user = zt::loggedInUser(); !user.empty()) title += " - " + user;
      root->setTitle(title);
    }
    if (pub::get("lPenzugy").logicalOr(false)) {
      callIfExists("FILES_KP");
      if (!pub::get("SMPBizKell").isLogical()) callIfExists("SZPBVAL");
    }
    if (pub::exists("lPenzugy")) pub::set("lPenzugy", Value(pub::get("lPenzugy").logicalOr(false) && rt::varExists("kszamban")));
    // 26-30: start-up jobs and installation variants.
    closeAll();
    callIfExists("FILESMUSZ");
    const std::string felhnev = pub::get("Felhnev").stringOr("");
    if (beginsWith(rt::upper(felhnev), "RAZUN")) callIfExists("SZFILETOR");
    closeAll();
    callIfExists("SETKEREKIT");
    callIfExists("UTBIZDAT");
    // A new document whose writing a stopped workstation left part way is finished now.
    callIfExists("SZTETBEFEJ");
    if (beginsWith(felhnev, "VOSE")) {
      Value rendtet = pub::get("rendtet");
      if (rendtet.isArray() && rendtet.asArray()->size() >= 3) {
        auto setTen = [](Value v, const char* text) {
          if (v.isArray() && v.asArray()->size() >= 10) v.asArray()->at(10) = Value(text);
        };
        setTen(rendtet.asArray()->at(2), "Száll.sz");
        setTen(rendtet.asArray()->at(3), "Száll.");
      }
    }
    if (beginsWith(felhnev, "NEPO")) callIfExists("WHMENUKIEG");
    // 31-34: the window is ready.
    destroySplashWindow();
    if (root)
      if (auto bar = gui::MenuBar::of(*root); bar && bar->numItems() >= 2) bar->enableItem(2);
    NORMALICON(root);
    if (quick.isArray() && !quick.asArray()->items.empty()) callIfExists("BOOKMARKPUSHB", {quick});
    // 35-42: housekeeping.
    callIfExists("SZLAWDEL");
    if (rt::functionExists("TDMTQ")) rt::callFunction("TDMTQ");
    else while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
    callIfExists("STARTELL");
    if (today >= rt::Date::fromYmd(2012, 1, 1)) callIfExists("CIKK201227");
    if (callIfExists("LSULAVA").logicalOr(false) && callIfExists("VANDBFILE", {Value("AGTORK")}).logicalOr(false) &&
        callIfExists("VANKERCIKK").logicalOr(false))
      callIfExists("NAPISZURES");
    if (onPath("FadoTcs.TXT") || onPath("FadoTerm.TXT")) callIfExists("AGMESZCONV");
    if (beginsWith(rt::upper(callIfExists("FELHNEV").stringOr(felhnev)), "NEPO")) callIfExists("KPVEVOCONV");
    closeAll();
    callIfExists("WORKDELOLD");
    finishStoppedDocuments();
    if (onPath("SMB2ELL.TXT")) callIfExists("SMB2ELL", {Value(false)});
    closeAll();
    // 43: the online invoice reporting in the background.
    const Value from = callIfExists("ONLSZLADAT");
    if (from.isDate() && today >= from.asDate() && rt::functionExists("OnlSzlaTask") && !fileHere("OSTSTOP.TXT")) {
      callIfExists("MDOPROC", {Value("OnlSzlaTask()"), Value(), Value(), Value(), Value(true)});
      Value previous;
      const bool had = rt::findVar("bExitProc", previous) && previous.isBlock();
      pub::set("bExitProc", Value(rt::CodeBlock::fromFunction([previous, had](rt::Args) {
        if (had) rt::evalBlock(previous);
        return util::callIfExists("OsFeladEll", {Value(true)});
      }, "{||Eval(bOld),OsFeladEll(.T.)}")));
    }
    if (programEnding()) throw ProgramEnd{endExitCode()};
    // 44. The remote stop is polled by a timer of the main window.
    const int stopTimer = gui::setTimer(500, Value(rt::CodeBlock::fromFunction([](rt::Args) {
      return util::callIfExists("STOPEXE");
    }, "{||StopExe()}")));
    eventLoop();
    gui::clearTimer(stopTimer);
  } catch (const ProgramEnd& e) {
    destroySplashWindow();
    if (!programEnding()) return e.code;
  } catch (const ThreadQuit&) {
    destroySplashWindow();
    if (!programEnding()) endProgram(programExitCode());
  }
  endOfRun();
  return endExitCode();
}

// ---------------------------------------------------------------- loop, hot keys, quit

void eventLoop() {
  while (!programEnding()) {
    gui::Event e = gui::nextEvent();
    if (programEnding()) break;
    if (e.code == gui::ev::None) continue;
    if (rt::functionExists("BOOKMARKSCAN")) {
      std::vector<Value> args{Value(e.code), e.target ? Value(rt::ObjectPtr(e.target)) : Value()};
      const Value used = rt::callFunction("BOOKMARKSCAN", rt::Args(std::span<Value>(args)));
      if (used.logicalOr(false)) continue;
      e.code = static_cast<int>(args[0].numberOr(e.code));
    } else if (e.code == gui::ev::Quit) {
      // Until the menu system's hook exists, the loop hands the quit event on as it would.
      APPQUIT(Value(true));
      continue;
    }
    KEYSCAN(e.code, e.mp1);
    if (programEnding()) break;
    gui::dispatchEvent(e);
  }
}

void KEYSCAN(int code, const Value& mp1) {
  if (code != gui::ev::Keyboard || !mp1.isNumeric()) return;
  const int k = static_cast<int>(mp1.asInt());
  int hot = 0;
  if (k == gui::key::fn(11)) hot = -40;
  else if (k == gui::key::fn(12)) hot = -41;
  if (hot == 0) return;
  const Value block = hotKeyBlock(hot);
  if (block.isBlock()) rt::evalBlock(block);
}

bool APPQUIT(const Value& noQuestionArg) {
  VAB_PROC("APPQUIT");
  if (programEnding()) return true;
  const int lang = R_NYELVM();
  Value nox;
  if (rt::findVar("NO_X", nox) && !rt::isEmpty(nox)) {
    gui::messageBox(nullptr,
                    "A jelenlegi fázisban nem lehet\r\na program működését leállítani !\r\n\r\nFejezze be a feldolgozást !");
    return true;
  }
  std::string message;
  Value threads;
  if (rt::findVar("aThread", threads) && threads.isArray()) {
    for (const Value& t : threads.asArray()->items) {
      if (!t.isObject()) continue;
      Value last, cargo;
      try {
        last = t.asObject()->getMember("oLastWin");
        cargo = t.asObject()->getMember("cargo");
      } catch (const rt::RuntimeError&) {
        continue;
      }
      if (rt::isEmpty(last)) continue;
      std::string caption;
      if (cargo.isArray() && cargo.asArray()->size() >= 2) caption = DATATOSTR(cargo.asArray()->at(2));
      std::erase(caption, '~');
      message += caption + "\r\n";
    }
  }
  if (!message.empty()) message += "\r\n" + txt("funkció(k) még aktív(ak) !", "Funktionen sind aktiv !", "function(s) still active !") + "\r\n\r\n";
  Value noQuestion = noQuestionArg;
  if (rt::isEmpty(noQuestion)) noQuestion = Value(fileHere("LOADER.TXT"));
  int answer = 6;
  if (rt::isEmpty(noQuestion) || !message.empty()) {
    message += txt("Valóban ki akar lépni ?", "Wirklich beenden ?", "Really quit ?");
    const std::string font = pub::get("cZTFont").stringOr("");
    if (gui::fontPointSize(font) >= 16) {
      const std::string letters = callIfExists("INGEN", {Value(2)}).stringOr("IN");
      const std::string got = callIfExists("RMESSAGEBOX", {Value(), Value(), Value(message), callIfExists("INGEN", {Value(1)}), Value(letters)})
                                  .stringOr("");
      answer = !got.empty() && !letters.empty() && got[0] == letters[0] ? 6 : 0;
    } else {
      static const char* const titles[] = {"Kilép", "Beenden", "Quit"};
      answer = gui::confirmBox(nullptr, message, titles[std::clamp(lang, 1, 3) - 1], gui::box::YesNo, 131104);
    }
  }
  Value log;
  if (rt::findVar("cFileNaplo", log) && !rt::isEmpty(log)) {
    std::string name = SETMEMFILE();
    if (name.rfind("MENT", 0) == 0 && name.size() > 4) name = name.substr(4);
    rt::writeFileAtomic(dataDirFile("F_N_" + name + ".TXT"), log.stringOr(""));
  }
  if (answer != 6) return true;
  if (callIfExists("VANFILE", {Value("MENTESEX.TXT")}).logicalOr(false)) {
    const std::string got = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adatmentés indítható ?"), Value(), Value("IN")}).stringOr("");
    if (got != "N") callIfExists("MENTTOLT", {Value(1)});
  }
  endProgram(0);
  return true;
}

rt::Task* mainTask() { return gMainTask; }

VAB_REGISTER(app_start) {
  using rt::Args;
  rt::registerFunction("APPSYS", [](Args) { APPSYS(); return Value(); }, 0, 0);
  rt::registerFunction("KEYSCAN", [](Args a) {
    KEYSCAN(static_cast<int>(a[1].numberOr(0)), a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("APPQUIT", [](Args a) { return Value(APPQUIT(a[1])); }, 0, 1);
  rt::registerFunction("QUITERROR", [](Args) { return Value(false); }, 0, 0);
  // The splash window by name: the window while it lives (NIL after), and .F. ends it, as the
  // root window does when another copy of the program is running already.
  rt::registerFunction("SPLASHWINDOW", [](Args a) {
    if (a.count() >= 1 && a[1].isLogical() && !a[1].asLogical()) {
      destroySplashWindow();
      return Value();
    }
    const auto w = splashWindow();
    return w ? Value(rt::ObjectPtr(w)) : Value();
  }, 0, 1);
  rt::registerFunction("STARTDISP", [](Args a) {
    STARTDISP(DATATOSTR(a[1]));
    return Value();
  }, 0, 1);
}

}  // namespace vab
