// VANPBIZK(invoice, date): the cash voucher of a sales invoice kept by the finance side, when a
// finance program is linked (the PUBLIC lPenzugy); false otherwise.
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

VAB_REGISTER(tools_finance_voucher) {
  rt::registerFunction("VANPBIZK", [](Args a) {
    if (!rt::publics::get("lPenzugy").logicalOr(false)) return Value(false);
    return util::callIfExists("VANPBIZ", {a[1], a[2]});
  }, 0, 2);
}

}  // namespace vab::tools
