#include "app/shell/winapi.h"

#include <QWidget>
#include <unistd.h>

#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "platform/gui/stdboxes.h"
#include "platform/gui/window.h"
#include "platform/os/windows_api.h"
#include "platform/rt/registry.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "util/environment.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;

// A later copy asked for the window: the root window comes back and to the front, and the
// window open on it (the last dialog) above it.
void raiseOwnWindow() {
  auto root = ROOTWINDOW();
  if (!root || !root->widget()) return;
  QWidget* w = root->widget();
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
  if (auto top = GETWIN(); top && top != root && top->widget()) top->widget()->raise();
}

long handleArg(const Value& v) {
  if (v.isNumeric()) return static_cast<long>(v.asInt());
  if (v.isObject())
    if (auto* w = dynamic_cast<gui::Window*>(v.asObject().get())) return os::windowHandle(w->widget());
  return 0;
}

Value taskList(long start) {
  std::vector<Value> out;
  long h = start;
  for (int n = 0; h != 0 && n <= 50; ++n) {
    std::string title;
    const int len = os::GETWINDOWTEXTA(h, title, 256);
    if (len > 0 && os::ISWINDOWVISIBLE(h) == 1) out.push_back(Value::array({Value(h), Value(title)}));
    h = os::GETWINDOW(h, 2);
  }
  return Value::array(std::move(out));
}

}  // namespace

bool ISAPPRUNNING(const std::string& /*title*/, const std::string& programCode) {
  std::string user = GETUSER();
  if (user.empty()) user = std::to_string(::geteuid());
  const std::string key = os::SingleInstance::keyFor(programCode, user);
  if (os::SingleInstance::acquire(key, raiseOwnWindow)) return false;
  const int answer = gui::confirmBox(nullptr, "A program már egy példányban fut !\r\n\r\nPárhuzamosan ismét elindítja ?", "",
                                     gui::box::YesNo, 131104);
  if (answer == gui::box::IdYes) return false;
  os::SingleInstance::askFirstToRaise(key);
  return true;
}

VAB_REGISTER(app_shell_winapi) {
  using rt::Args;
  rt::registerFunction("ISAPPRUNNING", [](Args a) {
    return Value(ISAPPRUNNING(a[1].stringOr(""), a[2].stringOr("")));
  }, 0, 3);
  rt::registerFunction("SHOWWINDOW", [](Args a) { return Value(os::SHOWWINDOW(handleArg(a[1]), static_cast<int>(a[2].numberOr(1)))); }, 0, 2);
  rt::registerFunction("BRINGWINDOWTOTOP", [](Args a) { return Value(os::BRINGWINDOWTOTOP(handleArg(a[1]))); }, 0, 1);
  rt::registerFunction("SETFOREGROUNDWINDOW", [](Args a) { return Value(os::SETFOREGROUNDWINDOW(handleArg(a[1]))); }, 0, 1);
  rt::registerFunction("GETWINDOW", [](Args a) { return Value(os::GETWINDOW(handleArg(a[1]), static_cast<int>(a[2].numberOr(0)))); }, 0, 2);
  rt::registerFunction("GETWINDOWTEXTA", [](Args a) {
    std::string buf;
    const int n = os::GETWINDOWTEXTA(handleArg(a[1]), buf, static_cast<int>(a[3].numberOr(256)));
    if (a.count() >= 2) a.ref(2) = Value(buf);
    return Value(n);
  }, 0, 3);
  rt::registerFunction("ISWINDOWVISIBLE", [](Args a) { return Value(os::ISWINDOWVISIBLE(handleArg(a[1]))); }, 0, 1);
  rt::registerFunction("ISICONIC", [](Args a) { return Value(os::ISICONIC(handleArg(a[1]))); }, 0, 1);
  rt::registerFunction("GETLASTACTIVEPOPUP", [](Args a) { return Value(os::GETLASTACTIVEPOPUP(handleArg(a[1]))); }, 0, 1);
  rt::registerFunction("GETFOREGROUNDWINDOW", [](Args) { return Value(os::GETFOREGROUNDWINDOW()); }, 0, 0);
  rt::registerFunction("GETWINDOWTHREADPROCESSID", [](Args a) {
    // Every window of ours belongs to the GUI thread of this process.
    if (a.count() >= 2 && !a[2].isNil()) a.ref(2) = Value(static_cast<long>(::getpid()));
    return Value(handleArg(a[1]) ? 1 : 0);
  }, 0, 2);
  rt::registerFunction("GETWINDOWMODULEFILENAMEA", [](Args a) {
    const std::string name = handleArg(a[1]) && os::widgetOf(handleArg(a[1])) ? programFileName() : std::string();
    if (a.count() >= 2) a.ref(2) = Value(name);
    return Value(static_cast<int>(name.size()));
  }, 0, 3);
  rt::registerFunction("GETTASKLIST", [](Args a) { return taskList(handleArg(a[1])); }, 0, 1);
  rt::registerFunction("GETRUNNINGTASKS", [](Args a) {
    long start = handleArg(a[1]);
    if (!start) {
      const auto all = os::topLevelHandles();
      start = all.empty() ? 0 : all.front();
    }
    std::vector<Value> out;
    const Value list = taskList(start);
    for (const Value& e : list.asArray()->items)
      out.push_back(Value::array({e.asArray()->at(1), Value(rt::upper(programFileName())), e.asArray()->at(2)}));
    return Value::array(std::move(out));
  }, 0, 1);
  rt::registerFunction("BRINGFORWARD", [](Args a) {
    os::BRINGFORWARD(a[1].stringOr(""));
    return Value();
  }, 0, 1);
  rt::registerFunction("SHELLOPENFILE", [](Args a) {
    os::SHELLOPENFILE(rt::resolveTaskPath(a[1].stringOr("")));
    return Value();
  }, 1, 1);
  rt::registerFunction("SHELLPRINTFILE", [](Args a) {
    os::SHELLPRINTFILE(rt::resolveTaskPath(a[1].stringOr("")));
    return Value();
  }, 1, 1);
  // Other programs' processes are never stopped by name here: the call does nothing.
  rt::registerFunction("EXCELKILL", [](Args) { return Value(); }, 0, 0);
}

}  // namespace vab
