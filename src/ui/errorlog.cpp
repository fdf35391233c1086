#include "ui/errorlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>

#include "platform/gui/fiber.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/errorhandler.h"
#include "ui/msgbox.h"
#include "util/timed_file.h"

namespace vab {

using rt::Value;

namespace {

const std::string kCrlf = "\r\n";

Value callIfExists(const char* name, std::vector<Value> args = {}) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : Value();
}

std::string textIfExists(const char* name, std::vector<Value> args = {}) {
  return callIfExists(name, std::move(args)).stringOr("");
}

std::string dataToStr(const Value& v) {
  Value r = callIfExists("DATATOSTR", {v});
  return r.isString() ? r.asString() : logValueText(v);
}

std::string num(int64_t n) { return std::to_string(n); }

std::string programPath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string label(const char* field) { return rt::padr(std::string("oError:") + field, 20) + ":"; }

}  // namespace

void splitCallFrame(const std::string& f, std::string& name, std::string& line) {
  size_t p = f.rfind('(');
  if (p == std::string::npos || f.back() != ')') {
    name = f;
    line = "0";
    return;
  }
  name = f.substr(0, p);
  line = f.substr(p + 1, f.size() - p - 2);
}

std::string logValueText(const Value& v) {
  switch (v.type()) {
    case rt::Type::Nil: return "NIL";
    case rt::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case rt::Type::Numeric: return rt::strDefault(v.asNumeric());
    case rt::Type::Character: return v.asString();
    case rt::Type::Date: return rt::dtoc(v.asDate());
    default: return rt::debugString(v);
  }
}

bool GETBEKER() {
  for (int level = 0;; ++level) {
    std::string n = rt::procName(level);
    if (n.empty()) return false;
    if (rt::upperName(n).rfind("AGET", 0) == 0) return true;
  }
}

std::string FELTTOSTR(const Value& row) {
  auto item = [&](int i) -> std::string {
    Value v;
    if (row.isArray() && row.asArray()->size() >= static_cast<size_t>(i)) v = row.asArray()->at(i);
    switch (v.type()) {
      case rt::Type::Character:
      case rt::Type::Date:
      case rt::Type::Logical:
      case rt::Type::Numeric: return dataToStr(v);
      default: return "NIL";
    }
  };
  return item(1) + " - " + item(2);
}

std::string DBFENV(LogTables tables) {
  VAB_PROC("DBFENV");
  std::string out;
  auto& areas = table::workAreas();

  Value aGet;
  if (GETBEKER() && rt::findVar("aGet", aGet) && aGet.isArray()) {
    out += kCrlf;
    std::vector<table::FieldDef> fields;
    if (auto* cur = areas.currentArea()) fields = cur->structure();
    const auto& items = aGet.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i) {
      const Value& it = items[i];
      if (rt::isEmpty(it)) continue;
      char t = rt::typeLetter(it.type());
      std::string mark = "  ";
      if (i < fields.size()) {
        char ft = fields[i].type == 'M' ? 'C' : fields[i].type;
        if (ft == 'F') ft = 'N';
        if (ft != t) mark = std::string(1, fields[i].type) + "!";
      }
      out += rt::padl(num(static_cast<int64_t>(i + 1)), 3) + " " + mark + t + ":" + dataToStr(it) + kCrlf;
    }
  }

  out += kCrlf + "LastKey=" + rt::padl(num(static_cast<int64_t>(callIfExists("LASTKEY").numberOr(0))), 10) + kCrlf;

  int total = 0;
  for (int n = 1; n <= 25; ++n) {
    table::WorkArea* a = areas.area(n);
    if (!a) continue;
    int files = 1;
    for (int o = 1; o <= std::min(10, a->orderCount()); ++o)
      if (!a->orderName(o).empty()) ++files;
    total += files;
    std::string line = n == areas.current() ? "->" : "  ";
    line += rt::padl(num(n), 2) + ": " + rt::padr(rt::left(a->alias(), 8), 8);
    line += rt::padl(num(a->recNo()), 10) + ".R" + rt::padl(num(files), 3);
    if (a->order() > 0)
      line += " Ind.:" + rt::padr(rt::left(a->orderKey(), 12), 12);
    else
      line += std::string(18, ' ');
    line += rt::padl(num(a->fieldCount()), 3);
    std::string found = textIfExists("FILEPATH", {Value(a->alias() + ".DBF")});
    size_t slash = found.find_last_of("\\/");
    if (slash != std::string::npos) line += "  Path:" + found.substr(0, slash + 1);
    auto locks = a->lockList();
    if (!locks.empty()) {
      line += "  Lock:";
      for (size_t i = 0; i < locks.size(); ++i) line += (i ? "," : "") + num(locks[i]);
    }
    // Characters the table's code page could not hold, stored as "?".
    if (const uint64_t lost = a->file().substituted()) line += "  ?:" + num(static_cast<int64_t>(lost));
    out += line + kCrlf;
  }
  // Nothing more is to be written to the tables of a task that failed; a task that caught its
  // fault and goes on keeps them.
  if (tables == LogTables::Close) areas.closeAll();
  out += std::string(14, ' ') + "Összes file=" + rt::padl(num(total), 3) + kCrlf;

  Value aFelt;
  if (rt::findVar("aFelt", aFelt) && aFelt.isArray()) {
    out += kCrlf + "Feltételek:" + kCrlf;
    const auto& rows = aFelt.asArray()->items;
    for (size_t i = 0; i < rows.size(); ++i)
      out += rt::padl(num(static_cast<int64_t>(i + 1)), 3) + ". " + FELTTOSTR(rows[i]) + kCrlf;
  }
  Value aSor;
  if (rt::findVar("aSor", aSor) && aSor.isArray()) {
    out += kCrlf + "Rendezettség:" + kCrlf;
    for (const Value& s : aSor.asArray()->items) {
      if (!s.isNil() && !s.isString()) rt::argError("+", {s});
      std::string t = s.stringOr("");
      out += (rt::alltrim(t).empty() ? std::string("-") : t) + " ";
    }
  }
  return out;
}

namespace {
// The text of the log, gathered into `t` (which keeps what was gathered when a further error
// cuts it short).
void composeLog(const rt::ErrorInfo& e, int startLevel, LogTables tables, std::string& t) {
  auto line = [&t](const std::string& s) { t += kCrlf + s; };
  const std::string rule(78, '-');
  line(textIfExists("NNETWHOAMI") + "   " + textIfExists("NNETSTAID"));
  line(rule);
  std::string prog = programPath();
  std::string stamp;
  struct stat st;
  if (!prog.empty() && ::stat(prog.c_str(), &st) == 0) {
    std::time_t mt = st.st_mtime;
    std::tm tm{};
    localtime_r(&mt, &tm);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    stamp = rt::dtoc(rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) + " " + hms;
  }
  line("ERROR LOG of \"" + prog + "\" (" + stamp + ") " + textIfExists("VERZIO"));
  line("Date: " + rt::dtoc(rt::clock::today()) + " " + rt::clock::timeString());
  line(rt::taskDataDir());
  line(rt::padr("Qt version", 20) + ": " + qVersion());
  struct utsname un {};
  ::uname(&un);
  line(std::string("Operating system    : ") + un.sysname + " " + un.release);
  line(rule);

  line(label("args"));
  // The record's arguments are an array, one line each; an empty one gives no line.
  for (const Value& a : e.args) {
    std::string s = std::string(10, ' ') + "-> VALTYPE: " + rt::typeLetter(a.type());
    if (a.isObject())
      s += " CLASS: " + a.asObject()->className();
    else
      s += " VALUE: " + logValueText(a);
    line(s);
  }
  line(label("canDefault") + " " + logValueText(e.canDefault));
  line(label("canRetry") + " " + logValueText(e.canRetry));
  line(label("canSubstitute") + " " + logValueText(e.canSubstitute));
  line(label("cargo") + " " + logValueText(e.cargo));
  line(label("description") + " " + e.description);
  line(label("filename") + " " + e.fileName);
  line(label("genCode") + " " + rt::str(e.genCode));
  line(label("operation") + " " + e.operation);
  line(label("osCode") + " " + rt::str(e.osCode));
  line(label("severity") + " " + rt::str(static_cast<int>(e.severity)));
  line(label("subCode") + " " + rt::str(e.subCode));
  line(label("subSystem") + " " + e.subSystem);
  line(label("thread") + " " + rt::str(gui::threadNumber()));
  line(label("tries") + " " + rt::str(e.tries));
  line(rule);
  line("CALLSTACK:");
  line(rule);
  // The record's stack starts with the routine in which the error occurred (start level 2).
  for (size_t i = static_cast<size_t>(std::max(0, startLevel - 2)); i < e.callStack.size(); ++i) {
    std::string name, ln;
    splitCallFrame(e.callStack[i], name, ln);
    if (name.empty()) break;
    line("Hívó rutin : " + std::string(rt::rtrim(name)) + "(" + ln + ")");
  }
  line("");
  for (const auto& l : rt::memoLines(DBFENV(tables), 79)) line(std::string(rt::rtrim(l)));
  t += kCrlf;
}
}  // namespace

std::string ERRORLOG(const rt::ErrorInfo& e, int startLevel, LogTables tables) {
  VAB_PROC("ERRORLOG");
  // The log goes to the work directory; a name that exists is never overwritten: the next
  // extension is tried, so no earlier log is lost.
  std::string path;
  int fd = util::createTimedWorkFile("XP", path);
  if (fd < 0) {
    RMESSAGEBOX({}, {}, "Unable to open error log file");
    setProgramExitCode(1);
    RQUIT();
  }

  // What is gathered goes to the file also when a further error cuts the gathering short (a
  // nested error ends the task from inside here): the log keeps it, and the file is closed.
  std::string t;
  auto flush = [&t, &fd] {
    try {
      rt::writeAll(fd, rt::fromUtf8Subst(t, rt::CodePage::Cp852));  // a log that cannot be written has nowhere else to go
    } catch (...) {
    }
    ::close(fd);
    fd = -1;
  };
  try {
    composeLog(e, startLevel, tables, t);
  } catch (...) {
    t += kCrlf + "*** A further error occurred while this log was written; it ends here." + kCrlf;
    flush();
    throw;
  }
  flush();
  return path;
}

VAB_REGISTER(errorlog) {
  rt::registerFunction("DBFENV", [](rt::Args) { return Value(DBFENV()); }, 0, 0);
  rt::registerFunction("GETBEKER", [](rt::Args) { return Value(GETBEKER()); }, 0, 0);
  rt::registerFunction("FELTTOSTR", [](rt::Args a) { return Value(FELTTOSTR(a[1])); }, 0, 1);
  rt::registerFunction(
      "ERRORLOG",
      [](rt::Args a) {
        // A third argument .T. writes a quiet log: the task goes on with its tables.
        if (rt::ErrorInfo* e = rt::errorFromValue(a[1]))
          ERRORLOG(*e, static_cast<int>(a[2].numberOr(2)), a[3].logicalOr(false) ? LogTables::Keep : LogTables::Close);
        return Value();
      },
      1, 3);
}

}  // namespace vab
