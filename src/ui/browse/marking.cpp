#include "ui/browse/marking.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/lookup/code_lookup.h"

namespace vab::browse {

using rt::Value;
using table::WorkArea;

namespace {

WorkArea& current(const char* op) { return table::workAreas().need(op); }

// The list, made an array when the cargo is none (a browse offers marking only over an array).
std::vector<Value>* list(WorkArea& w) { return w.cargo.isArray() ? &w.cargo.asArray()->items : nullptr; }

size_t find(const std::vector<Value>& items, const Value& key) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].type() == key.type() && rt::valuesEqual(items[i], key, true)) return i + 1;
  return 0;
}

bool varExists(const char* name) { return rt::varExists(name); }
Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

// Field 1, with the opener's supplement when it gives one.
Value keyOf(WorkArea& w) {
  Value key = w.fieldGet(1);
  const Value extra = var("bCargoKieg");
  if (!extra.isBlock()) return key;
  const Value more = rt::evalBlock(extra);
  if (key.isString() && more.isString()) return Value(key.asString() + more.asString());
  if (key.isNumeric() && more.isNumeric()) return Value::number(key.asNumber() + more.asNumber());
  return key;
}

void callGrid(const Value& grid, const char* method) {
  if (grid.isObject()) grid.asObject()->callMethod(method, rt::Args());
}

void react(const char* name, size_t slot) {
  if (!varExists(name)) return;
  Value arg(static_cast<long long>(slot));
  rt::evalBlock(var(name), std::span<Value>(&arg, 1));
}

void stepDown(const Value& grid) {
  if (!varExists("bCargoSkip") && !varExists("SelDown")) return;
  callGrid(grid, "DOWN");
  callGrid(grid, "FORCESTABLE");
}

// Order 1 for a seek, and back.
struct OrderOne {
  WorkArea& w;
  int prev;
  explicit OrderOne(WorkArea& a) : w(a), prev(a.order()) {
    if (prev != 1) w.setOrder(1);
  }
  ~OrderOne() {
    if (prev != 1) w.setOrder(prev);
  }
};

}  // namespace

void GLBEVESZ(const Value& grid) {
  WorkArea& w = current("GLBEVESZ");
  auto* items = list(w);
  if (!items) return;
  const bool allowed = !varExists("bCargoEllB") || rt::evalBlock(var("bCargoEllB")).logicalOr(false);
  const Value key = keyOf(w);
  if (!allowed || find(*items, key)) return;
  size_t slot = 0;
  for (size_t i = 0; i < items->size() && !slot; ++i)
    if ((*items)[i].isNil()) slot = i + 1;
  if (slot) {
    (*items)[slot - 1] = key;
  } else {
    items->push_back(key);
    slot = items->size();
  }
  react("bCargoEllA", slot);
  callGrid(grid, "REFRESHCURRENT");
  stepDown(grid);
}

void GLKIVESZ(const Value& grid) {
  WorkArea& w = current("GLKIVESZ");
  auto* items = list(w);
  if (!items) return;
  const size_t slot = find(*items, keyOf(w));
  if (!slot) return;
  (*items)[slot - 1] = Value();
  callGrid(grid, "REFRESHCURRENT");
  react("bCargoEllK", slot);
  stepDown(grid);
}

bool GLBENNVAN() {
  WorkArea* w = table::workAreas().currentArea();
  auto* items = w ? list(*w) : nullptr;
  return items && find(*items, w->fieldGet(1)) > 0;
}

void GLKODCSERE(const Value& result, const Value& textField) {
  WorkArea& w = current("GLKODCSERE");
  auto* items = list(w);
  if (!items || !result.isArray() || result.asArray()->size() < 2) return;
  // The last code still marked (a freed last slot names no code).
  Value code;
  for (auto it = items->rbegin(); it != items->rend() && code.isNil(); ++it) code = *it;
  if (code.isNil()) return;
  const uint32_t rec = w.recNo();
  auto& r = result.asArray()->items;
  r[0] = code;
  {
    OrderOne one(w);
    if (w.seek(code, false) && textField.isNumeric() && textField.asInt() > 0)
      r[1] = w.fieldGet(static_cast<int>(textField.asInt()));
  }
  w.goTo(rec);
}

void SETDBCARGO(const Value& rows) {
  WorkArea& w = current("SETDBCARGO");
  const uint32_t rec = w.recNo();
  std::vector<Value> recnos;
  {
    OrderOne one(w);
    if (rows.isArray())
      for (const Value& row : rows.asArray()->items)
        if (row.isArray() && !row.asArray()->items.empty() && w.seek(row.asArray()->items[0], false))
          recnos.push_back(Value(static_cast<long long>(w.recNo())));
  }
  w.cargo = Value::array(std::move(recnos));
  w.goTo(rec);
}

void GLFELDOLG() {
  WorkArea& w = current("GLFELDOLG");
  auto* items = list(w);
  if (!items) return;
  std::vector<Value> pairs;
  for (const Value& code : *items) {
    if (code.isNil()) continue;
    pairs.push_back(Value::array({code, lookup::emptyValue(code)}));
  }
  if (pairs.empty()) return;
  const Value get = entry::XGETACTIVE();
  if (!get.isObject()) return;
  Value sub = get.asObject()->getMember("SUBSCRIPT");
  while (sub.isArray() && !sub.asArray()->items.empty()) {
    Value first = sub.asArray()->items[0];  // a copy: the array goes when sub is overwritten
    sub = first;
  }
  Value felt = var("aFelt");
  if (!sub.isNumeric() || !felt.isArray()) return;
  const int64_t r = sub.asInt();
  if (r < 1 || r > static_cast<int64_t>(felt.asArray()->size())) return;
  Value& row = felt.asArray()->at(r);
  if (!row.isArray()) return;
  if (row.asArray()->size() < 4) row.asArray()->items.resize(4);
  row.asArray()->items[3] = Value::array(std::move(pairs));
}

VAB_REGISTER(ui_browse_marking) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction(
      "GLBEVESZ",
      [](Args a) {
        GLBEVESZ(a[1]);
        return Value();
      },
      0, 1);
  registerFunction(
      "GLKIVESZ",
      [](Args a) {
        GLKIVESZ(a[1]);
        return Value();
      },
      0, 1);
  registerFunction("GLBENNVAN", [](Args) { return Value(GLBENNVAN()); }, 0, 0, true);
  registerFunction(
      "GLKODCSERE",
      [](Args a) {
        GLKODCSERE(a[1], a[2]);
        return Value();
      },
      1, 2);
  registerFunction(
      "SETDBCARGO",
      [](Args a) {
        SETDBCARGO(a[1]);
        return Value();
      },
      1, 1);
  registerFunction(
      "GLFELDOLG",
      [](Args) {
        GLFELDOLG();
        return Value();
      },
      0, 0);
}

}  // namespace vab::browse
