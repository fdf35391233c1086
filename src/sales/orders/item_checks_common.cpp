#include "sales/orders/item_checks_common.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "sales/orders/item_checks.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;

Value element(const Value& array, size_t n) {
  return array.isArray() && n >= 1 && array.asArray()->size() >= n ? array.asArray()->at(static_cast<int64_t>(n)) : Value();
}

Value articleTable() { return rt::publics::get("agtor"); }

namespace {
// The article table's field count and a field's position, read in one excursion.
int articleShape(std::string_view name, int* count) {
  Value save, area;
  if (!DBSET(articleTable(), save, Value(), &area)) return 0;
  table::WorkArea* w = table::workAreas().currentArea();
  const int pos = w && !name.empty() ? w->fieldPos(name) : 0;
  if (count) *count = w ? w->fieldCount() : 0;
  DBREST(save);
  return pos;
}
}  // namespace

Value articleField(const Value& code, int pos) {
  // A field this installation's article table does not have reads as empty.
  int count = 0;
  articleShape({}, &count);
  if (pos <= 0 || pos > count) return {};
  return lookup::KODKIF(articleTable(), code, Value(pos), Value(false));
}

int articleFieldPos(std::string_view name) { return articleShape(name, nullptr); }

namespace item_checks_detail {
void reset() {
  resetAvailability();
  resetCodeCheck();
}
}  // namespace item_checks_detail

}  // namespace vab::sales::orders
