#include "ui/dbesys.h"

#include <mutex>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/errorhandler.h"
#include "ui/msgbox.h"
#include "util/libraries.h"

namespace vab {

using rt::Value;

namespace {

std::mutex gMutex;
DbeSettings gSettings;

// The engines and components this program has; the others cannot be loaded here.
bool engineLoads(std::string_view name) {
  return name == "DBFDBE" || name == "NTXDBE" || name == "FOXDBE" || name == "CDXDBE";
}

// The failure box of start-up: fixed English texts (the language is not chosen yet), ";"
// starting a new line, one OK button.
void failureBox(std::string_view text) { RMESSAGEBOX({}, {}, Value(rt::strtran(text, ";", "\r\n"))); }

// Marker files of this step are looked for in the current (data) directory only.
bool markerHere(std::string_view name) { return rt::findInDir(rt::taskDataDir(), name).has_value(); }

}  // namespace

DbeSettings dbeSettings() {
  std::lock_guard lk(gMutex);
  return gSettings;
}

void DBESYS() {
  VAB_PROC("DBESYS");
  DbeSettings s;
  // 1-2: DBF tables with NTX indexes, the default.
  bool ntx = true;
  for (const char* part : {"DBFDBE", "NTXDBE"}) {
    if (!engineLoads(part)) {
      failureBox(std::string(part) + " database engine not loaded");
      ntx = false;
    }
  }
  if (ntx) setDefaultEngineName("DBFNTX");
  else failureBox("DBFNTX database engine could not be created");

  // 3: collation.
  if (!FILEPATH("CSYSTEM.TXT").empty()) {
    rt::publics::set("cSystem", Value(true));
    s.collation = 0;
  } else {
    s.collation = 2;
  }
  // 4: a first date format; the entry function sets it again.
  rt::Settings& set = rt::currentTask().settings;
  rt::setDateFormat(set, set.century ? "yyyy.mm.dd" : "yy.mm.dd");

  // 5-6: FoxPro tables with CDX indexes.
  const bool fox = markerHere("FOXCDX.TXT");
  if (fox && !markerHere("LOCKENEM.TXT")) s.dbfOption6 = 2;
  if (fox) {
    COLLATSET();
    bool ok = true;
    if (!engineLoads("FOXDBE")) {
      failureBox("Database engine FOXDBE not loaded");
      ok = false;
    }
    if (!engineLoads("CDXDBE")) {
      failureBox("Database-Engine CDXDBE not loaded");
      ok = false;
    }
    if (ok) {
      setDefaultEngineName("FOXCDX");
      s.foxOption1007 = 2;
    } else {
      failureBox("FOXCDX Database-Engine;is not created");
    }
  }
  {
    std::lock_guard lk(gMutex);
    gSettings = s;
  }

  // 7: the database server: no such engine here; its set-up library is a module or missing.
  if (markerHere("ADSDBE.TXT")) {
    failureBox("Database engine ADSDBE not loaded");
    const int64_t lib = DLLLOAD_R(Value("ZT_ADS"));
    if (lib == 0) {
      RMESSAGEBOX({}, {}, Value("ZT_ADS.DLL betöltési hiba:" + std::to_string(lib) + "\r\nA program befejeződik !"));
      setProgramExitCode(1);
      RQUIT();
    }
    libraryCall(lib, "ZT_AdsInit", {});
  }
  // 8: SQL through ODBC: not on this system.
  if (markerHere("SQL.TXT")) failureBox("Database engine ODBCDBE not loaded");
}

int AX_GETCONNECTIONTYPE(const Value& handle) {
  const int64_t lib = DLLLOAD_R(Value("ACE32"));
  if (lib == 0) return 0;
  std::vector<Value> args{handle, Value(0)};
  Value r = libraryCall(lib, "AdsGetConnectionType", args);
  return r.isNumeric() ? static_cast<int>(r.asNumber()) : 0;
}

int ADSREGISTERCALLBACKFUNCTION(const Value& callback, const Value& id) {
  const int64_t lib = DLLLOAD_R(Value("ACE32"));
  if (lib == 0) return kAceClientMissing;
  Value r = libraryCall(lib, "AdsRegisterCallbackFunction", {callback, id});
  return r.isNumeric() ? static_cast<int>(r.asNumber()) : kAceClientMissing;
}

int ADSCLEARCALLBACKFUNCTION() {
  const int64_t lib = DLLLOAD_R(Value("ACE32"));
  if (lib == 0) return kAceClientMissing;
  Value r = libraryCall(lib, "AdsClearCallbackFunction", {});
  return r.isNumeric() ? static_cast<int>(r.asNumber()) : kAceClientMissing;
}

int ADSCALLBACK(const Value& percent, const Value& id) {
  if (id.isNumeric() && id.asNumber() == 1) {
    if (rt::varExists("GLO_PctDone")) rt::assignVar("GLO_PctDone", percent);
    else rt::publics::set("GLO_PctDone", percent);
  }
  return 0;
}

namespace detail {
void resetDbeSettings() {
  std::lock_guard lk(gMutex);
  gSettings = {};
}
}  // namespace detail

VAB_REGISTER(ui_dbesys) {
  using rt::Args;
  rt::registerFunction("DBESYS", [](Args) { DBESYS(); return Value(); }, 0, 0);
  rt::registerFunction("AX_GETCONNECTIONTYPE", [](Args a) { return Value(AX_GETCONNECTIONTYPE(a[1])); }, 0, 1);
  rt::registerFunction("ADSREGISTERCALLBACKFUNCTION", [](Args a) { return Value(ADSREGISTERCALLBACKFUNCTION(a[1], a[2])); }, 0, 2);
  rt::registerFunction("ADSCLEARCALLBACKFUNCTION", [](Args) { return Value(ADSCLEARCALLBACKFUNCTION()); }, 0, 0);
  rt::registerFunction("ADSCALLBACK", [](Args a) { return Value(ADSCALLBACK(a[1], a[2])); }, 0, 2);
}

}  // namespace vab
