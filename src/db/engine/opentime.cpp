// Open-time log lines and the open notice.
#include "db/engine/opentime.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/common/helpers.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace {

std::atomic<int> logSwitch{-1};  // -1 undecided, 0 off, 1 on
std::mutex logMutex;             // the appends to cFileNaplo and the previous time
double previousTime = 0;
bool previousSet = false;

std::mutex listMutex;
int listSwitch = -1;
Value listDesc;

std::string engineOf(const Value& aDBase) {
  Value v = ai::callIfExists("DRIVER", {aDBase});
  if (v.isString()) return v.asString();
  Value eng = TableDesc::isDescriptor(aDBase) ? TableDesc(aDBase).engine() : Value();
  if (eng.isString()) return rt::upper(eng.asString());
  if (TableDesc::isDescriptor(aDBase)) {
    if (auto* wa = table::workAreas().area(table::workAreas().areaOf(TableDesc(aDBase).alias())))
      return table::engineName(wa->engine());
  }
  return table::engineName(table::defaultEngine());
}

const char* const kPassThrough[] = {"DBSELECT", "DBSELECT_", "DBSET", "DBSET_", "KODKIF", "GKODKIF"};

}  // namespace

std::string SECTOHOUR(double nSec) {
  std::string s8 = rt::str(nSec, 8, 2);
  std::string frac = s8.substr(s8.size() - 3);
  auto n = static_cast<int64_t>(std::floor(nSec));
  std::string result = rt::strZero(static_cast<double>(n % 60), 2) + frac;
  n /= 60;
  result = rt::strZero(static_cast<double>(n % 60), 2) + ":" + result;
  n /= 60;
  return rt::str(static_cast<double>(n), 2, 0) + ":" + result;
}

double TIMETOSEC(const std::string& cTime) {
  auto num = [&](size_t from) {
    return from < cTime.size() ? rt::val(std::string_view(cTime).substr(from)).value : 0.0;
  };
  return num(0) * 3600 + num(3) * 60 + num(6);
}

std::string TIMEROGZ(const Value& aDBase, const std::string& cText, const Value& xDetails) {
  VAB_PROC("TIMEROGZ");
  std::string file;
  bool isDesc = TableDesc::isDescriptor(aDBase);
  if (isDesc) file = TableDesc(aDBase).file();
  else if (aDBase.isString()) file = std::string(rt::left(aDBase.asString(), 1));
  std::string line = rt::padr(file, 8) + " " + rt::padr(cText, 16);
  double now = rt::clock::secondsSinceMidnight();
  line += rt::str(now, 8, 2) + " " + SECTOHOUR(now);
  {
    std::lock_guard lk(logMutex);
    if (previousSet && previousTime != 0) {
      line += " - " + rt::str(previousTime, 8, 2) + " " + SECTOHOUR(previousTime) + " = " +
              rt::str(now - previousTime, 8, 2);
    }
  }
  if (!rt::isEmpty(xDetails)) {
    line += " " + engineOf(aDBase) + " " + AKTPATH();
    auto* cur = table::workAreas().currentArea();
    std::string alias = cur ? cur->alias() : std::string();
    if (alias != file) line += " " + alias;
    if (rt::upperName(rt::procName(2)) == "DBOPEN") {
      std::string chain;
      for (int level = 3; level <= 7; ++level) {
        std::string name = rt::upperName(rt::procName(level));
        if (name.empty()) break;
        bool skip = false;
        for (const char* p : kPassThrough) skip = skip || name == p;
        if (skip) continue;
        if (name == "MAIN" && !chain.empty()) continue;
        chain += " " + name + " " + rt::str(rt::procLine(level), 5, 0);
      }
      line += " " + chain;
    }
  }
  {
    std::lock_guard lk(logMutex);
    previousTime = now;
    previousSet = true;
  }
  return line + "\r\n";
}

void decideOpenLog() {
  int expected = -1;
  logSwitch.compare_exchange_strong(expected, rt::varExists("cFileNaplo") ? 1 : 0);
}

bool openLogOn() { return logSwitch.load() == 1; }

void openLogAppend(const std::string& line) {
  if (!openLogOn()) return;
  std::lock_guard lk(logMutex);
  Value v;
  std::string text = rt::findVar("cFileNaplo", v) ? v.stringOr("") : std::string();
  rt::assignVar("cFileNaplo", Value(text + line));
}

bool BDBF(const Value& aDBase) {
  VAB_PROC("BDBF");
  if (!ai::isMainTask()) return false;
  Value desc;
  {
    std::lock_guard lk(listMutex);
    if (listSwitch < 0) {
      listSwitch = VANDBFILE("bdbflist") ? 1 : 0;
      if (listSwitch == 1) listDesc = makeDescriptor(TableHead{"BDBFLIST", "", false, {}});
    }
    if (listSwitch != 1) return false;
    desc = listDesc;
  }
  if (ai::procActive("DBELONYIT")) return false;
  std::string saved = ai::mainAktPath();
  auto& areas = table::workAreas();
  int prev = areas.current();
  bool found = false;
  Value area;
  if (DBSELECT(desc, Value(), Value(0), Value(), &area)) {
    if (auto* wa = areas.currentArea()) {
      std::string want = TableDesc(aDBase).file();
      const auto& f = wa->file().fields();
      if (!f.empty()) {
        Value key(rt::padr(want, static_cast<size_t>(f[0].len)));
        for (uint32_t r = 1, n = wa->lastRec(); r <= n && !found; ++r) {
          wa->goTo(r);
          found = rt::valuesEqual(wa->fieldGet(1), key, true);
        }
      }
    }
  }
  areas.select(prev);
  DB_IO(desc, DBIO_CLOSE);
  areas.select(prev);
  ai::setMainAktPath(saved);
  return found;
}

std::string openNoticeCaption(const Value& aDBase) {
  std::string title = TableDesc::isDescriptor(aDBase) ? TableDesc(aDBase).title() : std::string();
  switch (ai::textLanguage()) {
    case 2: return "Öffnung Datei " + title;
    case 3: return "Opening file " + title;
    default: return title + " állomány megnyitása";
  }
}

void ROPENJELZ(const Value& aDBase) {
  static const char* titles[] = {"Állomány nyitás", "Öffnung Datei", "Opening file"};
  Value spec = Value::array({Value(10), Value(19), Value(15), Value(60), Value(), Value(true), Value(3), Value(1)});
  // The window and its centred text line belong to the window stack, reached by name.
  const Value window = ai::callIfExists("ABLAKNYIT", {spec, Value(titles[ai::textLanguage() - 1])});
  ai::callIfExists("ABLAKCENTER", {Value(2), Value(openNoticeCaption(aDBase))});
  ai::callIfExists("TDMTQ");
  if (window.isObject()) {
    window.asObject()->callMethod("show", {});
    window.asObject()->callMethod("setFocus", {});
  }
}

namespace opentime_detail {
void resetForTests() {
  logSwitch = -1;
  std::lock_guard lk(logMutex);
  previousTime = 0;
  previousSet = false;
  std::lock_guard lk2(listMutex);
  listSwitch = -1;
  listDesc = Value();
}
}  // namespace opentime_detail

VAB_REGISTER(db_opentime) {
  using rt::Args;
  rt::registerFunction("TIMEROGZ", [](Args a) { return Value(TIMEROGZ(a[1], a[2].stringOr(""), a[3])); }, 2, 3);
  rt::registerFunction("SECTOHOUR", [](Args a) { return Value(SECTOHOUR(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("TIMETOSEC", [](Args a) { return Value::number(TIMETOSEC(a[1].stringOr("")), 0); }, 1, 1, true);
  rt::registerFunction("BDBF", [](Args a) { return Value(BDBF(a[1])); }, 1, 1);
  rt::registerFunction("ROPENJELZ", [](Args a) { ROPENJELZ(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab
