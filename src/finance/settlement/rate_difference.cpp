// The exchange-rate difference of one payment of a currency invoice.
#include <cmath>

#include "db/access/access.h"
#include "finance/settlement/late_interest.h"
#include "finance/settlement/settle_detail.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;
using namespace detail;

namespace {

std::string code(const Value& v) { return v.isString() ? rt::upper(std::string(rt::alltrim(v.asString()))) : std::string(); }

double signedFor(const Value& dir, double d) {
  const double r = salesDir(dir) ? d : -d;
  return r == 0 ? 0.0 : r;
}

// The record of a table by its number (index order 1), visited; null when it is not there.
table::WorkArea* seekIn(ReadVisit& visit, const Value& number) {
  table::WorkArea* w = visit.w();
  if (!w) return nullptr;
  const Value key = keyFor(*w, 1, number);
  if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key) || w->deleted()) return nullptr;
  return w;
}

}  // namespace

double ARFNYER(const Value& bank, const Value& value, const Value& rate, const Value& dir, const Value& currency) {
  std::string cur = code(currency);
  double invoiceRate = rate.numberOr(0);
  if (cur.empty() || invoiceRate == 0) {
    cur = "HUF";
    invoiceRate = 1;
  }
  if (!TableDesc::isDescriptor(rt::publics::get("bankbiz"))) return 0;
  double forints = 0, amount = 0;
  {
    ReadVisit visit("bankbiz", 1);
    table::WorkArea* w = seekIn(visit, bank);
    if (!w || w->fieldCount() < 24) return 0;
    forints = w->fieldGet(15).numberOr(0);
    if (mc::startsWith(code(w->fieldGet(23)), cur)) {
      amount = w->fieldGet(24).numberOr(0);
    } else if (const int pos = w->fieldPos("BBSZDEVERT"); pos > 0) {
      amount = w->fieldGet(pos).numberOr(0);
    }
  }
  if (amount == 0) return 0;  // no currency amount to take the document's rate from
  const double v = value.numberOr(0);
  const double d = rt::roundHalfAway(forints * v / amount, 2) - rt::roundHalfAway(rt::money::times(invoiceRate, v), 2);
  return signedFor(dir, rt::roundHalfAway(d, 2));
}

double ARFNYERP(const Value& cash, const Value& value, const Value& rate, const Value& dir, const Value&) {
  if (!TableDesc::isDescriptor(rt::publics::get("ptarfej"))) return 0;
  double amount = 0, voucherRate = 0;
  {
    ReadVisit visit("ptarfej", 1);
    table::WorkArea* w = seekIn(visit, cash);
    if (!w || w->fieldCount() < 18) return 0;
    amount = w->fieldGet(6).numberOr(0);
    voucherRate = w->fieldGet(18).numberOr(0);
  }
  if (amount == 0) return 0;
  const double v = value.numberOr(0);
  const double forints = rt::roundHalfAway(rt::money::times(amount, voucherRate), DEVKEREK());
  const double d =
      rt::roundHalfAway(forints * v / amount, 2) - rt::roundHalfAway(rt::money::times(rate.numberOr(0), v), 2);
  return signedFor(dir, rt::roundHalfAway(d, 2));
}

double ARFNYERX(const Value& bank, const Value& value, const Value& cash, const Value& rate, const Value& dir,
                const Value& currency) {
  if (rt::isEmpty(bank)) return ARFNYERP(cash, value, rate, dir, currency);
  return ARFNYER(bank, value, rate, dir, currency);
}

VAB_REGISTER(finance_settle_rate_difference) {
  using rt::Args;
  rt::registerFunction("ARFNYER", [](Args a) { return Value(ARFNYER(a[1], a[2], a[3], a[4], a[5]), 2); }, 2, 5, true);
  rt::registerFunction("ARFNYERP", [](Args a) { return Value(ARFNYERP(a[1], a[2], a[3], a[4], a[5]), 2); }, 2, 5, true);
  rt::registerFunction("ARFNYERX", [](Args a) { return Value(ARFNYERX(a[1], a[2], a[3], a[4], a[5], a[6]), 2); }, 2, 6,
                       true);
}

}  // namespace vab::finance::settle
