#include <string>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/orders/list_guards.h"
#include "sales/orders/order_list.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

void RTORLVISSZA(const Value& dbFej, const Value& number, const Value& lAjArg) {
  const bool lAj = lAjArg.logicalOr(false);
  const int here = table::workAreas().current();
  const Value items = var(lAj ? "rendteta" : "rendtet");
  const std::string question = lAj ? txt("Visszaállítja a törölt ajánlatot ?", "Widerrufen Sie die Löschung von dem Angebot ?", "Recall deleted offer ?")
                                   : txt("Visszaállítja a törölt rendelést ?", "Widerrufen Sie die Löschung von der Bestellung ?",
                                         "Recall deleted order ?");
  // Only a yes recalls: leaving the question with Esc changes nothing.
  const std::string answer = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  if (answer.empty() || std::string("IYJ").find(answer[0]) == std::string::npos) return;
  // The deleted items must be seen by the walk whatever the task's setting.
  const DeletedShown deletedShown(true);
  if (table::WorkArea* head = current(); head && head->deleted() && DB_IO(dbFej, DBIO_RLOCK)) {
    current()->recall();
    DB_IO(dbFej, DBIO_COMMIT);
    DB_IO(dbFej, DBIO_UNLOCK);
  }
  if (TableDesc::isDescriptor(items) && DBSELECT(items, Value(false), Value(1))) {
    table::WorkArea* w = current();
    if (w->seek(number, false)) {
      for (; !w->eof() && w->fieldGet(1).numberOr(-1) == number.numberOr(-2); w->skip(1)) {
        if (!w->deleted() || !DB_IO(items, DBIO_RLOCK)) continue;
        w->recall();
        DB_IO(items, DBIO_UNLOCK);
      }
      DB_IO(items, DBIO_COMMIT);
    }
  }
  table::workAreas().select(here);
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
}

VAB_REGISTER(sales_orders_recall) {
  rt::registerFunction("RTORLVISSZA", [](rt::Args a) { RTORLVISSZA(a[1], a[2], a[3]); return Value(); }, 2, 3);
}

}  // namespace vab::sales::orders
