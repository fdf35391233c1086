#include "ui/browse/code_checks.h"

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/entry/field_access.h"
#include "ui/entry/yesno.h"
#include "ui/msgbox.h"
#include "util/callstack.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Value;
using table::WorkArea;

namespace {

Value call(const Value& obj, const char* method, std::vector<Value> args = {}) {
  return obj.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

void message(const Value& title, const char* text) { RMESSAGEBOX(Value(), title, Value(text)); }

// An existing record being changed in the record editor: its own code is no rival.
bool changingInEditor() {
  Value isNew;
  return VOLTFUNC("RREKEDIT") && rt::findVar("lUjFelv", isNew) && !isNew.logicalOr(true);
}

// A record other than the one being edited whose field 1 equals `code`, searched from the top of
// the current order (the first hit is the edited record itself while one is changed).
bool otherWithCode(WorkArea& w, const Value& code) {
  int hits = changingInEditor() ? 2 : 1;
  for (w.goTop(); !w.eof(); w.skip(1)) {
    const Value f = w.fieldGet(1);
    if (f.type() == code.type() && rt::valuesEqual(f, code, false) && --hits == 0) return true;
  }
  return false;
}

double asNumber(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::val(v.asString()).value;
  return 0;
}

}  // namespace

bool VOLTFUNC(std::string_view name, const Value& level) {
  return VOLTPROC(Value::array({Value(std::string(name))}), level);
}

void RTOROL(const Value& descriptor) {
  VAB_PROC("RTOROL");
  (void)descriptor;  // the table is the current work area
  const std::string yes = INGEN(2).substr(0, 1);
  const std::string answer = RMESSAGEBOX(Value(), Value("Törlés !"),
                                         Value("Ha hivatkozás van rá, a kód már nem törölhető !|Kívánja törölni ?"),
                                         Value(INGEN(1)), Value(INGEN(2)));
  if (answer.empty() || rt::upper(answer).substr(0, 1) != rt::upper(yes)) return;
  WorkArea& w = table::workAreas().need("RTOROL");
  const Value area(w.number());
  // Nothing is traced or deleted unless this workstation holds the record.
  if (!DB_IO(area, DBIO_RLOCK)) return;
  if (TRACEKELL()) {
    GTRACE(Value::array({Value(w.alias()), Value(static_cast<long long>(w.recNo())),
                         Value(std::string(rt::ltrim(DATATOSTR(w.fieldGet(1)))))}),
           Value("T"));
  }
  w.deleteRecord();
  DB_IO(area, DBIO_COMMIT);
  DB_IO(area, DBIO_UNLOCK);
  const Value grid = GETKBROWS();
  if (grid.isObject()) call(grid, "REFRESHALL");
  rt::publics::set("lTorolt", Value(true));
}

bool UCHAR(const Value& notEmpty, const Value& descriptor, const Value& allowed, const Value* mustExist) {
  VAB_PROC("UCHAR");
  (void)descriptor;  // the check works on the current work area
  const Value get = entry::XGETACTIVE();
  if (!get.isObject()) return true;
  WorkArea& w = table::workAreas().need("UCHAR");
  const uint32_t rec = w.recNo();
  const std::string value = H_UPPER(call(get, "GETDATA").stringOr(""));
  call(get, "SETDATA", {Value(value)});
  bool valid = true;
  if (notEmpty.logicalOr(false)) valid = !rt::alltrim(value).empty();
  if (valid && !allowed.isNil()) valid = allowed.isString() && allowed.asString().find(value) != std::string::npos;
  if (valid && mustExist && !mustExist->logicalOr(true)) {
    if (otherWithCode(w, Value(value))) {
      message(Value("Létező kód !"), "Adjon új kódszámot !");
      const Value original = get.asObject()->getMember("CORIGINAL");
      if (!rt::isEmpty(original)) call(get, "SETDATA", {original});
      valid = false;
    }
    w.goTo(rec);
  }
  return valid;
}

bool KAZONOS(const Value& consecutive, Value isNew, const Value& keyBlock) {
  VAB_PROC("KAZONOS");
  const Value get = entry::XGETACTIVE();
  if (!get.isObject()) return true;
  WorkArea& w = table::workAreas().need("KAZONOS");
  const int order = w.order();
  if (isNew.isNil() && VOLTFUNC("RREKEDIT")) rt::findVar("lUjFelv", isNew);
  const Value value = call(get, "GETDATA");
  if (w.lastRec() < 2) {
    if (asNumber(value) == 0) {
      message(Value("A kód nem lehet 0 !"), "Adjon új kódot !");
      return false;
    }
    return true;
  }
  if (isNew.logicalOr(false)) {
    const uint32_t rec = w.recNo();
    bool valid = true;
    if (consecutive.logicalOr(false)) {
      double expected = 0;
      for (w.goTop(); !w.eof(); w.skip(1)) expected = std::max(expected, asNumber(w.fieldGet(1)));
      expected += 1;
      w.goTo(rec);
      if (asNumber(value) != expected) {
        message(Value("Kódsorrend hiba !"), "Egyesével növekvő kódot alkalmazzon !");
        call(get, "SETDATA", {Value::number(expected)});
        valid = false;
      }
    } else {
      Value arg = value;
      const Value key = keyBlock.isBlock() ? rt::evalBlock(keyBlock, std::span<Value>(&arg, 1)) : value;
      bool found;
      if (rt::upper(rt::alltrim(w.orderKey(1))) == rt::upper(w.fieldName(1))) {
        if (order != 1) w.setOrder(1);
        found = w.seek(key, false);
        w.setOrder(order);
      } else {
        found = otherWithCode(w, key);
      }
      if (found) {
        message(Value("Létező kód !"), "Adjon új kódot !");
        valid = false;
      }
      w.goTo(rec);
    }
    return valid;
  }
  if (get.asObject()->getMember("CHANGED").logicalOr(false)) {
    call(get, "UNDO");
    message(Value(), "A kód nem módosítható !");
    return false;
  }
  return true;
}

VAB_REGISTER(ui_browse_code_checks) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction(
      "RTOROL",
      [](Args a) {
        RTOROL(a[1]);
        return Value();
      },
      0, 1);
  registerFunction(
      "UCHAR", [](Args a) { return Value(UCHAR(a[1], a[2], a[3], a.count() >= 4 ? &a[4] : nullptr)); }, 0, 4);
  registerFunction("KAZONOS", [](Args a) { return Value(KAZONOS(a[1], a[2], a[3])); }, 0, 3);
  registerFunction("VOLTFUNC", [](Args a) { return Value(VOLTFUNC(a[1].stringOr(""), a[2])); }, 1, 2);
}

}  // namespace vab::browse
