// The small rules of the bank coding screens: the class rule of the secondary account, the rate
// checks, the row colours of the coding list and the order key of the currency balance list.
#include "finance/bank_posting/coding_rules.h"

#include "finance/cash/value_at.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/types.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance::bank {

using rt::Value;

namespace {
char classOf(const std::string& account) {
  const std::string_view t = rt::ltrim(account);
  return t.empty() ? '\0' : t[0];
}
}  // namespace

bool secondaryClassFits(const std::string& debit, const std::string& secondary) {
  const char d = classOf(debit), s = classOf(secondary);
  if (d == '6' || d == '7' || d == '8') return s == '5' || (s == '6' && d != '6');
  return s == '7' || s == '6';
}

bool secondaryAccountValid(bool lFelad, const Value& aGet) {
  if (!FSZELL(lFelad, true)) return false;
  const Value* g = rt::varRef("aGet");
  const Value& form = aGet.isArray() ? aGet : (g ? *g : aGet);
  // The entry's own value: the active entry writes it into its slot of aGet.
  const std::string debit = cash::detail::at(form, 9).stringOr("");
  const std::string secondary = cash::detail::at(form, 20).stringOr("");
  return secondaryClassFits(debit, secondary);
}

bool rateValid(const Value& rate, bool recompute, bool second) {
  if (!(rate.numberOr(0) > 0)) return false;
  if (recompute) {
    util::callIfExists("BKDEVFT");
    if (second) util::callIfExists("BKSZDEVFT");
  }
  return true;
}

bool secondCurrencyOpen(const Value& aGet) { return !rt::isEmpty(cash::detail::at(aGet, 28)); }

Value colourPair(bool highlight) { return highlight ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)}); }

std::string balanceOrderKey(const Value& statementDate, const std::string& kind, double serial, bool byDirection) {
  // DTOS, not the date format of the run: a German or English format must keep statement order.
  std::string key = statementDate.isDate() ? statementDate.asDate().dtos() : std::string(8, ' ');
  if (byDirection) key += kind.empty() ? std::string(" ") : kind.substr(0, 1);
  key += rt::padl(rt::fixedText(serial, 0), 10);
  return key;
}

}  // namespace vab::finance::bank
