#include "ui/browse/order_switch.h"

#include <algorithm>

#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Value;

namespace {

table::WorkArea* browsedArea(const BrowseData& d) {
  const int n = d.num(BrowseData::nDBWork);
  return n > 0 ? table::workAreas().area(n) : table::workAreas().currentArea();
}

}  // namespace

void orderSwitched(BrowseData& d, gui::BrowseControl& grid, const Value& state) {
  const Value s = util::callIfExists("RENDNEVSET", {state});
  d[BrowseData::cSearch] = s.isString() ? s : Value("");
  table::WorkArea* wa = browsedArea(d);
  const Value ord = Value(wa ? wa->order() : 0);
  if (grid.cargo.isArray() && grid.cargo.asArray()->size() >= 2) grid.cargo.asArray()->items[1] = ord;
  d[BrowseData::nOrdNr] = ord;
  if (d.num(BrowseData::nDBWork) == table::workAreas().current())
    util::callIfExists("HEADINGCOLORVALT", {d[BrowseData::oBrowse]});
  grid.browse().refreshAll();
  grid.browse().stabilize();
}

void headingOrder(BrowseData& d, gui::BrowseControl& grid, const Value& state, const Value& descriptor, int col) {
  const gui::BrowseColumnPtr c = grid.browse().getColumn(col);
  if (!c || !c->headingCargo.isString() || rt::isEmpty(c->headingCargo)) return;
  const std::string key = c->headingCargo.asString();
  table::WorkArea* wa = browsedArea(d);
  if (!wa) return;
  int last = 0;
  if (d.num(BrowseData::nDBWork) == table::workAreas().current()) {
    if (wa->order() > 0 && wa->orderKey() == key) return;  // already sorted by this column
    last = descriptor.isArray() ? static_cast<int>(descriptor.asArray()->size()) - 3 : 0;
  } else {
    last = wa->fieldCount() - 1;
  }
  last = std::min(last, wa->orderCount());
  for (int i = 1; i <= last; ++i)
    if (wa->orderKey(i) == key) {
      wa->setOrder(i);
      orderSwitched(d, grid, state);
      return;
    }
}

}  // namespace vab::browse
