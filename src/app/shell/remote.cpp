#include "app/shell/remote.h"

#include <QApplication>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "app/settings/settings.h"
#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/stdboxes.h"
#include "platform/os/file_opener.h"
#include "platform/os/windows_api.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/msgbox.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {
namespace {

using rt::Value;

std::mutex gMutex;
std::optional<double> gStart;   // seconds since midnight of the first poll that saw a marker
std::optional<double> gWarned;  // when the warning was given (open functions)

bool fileHere(const char* name) { return rt::findInDir(rt::taskDataDir(), name).has_value(); }

double elapsedSince(double start) { return rt::clock::secondsSinceMidnight() - start; }

std::string openFunctions() {
  std::string out;
  Value threads;
  if (!rt::findVar("aThread", threads) || !threads.isArray()) return out;
  for (const Value& t : threads.asArray()->items) {
    if (!t.isObject()) continue;
    try {
      const Value last = t.asObject()->getMember("oLastWin");
      if (rt::isEmpty(last)) continue;
      const Value cargo = t.asObject()->getMember("cargo");
      out += (cargo.isArray() && cargo.asArray()->size() >= 2 ? DATATOSTR(cargo.asArray()->at(2)) : std::string()) + "\r\n";
    } catch (const rt::RuntimeError&) {
    }
  }
  return out;
}

}  // namespace

void EXITTONE() { QApplication::beep(); }

void STOPEXE() {
  if (programEnding()) return;
  if (!util::callIfExists("VANFILE", {Value("STOPEXE.TXT")}).logicalOr(false) && !fileHere("STOPEXE1.TXT")) return;
  double delay = 60;
  const std::string minFile = util::callIfExists("FILEPATH", {Value("STOPMIN.TXT")}).stringOr("");
  if (!minFile.empty()) {
    std::string text;
    if (rt::readFile(rt::resolveTaskPath(minFile), text)) {
      const double m = rt::parseNumber(text);
      if (m > 1) delay = m * 60;
    }
  }
  std::unique_lock lock(gMutex);
  if (!gStart) {
    gStart = rt::clock::secondsSinceMidnight();
    return;
  }
  auto running = [&](double from) {
    const double e = elapsedSince(from);
    return e >= 0 && e <= delay;
  };
  if (gWarned) {
    if (running(*gWarned)) return;
  } else {
    if (running(*gStart)) return;
    const std::string open = openFunctions();
    if (!open.empty()) {
      // The warning now; the end comes after one more delay, counted by the next polls.
      gWarned = rt::clock::secondsSinceMidnight();
      lock.unlock();
      Value status;
      if (rt::findVar("oMainStatus", status) && status.isObject())
        if (auto* c = dynamic_cast<gui::Control*>(status.asObject().get())) {
          c->setColorBG(3);
          c->setCaption("A PROGRAM " + std::to_string(static_cast<long long>(delay / 60)) + " PERC MÚLVA LEÁLL !");
        }
      EXITTONE();
      return;
    }
  }
  lock.unlock();
  std::string note;
  Value user;
  if (rt::findVar("cRogzNev", user) && !rt::isEmpty(user)) note += DATATOSTR(user) + "\r\n";
  note += openFunctions();
  rt::writeFileAtomic(dataDirFile(stationFileName("STOP")), note);
  endProgram(0);
}

std::string logoutStamp(rt::Date day, const std::string& time, bool forced) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%c%s", day.year() % 100, day.month(), day.day(), forced ? '*' : ' ',
                time.substr(0, 5).c_str());
  return buf;
}

void RILLKILEP(const Value& recno, const Value& forced) {
  if (rt::isEmpty(recno) || !VANDBFILE("illetek") || !rt::publics::exists("illetek")) return;
  const Value illetek = rt::publics::get("illetek");
  Value area;
  if (!DBSELECT(illetek, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldPos("AKTIV") <= 0) return;
  w->goTo(static_cast<uint32_t>(recno.numberOr(0)));
  if (!DB_IO(illetek, DBIO_RLOCK)) return;
  w->fieldPut("AKTIV", Value(" "));
  if (w->fieldPos("KILEP") > 0)
    w->fieldPut("KILEP", Value(logoutStamp(rt::clock::today(), rt::clock::timeString(), !rt::isEmpty(forced))));
  DB_IO(illetek, DBIO_COMMIT);
  DB_IO(illetek, DBIO_UNLOCK);
  DB_IO(illetek, DBIO_CLOSE);
}

// No updater program exists for this system.
bool FTPFRISSVAN() { return false; }

void FTPUPDT() {
  RMESSAGEBOX({}, {}, Value("A program frissítése ezen a rendszeren nem érhető el.|"
                            "Az új változatot a rendszergazda telepíti."));
}

bool SKYPEVAN() { return !os::schemeHandler("skype").empty(); }

namespace {
// A messenger address as it may stand in a "skype:" link: letters, digits and ". , - _ : @ +"
// (so that nothing of it adds to the link's query).
bool messengerAddressOk(const std::string& a) {
  if (a.empty()) return false;
  for (unsigned char c : a)
    if (!std::isalnum(c) && std::string_view(".,-_:@+").find(static_cast<char>(c)) == std::string_view::npos) return false;
  return true;
}
}  // namespace

void SKYPEKULD(const Value&, const Value& address) {
  const std::string a(rt::alltrim(address.stringOr("")));
  if (!a.empty() && !messengerAddressOk(a)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Hibás skype cím: " + a)});
    return;
  }
  // Without an address the messenger opens on its own contact list.
  const std::string link = a.empty() ? std::string("skype:") : "skype:" + a + "?call";
  if (const std::string why = os::openFileWithDesktop(link); !why.empty())
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(why)});
}

void ROPENURL(const std::string& address) { os::OPENURL(address); }

namespace remote_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gStart.reset();
  gWarned.reset();
}
}  // namespace remote_detail

VAB_REGISTER(app_shell_remote) {
  using rt::Args;
  rt::registerFunction("STOPEXE", [](Args) { STOPEXE(); return Value(); }, 0, 0);
  rt::registerFunction("EXITTONE", [](Args) { EXITTONE(); return Value(); }, 0, 0);
  rt::registerFunction("RILLKILEP", [](Args a) { RILLKILEP(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("RILLKILEPBLK", [](Args a) {
    const Value recno = a[1];
    return Value(rt::CodeBlock::fromFunction([recno](Args b) {
      RILLKILEP(recno, b[1]);
      return Value();
    }, "{|lKenyszerit|RIllKilep(nRecno,lKenyszerit)}"));
  }, 0, 1);
  rt::registerFunction("FTPFRISSVAN", [](Args) { return Value(FTPFRISSVAN()); }, 0, 0);
  rt::registerFunction("FTPUPDT", [](Args) { FTPUPDT(); return Value(); }, 0, 0);
  rt::registerFunction("SKYPEPATH", [](Args) { return Value(""); }, 0, 0);
  rt::registerFunction("SKYPEVAN", [](Args) { return Value(SKYPEVAN()); }, 0, 0);
  rt::registerFunction("SKYPEKULD", [](Args a) { SKYPEKULD(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("SKYPECALL", [](Args a) {
    SKYPEKULD(Value(), a[1].isArray() && a[1].asArray()->size() >= 1 ? a[1].asArray()->at(1) : Value());
    return Value();
  }, 0, 1);
  rt::registerFunction("ROPENURL", [](Args a) { ROPENURL(a[1].stringOr("")); return Value(); }, 0, 1);
  rt::registerFunction("GETKEYSTATE", [](Args a) { return Value(gui::asyncKeyState(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("GETASYNCKEYSTATE", [](Args a) { return Value(gui::asyncKeyState(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  // Messages to other programs' windows cannot be sent here; nothing in the system sends one.
  rt::registerFunction("SENDMESSAGEA", [](Args) { return Value(0); }, 0, 4);
}

}  // namespace vab
