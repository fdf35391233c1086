// The cash-desk code and job number repairs of the central cash vouchers.
#include "exchange/branch/cash_repairs.h"

#include "db/access/access.h"
#include "exchange/branch/import_masters.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;

std::string deskDigit(const Value& voucherNumber) {
  return std::string(rt::substr(DATATOSTR(voucherNumber), 5, 1));
}

namespace {

// Walks the current table from its current record to the end under the progress window,
// changing the records `change` takes (it answers whether it changed one).
template <class Change>
void walk(const char* title, Change change) {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return;
  ImportFrame counts;
  merge::progressOpen(counts, title, wa->lastRec());
  for (; !wa->eof(); wa->skip(1)) {
    if (change(*wa)) ++counts.nMasolt;
    merge::progressStep(counts);
  }
  merge::progressClose();
}

}  // namespace

void MPTKODJAV() {
  walk("Pénztárkódok beírása", [](table::WorkArea& wa) {
    const int pos = wa.fieldPos("PTPENZTKOD");
    if (pos <= 0 || wa.fieldGet(pos).numberOr(0) != 0) return false;
    merge::lock(wa);
    wa.fieldPut(pos, Value(static_cast<long long>(rt::val(deskDigit(wa.fieldGet(1))).value)));
    merge::unlock(wa);
    return true;
  });
  rt::writeFileReplacing(rt::resolveTaskPath("PTKODJAV.TXT"), "Kesz");
}

void MPTTEMAJAV(int position) {
  walk("Péntár témaszámok beírása", [position](table::WorkArea& wa) {
    if (position <= 0 || position > wa.fieldCount()) return false;
    if (!rt::alltrim(wa.fieldGet(position).stringOr("")).empty()) return false;
    if (wa.fieldGet("PTTFOKSZ").stringOr("").starts_with("46")) return false;
    merge::lock(wa);
    wa.fieldPut(position, Value(deskDigit(wa.fieldGet(1)) + "000"));
    merge::unlock(wa);
    return true;
  });
}

VAB_REGISTER(branch_cash_repairs) {
  rt::registerFunction("MPTKODJAV", [](rt::Args) { MPTKODJAV(); return Value(); }, 0, 0);
  rt::registerFunction("MPTTEMAJAV", [](rt::Args a) { MPTTEMAJAV(static_cast<int>(a[1].numberOr(0))); return Value(); }, 1, 1);
}

}  // namespace vab::branch
