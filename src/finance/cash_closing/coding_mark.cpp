// PFKONTOK: a cash voucher marked as coded in its header.
#include <string>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/cash_closing/voucher_coding.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

using vab::say;

// A one-character text field: never the numeric posting identifier of the standard layout.
bool oneCharacter(const table::WorkArea& h, int pos) {
  if (pos <= 0 || pos > h.fieldCount()) return false;
  const auto d = h.fieldDef(pos);
  return d.type == 'C' && d.len == 1;
}

}  // namespace

bool PFKONTOK(int headerArea) {
  CurrentAreaBack back;
  table::WorkArea* h = table::workAreas().area(headerArea);
  if (!h || h->eof()) return false;
  table::workAreas().select(h->number());
  const int kontell = h->fieldPos("PTKONTELL");
  const bool byName = oneCharacter(*h, kontell);
  // The "KOMPKONT.TXT" layout: a one-character coding mark as the 19th field, the numeric
  // recording code as the 21st.
  const bool byPlace = !byName && KOMPKONT() && oneCharacter(*h, 19);
  if (!byName && !byPlace) {
    say("A bizonylat fejében nincs kontírozás-ellenőrzési mező, a bizonylat nem jelölhető kontírozottnak !");
    return false;
  }
  const uint32_t record = h->recNo();
  if (!DB_IO(Value(h->number()), DBIO_RLOCK)) return false;
  h->goTo(record);
  if (byName) {
    h->fieldPut(kontell, Value("I"));
  } else {
    h->fieldPut(19, Value("K"));
    if (h->fieldCount() >= 21 && h->fieldDef(21).type == 'N') h->fieldPut(21, util::varValue("nRogz").isNumeric()
                                                                                   ? util::varValue("nRogz")
                                                                                   : Value(0));
  }
  const bool ok = DB_IO(Value(h->number()), DBIO_COMMIT);
  if (ok && byName && TRACEKELL()) {
    const Value key = h->order() > 0 ? h->keyValue() : h->fieldGet(1);
    GTRACE(Value::array({Value(h->alias()), Value::number(record, 0), key}), Value("K"));
  }
  table::workAreas().select(h->number());
  DB_IO(Value(h->number()), DBIO_UNLOCK);
  return ok;
}

VAB_REGISTER(finance_closing_coding_mark) {
  rt::registerFunction("PFKONTOK", [](rt::Args a) {
    // The argument is a work-area save whose first element is the header's work area.
    const Value& save = a[1];
    Value area = save;
    if (save.isArray() && !save.asArray()->items.empty()) area = save.asArray()->items[0];
    return Value(PFKONTOK(static_cast<int>(area.numberOr(0))));
  }, 1, 1);
}

}  // namespace vab::finance::closing
