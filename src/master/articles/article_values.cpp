#include "master/articles/article_values.h"

#include <cmath>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }

// A field of the current record by name; NIL when there is no such field (another table is
// current) so that nothing is read from a field of another meaning.
Value field(table::WorkArea& wa, const char* name) {
  if (wa.fieldPos(name) <= 0) return Value();
  return wa.fieldGet(name);
}

double number(table::WorkArea& wa, const char* name) { return field(wa, name).numberOr(0); }

// Minimum stock below a hundredth counts as none given.
bool noMinimum(table::WorkArea& wa) { return number(wa, "AMINKESZL") < 0.01; }

}  // namespace

bool stockHandlingOff(const Value& v) {
  if (v.isNumeric()) return v.asNumber() > 0;
  if (!v.isString()) return false;
  const std::string t(rt::alltrim(v.asString()));
  if (t.empty()) return false;
  if (t == "N" || t == "n") return true;
  return rt::val(t).value > 0;
}

bool stockHandlingOff(table::WorkArea& wa) { return stockHandlingOff(field(wa, "AKESZLKEZ")); }

double BRAR(int fieldNo) {
  table::WorkArea* wa = current();
  if (!wa || fieldNo < 1) return 0;
  const auto st = wa->structure();
  if (static_cast<size_t>(fieldNo) > st.size() || st[static_cast<size_t>(fieldNo - 1)].type != 'N') return 0;
  const double net = wa->fieldGet(fieldNo).numberOr(0);
  // The rate is the leading number of the VAT text ("27"; "AM" has none and counts as 0).
  const double rate = rt::val(field(*wa, "AAFA").stringOr("")).value;
  const double gross = rt::roundHalfAway(rt::money::percentOf(net, rt::money::add(100, rate)), 1);
  return std::isfinite(gross) ? rt::roundHalfAway(gross, 2) : 0;
}

bool KSZELL() {
  table::WorkArea* wa = current();
  if (!wa || stockHandlingOff(*wa) || noMinimum(*wa)) return true;
  const Value stock = util::callIfExists("AKTKESZC", {Value::number(lookup::TELEP_KOD()),
                                                      field(*wa, "ASZAM"), Value(true)});
  // Without the stock records' service there is nothing to warn about.
  if (!stock.isNumeric()) return true;
  return number(*wa, "AMINKESZL") < stock.asNumber();
}

std::string KSZELLSEL() {
  table::WorkArea* wa = current();
  if (!wa || stockHandlingOff(*wa) || noMinimum(*wa)) return "3";
  return KSZELL() ? "2" : "1";
}

VAB_REGISTER(articles_values) {
  rt::registerFunction("BRAR", [](rt::Args a) { return Value::number(BRAR(static_cast<int>(a[1].numberOr(0))), 2); }, 1, 1, true);
  rt::registerFunction("KSZELL", [](rt::Args) { return Value(KSZELL()); }, 0, 0);
  rt::registerFunction("KSZELLSEL", [](rt::Args) { return Value(KSZELLSEL()); }, 0, 0);
}

}  // namespace vab::articles
