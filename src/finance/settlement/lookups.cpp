// One field of an invoice header found by its number, and a bank document's amount in the
// currency of the invoices it is compared with.
#include <string>

#include "finance/settlement/linked_documents.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"

namespace vab::finance::settle {

using rt::Value;

Value KODKIFBS(const Value& number, const Value& field) {
  return lookup::KODKIF(rt::publics::get("bszlafej"), number, field, Value(false));
}

Value KODKIFKS(const Value& number, const Value& field) {
  return lookup::KODKIF(rt::publics::get("szlafej"), number, field, Value(false));
}

double BBDEVOSSZD(const Value& currency) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof() || w->fieldCount() < 15) return 0;
  double result = w->fieldGet(15).numberOr(0);
  const std::string wanted(rt::rtrim(currency.stringOr("")));
  if (wanted.empty()) return result;
  if (w->fieldCount() >= 24 && std::string(rt::rtrim(w->fieldGet(23).stringOr(""))) == wanted) return w->fieldGet(24).numberOr(0);
  // The invoice-currency pair is there only in installations whose bank table carries it.
  if (const int pos = w->fieldPos("BBSZDEVIZA"); pos > 0 && pos < w->fieldCount() &&
                                                   std::string(rt::rtrim(w->fieldGet(pos).stringOr(""))) == wanted)
    return w->fieldGet(pos + 1).numberOr(0);
  return result;
}

VAB_REGISTER(finance_settle_lookups) {
  rt::registerFunction("KODKIFBS", [](rt::Args a) { return KODKIFBS(a[1], a[2]); }, 0, 2);
  rt::registerFunction("KODKIFKS", [](rt::Args a) { return KODKIFKS(a[1], a[2]); }, 0, 2);
  rt::registerFunction("BBDEVOSSZD", [](rt::Args a) { return Value::number(BBDEVOSSZD(a[1]), 2); }, 0, 1);
}

}  // namespace vab::finance::settle
