#include "util/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

constexpr int kNotFound = 2;
constexpr int kInvalidHandle = 6;

std::atomic<int> gNetwork{0};  // 0 not decided, 1 false, 2 true
std::mutex gMutex;
std::optional<std::string> gUser;
std::optional<std::string> gStation;

}  // namespace

bool NETWORK() {
  if (gNetwork.load() == 0) {
    bool single = false;
    std::string path;
    std::error_code ec;
    if (rt::tryResolvePath(rt::taskDataDir(), "SINGLE.USR", path)) single = std::filesystem::exists(path, ec);
    int expected = 0;
    gNetwork.compare_exchange_strong(expected, single ? 1 : 2);
  }
  return gNetwork.load() == 2;
}

std::string GETUSER() {
  std::vector<char> buf(4096);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    return std::string(found->pw_name).substr(0, 256);
  // A user id without an entry in the user database (containers): the login variables.
  for (const char* var : {"LOGNAME", "USER"})
    if (const char* v = std::getenv(var); v && *v) return std::string(v).substr(0, 256);
  return {};
}

std::string GETSTATION() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name(buf);
  if (auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  return name.substr(0, 31);
}

int REGOPENKEYEXA(const Value&, const Value&, Value& handle) {
  handle = Value(0);
  return kNotFound;
}

int REGQUERYVALUEEXA(const Value&, const Value&, Value&, Value&, Value&) { return kInvalidHandle; }

int REGCLOSEKEY(const Value&) { return kInvalidHandle; }

std::string QUERYREGISTRY(const Value& root, const Value& keyPath, const Value& valueName) {
  Value handle(0);
  if (REGOPENKEYEXA(root, keyPath, handle) != 0) return {};
  Value type(0), data, size(0);
  std::string result;
  if (REGQUERYVALUEEXA(handle, valueName, type, data, size) == 0 && size.numberOr(0) > 0) {
    data = Value(std::string(static_cast<size_t>(size.asInt()), '\0'));
    if (REGQUERYVALUEEXA(handle, valueName, type, data, size) == 0 && data.isString())
      result = data.asString().substr(0, static_cast<size_t>(std::max<int64_t>(size.asInt() - 1, 0)));
  }
  REGCLOSEKEY(handle);
  return result;
}

std::string userNameFrom(std::string registry, const std::function<std::string()>& user,
                         const std::function<std::string()>& station, std::string_view hcim) {
  std::string name = std::move(registry);
  if (name.empty()) name = user();
  if (name.empty()) name = station();
  if (!name.empty() && rt::upper(rt::left(name, 4)) == "USER" && !hcim.empty())
    name = std::string(rt::left(name, 2)) + std::string(hcim);
  return name;
}

std::string NNETWHOAMI() {
  {
    std::lock_guard lock(gMutex);
    if (gUser) return *gUser;
  }
  const char* hcim = std::getenv("HCIM");
  std::string name = userNameFrom(QUERYREGISTRY(Value(2147483650.0, 0), Value("Network\\Logon"), Value("UserName")),
                                  GETUSER, GETSTATION, hcim ? hcim : "");
  std::lock_guard lock(gMutex);
  if (!gUser) gUser = name;
  return *gUser;
}

std::string stationIdFromName(std::string_view name) {
  std::string s(name);
  std::erase(s, ' ');
  const size_t len = rt::utf8Length(s);
  size_t step = len >= 16 ? 4 : len >= 12 ? 3 : len > 8 ? 2 : 0;
  std::string id;
  if (step == 0) {
    id = s;
  } else {
    for (size_t i = 0; i < len; i += step) id += rt::utf8Mid(s, i, 1);
  }
  return EKEZETELT(id);
}

std::string NNETSTAID() {
  {
    std::lock_guard lock(gMutex);
    if (gStation) return *gStation;
  }
  std::string id = stationIdFromName(NNETWHOAMI());
  std::lock_guard lock(gMutex);
  if (!gStation) gStation = id;
  return *gStation;
}

bool ISMAINSTATUS() { return rt::publics::exists("oMainStatus"); }

namespace detail {
void resetIdentity() {
  gNetwork.store(0);
  std::lock_guard lock(gMutex);
  gUser.reset();
  gStation.reset();
}
}  // namespace detail

VAB_REGISTER(util_identity) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("NETWORK", [](Args) { return Value(NETWORK()); }, 0, 0);
  registerFunction("NNETWHOAMI", [](Args) { return Value(NNETWHOAMI()); }, 0, 0);
  registerFunction("NNETSTAID", [](Args) { return Value(NNETSTAID()); }, 0, 0);
  registerFunction("GETUSER", [](Args) { return Value(GETUSER()); }, 0, 0);
  registerFunction("GETSTATION", [](Args) { return Value(GETSTATION()); }, 0, 0);
  registerFunction("QUERYREGISTRY", [](Args a) { return Value(QUERYREGISTRY(a[1], a[2], a[3])); }, 0, 3);
  registerFunction(
      "REGOPENKEYEXA",
      [](Args a) {
        Value handle;
        int r = REGOPENKEYEXA(a[1], a[2], handle);
        if (a.count() >= 5) a.ref(5) = handle;
        return Value(r);
      },
      0, 5);
  registerFunction(
      "REGQUERYVALUEEXA",
      [](Args a) {
        Value type = a[4], data = a[5], size = a[6];
        int r = REGQUERYVALUEEXA(a[1], a[2], type, data, size);
        if (a.count() >= 4) a.ref(4) = type;
        if (a.count() >= 5) a.ref(5) = data;
        if (a.count() >= 6) a.ref(6) = size;
        return Value(r);
      },
      0, 6);
  registerFunction("REGCLOSEKEY", [](Args a) { return Value(REGCLOSEKEY(a[1])); }, 0, 1);
  registerFunction("ISMAINSTATUS", [](Args) { return Value(ISMAINSTATUS()); }, 0, 0);
}

}  // namespace vab
