// The small routines both invoice selections share: the offer tests on the state and the payment
// mode, the empty-selection test, the footer of the total, its rounding to 5 forints, the two
// refusals, and the totals hooks.
#include <string>

#include "finance/settlement/selection.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::finance::settle {

using rt::Args;
using rt::Value;
using selection_detail::field;
using selection_detail::say;

bool AKESZVIZSG(const Value& aKesz, int nField) {
  if (!aKesz.isArray()) return false;
  const Value v = field(nField);
  const auto& items = aKesz.asArray()->items;
  for (size_t i = 0; i < items.size() && i < 4; ++i)
    if (!items[i].isNil() && rt::valuesEqual(v, items[i], true)) return true;
  return false;
}

bool FIZMODVIZSG(const Value& cFizkod, int nField) {
  if (!cFizkod.isString()) return true;
  const std::string code = cFizkod.asString().size() > 1 ? cFizkod.asString().substr(1, 2) : std::string();
  return field(nField).stringOr("").starts_with(code);
}

bool NINCSSEL(const Value& a) {
  if (!a.isArray()) return true;
  for (const Value& v : a.asArray()->items)
    if (!v.isNil()) return false;
  return true;
}

void SZSELKEREK(const Value& cDev) {
  if (!rt::isEmpty(cDev) && std::string(rt::alltrim(cDev.stringOr(""))) != "HUF") return;
  const double total = util::varValue("OsszFt").numberOr(0);
  const double rounded = KEREKIT5(total);
  if (rounded == rt::roundHalfAway(total, 2)) return;
  rt::assignVar("OsszFt", Value::number(rounded, 2));
  util::callIfExists("BOSSZIR", {util::varValue("OsszFt"), cDev});
}

void DEVHIBA(const Value& cNew, const Value& cOld) {
  say("Devizanemek nem egyeznek !|A kiválasztott számla devizaneme: " + cNew.stringOr("") + ", a korábban kijelölté: " +
      cOld.stringOr(""));
}

void PARTHIBA() { say("A partner vagy a fizetési mód eltér a korábban kijelölttől !|Nem vonható össze !"); }

VAB_REGISTER(settle_selection_companions) {
  rt::registerFunction("AKESZVIZSG", [](Args a) { return Value(AKESZVIZSG(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
  rt::registerFunction("FIZMODVIZSG", [](Args a) { return Value(FIZMODVIZSG(a[1], static_cast<int>(a[2].numberOr(0)))); }, 1, 2);
  rt::registerFunction("NINCSSEL", [](Args a) { return Value(NINCSSEL(a[1])); }, 0, 1, true);
  rt::registerFunction("SUMSTR", [](Args a) {
    const double total = util::varValue("OsszFt").numberOr(0);
    const std::string pic = form::objMember(a[1], "Picture").stringOr("");
    return Value(pic.empty() ? rt::str(total, 11, 2) : rt::transform(Value::number(total, 2), pic));
  }, 0, 1);
  rt::registerFunction("SZSELKEREK", [](Args a) { return SZSELKEREK(a[1]), Value(); }, 0, 1);
  rt::registerFunction("DEVHIBA", [](Args a) { return DEVHIBA(a[1], a[2]), Value(); }, 0, 2);
  rt::registerFunction("PARTHIBA", [](Args) { return PARTHIBA(), Value(); }, 0, 0);
  rt::registerFunction("BOSSZIR", [](Args) { return Value(); }, 0, 2, true);
  rt::registerFunction("BBOSSZIR", [](Args) { return Value(); }, 0, 2, true);
  // A graphical screen shows the currency by the total's footer: nothing to write on a row 23.
  rt::registerFunction("BDEVIR", [](Args) { return Value(); }, 0, 1, true);
}

}  // namespace vab::finance::settle
