// The partner table's tax-number fields by position: older tables keep the domestic number in
// PADOSZAM, newer ones in PADO; the EU and group tax numbers may be missing.
#include "finance/vat/partner_tax_fields.h"

#include <mutex>
#include <optional>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::finance::vat {

using rt::Value;

namespace {

std::mutex gMutex;
std::optional<PartnerTaxFields> gFields;

}  // namespace

namespace detail {
void resetPartnerTaxFields() {
  std::lock_guard lock(gMutex);
  gFields.reset();
}
}  // namespace detail

int PARTADOPOS(int* codeWidth, bool eu, int* group) {
  PartnerTaxFields f;
  {
    std::lock_guard lock(gMutex);
    if (!gFields) {
      TableVisit visit("partner", 1);
      // Without the partner table nothing is kept, so a later call can still find the fields.
      if (table::WorkArea* w = visit.w()) {
        PartnerTaxFields found;
        found.tax = w->fieldPos("PADO");
        if (found.tax == 0) found.tax = w->fieldPos("PADOSZAM");
        found.eu = w->fieldPos("PEUADO");
        found.group = w->fieldPos("PCSOPADO");
        // The code's text form is as wide as its field, on a real record and at the end alike.
        found.codeWidth = w->fieldDef(1).len;
        gFields = found;
      }
    }
    if (gFields) f = *gFields;
  }
  if (codeWidth) *codeWidth = f.codeWidth;
  if (group) *group = f.group;
  return eu ? f.eu : f.tax;
}

VAB_REGISTER(finance_vat_partner_tax_fields) {
  rt::registerFunction("PARTADOPOS", [](rt::Args a) {
    int width = 0, group = 0;
    const int pos = PARTADOPOS(&width, !a[2].isNil() && !rt::isEmpty(a[2]), &group);
    if (a.count() >= 1) a.ref(1) = Value(width);
    if (a.count() >= 3) a.ref(3) = Value(group);
    return Value(pos);
  }, 0, 3);
}

}  // namespace vab::finance::vat
