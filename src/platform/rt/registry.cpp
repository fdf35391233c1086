#include "platform/rt/registry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "platform/rt/error.h"
#include "platform/rt/memvar.h"

namespace vab::rt {

namespace {
// Names are looked up for every call by name (progress reports every few records): hashed, and
// a name already in upper case is looked up as it is given, without a copy.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
bool isUpperName(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}
struct Registry {
  std::shared_mutex mu;
  // Entries are never moved once made (rehashing keeps the nodes), so a pointer to one stays
  // valid until it is replaced or removed.
  std::unordered_map<std::string, FunctionInfo, NameHash, std::equal_to<>> fns;
  std::set<std::string> missing;
  std::set<std::string> duplicates;  // registered twice at start-up
};
// Set while a module's start-up registrations run (static initialisation: one thread).
bool gStartup = false;
Registry& reg() {
  static Registry r;
  return r;
}
std::atomic<uint64_t> generation{1};
void add(FunctionInfo fi) {
  auto& r = reg();
  std::unique_lock lk(r.mu);
  r.missing.erase(fi.name);
  if (gStartup && r.fns.count(fi.name)) r.duplicates.insert(fi.name);
  r.fns[fi.name] = std::move(fi);
  generation.fetch_add(1, std::memory_order_release);
}
}  // namespace

namespace {
FunctionInfo infoOf(std::string_view name, NativeFn fn, int minArgs, int maxArgs) {
  FunctionInfo fi;
  fi.name = upperName(name);
  fi.fn = std::move(fn);
  fi.minArgs = minArgs;
  fi.maxArgs = maxArgs;
  return fi;
}
}  // namespace

void registerFunction(std::string_view name, NativeFn fn, int minArgs, int maxArgs, bool pure) {
  FunctionInfo fi = infoOf(name, std::move(fn), minArgs, maxArgs);
  fi.pure = pure;
  add(std::move(fi));
}
void registerLetterFunction(std::string_view name, NativeFn fn, int minArgs, int maxArgs) {
  FunctionInfo fi = infoOf(name, std::move(fn), minArgs, maxArgs);
  fi.letter = true;
  add(std::move(fi));
}
void registerEntryPoint(std::string_view name, NativeFn fn, int minArgs, int maxArgs) {
  FunctionInfo fi = infoOf(name, std::move(fn), minArgs, maxArgs);
  fi.entry = true;
  add(std::move(fi));
}
void registerFunction(FunctionInfo fi) {
  fi.name = upperName(fi.name);
  add(std::move(fi));
}
bool isEntryPoint(std::string_view name) {
  const FunctionInfo* fi = findFunction(name);
  return fi && fi->entry;
}
void unregisterFunction(std::string_view name) {
  auto& r = reg();
  std::unique_lock lk(r.mu);
  r.fns.erase(upperName(name));
  generation.fetch_add(1, std::memory_order_release);
}

const FunctionInfo* findFunction(std::string_view name) {
  auto& r = reg();
  std::shared_lock lk(r.mu);
  auto it = isUpperName(name) ? r.fns.find(name) : r.fns.find(upperName(name));
  return it == r.fns.end() ? nullptr : &it->second;
}

bool functionExists(std::string_view name) {
  if (findFunction(name)) return true;
  auto& r = reg();
  std::unique_lock lk(r.mu);
  r.missing.insert(upperName(name));
  return false;
}

Value callFunction(std::string_view name, Args args) {
  const FunctionInfo* fi = findFunction(name);
  if (!fi) {
    functionExists(name);
    throwError(makeError(EG_NOFUNC, upperName(name), "Undefined function: " + upperName(name)));
  }
  return fi->fn(args);
}
Value callFunction(std::string_view name, std::vector<Value> args) {
  return callFunction(name, Args(std::span<Value>(args)));
}

std::vector<std::string> missingFunctions() {
  auto& r = reg();
  std::shared_lock lk(r.mu);
  std::vector<std::string> out;
  for (auto& n : r.missing)
    if (!r.fns.count(n)) out.push_back(n);
  return out;
}
std::vector<std::string> registeredFunctions() {
  auto& r = reg();
  std::shared_lock lk(r.mu);
  std::vector<std::string> out;
  for (auto& [k, v] : r.fns) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> duplicateRegistrations() {
  auto& r = reg();
  std::shared_lock lk(r.mu);
  return {r.duplicates.begin(), r.duplicates.end()};
}

Registrar::Registrar(void (*fn)()) {
  gStartup = true;
  try {
    fn();
  } catch (...) {
    gStartup = false;
    throw;
  }
  gStartup = false;
}

uint64_t registryGeneration() { return generation.load(std::memory_order_acquire); }

}  // namespace vab::rt
