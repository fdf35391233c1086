#include "sales/order_print/print_tables.h"

#include "platform/rt/per_task.h"

namespace vab::sales::order_print {

namespace {
rt::PerTask<PrintTables>& tables() {
  static rt::PerTask<PrintTables> m;
  return m;
}
}  // namespace

PrintTables& printTables() { return tables().mine(); }

void usePrintTables(bool offer) {
  PrintTables& t = printTables();
  t.offer = offer;
  t.header = offer ? "rendfeja" : "rendfej";
  t.items = offer ? "rendteta" : "rendtet";
}

}  // namespace vab::sales::order_print
