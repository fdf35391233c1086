#include "finance/tables/record_keys.h"

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;

namespace {

bool counterTable() { return rt::publics::get("lKulcsDbf").logicalOr(false); }

// Deleted records are shown for the time of the look, the setting put back on every way out.
struct ShowDeleted {
  bool was = rt::currentTask().settings.deleted;
  ShowDeleted() { rt::currentTask().settings.deleted = false; }
  ~ShowDeleted() { rt::currentTask().settings.deleted = was; }
};

table::WorkArea* areaOf(const Value& desc) {
  auto& areas = table::workAreas();
  return areas.area(areas.areaOf(TableDesc(desc).alias()));
}

// The counter's number in the type of field 1: a text read as a number for a numeric field, a
// number as right-aligned text of 10 for a text field.
Value counterKey(const Value& desc, bool take, const table::FieldDef& key) {
  const Value n = UJSORSZ(Value(TableDesc(desc).file()), Value::number(1), Value(), Value(take));
  if (key.type == 'N') return n.isNumeric() ? n : Value::number(rt::parseNumber(rt::alltrim(n.stringOr(""))));
  if (n.isNumeric()) return Value(rt::str(n.asNumber(), 10));
  return n;
}

Value lastKeyPlusOne(table::WorkArea& wa) {
  ShowDeleted shown;
  wa.goBottom();
  return nextKeyAfter(wa.eof() ? Value() : wa.fieldGet(1), wa.fieldDef(1).type, wa.fieldDef(1).len);
}

}  // namespace

Value nextKeyAfter(const Value& last, char type, int width) {
  double n = 0;
  if (last.isNumeric()) n = last.asNumber();
  else if (last.isString()) n = rt::parseNumber(rt::alltrim(last.asString()));
  if (type == 'N') return Value::number(n + 1);
  std::string text = rt::fixedText(n + 1, 0);
  if (static_cast<int>(text.size()) > width) return Value();  // no key fits the field
  return Value(std::string(static_cast<size_t>(width) - text.size(), ' ') + text);
}

Value UJKULCS(const Value& desc, bool reserve) {
  table::WorkArea* wa = areaOf(desc);
  if (!wa) wa = table::workAreas().currentArea();
  if (!wa) return Value();
  if (counterTable()) {
    ShowDeleted shown;
    return counterKey(desc, reserve, wa->fieldDef(1));
  }
  if (!reserve) return lastKeyPlusOne(*wa);
  // Taken: the record holding the key is appended in the same hold of the append lock.
  return reserveKey(desc, [&](const Value& key) {
    if (!DB_IO(desc, DBIO_APPEND)) return false;
    wa->fieldPut(1, key);
    return true;
  });
}

Value reserveKey(const Value& desc, const std::function<bool(const Value& key)>& append) {
  table::WorkArea* wa = areaOf(desc);
  if (!wa) return Value();
  if (counterTable()) {
    const Value key = counterKey(desc, true, wa->fieldDef(1));
    if (rt::isEmpty(key) || (key.isNumeric() && key.asNumber() == 0)) return Value();
    if (!append(key)) return Value();
    DB_IO(desc, DBIO_COMMIT);
    return key;
  }
  if (!wa->lockHeader()) {
    DB_ERROR(desc, DBIO_APPEND);
    return Value();
  }
  struct Release {
    table::WorkArea* wa;
    ~Release() { wa->unlockHeader(); }
  } release{wa};
  const Value key = lastKeyPlusOne(*wa);
  if (key.isNil() || !append(key)) return Value();
  DB_IO(desc, DBIO_COMMIT);
  return key;
}

std::string PTIND(double n) { return rt::str(n, 12); }

void SELWDEL(const std::string& selector) {
  auto drop = [](const char* id, const char* area) {
    const Value cId = util::varValue(id), nArea = util::varValue(area);
    if (rt::isEmpty(cId) || rt::isEmpty(nArea)) return;
    WORKDEL(cId, nArea);
  };
  if (selector.empty()) return;
  if (std::string_view("BM").find(selector) != std::string_view::npos) {
    drop("cIdb", "nWorkb");
    drop("cIdbJ", "nWorkbJ");
  }
  if (std::string_view("KM").find(selector) != std::string_view::npos) {
    drop("cIds", "nWorks");
    drop("cIdsJ", "nWorksJ");
  }
}

VAB_REGISTER(finance_record_keys) {
  rt::registerFunction("UJKULCS", [](rt::Args a) { return UJKULCS(a[1], a[2].logicalOr(false)); }, 1, 2);
  // Pure: cash voucher line index keys are compiled in restricted mode.
  rt::registerFunction("PTIND", [](rt::Args a) { return Value(PTIND(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("SELWDEL", [](rt::Args a) {
    SELWDEL(a[1].stringOr(""));
    return Value();
  }, 1, 1);
}

}  // namespace vab::finance
