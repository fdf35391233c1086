#include "util/libraries.h"

#include <mutex>

#include "platform/rt/strings.h"

namespace vab {

using rt::Value;

namespace {

struct Module {
  int64_t handle;
  std::map<std::string, rt::NativeFn> functions;  // upper-case names
};

struct Libraries {
  std::mutex m;
  std::map<std::string, Module> byName;
  int64_t next = 1;
};

Libraries& libs() {
  static Libraries l;
  return l;
}

// The module name: no directory, no ".DLL", upper case.
std::string moduleKey(std::string_view name) {
  std::string n = rt::upper(rt::alltrim(name));
  size_t sep = n.find_last_of("\\/");
  if (sep != std::string::npos) n = n.substr(sep + 1);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DLL") == 0) n.resize(n.size() - 4);
  return n;
}

}  // namespace

void registerLibraryModule(std::string_view name, std::map<std::string, rt::NativeFn> functions) {
  std::map<std::string, rt::NativeFn> fns;
  for (auto& [k, f] : functions) fns[rt::upper(k)] = std::move(f);
  auto& l = libs();
  std::lock_guard lk(l.m);
  auto& slot = l.byName[moduleKey(name)];
  if (slot.handle == 0) slot.handle = l.next++;
  slot.functions = std::move(fns);
}

void unregisterLibraryModule(std::string_view name) {
  auto& l = libs();
  std::lock_guard lk(l.m);
  l.byName.erase(moduleKey(name));
}

std::map<std::string, rt::NativeFn> libraryModuleFunctions(std::string_view name) {
  auto& l = libs();
  std::lock_guard lk(l.m);
  auto it = l.byName.find(moduleKey(name));
  return it == l.byName.end() ? std::map<std::string, rt::NativeFn>{} : it->second.functions;
}

int64_t DLLLOAD_R(const Value& name) {
  if (!name.isString()) return 0;
  auto& l = libs();
  std::lock_guard lk(l.m);
  auto it = l.byName.find(moduleKey(name.asString()));
  return it == l.byName.end() ? 0 : it->second.handle;
}

Value libraryCall(int64_t handle, std::string_view function, std::vector<Value> args, bool* found) {
  rt::NativeFn fn;
  {
    auto& l = libs();
    std::lock_guard lk(l.m);
    for (auto& [n, mod] : l.byName) {
      if (mod.handle != handle) continue;
      auto f = mod.functions.find(rt::upper(function));
      if (f != mod.functions.end()) fn = f->second;
      break;
    }
  }
  if (found) *found = static_cast<bool>(fn);
  if (!fn) return {};
  return fn(rt::Args(std::span<Value>(args)));
}

VAB_REGISTER(util_libraries) {
  rt::registerFunction("DLLLOAD_R", [](rt::Args a) { return Value(DLLLOAD_R(a[1])); }, 1, 1);
}

}  // namespace vab
