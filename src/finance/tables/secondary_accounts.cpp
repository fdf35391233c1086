// The account fields of the secondary chart `fokszm` (job-number accounts): FSZELL_M and its
// look-ups. They follow the general-ledger check, without partner accounts and posting mode.
#include "db/access/access.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_common.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"

namespace vab::finance {

using rt::Value;
using namespace ledger_common;

namespace {
const char* const kMissing = "A megadott főkönyvi szám nem ";
}  // namespace

bool VANFOK_M(const std::string& account, bool* ledgerCard) {
  const ChartRow r = chartRow("fokszm", account);
  if (ledgerCard) *ledgerCard = r.found && r.ledgerCard;
  return r.found;
}

bool LEVELELL_M(const std::string& account) {
  if (trim(account).empty()) return true;
  bool card = false;
  const bool found = VANFOK_M(account, &card);
  if (!found)
    box(std::string(kMissing) + "létezik !");
  else if (!card)
    box(std::string(kMissing) + "kartonszintű !");
  return found && card;
}

bool R_FOKELL_M(bool emptyAllowed, const Value& showText) {
  const Value d = desc("fokszm");
  if (switchOn("FOKSZMVALASZT")) {
    const Value chooser(rt::CodeBlock::fromFunction([d](rt::Args) { return callIfExists("OSZTEDIT", {d, Value(true)}); },
                                                    "{||OSZTEDIT(fokszm,.T.)}"));
    return callIfExists("KODELL", {d, chooser, Value(emptyAllowed), showText}).logicalOr(false);
  }
  return callIfExists("KODELLEDIT", {d, Value(true), Value(emptyAllowed), showText, Value(2)}).logicalOr(false);
}

bool FSZELL_M(bool, bool showText) {
  const Value field = activeField();
  const std::string t = trim(fieldText(field));
  if (!t.empty() && !accountWellFormed(t)) return false;
  if (!R_FOKELL_M(true, Value(showText))) return false;
  const std::string now = fieldText(field);
  return trim(now).empty() || LEVELELL_M(now);
}

VAB_REGISTER(finance_secondary_accounts) {
  using rt::Args;
  rt::registerFunction("FSZELL_M", [](Args a) { return Value(FSZELL_M(a[1].logicalOr(false), a[2].logicalOr(false))); }, 0, 2);
  rt::registerFunction("R_FOKELL_M", [](Args a) { return Value(R_FOKELL_M(a[1].logicalOr(false), a[2])); }, 0, 2);
  rt::registerFunction("LEVELELL_M", [](Args a) { return Value(LEVELELL_M(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("VANFOK_M", [](Args a) {
    bool card = false;
    const bool found = VANFOK_M(a[1].stringOr(""), &card);
    if (a.count() >= 2) a.ref(2) = Value(card);
    return Value(found);
  }, 0, 2);
}

}  // namespace vab::finance
