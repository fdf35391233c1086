// The totals of a cash voucher's items: KONTSUMEL with the coding check, PTSZUJT and PBTTOBBI.
#include <cmath>
#include <string>

#include "finance/cash/voucher_items.h"
#include "finance/cash_closing/voucher_coding.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

using rt::text;

// Walks the items of voucher `number` in index order 1; `each` sees every record the table
// shows (the caller tests deletion). The caller's work area, order and record come back.
template <typename Each>
bool walkItems(const Value& number, Each each) {
  TableVisit visit("ptartet", 1);
  table::WorkArea* t = visit.w();
  if (!t || number.isNil()) return false;
  bool any = false;
  for (t->seek(number, false); !t->eof() && rt::valuesEqual(t->fieldGet(1), number, true); t->skip(1)) {
    any = true;
    each(*t);
  }
  return any;
}

}  // namespace

bool KONTSUMEL(const Value& number, double voucherAmount, int mode, double newAmount, double oldAmount, bool* wrong) {
  if (wrong) *wrong = false;
  double total = 0;
  const bool any = walkItems(number, [&](table::WorkArea& t) {
    if (t.deleted()) return;
    total = rt::money::add(total, t.fieldGet(6).numberOr(0));
    if (!wrong) return;
    const std::string account = text(t.fieldGet(4)), secondary = text(t.fieldGet(7));
    if (cash::PMASODKELL(account) && !cash::OTOSE(Value(), Value(account), Value(secondary))) *wrong = true;
    if (!FOKSZJO(account, secondary, Value(false))) *wrong = true;
  });
  if (!any) return false;
  const double sum = rt::money::add(rt::money::sub(total, oldAmount), newAmount);
  // Less than a fillér apart, exactly on the decimals.
  const bool equal = rt::money::compare(std::fabs(rt::money::sub(voucherAmount, sum)), 0.01) < 0;
  if (mode == 1) return equal || rt::money::compare(voucherAmount, sum) >= 0;
  return equal;
}

double PTSZUJT(const Value& number) {
  double last = 0;
  walkItems(number, [&](table::WorkArea& t) { last = t.fieldGet(2).numberOr(0); });
  return last + 1;
}

double PBTTOBBI(const Value& number) {
  double total = 0;
  walkItems(number, [&](table::WorkArea& t) {
    if (!t.deleted()) total = rt::money::add(total, t.fieldGet(6).numberOr(0));
  });
  return total;
}

VAB_REGISTER(finance_closing_item_totals) {
  rt::registerFunction("KONTSUMEL", [](rt::Args a) {
    const bool flagged = a.count() >= 6;
    bool wrong = false;
    const bool ok = KONTSUMEL(a[1], a[2].numberOr(0), static_cast<int>(a[3].numberOr(0)), a[4].numberOr(0), a[5].numberOr(0),
                              flagged ? &wrong : nullptr);
    if (flagged) a.ref(6) = Value(wrong);
    return Value(ok);
  }, 2, 6);
  rt::registerFunction("PTSZUJT", [](rt::Args a) { return Value::number(PTSZUJT(a[1]), 0); }, 1, 1);
  rt::registerFunction("PBTTOBBI", [](rt::Args a) { return Value::number(PBTTOBBI(a[1]), 2); }, 1, 1);
}

}  // namespace vab::finance::closing
