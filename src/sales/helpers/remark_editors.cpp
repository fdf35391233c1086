#include "sales/helpers/remark_editors.h"

#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/fieldput.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kRemarkTitle = "Tétel megjegyzés";

Value window(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

size_t titleCount(const Value& desc) {
  if (!desc.isArray() || desc.asArray()->size() < 2 || !desc.asArray()->at(2).isArray()) return 0;
  return desc.asArray()->at(2).asArray()->size();
}

Value aGetAt(size_t n) {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || n < 1 || n > aGet.asArray()->size()) return Value();
  return aGet.asArray()->at(n);
}

void refreshRow(const Value& browse) {
  if (!browse.isObject()) return;
  browse.asObject()->callMethod("RefreshCurrent", rt::Args{});
}

Value threadLineBrowse() {
  const auto t = currentThreadR();
  return t ? t->oTBrowse : Value();
}

// A record of the current table with this code (in its code order), the position kept.
bool codeTaken(const Value& code) {
  table::WorkArea* w = current();
  if (!w || rt::isEmpty(code)) return false;
  const int order = w->order();
  const uint32_t rec = w->recNo();
  w->setOrder(1);
  const bool found = w->seek(code, false);
  w->setOrder(order);
  w->goTo(rec);
  return found;
}

void sayTaken() { callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Létező kód !|Adjon új kódot !")}); }

}  // namespace

void SZMEGJE(const Value& modeArg, const Value& lineDesc) {
  table::WorkArea* line = current();
  // No line under the cursor (an empty document): nothing to remark on.
  if (!line || line->eof()) return;
  const Value fieldPos = util::callOrSay("MEGJMEZOPOS", {}, "A tétel megjegyzés");
  const int field = static_cast<int>(fieldPos.numberOr(0));
  if (field < 1 || field > line->fieldCount()) return;
  // Delivery-note lines always take their own table's descriptor; a call without one takes the
  // descriptor named after the line table's alias.
  const std::string alias = rt::upper(line->alias());
  Value desc = lineDesc;
  if (alias.rfind("SZAL", 0) == 0) desc = util::varValue("szalltet");
  else if (!desc.isArray()) desc = util::varValue(alias);
  if (!desc.isArray()) return;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(std::max<size_t>(titleCount(desc), static_cast<size_t>(field)))));
  int mode = static_cast<int>(modeArg.numberOr(4));
  const Value stored = line->fieldGet(field);
  if (mode == 1 && !rt::isEmpty(stored)) mode = 2;
  const bool editable = mode == 1 || mode == 2;
  const Value win = window(2, 1, 12, 76);
  bool confirmed = false;
  Value text;
  if (line->fieldDef(field).type == 'M') {
    Value step;
    if (!editable)
      step = Value(rt::CodeBlock::fromFunction([field](rt::Args) {
        table::WorkArea* w = current();
        return w && field <= w->fieldCount() ? w->fieldGet(field) : Value();
      }, "{||FieldGet(nMegjPos)}"));
    text = callIfExists("MEDIT", {stored, win, Value(kRemarkTitle), Value(editable), Value(), Value(true), step, desc});
    confirmed = !text.isNil();
  } else {
    const Value fields = Value::array({Value::array({Value(field)})});
    callIfExists("AGETGEN", {desc, fields, Value(mode), Value(65)});
    const double exit = callIfExists("AGETINP", {desc, win, Value(kRemarkTitle), fields, Value(mode), Value(), Value(false), win,
                                                 Value(65), Value(kRemarkTitle)})
                            .numberOr(27);
    confirmed = exit == 3;
    if (confirmed) text = aGetAt(static_cast<size_t>(field));
    callIfExists("AGETMEGJR");
    callIfExists("ABLAKZAR");
  }
  if (editable && confirmed) {
    table::workAreas().select(line->number());
    if (FIELDPUT_R(field, text)) refreshRow(threadLineBrowse());
  }
}

bool SZELL(const Value& stored, const Value& mode) {
  const Value active = callIfExists("XGETACTIVE");
  const Value value = active.isObject() ? active.asObject()->callMethod("GetData", rt::Args{}) : Value();
  if (mode.numberOr(0) == 1) {
    // A new record never takes a code the table has already.
    if (codeTaken(value)) {
      sayTaken();
      return false;
    }
    return true;
  }
  if (value.type() == stored.type() && rt::valuesEqual(value, stored, true)) return true;
  callIfExists("GETSET", {Value(1), stored});
  return false;
}

void SZERZKARB(const Value&, const Value& modeArg) {
  table::WorkArea* w = current();
  if (!w) return;
  const int area = w->number();
  const int mode = static_cast<int>(modeArg.numberOr(4));
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(2)));
  bool held = false;
  if (mode == 2 || mode == 3) {
    if (!DB_IO(Value(area), DBIO_RLOCK)) return;
    held = true;
  }
  const Value stored = w->fieldGet(1);
  const Value valid = Value(rt::CodeBlock::fromFunction([stored, mode](rt::Args) { return Value(SZELL(stored, Value(mode))); },
                                                        "{||SZELL(nKod,nJel)}"));
  const Value fields = Value::array({Value::array({Value(1), Value(), valid}), Value::array({Value(2)})});
  Value desc = util::varValue("szerzkod");
  callIfExists("AGETGEN", {desc, fields, Value(mode), Value(70)});
  const Value keys = callIfExists("SAVSETK");
  const double exit = callIfExists("AGETINP", {desc, window(6, 1, 16, 79), Value("Szerződés adatok"), fields, Value(mode), Value(),
                                               Value(true), window(15, 1, 22, 76), Value(70), Value("Szöveg")})
                          .numberOr(27);
  callIfExists("RESTSETK", {keys});
  table::workAreas().select(area);
  bool written = false;
  if (exit == 3 && mode <= 2) {
    if (mode == 1) {
      // The code may have been taken by another workstation while the form was open.
      if (codeTaken(aGetAt(1))) sayTaken();
      else held = DB_IO(Value(area), DBIO_APPEND);
    }
    if (held) {
      callIfExists("AGETFELD", {fields, Value(mode)});
      DB_IO(Value(area), DBIO_COMMIT);
      written = true;
    }
  }
  if (!written) callIfExists("AGETMEGJR");
  if (held) DB_IO(Value(area), DBIO_UNLOCK);
  callIfExists("ABLAKZAR");
  refreshRow(callIfExists("GETKBROWS"));
}

VAB_REGISTER(sales_remark_editors) {
  using rt::Args;
  rt::registerFunction("SZMEGJE", [](Args a) {
    SZMEGJE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("SZERZKARB", [](Args a) {
    SZERZKARB(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("SZELL", [](Args a) { return Value(SZELL(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::sales
