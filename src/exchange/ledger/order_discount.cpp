#include "exchange/ledger/order_discount.h"


#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab::ledger {

using rt::Value;

int RFENGPOS() {
  const table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->fieldPos("RFENG") : 0;
}

double RF_ENG() {
  const int pos = RFENGPOS();
  if (pos <= 0) return 0;
  const Value v = table::workAreas().currentArea()->fieldGet(pos);
  return rt::isEmpty(v) ? 0 : v.numberOr(0);
}

VAB_REGISTER(ledger_order_discount) {
  using rt::Args;
  using rt::registerFunction;
  // Both only read the current record: order totals and line checks call them from texts.
  registerFunction("RFENGPOS", [](Args) { return Value(RFENGPOS()); }, 0, 0, true);
  registerFunction("RF_ENG", [](Args) { return Value::number(RF_ENG()); }, 0, 0, true);
}

}  // namespace vab::ledger
