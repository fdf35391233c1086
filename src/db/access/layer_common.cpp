// Helpers shared by the access layer's modules.
#include <unistd.h>

#include <functional>
#include <mutex>
#include <sys/stat.h>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "platform/table/server.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab {
namespace access_internal {

using rt::Value;

Value callIfExists(std::string_view name, std::vector<Value> args) {
  if (!rt::functionExists(name)) return {};
  return rt::callFunction(name, std::move(args));
}

bool logicalIfExists(std::string_view name, std::vector<Value> args, bool def) {
  Value v = callIfExists(name, std::move(args));
  return v.isLogical() ? v.asLogical() : def;
}

int fullLanguage() {
  Value v;
  if (rt::findVar("R_Nyelv", v) && v.isNumeric()) {
    auto n = static_cast<int>(v.asInt());
    if (n >= 1 && n <= 4) return n;
  }
  return 1;
}

int textLanguage() {
  Value v = callIfExists("R_NYELVM");
  int n = v.isNumeric() ? static_cast<int>(v.asInt()) : fullLanguage();
  if (n < 1) n = 1;
  return n > 3 ? 3 : n;
}

std::string byLanguage(const char* hu, const char* de, const char* en, const char* sr) {
  if (rt::functionExists("R_NYELV")) {
    Value v = rt::callFunction("R_NYELV", {Value::array({Value(hu), Value(de), Value(en), Value(sr)})});
    if (v.isString() && !v.asString().empty()) return v.asString();
  }
  const char* texts[] = {hu, de, en, sr};
  return texts[fullLanguage() - 1];
}

std::string answerLetters() {
  // With two-language menus R_NYELV appends " / " and the Hungarian set: the letters of the
  // box are the first pair.
  std::string set = byLanguage("IN", "JN", "YN", "DN");
  return set.size() >= 2 ? set.substr(0, 2) : std::string("IN");
}

std::string yesLetter() { return answerLetters().substr(0, 1); }

namespace {
std::mutex waitMutex;
std::function<void(int)>& waitFn() {
  static std::function<void(int)> fn;
  return fn;
}
}  // namespace

void retryWait(int ms) {
  std::function<void(int)> fn;
  {
    std::lock_guard lk(waitMutex);
    fn = waitFn();
  }
  if (fn) fn(ms);
  else rt::taskSleep(ms);
}

bool isMainTask() { return rt::currentTask().id() == 1; }

std::string programFile() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool procActive(std::string_view name, int level) {
  std::string want = rt::upperName(name);
  for (int l = level;; ++l) {
    std::string p = rt::procName(l);
    if (p.empty()) return false;
    if (rt::upperName(p) == want) return true;
  }
}

bool fileExists(std::string_view prefixed) {
  std::string p = realPath(prefixed);
  if (p.empty()) return false;
  if (onServer(p)) return table::server::fileExists(p);
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace access_internal

namespace access_detail {
void setRetryWait(std::function<void(int ms)> wait) {
  std::lock_guard lk(access_internal::waitMutex);
  access_internal::waitFn() = std::move(wait);
}
}  // namespace access_detail

}  // namespace vab
