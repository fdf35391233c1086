// EVVALT: the switch between the current data and an archive year ("A" and the year, a folder of
// the data directory). The data path list is program-wide, so the switch is refused while
// another function window is open: it would find its next tables in another year.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/maintenance/year_path.h"

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

std::mutex baseMutex;
std::optional<Value> basePath;

Value baseList() {
  std::lock_guard lock(baseMutex);
  if (!basePath) {
    Value p = GETPATH();
    if (!p.isArray()) {
      PATHGEN();
      p = GETPATH();
    }
    basePath = p;
  }
  return *basePath;
}

// The archive folders of the data directory, the newest first: "A" and a digit, no extension.
std::vector<std::string> archiveFolders() {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(rt::taskDataDir(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || std::toupper(static_cast<unsigned char>(name[0])) != 'A' || name.find('.') != std::string::npos) continue;
    if (!std::isdigit(static_cast<unsigned char>(name[1]))) continue;
    out.emplace_back(rt::alltrim(name));
  }
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

// Another function than this one is open: a function thread with a window on its stack, or one
// running in the foreground before its first window. The program's background tasks keep no
// window of a function and do not count.
bool otherFunctionOpen() {
  const Value reg = rt::publics::get("aThread");
  if (!reg.isArray()) return false;
  const auto self = currentThreadR();
  for (const Value& v : reg.asArray()->items) {
    auto t = std::dynamic_pointer_cast<THREAD_R>(v.isObject() ? v.asObject() : nullptr);
    if (!t || t == self) continue;
    if (!rt::isEmpty(t->oLastWin) || (t->running() && rt::isEmpty(t->lHatterben))) return true;
  }
  return false;
}

bool refusedBeside() {
  if (!otherFunctionOpen()) return false;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adatév csak akkor váltható, ha más funkció nem fut.|Zárja be a többi ablakot !")});
  return true;
}

}  // namespace

void EVVALT() {
  const Value base = baseList();
  const std::vector<std::string> folders = archiveFolders();
  if (folders.empty()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adatkönyvtárban nincs archív év (A és az év nevű mappa).")});
    return;
  }
  if (refusedBeside()) return;
  std::vector<Value> captions{Value::array({Value("Aktuális adatok")})}, helps{Value("Aktuális adatok")};
  std::vector<std::string> years{""};
  for (const std::string& f : folders) {
    const std::string caption = f.substr(1) + " év";
    captions.push_back(Value::array({Value(caption)}));
    helps.emplace_back(caption + "i archív adatok");
    years.push_back(caption);
  }
  int start = 1;
  const Value now = GETPATH();
  const std::string first = now.isArray() && !now.asArray()->items.empty() ? now.asArray()->items[0].stringOr("") : "";
  if (!first.empty())
    for (size_t i = 0; i < folders.size(); ++i)
      if (rt::upper(first).starts_with(rt::upper(folders[i]))) {
        start = static_cast<int>(i) + 2;
        break;
      }
  const Value win = Value::array({Value(6), Value(15), Value(11), Value(53), Value(), Value(true), Value(3), Value(1), Value::number(-1.0, 1)});
  const int n = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(captions), Value::array(helps), Value("Válasszon"),
                                                                 Value(start), win, Value(1)})
                                     .numberOr(0));
  // A function opened while the box was shown refuses the switch as well.
  if (n >= 1 && n <= static_cast<int>(years.size()) && !refusedBeside()) {
    if (n == 1) {
      SETPATH(base);
    } else {
      std::vector<Value> list{Value(folders[static_cast<size_t>(n - 2)] + "/")};
      if (base.isArray())
        for (const Value& p : base.asArray()->items) list.push_back(p);
      SETPATH(Value::array(std::move(list)));
    }
    if (auto root = ROOTWINDOW()) {
      const std::string year = years[static_cast<size_t>(n - 1)];
      root->setTitle(root->cargo.stringOr("") + (year.empty() ? "" : std::string(15, ' ') + year));
    }
  }
  util::callIfExists("ABLAKZAR");
}

namespace year_path_detail {
void reset() {
  std::lock_guard lock(baseMutex);
  basePath.reset();
}
}  // namespace year_path_detail

VAB_REGISTER(tools_year_path) {
  rt::registerEntryPoint("EVVALT", [](Args) {
    EVVALT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::tools
