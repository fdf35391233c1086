// The VAT codes of the VAT-rate table, sorted, as the tax documents walk them.
#include "tax/exports/vat_code_list.h"

#include <algorithm>

#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::tax::exports {

using rt::Value;

std::vector<std::string> AFAKODGY() {
  std::vector<std::string> codes;
  {
    TableVisit visit("fado", 1);
    table::WorkArea* w = visit.w();
    if (!w) return codes;
    const uint32_t rec = w->recNo();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted()) codes.push_back(w->fieldGet(1).stringOr(""));
    w->goTo(rec);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

VAB_REGISTER(tax_exports_vat_code_list) {
  rt::registerFunction("AFAKODGY", [](rt::Args) {
    std::vector<Value> items;
    for (const std::string& c : AFAKODGY()) items.emplace_back(c);
    return Value::array(std::move(items));
  }, 0, 0);
}

}  // namespace vab::tax::exports
