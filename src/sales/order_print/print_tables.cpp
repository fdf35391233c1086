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
  t.supplier = false;
  t.header = offer ? "rendfeja" : "rendfej";
  t.items = offer ? "rendteta" : "rendtet";
}

void useSupplierPrintTables(bool offer) {
  PrintTables& t = printTables();
  t.offer = offer;
  t.supplier = true;
  t.header = offer ? "srendfja" : "srendfej";
  t.items = offer ? "srendtta" : "srendtet";
}

}  // namespace vab::sales::order_print
