#include "sales/helpers/unit_posting.h"

#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

void postStoredLine(const Value& document, const StoredLinePosting& how) {
  table::WorkArea* l = table::workAreas().currentArea();
  if (!l || l->eof()) return;
  stock::LinePosting p;
  p.document = document;
  p.direction = 1;
  p.firstRecord = l->recNo();
  p.orderNumber = how.orderNumber;
  p.warehouse = how.warehouse;
  p.productionNumbers = how.productionNumbers;
  p.creditNote = how.creditNote;
  p.picked = how.picked;
  stock::KESZLETMOD(p);
}

void repairStoredLine(const Value& document, const StoredLinePosting& how) {
  table::WorkArea* l = table::workAreas().currentArea();
  if (!l || l->eof()) return;
  const int flag = l->fieldPos("CFAJTA");
  if (flag <= 0 || rt::rtrim(l->fieldGet(flag).stringOr("")) != "1") {
    postStoredLine(document, how);
    return;
  }
  const int store = l->fieldPos("STRAKTAR");
  const Value warehouse = store > 0 && l->fieldGet(store).numberOr(0) > 0 ? l->fieldGet(store) : how.warehouse;
  util::callIfExists("KESZLKULCSREG", {warehouse, l->fieldGet(3)});
}

}  // namespace vab::sales
