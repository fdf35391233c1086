#include "platform/rt/memvar.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "platform/rt/task.h"
#include "platform/rt/wildcard.h"

namespace vab::rt {

std::string upperName(std::string_view name) {
  // ASCII letters only, without asking the locale: names are looked up for every call by name,
  // and a UTF-8 locale leaves every other byte as it is too.
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  return s;
}

bool maskMatch(std::string_view mask, std::string_view name) {
  // Case-insensitive on ASCII.
  auto eq = [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); };
  return wildcardMatch(mask, name, eq);
}

namespace {
// PUBLICs are looked up by name for every read of one (a routine asks for lNetwork at every
// append): hashed, and a name already in upper case is looked up without a copy.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct PublicTable {
  std::shared_mutex mu;
  // Nodes stay put when the table grows: a slot stays valid until its PUBLIC is released.
  std::unordered_map<std::string, Value, NameHash, std::equal_to<>> vars;
  uint64_t generation = 1;  // bumped, under the lock, when a variable is created or released
};
PublicTable& table() {
  static PublicTable t;
  return t;
}
}  // namespace

namespace publics {
void create(std::string_view name, const Value& init) {
  auto& t = table();
  std::unique_lock lk(t.mu);
  if (t.vars.try_emplace(upperName(name), init).second) ++t.generation;
}
bool exists(std::string_view name) {
  auto& t = table();
  std::shared_lock lk(t.mu);
  return t.vars.count(upperName(name)) != 0;
}
Value get(std::string_view name) {
  Value v;
  tryGet(name, v);
  return v;
}
bool tryGet(std::string_view name, Value& out) {
  auto& t = table();
  std::shared_lock lk(t.mu);
  const bool upper = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  auto it = upper ? t.vars.find(name) : t.vars.find(upperName(name));
  if (it == t.vars.end()) return false;
  out = it->second;
  return true;
}
void set(std::string_view name, const Value& v) {
  auto& t = table();
  std::unique_lock lk(t.mu);
  auto [it, made] = t.vars.try_emplace(upperName(name), v);
  if (made) ++t.generation;
  else it->second = v;
}
void release(std::string_view name) {
  auto& t = table();
  std::unique_lock lk(t.mu);
  if (t.vars.erase(upperName(name))) ++t.generation;
}
std::vector<std::string> names(std::string_view mask) {
  auto& t = table();
  std::shared_lock lk(t.mu);
  std::vector<std::string> out;
  for (auto& [k, v] : t.vars)
    if (maskMatch(mask, k)) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}
void clearAll() {
  auto& t = table();
  std::unique_lock lk(t.mu);
  t.vars.clear();
  ++t.generation;
}
const Value* findSlot(std::string_view upper, uint64_t& generation) {
  auto& t = table();
  std::shared_lock lk(t.mu);
  generation = t.generation;
  auto it = t.vars.find(upper);
  return it == t.vars.end() ? nullptr : &it->second;
}
bool readSlot(const Value* slot, uint64_t generation, Value& out) {
  auto& t = table();
  std::shared_lock lk(t.mu);
  if (t.generation != generation || !slot) return false;
  out = *slot;
  return true;
}
bool writeSlot(const Value* slot, uint64_t generation, const Value& v) {
  auto& t = table();
  std::unique_lock lk(t.mu);
  if (t.generation != generation || !slot) return false;
  *const_cast<Value*>(slot) = v;
  return true;
}
uint64_t generation() {
  auto& t = table();
  std::shared_lock lk(t.mu);
  return t.generation;
}
}  // namespace publics

PrivateScope::PrivateScope() : task_(&currentTask()), mark_(task_->privates.size()) {}
PrivateScope::~PrivateScope() {
  if (task_->privates.size() > mark_) task_->privates.resize(mark_);
}
Value& PrivateScope::declare(std::string_view name, const Value& init) {
  std::string n = upperName(name);
  for (size_t i = task_->privates.size(); i > mark_; --i) {
    if (task_->privates[i - 1].name == n) {
      task_->privates[i - 1].value = init;
      return task_->privates[i - 1].value;
    }
  }
  task_->privates.push_back({std::move(n), init});
  return task_->privates.back().value;
}

namespace {
Value* findPrivate(std::string_view name) {
  auto& p = currentTask().privates;
  if (p.empty()) return nullptr;
  // The names are kept in upper case: compared letter by letter, without making a copy.
  auto same = [name](const std::string& kept) {
    if (kept.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
      if (c != kept[i]) return false;
    }
    return true;
  };
  for (size_t i = p.size(); i > 0; --i)
    if (same(p[i - 1].name)) return &p[i - 1].value;
  return nullptr;
}
}  // namespace

bool findVar(std::string_view name, Value& out) {
  if (Value* v = findPrivate(name)) {
    out = *v;
    return true;
  }
  return publics::tryGet(name, out);
}
bool varExists(std::string_view name) { return findPrivate(name) || publics::exists(name); }
void assignVar(std::string_view name, const Value& v) {
  if (Value* p = findPrivate(name)) {
    *p = v;
    return;
  }
  publics::set(name, v);
}
Value* varRef(std::string_view name) {
  if (Value* v = findPrivate(name)) return v;
  auto& t = table();
  std::shared_lock lk(t.mu);
  auto it = t.vars.find(upperName(name));
  // The map node stays put until the PUBLIC is released.
  return it == t.vars.end() ? nullptr : &it->second;
}

}  // namespace vab::rt
