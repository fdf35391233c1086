// Switches of the finance lists and the cash voucher date.
#include "finance/debtors/switches.h"

#include <atomic>

#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance::debtors {

using rt::Value;
namespace mc = money_common;

namespace {

// -1: not worked out yet; 0/1 the kept answer. Two threads asking first both store the same.
std::atomic<int> gAdvance{-1};
std::atomic<int> gSeveral{-1};

bool kept(std::atomic<int>& slot, bool (*work)()) {
  if (const int k = slot.load(); k >= 0) return k != 0;
  int expected = -1;
  slot.compare_exchange_strong(expected, work() ? 1 : 0);
  return slot.load() != 0;
}

// The list of advance article codes holds something: more than blanks, tabs and line breaks. A
// binary file is no list of codes.
bool advanceListGiven() {
  const auto content = mc::markerContent("ELOLEG.TXT");
  if (!content) return false;
  bool any = false;
  for (const char ch : *content) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 26) continue;
    if (c < 32 || c == 127) {
      mc::quietLog("ELOLEG.TXT: the content is binary, advance invoices are not handled");
      return false;
    }
    any = true;
  }
  return any;
}

bool severalAdvances() {
  return firmBegins("KADITEZIT") || firmBegins("UPO") ||
         sales::markerFound("ELOLTOBB.TXT", sales::MarkerLook::PathList);
}

}  // namespace

rt::Date PBTELJ(const Value& voucher) {
  const Value head = rt::publics::get("ptarfej");
  if (head.isNil() || rt::isEmpty(voucher)) return {};
  const Value d = lookup::KODKIF(head, voucher, Value(3), Value(false));
  return d.isDate() ? d.asDate() : rt::Date();
}

bool VANUZLETAG(const Value& file) {
  if (rt::varExists("uzletag") && !util::varValue("uzletag").isNil()) return true;
  return !rt::isEmpty(file) && util::markerFileFound("KIRLISTA.TXT");
}

bool VABPRG() {
  const std::string code = util::callIfExists("PROGNEV").stringOr("VAB");
  return code.starts_with("VAB");
}

std::string CAFATINSZOV() {
  return util::pick3("ÁFA tételek (Igen/Nem)", "MWS Posten (Ja/Nein)", "VAT records (Jes/No)");
}

bool VANELOLEGCIKK() { return kept(gAdvance, advanceListGiven); }

bool MSZMEZOKELL_() {
  if (!rt::functionExists("MSZMEZOKELL")) return false;
  return rt::callFunction("MSZMEZOKELL", std::vector<Value>{}).logicalOr(false);
}

bool ELOLEGLEHETTOBB() { return kept(gSeveral, severalAdvances); }

namespace switches_detail {
void reset() {
  gAdvance.store(-1);
  gSeveral.store(-1);
}
}  // namespace switches_detail

VAB_REGISTER(finance_debtors_switches) {
  using rt::Args;
  rt::registerFunction("PBTELJ", [](Args a) { return Value(PBTELJ(a[1])); }, 1, 1);
  rt::registerFunction("VANUZLETAG", [](Args a) { return Value(VANUZLETAG(a[1])); }, 0, 1, true);
  rt::registerFunction("VABPRG", [](Args) { return Value(VABPRG()); }, 0, 0, true);
  rt::registerFunction("CAFATINSZOV", [](Args) { return Value(CAFATINSZOV()); }, 0, 0, true);
  rt::registerFunction("VANELOLEGCIKK", [](Args) { return Value(VANELOLEGCIKK()); }, 0, 0, true);
  rt::registerFunction("MSZMEZOKELL_", [](Args) { return Value(MSZMEZOKELL_()); }, 0, 0, true);
  rt::registerFunction("ELOLEGLEHETTOBB", [](Args) { return Value(ELOLEGLEHETTOBB()); }, 0, 0, true);
}

}  // namespace vab::finance::debtors
