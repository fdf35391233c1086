#include "sales/helpers/partner_articles.h"

#include <atomic>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

std::atomic<int> tableThere{-1};

bool haveTable() {
  int v = tableThere.load();
  if (v < 0) {
    int expected = -1;
    tableThere.compare_exchange_strong(expected, VANDBFILE("MCIKK") ? 1 : 0);
    v = tableThere.load();
  }
  return v == 1;
}

}  // namespace

bool VANMCIKK(const Value& customer, const Value& article, Value& number, Value& extra) {
  if (!haveTable()) return false;
  if (!extra.isString()) extra = Value("");
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  bool found = false;
  if (const Value d = util::varValue("mcikk"); TableDesc::isDescriptor(d) && DBSELECT(d, Value(false), Value(1))) {
    table::WorkArea* a = areas.currentArea();
    if (a && a->seek(rt::callFunction("MC", {customer, article}))) {
      found = true;
      if (a->fieldCount() >= 4) {
        number = a->fieldGet(3);
        extra = a->fieldGet(4);
      } else {
        number = a->fieldGet(2);
      }
    }
  }
  areas.select(here);
  return found;
}

namespace partner_articles_detail {
void reset() { tableThere.store(-1); }
}  // namespace partner_articles_detail

VAB_REGISTER(sales_partner_articles) {
  rt::registerFunction("VANMCIKK", [](rt::Args a) {
    Value number = a[3], extra = a[4];
    const bool found = VANMCIKK(a[1], a[2], number, extra);
    if (a.count() >= 3) a.ref(3) = number;
    if (a.count() >= 4) a.ref(4) = extra;
    return Value(found);
  }, 2, 4);
}

}  // namespace vab::sales
