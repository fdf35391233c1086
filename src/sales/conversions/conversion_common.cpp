#include "sales/conversions/conversion_common.h"

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/invoices/order_link.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales::conv {

using rt::Value;

bool yes(const std::string& text, const std::string& title) {
  const std::string a = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), title.empty() ? Value() : Value(title), Value(text), Value(), Value("IN")})
                                      .stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

using vab::say;

void deliveryNotesNotKept() { say("A szállítólevelek táblája (SZALLFEJ)|ebben a telepítésben nincs."); }

Value lineVatCode(const Value& article, bool abroad) {
  const Value agtor = doc::descriptor("agtor");
  Value code = lookup::KODKIF(agtor, article, Value(6), Value(false));
  if (abroad) {
    code = Value(" 0");
    const int n = TableDesc::isDescriptor(agtor) ? table::workAreas().areaOf(TableDesc(agtor).alias()) : 0;
    table::WorkArea* a = n ? table::workAreas().area(n) : nullptr;
    if (const int p = a ? a->fieldPos("AAFAE") : 0; p > 0) code = lookup::KODKIF(agtor, article, Value(p), Value(false));
  }
  if (rt::functionExists("AFAELL2006")) code = rt::callFunction("AFAELL2006", {code});
  return code;
}

}  // namespace vab::sales::conv
