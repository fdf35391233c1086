#include "app/settings/settings.h"

#include <unistd.h>

#include <QFontDatabase>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/start/program.h"
#include "platform/gui/geometry.h"
#include "platform/print/printer_device.h"
#include "platform/print/printer_settings.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"
#include "util/timed_file.h"
#include "util/environment.h"
#include "util/hungarian.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

std::mutex gMutex;
std::optional<std::vector<std::string>> gPrinters;
std::string gPrinterOutput;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
std::string rtrim(std::string s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::vector<std::string> installedPrinters() {
  {
    std::lock_guard lock(gMutex);
    if (gPrinters) return *gPrinters;
  }
  return print::printerNames();
}

void create(const char* name, const Value& v) { rt::publics::set(name, v); }

std::string memFile() { return rt::upperName(SETMEMFILE()) + ".XPF"; }

}  // namespace

std::string KEZDODIR() {
  Value d;
  if (rt::findVar("cRegiDir", d) && d.isString() && !trim(d.asString()).empty()) return d.asString() + "\\";
  return "";
}

std::string memFileBaseFrom(const StationNameInputs& in) {
  std::string prefix = "MENT";
  std::string station = in.network ? rtrim(std::string(rt::utf8Left(in.id, 4))) : std::string();
  if (in.programCode == "FEGAZA BDE") {
    prefix = "MN";
    station = in.network ? rtrim(std::string(rt::utf8Mid(in.id, 2, 6))) : std::string();
  }
  if (station.empty() && !in.nwUserName.empty()) station = in.nwUserName;
  std::string name = station;
  if (station.empty()) name = std::string(rt::utf8Left(trim(in.fcim), 3));
  if (!in.hcim.empty()) name = trim(in.hcim);
  // Anything but letters and digits would not do in a file name. Note: only the first four
  // characters of the identifier count, so two users alike in those share one settings file.
  std::string safe;
  for (size_t pos = 0; pos < name.size();) {
    char32_t c = rt::utf8Decode(name, pos);
    if (c < 128 && std::isalnum(static_cast<int>(c))) safe += static_cast<char>(c);
    else if (c >= 128 && rt::upperChar(c) != rt::lowerChar(c)) rt::utf8Append(safe, c);
    else safe += '_';
  }
  // A start directory is a Linux or stored path here: there is no drive letter to put before it.
  return in.startDir + trim(prefix + safe);
}

std::string SETMEMFILE() {
  StationNameInputs in;
  in.id = NNETSTAID();
  in.network = NETWORK();
  in.programCode = PROGNEV();
  in.nwUserName = env("NWUSERNAME");
  in.fcim = env("FCIM");
  in.hcim = env("HCIM");
  in.startDir = KEZDODIR();
  return memFileBaseFrom(in);
}

std::string stationFileName(std::string_view word) {
  std::string base = SETMEMFILE();
  const size_t m = base.find("MENT");
  if (m == std::string::npos) return base + ".TXT";
  return base.substr(0, m) + std::string(word) + base.substr(m + 4) + ".TXT";
}

std::string PRNEVTRAN(std::string_view name) {
  std::string out;
  for (size_t pos = 0; pos < name.size();) {
    char32_t c = rt::utf8Decode(name, pos);
    if (c == ' ' || c == '.' || c == '-') continue;
    const bool letter = rt::upperChar(c) != rt::lowerChar(c);
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) continue;
    std::string ch;
    rt::utf8Append(ch, c);
    out += rt::upperName(EKTELEN(ch));
  }
  return out;
}

std::string dataDirFile(std::string_view stored) {
  const std::string resolved = rt::resolveTaskPath(stored);
  if (rt::insideTaskDataDir(stored)) return resolved;
  return (fs::path(rt::taskDataDir()) / fs::path(resolved).filename()).string();
}

void PARSAV() { rt::saveMemFile(dataDirFile(memFile()), "SM*"); }

namespace {

// Settings that no start-up step gives a default, or whose default is NIL: the type a stored
// value must have. "SMPort" + a port name is checked as a printer port.
struct SettingType {
  const char* name;  // upper case
  char type;
};
constexpr SettingType kSettingTypes[] = {
    {"SMPRTIP_G", 'C'},  {"SMNETPRINTER", 'C'}, {"SMPBIZKELL", 'L'}, {"SMPLSZOV", 'C'},   {"SMFREEZE", 'N'},
    {"SMINUSZNEM", 'L'}, {"SMILLTIP", 'C'},     {"SMLINEWIDTH", 'N'}, {"SMPRLANDSC", 'L'}, {"SMNOCONV", 'L'},
    {"SMPDFSAV", 'L'},
};

// Settings that name a program to run (the cash register's driver). Any station can write the
// settings file, so a program comes from the station's own setup only, never from the file.
constexpr const char* kProgramSettings[] = {"SMPTARPROG"};

// Whether a value from the settings file may be restored: only a setting PARSAV writes ("SM"
// names), of its default's type, and none that names a program. The printers' settings hold a
// switch or their parameter array.
bool programSetting(const std::string& name) {
  return std::any_of(std::begin(kProgramSettings), std::end(kProgramSettings), [&](const char* p) { return name == p; });
}

bool restorable(const std::string& name, const Value& v, const std::vector<std::string>& printerSettings) {
  if (name.size() <= 2 || name.compare(0, 2, "SM") != 0 || programSetting(name)) return false;
  if (name.compare(0, 6, "SMPORT") == 0 && name.size() > 6)
    return v.isString() && (trim(v.asString()).empty() || print::isPrinterPortTarget(trim(v.asString())));
  if (std::find(printerSettings.begin(), printerSettings.end(), name) != printerSettings.end())
    return v.isLogical() || v.isArray();
  for (const SettingType& t : kSettingTypes)
    if (name == t.name) return v.isNil() || rt::valType(v) == t.type;
  Value def;
  if (!rt::publics::tryGet(name, def) || def.isNil()) return false;
  return rt::valType(def) == rt::valType(v);
}

}  // namespace

void PARLOAD() {
  const std::string path = dataDirFile(memFile());
  std::string bytes;
  if (rt::readFile(path, bytes)) {
    try {
      std::vector<std::string> printerSettings;
      for (const std::string& p : installedPrinters()) printerSettings.push_back(rt::upperName(trim("SM" + PRNEVTRAN(p))));
      std::vector<std::string> skipped;
      for (const auto& [nameIn, value] : rt::decodeMemFile(bytes)) {
        const std::string name = rt::upperName(nameIn);
        Value now;
        if (restorable(name, value, printerSettings)) rt::assignVar(name, value);
        // PARSAV writes the program settings too: only one that differs from this station's is named.
        else if (!programSetting(name) || !rt::publics::tryGet(name, now) || rt::debugString(now) != rt::debugString(value))
          skipped.push_back(name);
      }
      // Any station can write the file: what PARSAV does not write is left out, and named.
      if (!skipped.empty()) {
        std::string text = "PARLOAD: " + path + "\r\nSkipped (not a setting of this workstation):";
        for (const std::string& n : skipped) text += " " + n;
        text += "\r\n";
        std::string log;
        if (const int fd = util::createTimedWorkFile("XP", log); fd >= 0) {
          rt::writeAll(fd, text);
          ::close(fd);
        }
      }
    } catch (const rt::RuntimeError&) {
      // A damaged settings file leaves the defaults.
    }
  }
  try {
    const Value grafic = rt::publics::get("SMGrafic");
    const std::string printer = rt::publics::get("SMPrinter").stringOr("");
    if (grafic.isLogical() && !grafic.asLogical() && !trim(printer).empty() && rt::isEmpty(rt::publics::get("SMNetPrinter")) &&
        rt::upperName(trim(printer)) != "LPT1") {
      std::lock_guard lock(gMutex);
      gPrinterOutput = trim(printer);
    }
    if (!rt::isEmpty(rt::publics::get("SMPRTIP"))) util::callIfExists("PR_LOAD");
    util::callIfExists("SETBALMARGO", {rt::publics::get("SMBalMargo")});
  } catch (const rt::RuntimeError&) {
    // Re-applying the printer settings never stops the start-up.
  }
}

std::string printerOutput() {
  std::lock_guard lock(gMutex);
  return gPrinterOutput;
}

void SMGEN() {
  VAB_PROC("SMGEN");
  rt::PrivateScope scope;
  scope.declare("cMemo");
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
  create("cProc", Value());
  create("SMnPapir", Value(1));
  create("SMnSorem", Value(1));
  create("SMsznytip", Value(1));
  create("SMPRTIP", Value("EPSON FX"));
  create("SMSzin", Value(true));
  create("SMAlaHuz", Value(false));
  create("SMTagol", Value(true));
  create("SMDbOssz", Value(true));
  create("SMSor_Lap", Value(60));
  create("SMPrinter", Value(""));
  create("SMTmpDrv", Value(""));
  create("SMPrKod", Value(437));
  create("SMGrafic", Value(true));
  create("SMToolTip", Value(false));
  create("SMEvezred", Value(true));
  create("SMXEvezred", Value(true));
  create("SMPRTIP_G", Value());
  create("SMPRFONT_G", Value("10.Courier New"));
  create("SMBalMargo", Value(0));
  create("SMNetPrinter", Value());
  create("SMPdf", Value(false));
  create("SMPKeret", Value(false));
  // The cash register's driver program.
  create("SMPtarProg", Value("PR350"));
  // The export invoice's terms: days of payment and the packing weight added to the net weight.
  create("SMExpFizNap", Value(30));
  create("SMExpTaraKg", Value(50));
  create("SMSpool", Value(false));
  create("SMGetFont", Value("10.Courier"));
  for (const char* c : {"MENUSZIN", "ABLAKSZIN", "BEKERSZIN", "MSGSZIN", "KODKIEGSZN"}) create(c, Value());
  create("aThread", Value::array());
  create("aTransBmp", Value::array(std::vector<Value>(8)));
  create("oToolTip", Value());
  create("lToolTip", Value());
  for (const std::string& p : installedPrinters()) {
    const std::string name = trim("SM" + PRNEVTRAN(p));
    rt::assignVar("cMemo", Value(name));
    if (name.size() > 2) rt::publics::set(name, Value(false));
  }
  util::callIfExists("TRANSBMPLOAD2");
  PARLOAD();
  // The shared printer named for character printing receives the printer output.
  if (Value np = rt::publics::get("SMNetPrinter"); np.isString() && !trim(np.asString()).empty()) {
    std::lock_guard lock(gMutex);
    gPrinterOutput = trim(np.asString());
  }
  util::callIfExists("SZINDEF");
  if (rt::functionExists("MAGICHELPNEW")) {
    Value tip = rt::callFunction("MAGICHELPNEW");
    rt::publics::set("oToolTip", tip);
    if (tip.isObject()) tip.asObject()->callMethod("start", {});
  }
  if (LXP_OS() || LUJWINDOWS()) util::callIfExists("EGZAKTIRKELL", {Value(true)});
}

std::string defaultFontName() { return "8.Arial"; }

void ZTBETULOAD() {
  std::string font = defaultFontName();
  std::string text;
  // A text without "." names no size: it is ignored whatever it holds.
  if (rt::readFile(dataDirFile(stationFileName("FONT")), text) && text.find('.') != std::string::npos) {
    const std::string tail = text.size() > 2 ? text.substr(2) : std::string();
    if (!tail.empty() && font.find(tail) != std::string::npos) {
      font = text;
    } else {
      // Code page 238: the face must show Central European letters.
      const gui::FontSpec spec = gui::parseFontName(text);
      const QString family = QString::fromStdString(gui::mapFace(spec.face));
      if (QFontDatabase::families().contains(family) &&
          QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
        font = text;
    }
  }
  rt::publics::set("cZTFont", Value(font));
}

void ZTBETUSAV() {
  rt::writeFileAtomic(dataDirFile(stationFileName("FONT")), rt::publics::get("cZTFont").stringOr(""));
}

namespace settings_detail {
void setPrinterList(std::optional<std::vector<std::string>> names) {
  std::lock_guard lock(gMutex);
  gPrinters = std::move(names);
}
void reset() {
  std::lock_guard lock(gMutex);
  gPrinters.reset();
  gPrinterOutput.clear();
}
}  // namespace settings_detail

VAB_REGISTER(app_settings) {
  using rt::Args;
  rt::registerFunction("SMGEN", [](Args) { SMGEN(); return Value(); }, 0, 0);
  rt::registerFunction("SETMEMFILE", [](Args) { return Value(SETMEMFILE()); }, 0, 0);
  rt::registerFunction("KEZDODIR", [](Args) { return Value(KEZDODIR()); }, 0, 0);
  rt::registerFunction("PARSAV", [](Args) { PARSAV(); return Value(); }, 0, 0);
  rt::registerFunction("PARLOAD", [](Args) { PARLOAD(); return Value(); }, 0, 0);
  rt::registerFunction("PRNEVTRAN", [](Args a) {
    const std::string out = PRNEVTRAN(a[1].stringOr(""));
    if (a.count() >= 1 && a[1].isString()) {
      std::string s;
      for (char c : a[1].asString())
        if (c != ' ' && c != '.' && c != '-') s += c;
      a.ref(1) = Value(s);
    }
    return Value(out);
  }, 1, 1);
  rt::registerFunction("ZTBETULOAD", [](Args) { ZTBETULOAD(); return Value(); }, 0, 0);
  rt::registerFunction("ZTBETUSAV", [](Args) { ZTBETUSAV(); return Value(); }, 0, 0);
}

}  // namespace vab
