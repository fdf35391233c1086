// The header and item table of the kind being printed (customer orders or offers, supplier orders
// or requests for quotation). The print
// list sets them, the letter and its line print read them; they belong to the task that prints,
// so a letter printed in one function thread never switches another thread's tables.
#pragma once

#include <string>

namespace vab::sales::order_print {

struct PrintTables {
  std::string header = "rendfej";  // "rendfeja" for offers
  std::string items = "rendtet";   // "rendteta" for offers
  bool offer = false;
  bool supplier = false;  // the supplier-order tables ("srendfej"/"srendtet", "srendfja"/"srendtta")
};

// The current task's pair, made on first use (orders) and dropped when the task ends.
PrintTables& printTables();
// Points the current task's pair at the order (false) or offer (true) tables.
void usePrintTables(bool offer);
// Points the current task's pair at the supplier-order (false) or request-for-quotation (true)
// tables.
void useSupplierPrintTables(bool offer);

}  // namespace vab::sales::order_print
