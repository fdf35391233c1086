#include "ui/lookup/code_lookup.h"

#include <map>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/index_key.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;
using table::WorkArea;
using table::workAreas;

namespace {

const char* const kBadCode = " Hibás kód !";

// The last value type, one per task: a look-up in one window never changes what a column
// builder reads in another.
std::mutex lastTypeMutex;
std::map<int, std::string>& lastTypes() {
  static std::map<int, std::string> m;
  return m;
}
[[maybe_unused]] const int kLastTypeDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(lastTypeMutex);
  lastTypes().erase(task);
});
void setLastType(std::string t) {
  std::lock_guard lock(lastTypeMutex);
  lastTypes()[rt::currentTask().id()] = std::move(t);
}


WorkArea& current(const char* op) { return workAreas().need(op); }

Value fieldValue(int n, bool found) {
  Value v = current("KODKIF").fieldGet(n);
  return found ? v : emptyValue(v);
}

// The area of a table reference in this task (0 when not open): a descriptor by its plain file
// name, an alias, a work-area number.
int areaOfRef(const Value& ref) {
  table::WorkAreas& areas = workAreas();
  if (ref.isNumeric()) {
    const int n = static_cast<int>(ref.asInt());
    return areas.area(n) ? n : 0;
  }
  if (ref.isString()) return areas.areaOf(rt::alltrim(ref.asString()));
  if (TableDesc::isDescriptor(ref)) return areas.areaOf(TableDesc(ref).file());
  return 0;
}

// Seeks the code in the current area's current order, or searches field 1 without one.
bool seekCode(const Value& code) {
  WorkArea& w = current("KODKIF");
  if (w.orderKey().empty()) return DBKERES(code);
  return w.seek(INDEXCONV(code), false);
}

Value selectedArray(const Value& selector, bool found) {
  WorkArea& w = current("KODKIF");
  std::vector<Value> out;
  const auto& items = selector.asArray()->items;
  if (items.empty()) {
    for (int i = 1; i <= w.fieldCount(); ++i) out.push_back(fieldValue(i, found));
  } else {
    for (const Value& n : items) out.push_back(fieldValue(static_cast<int>(n.asInt()), found));
  }
  return Value::array(std::move(out));
}

// Selects an area for the scope of a variant and gives the caller's back.
struct Reselect {
  int prev = workAreas().current();
  ~Reselect() { workAreas().select(prev); }
};

void selectRef(const Value& area) {
  if (area.isString()) {
    if (!workAreas().select(rt::alltrim(area.asString())))
      rt::throwError(rt::makeError(rt::EG_NOALIAS, "KODKIF0", "Alias does not exist: " + area.asString()));
  } else {
    workAreas().select(static_cast<int>(area.asInt()));
  }
}

}  // namespace

Value emptyValue(const Value& v) {
  if (rt::functionExists("EMPTYVALGEN")) return rt::callFunction("EMPTYVALGEN", {v});
  switch (v.type()) {
    case rt::Type::Numeric: return Value(0);
    case rt::Type::Character: return Value(std::string(rt::utf8Length(v.asString()), ' '));
    case rt::Type::Date: return Value(rt::Date());
    default: return Value();
  }
}

std::string kodkifLastType() {
  std::lock_guard lock(lastTypeMutex);
  auto it = lastTypes().find(rt::currentTask().id());
  return it == lastTypes().end() ? std::string() : it->second;
}

Value KODKIF(const Value& tableRef, const Value& code, const Value& selectorArg, const Value& textArg,
             Value* codeWidth) {
  VAB_PROC("KODKIF");
  table::WorkAreas& areas = workAreas();
  const int caller = areas.current();
  Reselect back;
  const Value selector = selectorArg.isNil() ? Value(2) : selectorArg;
  const bool textMode = textArg.logicalOr(true);
  bool seek = true, found = false;
  int savedOrder = -1;

  const int area = areaOfRef(tableRef);
  if (area > 0) {
    WorkArea* codeTable = areas.area(area);
    WorkArea* callerTable = areas.area(caller);
    if (codeTable->orderKey(1).empty()) {
      areas.select(area);
    } else {
      if (callerTable && !callerTable->alias().empty()) {
        for (const auto& rel : callerTable->relations()) {
          if (rel.keyText.empty()) break;
          if (rel.child != area) continue;
          areas.select(area);
          seek = false;
          const Value key = codeTable->keyValue();
          found = codeTable->found();
          if (found && key.type() == code.type()) found = rt::valuesEqual(code, key, false);
          break;
        }
      }
      areas.select(area);
      if (seek && codeTable->order() != 1) {
        savedOrder = codeTable->order();
        codeTable->setOrder(1);
      }
    }
  } else {
    Value ref = tableRef;
    // An alias of a table not open yet: its descriptor lives in the PUBLIC of its name.
    if (ref.isString()) ref = rt::publics::get(rt::alltrim(ref.asString()));
    if (!DBSELECT(ref, Value(false), Value(1))) {
      // DBSELECT has shown why; the code is reported as not found.
      return textMode ? Value(DATATOSTR(code) + kBadCode) : Value();
    }
  }
  if (seek || !found) found = seekCode(code);

  WorkArea& w = current("KODKIF");
  Value result;
  if (textMode) {
    if (!selector.isNumeric()) rt::argError("KODKIF", {tableRef, code, selector, textArg});
    const std::string codeText = DATATOSTR(w.fieldGet(1));
    const size_t width = rt::utf8Length(codeText);
    if (codeWidth) *codeWidth = Value(static_cast<long long>(width));
    const std::string fieldText = DATATOSTR(w.fieldGet(static_cast<int>(selector.asInt())));
    if (found) {
      result = Value(codeText + " " + fieldText);
    } else {
      result = Value(DATATOSTR(code, Value(static_cast<long long>(width))) +
                     rt::padr(kBadCode, rt::utf8Length(fieldText) + 1));
    }
  } else if (selector.isNumeric()) {
    const int n = static_cast<int>(selector.asInt());
    result = fieldValue(n, found);
    if (n >= 1 && n <= w.fieldCount()) setLastType(std::string(1, w.fieldDef(n).type));
    if (codeWidth) *codeWidth = Value(static_cast<long long>(rt::utf8Length(DATATOSTR(w.fieldGet(1)))));
  } else if (selector.isArray()) {
    const auto& items = selector.asArray()->items;
    const Value first = items.empty() ? Value() : items[0];
    if (items.empty() || first.isNumeric()) {
      result = selectedArray(selector, found);
    } else if (first.isString()) {
      result = rt::evalBlock(items.size() > 1 ? items[1] : Value());
      setLastType(items.size() > 2 && items[2].isString() ? items[2].asString() : "N");
    } else if (first.isArray()) {
      const Value key = w.fieldGet(static_cast<int>(items.at(1).asInt()));
      result = KODKIF(first, key, items.size() > 2 ? items[2] : Value(), Value(false));
    }
  }
  if (savedOrder >= 0) w.setOrder(savedOrder);
  return result;
}

Value MEZOGET(const Value& selector, bool found) {
  if (selector.isNumeric()) return fieldValue(static_cast<int>(selector.asInt()), found);
  if (!selector.isArray()) return Value();
  const auto& items = selector.asArray()->items;
  if (!items.empty() && items[0].isString()) return rt::evalBlock(items.size() > 1 ? items[1] : Value());
  const Value el2 = items.size() > 1 ? items[1] : Value();
  const Value key = current("MEZOGET").fieldGet(static_cast<int>(el2.asInt()));
  return KODKIF(items.empty() ? Value() : items[0], key, items.size() > 2 ? items[2] : Value(), Value(false));
}

Value KODKIF0(const Value& area, const Value& codeArg, const Value& selectorArg, const Value& foundArg, Value* keyPos,
              Value* conv) {
  Reselect back;
  const Value selector = selectorArg.isLogical() ? Value(1) : selectorArg;
  selectRef(area);
  bool found = foundArg.logicalOr(false);
  if (!found) {
    WorkArea& w = current("KODKIF0");
    Value pos = keyPos ? *keyPos : Value(), convert = conv ? *conv : Value();
    if (pos.isNil() || (pos.isNumeric() && pos.asInt() == 0)) {
      int p = w.fieldPos(rt::alltrim(w.orderKey()));
      if (p < 1) p = 1;
      pos = Value(p);
      convert = Value(codeArg.type() != w.fieldGet(p).type());
      if (keyPos) *keyPos = pos;
      if (conv) *conv = convert;
    }
    const Value code = convert.logicalOr(false) ? KODCONV(codeArg) : codeArg;
    found = seekCode(code);
  }
  return MEZOGET(selector, found);
}

Value KODKIF00(const Value& area, const Value& code, const Value& selector, const Value& foundArg) {
  Reselect back;
  selectRef(area);
  bool found = foundArg.logicalOr(false);
  if (!found) found = current("KODKIF00").seek(code, false);
  return MEZOGET(selector, found);
}

namespace {
// KODKIF0S / KODKIF0A: the seek, or the table's last answer when it was positioned already.
bool seekOrLast(const Value& code, const Value& noSeek, const char* op) {
  WorkArea& w = current(op);
  if (noSeek.logicalOr(false)) return w.found();
  return w.seek(code, false);
}
}  // namespace

Value KODKIF0S(const Value& area, const Value& code, const Value& field, const Value& noSeek) {
  Reselect back;
  selectRef(area);
  const bool found = seekOrLast(code, noSeek, "KODKIF0S");
  return fieldValue(static_cast<int>(field.asInt()), found);
}

Value KODKIF0A(const Value& area, const Value& code, const Value& fields, const Value& noSeek) {
  Reselect back;
  selectRef(area);
  const bool found = seekOrLast(code, noSeek, "KODKIF0A");
  std::vector<Value> out;
  if (fields.isArray())
    for (const Value& n : fields.asArray()->items) out.push_back(fieldValue(static_cast<int>(n.asInt()), found));
  return Value::array(std::move(out));
}

bool DBKERES(const Value& code) {
  WorkArea& w = current("DBKERES");
  bool hit = false;
  for (w.goTop(); !w.eof(); w.skip(1)) {
    const Value f = w.fieldGet(1);
    if (f.type() == code.type() && rt::valuesEqual(code, f, false)) {
      hit = true;
      break;
    }
  }
  w.setFound(hit);
  return hit;
}

Value KODCONV(const Value& code) {
  if (!code.isString()) return code;
  const Value f = current("KODCONV").fieldGet(1);
  if (f.isNumeric()) return Value(rt::val(code.asString()));
  if (f.isDate()) return Value(rt::ctod(code.asString()));
  return code;
}

Value DBORDSAV(const Value& tableRef) {
  const int area = areaOfRef(tableRef);
  WorkArea* w = area > 0 ? workAreas().area(area) : nullptr;
  if (!w || w->order() == 1) return Value();
  return Value(w->order());
}

bool VANDBREL(int parent, int child, bool* isExpr) {
  if (isExpr) *isExpr = false;
  if (WorkArea* p = workAreas().area(parent)) {
    for (const auto& rel : p->relations()) {
      if (rel.keyText.empty()) break;
      if (rel.child == child) return true;
    }
  }
  if (isExpr) {
    WorkArea* cur = workAreas().currentArea();
    const std::string key = cur ? cur->orderKey() : std::string();
    if (!key.empty()) *isExpr = key.find('(') != std::string::npos || key.find('+') != std::string::npos;
  }
  return false;
}

VAB_REGISTER(ui_lookup_code_lookup) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction(
      "KODKIF",
      [](Args a) {
        if (a.count() >= 5) return KODKIF(a[1], a[2], a[3], a[4], &a.ref(5));
        return KODKIF(a[1], a[2], a[3], a[4]);
      },
      2, 5);
  registerFunction(
      "KODKIF0",
      [](Args a) {
        Value* pos = a.count() >= 5 ? &a.ref(5) : nullptr;
        Value* conv = a.count() >= 6 ? &a.ref(6) : nullptr;
        return KODKIF0(a[1], a[2], a[3], a[4], pos, conv);
      },
      2, 6);
  registerFunction("KODKIF00", [](Args a) { return KODKIF00(a[1], a[2], a[3], a[4]); }, 2, 4);
  registerFunction("KODKIF0S", [](Args a) { return KODKIF0S(a[1], a[2], a[3], a[4]); }, 3, 4);
  registerFunction("KODKIF0A", [](Args a) { return KODKIF0A(a[1], a[2], a[3], a[4]); }, 3, 4);
  registerFunction("MEZOGET", [](Args a) { return MEZOGET(a[1], a[2].logicalOr(false)); }, 1, 2);
  registerFunction("DBKERES", [](Args a) { return Value(DBKERES(a[1])); }, 1, 1);
  registerFunction("KODCONV", [](Args a) { return KODCONV(a[1]); }, 1, 1, true);
  registerFunction("DBORDSAV", [](Args a) { return DBORDSAV(a[1]); }, 1, 1, true);
  registerFunction(
      "VANDBREL",
      [](Args a) {
        bool expr = false;
        const bool has = VANDBREL(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)),
                                  a.count() >= 3 ? &expr : nullptr);
        if (a.count() >= 3) a.ref(3) = Value(expr);
        return Value(has);
      },
      2, 3, true);
}

}  // namespace vab::lookup
