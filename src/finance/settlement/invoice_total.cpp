// The signed gross total of a sales invoice header net of a deducted advance.
#include "finance/settlement/invoice_total.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/settle_detail.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/advance_checks.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;

double SZLA_OSSZ(const Value& currency) {
  table::WorkArea* w = mc::current();
  if (!w || w->eof()) return 0;
  const bool cur = !rt::isEmpty(currency);
  const int pos = mc::smallInt(rt::publics::get("nSzDevPos"), 0);
  const bool hasCur = pos > 0 && w->fieldCount() >= pos + 2;
  const double base = cur ? (hasCur ? w->fieldGet(pos + 2).numberOr(0) : 0) : w->fieldGet(12).numberOr(0);
  double total = base, deduction = 0;
  if (util::logicalIfExists("VANELOLEGCIKK", {}, false)) {
    deduction = lookup::ELOSZKERES();
    total = util::logicalIfExists("ELOLEGLEHETTOBB", {}, false) ? std::fabs(rt::money::sub(base, deduction))
                                                                 : rt::money::sub(base, std::min(base, deduction));
  }
  if (util::logicalIfExists("LBIPIVO", {}, false) && deduction != 0 && hasCur && w->fieldGet(pos + 1).numberOr(0) > 0) {
    CurrentAreaBack back;
    util::callIfExists("SZLAOSSZ", {w->fieldGet(1), Value(false), Value(), Value(cur)});
  }
  const double r = rt::roundHalfAway(total * ELOJEL(), DEVKEREK());
  return r == 0 ? 0.0 : r;
}

double SZLAOSSZKIF(const Value& invoice, const Value& currency) {
  if (rt::isEmpty(invoice) || !TableDesc::isDescriptor(rt::publics::get("szlafej"))) return 0;
  detail::ReadVisit visit("szlafej", 1);
  table::WorkArea* w = visit.w();
  if (!w) return 0;
  const Value key = detail::keyFor(*w, 1, invoice);
  if (!w->seek(key, false) || !detail::sameKey(w->fieldGet(1), key)) return 0;
  return std::fabs(SZLA_OSSZ(currency));
}

VAB_REGISTER(finance_settle_total) {
  using rt::Args;
  rt::registerFunction("SZLA_OSSZ", [](Args a) { return Value(SZLA_OSSZ(a[1]), 2); }, 0, 1, true);
  rt::registerFunction("SZLAOSSZKIF", [](Args a) { return Value(SZLAOSSZKIF(a[1], a[2]), 2); }, 1, 2, true);
}

}  // namespace vab::finance::settle
