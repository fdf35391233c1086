#include "sales/orders/delivery_address.h"

#include <string>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/form/entry_state.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

bool RSZCIM(const Value& table, int nJel, const Value& fields) {
  // The outer form's entry fields and focus come back in every mode: a view or a delete of the
  // small form must not leave the header form without its fields either.
  const Value list = form::AGETLIST();
  const Value active = form::OGETACTIVE();
  const Value window = Value::array({Value(2), Value(4), Value(4), Value(43), Value(), Value(true), Value(3), Value(1)});
  const Value title("Szállítási cím " + LMG(nJel, Value(true)));
  const Value key = callIfExists("AGETINP", {table, window, title, fields, Value(nJel)});
  callIfExists("ABLAKZAR");
  form::SETAGETLIST(list);
  form::SETOGETACTIVE(active);
  form::ZT_SETGTFOCUS();
  return key.numberOr(0) == 3;
}

VAB_REGISTER(sales_orders_delivery_address) {
  rt::registerFunction("RSZCIM", [](rt::Args a) {
    return Value(RSZCIM(a[1], static_cast<int>(a[2].numberOr(4)), a[3]));
  }, 3, 3);
}

}  // namespace vab::sales::orders
