#include "print/lists/criteria_checks.h"

#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/lists/criteria_entry.h"
#include "print/lists/lists_util.h"
#include "ui/form/entry_state.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

using lists_detail::elem, lists_detail::call;

// The empty value of a criterion's type; a text slot is filled to the field's width later.
Value emptyOfType(const Value& v) {
  if (v.isNumeric()) return Value(0);
  if (v.isDate()) return Value(rt::Date());
  return {};
}

}  // namespace

bool TOLIGELL(int n) {
  Value rows;
  rt::findVar("aFelt", rows);
  const Value row = elem(rows, static_cast<size_t>(n));
  const Value &lo = elem(row, 1), &hi = elem(row, 2);
  if (rt::isEmpty(lo) || rt::isEmpty(hi) || lo.type() != hi.type()) return true;
  if (!lo.isNumeric() && !lo.isDate() && !lo.isString()) return true;
  const bool wrong = lo.isString() ? rt::compareTexts(lo.asString(), hi.asString()) > 0 : rt::compareValues(lo, hi) > 0;
  if (!wrong) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), R_NYELVM() == 1 ? Value("Hibás adat !") : Value(),
                                     Value(txt("Adatsorrend hiba !", "Reichefolge Fehler !", "Data sequence error !"))});
  return false;
}

Value TOLIGBLK(int n, const Value& valid) {
  return Value(rt::CodeBlock::fromFunction([n, valid](rt::Args a) {
    if (valid.isBlock()) {
      const Value r = rt::evalBlock(valid, a.span());
      if (!r.isLogical() || !r.asLogical()) return r;
    }
    return Value(TOLIGELL(n));
  }, "{|x|TolIgEll(" + std::to_string(n) + ")}"));
}

bool D_JODAT() {
  const Value get = form::OGETACTIVE();
  const Value buffer = call(get, "GetEditBuffer");
  if (!buffer.isString()) return true;
  const std::string& t = buffer.asString();
  if (rt::dtoc(rt::ctod(t)) == t) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nem érvényes dátum !")});
  return false;
}

Value enumerationWindowSpec(const Value& win) {
  std::vector<Value> w = win.isArray() ? win.asArray()->items : std::vector<Value>{};
  if (w.size() < 7) w.resize(7);
  const double width = w[3].numberOr(0) - w[1].numberOr(0);
  w[3] = Value(80);
  w[1] = Value(80 - width, 0);
  w[6] = Value(10);
  return Value::array(std::move(w));
}

void FELSOROL(const Value& table, const Value& specs, const Value& controls, const Value& toCol, const Value& rows,
              const Value& win, const Value& type) {
  // On the call stack the nested criteria window sees that it runs in here.
  VAB_PROC("FELSOROL");
  const Value get = form::OGETACTIVE();
  if (!get.isObject()) return;
  const Value sub = get.asObject()->getMember("Subscript");
  const size_t n = static_cast<size_t>(elem(sub, 1).numberOr(0));
  const Value row = elem(rows, n);
  if (n < 1 || !row.isArray()) return;
  Value tenSpecs = Value::array(std::vector<Value>(10, elem(specs, n)));
  Value tenControls = Value::array(std::vector<Value>(10, elem(controls, n)));
  Value alts = elem(row, 4).isArray() ? elem(row, 4) : Value();
  {
    std::vector<Value> items = alts.isArray() ? alts.asArray()->items : std::vector<Value>{};
    const Value e = emptyOfType(elem(row, 1));
    while (items.size() < 10) items.push_back(Value::array({e, e}));
    alts = Value::array(std::move(items));
  }
  if (type.stringOr("") == "C") {
    const Value data = call(get, "GetData");
    const size_t w = data.isString() ? rt::utf8Length(data.asString()) : 0;
    for (Value& r : alts.asArray()->items) {
      if (!r.isArray()) r = Value::array({Value(), Value()});
      if (r.asArray()->size() < 2) r.asArray()->items.resize(2);
      for (int k = 1; k <= 2; ++k)
        if (!r.asArray()->at(k).isString()) r.asArray()->at(k) = Value(std::string(w, ' '));
    }
  }
  const Value title(txt("Felsorolás (vagy feltétel)", "Aufstellung (oder Kondition)", "Enumeration (or condition)"));
  const Value result = util::callIfExists("GENLEV", {Value(), table, enumerationWindowSpec(win), title, tenSpecs, tenControls,
                                                     toCol, Value(1), Value(1), Value(), Value(), alts});
  util::callIfExists("ABLAKZAR");
  if (result.isArray() && !result.asArray()->items.empty()) {
    if (row.asArray()->size() < 4) row.asArray()->items.resize(4);
    row.asArray()->at(4) = result;
    call(get, "SetColorBg", {Value(kColourAlternatives)});
  } else if (row.asArray()->size() >= 4 && !rt::isEmpty(row.asArray()->at(4))) {
    row.asArray()->at(4) = Value();
    call(get, "SetColorBg", {Value(kColourPlain)});
  }
  call(get, "SetFocus");
}

VAB_REGISTER(print_lists_criteria_checks) {
  using rt::Args;
  rt::registerFunction("TOLIGBLK", [](Args a) { return TOLIGBLK(static_cast<int>(a[1].numberOr(0)), a[2]); }, 1, 2);
  rt::registerFunction("TOLIGELL", [](Args a) { return Value(TOLIGELL(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("D_JODAT", [](Args) { return Value(D_JODAT()); }, 0, 0);
  rt::registerFunction("FELSOROL", [](Args a) {
    FELSOROL(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return Value();
  }, 6, 7);
}

}  // namespace vab
