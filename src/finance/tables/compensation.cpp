// The start of a partner's compensation from the sales-invoice selection: the outside routine
// KompKeres runs in a function thread of its own, unless the current row carries an amount.
#include "app/menu/dispatch.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace mc = money_common;

bool JELOLELL() {
  if (rt::isEmpty(mc::field(mc::current(), 16))) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Kompenzálni nem lehet, ha van kijelölt összeg !")});
  return false;
}

Value KOMPPROC(const Value& partner) {
  return Value(rt::CodeBlock::fromFunction([partner](rt::Args) { return rt::callFunction("KompKeres", {partner}); },
                                           "{||KompKeres(nPartner)}"));
}

void KOMPINDIT(const Value& partner) {
  if (!JELOLELL()) return;
  // The compensation is no part of this system: without it the user is told so, and nothing
  // starts that would only fail in its own thread.
  if (!rt::functionExists("KompKeres")) {
    util::callOrSay("KompKeres", {partner}, "A kompenzálás");
    return;
  }
  MDOPROC(KOMPPROC(partner));
}

VAB_REGISTER(finance_compensation) {
  using rt::Args;
  rt::registerFunction("KOMPINDIT", [](Args a) { return KOMPINDIT(a[1]), Value(); }, 0, 1);
  rt::registerFunction("KOMPPROC", [](Args a) { return KOMPPROC(a[1]); }, 0, 1);
  rt::registerFunction("JELOLELL", [](Args) { return Value(JELOLELL()); }, 0, 0);
}

}  // namespace vab::finance
