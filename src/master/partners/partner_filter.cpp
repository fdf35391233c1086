// The name filter of the partner picker, with the article browses' filter machinery.
#include "master/articles/name_filters.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"

namespace vab::master {

using rt::Value;
using B = browse::BrowseData;

void BRPARTSZUR(Value& skip, Value& top) {
  VAB_PROC("BRPARTSZUR");
  using namespace name_filters_detail;
  const Value grid = browse::GETKBROWS();
  const Value state = browse::GETKBROWSDATA();
  auto d = browse::asBrowseData(state);
  if (!d || !grid.isObject()) return;
  table::WorkArea* w = d->num(B::nDBWork) > 0 ? table::workAreas().area(d->num(B::nDBWork)) : table::workAreas().currentArea();
  if (!w) return;
  const std::string text = searchText(state);
  const uint32_t noted = w->recNo();
  if (!text.empty()) {
    w->goTop();
    applyFilter(grid, state, nameFilter(text), skip, top, noted);
  } else {
    removeFilter(grid, state, skip, top);
  }
}

VAB_REGISTER(master_partner_filter) {
  rt::registerFunction("BRPARTSZUR", [](rt::Args a) {
    Value skip = a[1], top = a[2];
    BRPARTSZUR(skip, top);
    if (a.count() >= 1) a.ref(1) = skip;
    if (a.count() >= 2) a.ref(2) = top;
    return Value();
  }, 0, 2);
}

}  // namespace vab::master
