#include "sales/helpers/header_rates.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

bool DSZSETK() {
  const Value devPos = rt::publics::get("nSzDevPos");
  Value aGet;
  if (rt::isEmpty(devPos) || !devPos.isNumeric() || !rt::findVar("aGet", aGet) || !aGet.isArray()) return true;
  const auto& a = *aGet.asArray();
  const int64_t pos = devPos.asInt();
  const auto at = [&](int64_t n) { return n >= 1 && n <= static_cast<int64_t>(a.size()) ? a.at(n) : Value(); };
  if (!rt::isEmpty(at(pos + 1))) return true;
  Value credit;
  const bool kind = !(rt::findVar("lJovair", credit) && credit.logicalOr(false));
  util::callIfExists("DEVARFSET", {Value(static_cast<long long>(pos + 1)), at(pos), at(2), Value(kind), at(8), Value(8)});
  return true;
}

bool ELOBBVAN(int areas) {
  auto& wa = table::workAreas();
  for (int n = 1; n <= areas; ++n) {
    table::WorkArea* w = wa.area(n);
    if (!w) continue;
    const std::string alias = rt::upper(w->alias());
    if (alias.starts_with("SZLA") || alias.starts_with("SZAL")) return true;
    if (alias.starts_with("REND")) return false;
  }
  return false;
}

VAB_REGISTER(sales_header_rates) {
  rt::registerFunction("DSZSETK", [](rt::Args) { return Value(DSZSETK()); }, 0, 0);
  rt::registerFunction("ELOBBVAN", [](rt::Args a) { return Value(ELOBBVAN(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
}

}  // namespace vab::sales
