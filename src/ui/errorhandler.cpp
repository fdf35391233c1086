#include "ui/errorhandler.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/gui/fiber.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "ui/errorlog.h"
#include "ui/msgbox.h"

namespace vab {

using rt::Value;

namespace {

const char* const kNote = "  Feljegyzendő !!!";

std::atomic<int> exitCode{0};
std::mutex hookMutex;
std::function<void(int)> endHook;

Value callIfExists(const char* name, std::vector<Value> args = {}) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : Value();
}

std::string text(const Value& v) { return v.isString() ? v.asString() : logValueText(v); }

// The session's last error goes into the cargo, so the box and the log show it.
void addSessionError(rt::ErrorInfo& e) {
  Value session = callIfExists("ADSSESSION");
  if (!session.isObject()) return;
  try {
    Value no = session.asObject()->callMethod("getLastError", {});
    if (no.numberOr(0) == 0) return;
    Value msg = session.asObject()->callMethod("getLastMessage", {});
    e.cargo = Value::array({e.cargo, no, msg});
  } catch (const rt::RuntimeError&) {
  }
}

}  // namespace

int programExitCode() { return exitCode.load(); }
void setProgramExitCode(int code) { exitCode.store(code); }

void setProgramEndHook(std::function<void(int)> hook) {
  std::lock_guard lock(hookMutex);
  endHook = std::move(hook);
}

std::string LINESPLIT(std::string_view textIn, int width) {
  std::string out;
  for (const auto& l : rt::memoLines(textIn, static_cast<size_t>(std::max(1, width)))) {
    out += rt::rtrim(l);
    out += ";";
  }
  if (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string ERRORMESSAGE(const rt::ErrorInfo& e) {
  std::string m = static_cast<int>(e.severity) > 1 ? "Error " : "Warning ";
  m += e.subSystem;
  m += "/" + std::to_string(e.subCode);
  m += ";Leírás : " + e.description + kNote;
  if (!e.fileName.empty()) m += ";File : " + e.fileName;
  if (!e.operation.empty()) m += ";Művelet : " + e.operation + kNote;
  m += ";Thread ID : " + std::to_string(gui::threadNumber());
  if (e.cargo.isArray() && e.cargo.asArray()->size() == 3) {
    const auto& c = *e.cargo.asArray();
    if (c.at(1).isString()) m += ";" + LINESPLIT(c.at(1).asString(), 50);
    m += ";" + LINESPLIT(text(c.at(3)), 50);
  }
  return m;
}

void RQUIT() {
  VAB_PROC("RQUIT");
  if (gui::threadNumber() == 1) {
    std::function<void(int)> hook;
    {
      std::lock_guard lock(hookMutex);
      hook = endHook;
    }
    if (hook)
      hook(programExitCode());
    else
      std::exit(programExitCode());
    throw ThreadQuit();
  }
  // A thread object that keeps its window stack closes it window by window; otherwise the
  // task's end takes its windows with it.
  if (auto th = gui::currentThread(); th && rt::upperName(th->className()) == "THREAD_R") {
    for (;;) {
      Value last = th->getMember("oLastWin");
      if (last.isNil()) break;
      if (last.isObject()) {
        Value root = callIfExists("ROOTWINDOW");
        if (root.isObject() && root.asObject() == last.asObject()) break;
      }
      if (callIfExists("VOLTFUNC", {Value("ABLAKZAR")}).logicalOr(false)) break;
      if (!rt::functionExists("ABLAKZAR")) break;
      rt::callFunction("ABLAKZAR");
    }
  }
  throw ThreadQuit();
}

Value STANDARDEH(rt::ErrorInfo& e) {
  VAB_PROC("STANDARDEH");
  callIfExists("SET_NO_X", {Value(false)});

  // The routine cases, answered without a word.
  if (e.genCode == rt::EG_ZERODIV) return Value(0);
  if (e.genCode == rt::EG_OPEN && e.osCode == 32 && e.canDefault) return Value(false);
  if (e.genCode == rt::EG_APPENDLOCK && e.canDefault) return Value(false);

  addSessionError(e);
  std::string msg = ERRORMESSAGE(e);
  if (e.osCode != 0) msg += ";Operating system error : " + std::to_string(e.osCode) + ";" + std::strerror(e.osCode);

  std::string captions, letters;
  if (e.canDefault && e.canRetry) {
    captions = "Abort/Retry/Ignore";
    letters = "ARI";
  } else if (e.canRetry) {
    captions = "Retry/Cancel";
    letters = "RC";
  } else if (e.canDefault) {
    captions = "OK/Cancel";
    letters = "OC";
  }

  // The stack as it was at the fault: the first entry is the routine in which it occurred.
  std::vector<std::string> frames = e.callStack;
  if (frames.empty())
    for (int level = 1; !rt::procName(level).empty(); ++level)
      frames.push_back(rt::procName(level) + "(" + std::to_string(rt::procLine(level)) + ")");
  int nested = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string name, line;
    splitCallFrame(frames[i], name, line);
    if (name.empty()) break;
    msg += ";Hívó rutin :  " + std::string(rt::rtrim(name)) + "(" + line + ")";
    if (i == 0) msg += kNote;
    std::string up = rt::upperName(name);
    if (up.rfind("XBPSPINBUTTON", 0) == 0) {
      // Read at the next start: the spin-button control is taken as missing.
      rt::writeFileReplacing(rt::resolveTaskPath("HOTFIXN.TXT"), "Nincs spinbutton");
    } else if (up.rfind("STANDARDEH", 0) == 0) {
      ++nested;
    }
  }
  // An error while an error was being handled: close down at once, without a box or a log.
  if (nested > 0) RQUIT();

  // Without a GUI to ask (no application, or a background OS thread) the answer is to close down.
  std::string answer = " ";
  if (QCoreApplication::instance() && gui::onGuiThread()) {
    Value winArr = Value::array({21, 1, 23, 78, Value(), true, 3, 3});  // grows upwards as the text needs
    answer = MESSAGEBOX(winArr, "vab Error Message", rt::strtran(msg, ";", "\r\n"), captions, letters);
  }
  if (answer == "R" && e.canRetry) return Value(true);
  if (answer == "I" && e.canDefault) return Value(false);
  ERRORLOG(e, 2);
  setProgramExitCode(1);
  RQUIT();
}

void ERRORSYS() {
  Value handler(rt::errorHandlerBlock([](rt::ErrorInfo& e) { return STANDARDEH(e); }));
  rt::setErrorBlock(handler);
  // Every thread started from now on gets the handler too.
  rt::setStartErrorBlock(handler);
  // A number field whose bytes are no number reads as empty; the log says where, once per table,
  // and the task goes on with its tables.
  table::DbfFile::setBadNumberHook([](const std::string& path, const std::string& field, const std::string& bytes) {
    rt::ErrorInfo e = rt::makeError(rt::EG_CORRUPTION, field, "Not a number: \"" + bytes + "\" (read as empty)", {}, "DBFNTX");
    e.fileName = path;
    e.severity = rt::Severity::Warning;
    try {
      ERRORLOG(e, 2, LogTables::Keep);
    } catch (const rt::RuntimeError&) {
      // The log could not be written: the read goes on with the empty value.
    }
  });
}

VAB_REGISTER(errorhandler) {
  rt::registerFunction("ERRORSYS", [](rt::Args) { ERRORSYS(); return Value(); }, 0, 0);
  rt::registerFunction(
      "STANDARDEH",
      [](rt::Args a) {
        rt::ErrorInfo* e = rt::errorFromValue(a[1]);
        return e ? STANDARDEH(*e) : Value(false);
      },
      1, 1);
  rt::registerFunction(
      "ERRORMESSAGE",
      [](rt::Args a) {
        rt::ErrorInfo* e = rt::errorFromValue(a[1]);
        return Value(e ? ERRORMESSAGE(*e) : std::string());
      },
      1, 1);
  rt::registerFunction("LINESPLIT", [](rt::Args a) { return Value(LINESPLIT(a[1].stringOr(""), static_cast<int>(rt::guardedSize(a[2], "LINESPLIT", 1, 50)))); }, 1, 2, true);
  rt::registerFunction("RQUIT", [](rt::Args) -> Value { RQUIT(); }, 0, 0);
}

}  // namespace vab
