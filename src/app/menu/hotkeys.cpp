#include "app/menu/hotkeys.h"

#include <mutex>

#include "app/menu/dispatch.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/registry.h"

namespace vab {
namespace {

using rt::Value;

std::mutex gSharedMutex;
Value gShared;  // the shared list: main thread and threads that are not function threads

// The pair array for `key` in `list`, or null.
rt::Array* pairOf(const Value& list, int key) {
  if (!list.isArray()) return nullptr;
  for (const Value& p : list.asArray()->items)
    if (p.isArray() && p.asArray()->size() >= 2 && p.asArray()->at(1).isNumeric() && p.asArray()->at(1).asInt() == key)
      return p.asArray().get();
  return nullptr;
}

Value setIn(Value& list, int key, const Value& block) {
  if (!list.isArray()) list = Value::array();
  Value previous;
  if (rt::Array* p = pairOf(list, key)) {
    previous = p->at(2);
    p->at(2) = block;
  } else {
    list.asArray()->items.push_back(Value::array({Value(key), block}));
  }
  gui::setHotKey(key, block);
  return previous;
}

Value blockIn(const Value& list, int key) {
  const rt::Array* p = pairOf(list, key);
  return p ? p->at(2) : Value();
}

}  // namespace

Value SETKEY_R(int key) {
  if (auto t = currentThreadR()) {
    if (!t->aSetKey.isArray()) t->aSetKey = Value::array();
    Value got = blockIn(t->aSetKey, key);
    if (got.isNil()) {
      std::lock_guard lock(gSharedMutex);
      got = blockIn(gShared, key);
    }
    return got;
  }
  std::lock_guard lock(gSharedMutex);
  if (!gShared.isArray()) gShared = Value::array();
  return blockIn(gShared, key);
}

Value SETKEY_R(int key, const Value& block) {
  if (auto t = currentThreadR()) return setIn(t->aSetKey, key, block);
  std::lock_guard lock(gSharedMutex);
  return setIn(gShared, key, block);
}

Value SAVSETK() {
  Value saved = Value::array(std::vector<Value>(10));
  for (int key = -9; key <= -1; ++key)
    if (key != -7) saved.asArray()->at(key + 10) = SETKEY_R(key, Value());
  return saved;
}

void RESTSETK(const Value& saved) {
  for (int key = -9; key <= -1; ++key) {
    if (key == -7) continue;
    Value block;
    if (saved.isArray() && saved.asArray()->size() >= static_cast<size_t>(key + 10)) block = saved.asArray()->at(key + 10);
    SETKEY_R(key, block);
  }
}

namespace hotkeys_detail {
void reset() {
  std::lock_guard lock(gSharedMutex);
  gShared = Value();
}
}  // namespace hotkeys_detail

VAB_REGISTER(menu_hotkeys) {
  rt::registerFunction("SETKEY_R", [](rt::Args a) {
    const int key = static_cast<int>(a[1].isNumeric() ? a[1].asInt() : 0);
    return a.count() >= 2 ? SETKEY_R(key, a[2]) : SETKEY_R(key);
  }, 1, 2);
  rt::registerFunction("SAVSETK", [](rt::Args) { return SAVSETK(); }, 0, 0);
  rt::registerFunction("RESTSETK", [](rt::Args a) { RESTSETK(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab
