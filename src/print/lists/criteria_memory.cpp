#include "print/lists/criteria_memory.h"

#include <mutex>

#include "platform/gui/fiber.h"
#include "platform/rt/arrays.h"
#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/criteria_entry.h"
#include "print/lists/lists_util.h"
#include "print/lists/query_fields.h"
#include "ui/browse/saved_layouts.h"

namespace vab {

using rt::Value;

namespace {

using lists_detail::elem;

Value deepCopy(const Value& v) {
  if (!v.isArray()) return v;
  std::vector<Value> items;
  for (const Value& e : v.asArray()->items) items.push_back(deepCopy(e));
  return Value::array(std::move(items));
}

// The store is shared by every thread; each load, read and store takes it whole.
struct Store {
  std::mutex m;
  PreviousCriteria current;
  std::vector<PreviousCriteria> saved;
};
Store& store() {
  static Store s;
  return s;
}

}  // namespace

std::string criteriaCallSite(int level) {
  // Level 0 is this function's caller's frame as the runtime counts frames with a name.
  return rt::procName(level) + rt::padl(std::to_string(rt::procLine(level)), 6);
}

bool criteriaWindowNested() {
  int seen = 0;
  for (int level = 0;; ++level) {
    const std::string n = rt::procName(level);
    if (n.empty()) break;
    if (rt::upper(n) == "GENLEV" && ++seen >= 2) return true;
  }
  return false;
}

Value savedListRunContext() {
  auto t = gui::threadNumber() > 1 ? gui::currentThread() : nullptr;
  if (!t) return {};
  const Value ctx = elem(t->cargo, 3);
  return ctx.isArray() && !ctx.asArray()->items.empty() ? ctx : Value();
}

void takeOverSavedList(rt::PrivateScope& scope) {
  const Value ctx = savedListRunContext();
  if (ctx.isNil() || criteriaWindowNested()) return;
  scope.declare("cKimFldSpec", elem(ctx, 1));
  scope.declare("cLekFldSpec", elem(ctx, 2));
  scope.declare("aSortEltol", elem(ctx, 4).isArray() ? elem(ctx, 4) : Value::array());
  scope.declare("cFeltSpec", elem(ctx, 6));
  scope.declare("nFeltDb", elem(ctx, 7).isNumeric() ? elem(ctx, 7) : Value(0));
}

bool savedListMode() {
  Value spec;
  return rt::findVar("cLekFldSpec", spec) && spec.isString() && !rt::isEmpty(spec) && !criteriaWindowNested();
}

SavedListMapping mapSavedList(const std::string& dataBase, Value& specs, Value& controls, Value& rows, const Value& offset) {
  SavedListMapping m;
  if (!savedListMode() || dataBase.empty()) return m;
  Value spec;
  rt::findVar("cLekFldSpec", spec);
  const size_t p = spec.asString().find(dataBase);
  if (p == std::string::npos) return m;
  const Value ctx = savedListRunContext();
  const double off = offset.isNumeric() ? offset.asNumber() : 0;
  Value sortMap, feltDb;
  rt::findVar("aSortEltol", sortMap);
  rt::findVar("nFeltDb", feltDb);
  if (off == 0 && sortMap.isArray() && !sortMap.asArray()->items.empty()) {
    // A new list: the translations of an earlier run of this context go.
    sortMap = Value::array();
    rt::assignVar("aSortEltol", sortMap);
    if (ctx.isArray() && ctx.asArray()->size() >= 4) ctx.asArray()->at(4) = sortMap;
    feltDb = Value(0);
    rt::assignVar("nFeltDb", feltDb);
  }
  if (!sortMap.isArray()) {
    sortMap = Value::array();
    rt::assignVar("aSortEltol", sortMap);
  }
  // The first table's window counts from 0 however its caller wrote the offset, so that the sort
  // dialog finds its criteria.
  Value entries = LEVVEZSTR(Value(dataBase), specs, controls.isArray() && !controls.asArray()->items.empty()
                                                         ? controls : Value::array({Value()}), Value(off, 0));
  if (entries.asArray()->items.empty()) {
    if (p > 0) {
      m.returnAtOnce = true;
      return m;
    }
    entries = Value::array({Value::array({Value(1), elem(specs, 1), elem(controls, 1)})});
    sortMap.asArray()->items.push_back(Value::array({Value(1), Value(1), Value(1)}));
  }
  m.mapped = true;
  m.callerSpecs = specs;
  m.callerRows = rows;
  const size_t n = entries.asArray()->size();
  Value newSpecs = Value::array(), newControls = Value::array(), newRows = Value::array();
  m.numbers = Value::array();
  const long base = static_cast<long>(feltDb.numberOr(0));
  for (size_t i = 1; i <= n; ++i) {
    const Value& e = entries.asArray()->at(static_cast<int64_t>(i));
    const long pos = static_cast<long>(elem(e, 1).numberOr(0));
    newSpecs.asArray()->items.push_back(elem(e, 2));
    newControls.asArray()->items.push_back(elem(e, 3));
    newRows.asArray()->items.push_back(Value::array({Value(), Value()}));
    m.positions.push_back(pos);
    // The number shown is the one the sort translation gives it (nFeltDb + its place here).
    m.numbers.asArray()->items.push_back(Value(base + static_cast<long>(i)));
    const long k = pos + static_cast<long>(off);
    m.lowest = std::min(m.lowest, k);
    m.highest = std::max(m.highest, k);
  }
  specs = newSpecs;
  controls = newControls;
  rows = newRows;
  const Value total(static_cast<double>(base + static_cast<long>(n)), 0);
  rt::assignVar("nFeltDb", total);
  if (ctx.isArray() && ctx.asArray()->size() >= 7) ctx.asArray()->at(7) = total;
  Value listFields;
  if (rt::findVar("cKimFldSpec", listFields) && listFields.isString() && !rt::isEmpty(listFields)) {
    m.listFieldsTaken = true;
    m.listFields = listFields;
    rt::assignVar("cKimFldSpec", Value(""));
  }
  return m;
}

void fillSavedCriteria(const SavedListMapping& m, const Value& gets) {
  if (!m.mapped) return;
  Value text;
  if (!rt::findVar("cFeltSpec", text) || !text.isString() || rt::isEmpty(text)) return;
  FELTSPECFELD(text, gets, Value::array({Value(m.lowest), Value(m.highest)}));
}

void undoSavedListMapping(const SavedListMapping& m, Value& specs, Value& rows) {
  if (m.listFieldsTaken) rt::assignVar("cKimFldSpec", m.listFields);
  if (!m.mapped) return;
  specs = m.callerSpecs;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const long pos = m.positions[i];
    if (m.callerRows.isArray() && pos >= 1 && static_cast<size_t>(pos) <= m.callerRows.asArray()->size())
      m.callerRows.asArray()->at(pos) = elem(rows, i + 1);
  }
  rows = m.callerRows;
}

void loadPreviousCriteria(int thread) {
  Store& s = store();
  std::lock_guard lock(s.m);
  if (s.saved.size() < 10) s.saved.resize(10);
  if (thread > 0 && s.saved.size() < static_cast<size_t>(thread)) s.saved.resize(static_cast<size_t>(thread));
  if (thread < 1 || s.current.thread == thread) return;
  const PreviousCriteria& own = s.saved[static_cast<size_t>(thread - 1)];
  if (own.present) s.current = own;
}

PreviousCriteria previousCriteria() {
  Store& s = store();
  std::lock_guard lock(s.m);
  PreviousCriteria c = s.current;
  c.rows = deepCopy(c.rows);
  return c;
}

bool canOfferPrevious(const std::string& key, size_t count) {
  const PreviousCriteria c = previousCriteria();
  if (!c.present || c.key != key || c.count != count || !c.rows.isArray()) return false;
  for (const Value& row : c.rows.asArray()->items)
    if (row.isArray())
      for (const Value& v : row.asArray()->items)
        if (!rt::isEmpty(v)) return true;
  return false;
}

Value previousCriteriaBlock(const Value& rows, const Value& gets) {
  return Value(rt::CodeBlock::fromFunction([rows, gets](rt::Args) {
    const PreviousCriteria c = previousCriteria();
    AFELTISM(rows, c.rows, gets, c.cargo);
    return Value();
  }, "{||AFeltIsm(aFelt,asFeltSav,aGetList,aDBCargo)}"));
}

void storePreviousCriteria(const Value& rows, const std::string& key, int thread) {
  PreviousCriteria c;
  c.rows = deepCopy(rows);
  c.cargo = Value::array();
  // The marks of this task's own work areas only: another thread's areas are not reached.
  table::WorkAreas& areas = table::workAreas();
  for (int n = 1; n <= 30; ++n) {
    table::WorkArea* a = areas.area(n);
    if (!a || a->alias().empty()) break;
    if (rt::isEmpty(a->cargo)) continue;
    c.cargo.asArray()->items.push_back(Value::array({Value(a->alias()), a->cargo}));
    a->cargo = Value();
  }
  c.key = key;
  c.count = rows.isArray() ? rows.asArray()->size() : 0;
  c.thread = thread;
  c.present = true;
  Store& s = store();
  std::lock_guard lock(s.m);
  s.current = c;
  if (thread >= 1) {
    if (s.saved.size() < static_cast<size_t>(thread)) s.saved.resize(static_cast<size_t>(thread));
    PreviousCriteria own = c;
    own.rows = deepCopy(c.rows);
    s.saved[static_cast<size_t>(thread - 1)] = own;
  }
}

void logQuery(const Value& specs, const Value& rows, const std::string& dataBase) {
  auto t = gui::threadNumber() > 1 ? gui::currentThread() : nullptr;
  if (!t) return;
  Value log = browse::LEVPARAM();
  bool restart = !log.isArray();
  if (!restart)
    for (const Value& e : log.asArray()->items)
      if (e.isArray() && e.asArray()->size() == 3 && elem(e, 3).isString() && elem(e, 3).asString() == dataBase) restart = true;
  if (restart) {
    log = Value::array();
    try {
      t->setMember("ALEKERD", log);
    } catch (const rt::RuntimeError&) {
      return;
    }
  }
  log.asArray()->items.push_back(Value::array({specs, rows, Value(dataBase)}));
}

namespace criteria_memory_detail {
void reset() {
  Store& s = store();
  std::lock_guard lock(s.m);
  s.current = PreviousCriteria{};
  s.saved.clear();
}
}  // namespace criteria_memory_detail

}  // namespace vab
