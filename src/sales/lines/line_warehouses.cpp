#include "sales/lines/line_warehouses.h"

#include <span>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/report/task_part.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/line_helpers.h"
#include "stock/movements/movement_rules.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

constexpr int kF4 = -3;

using rt::at;

// The warehouses holding the article checked last, kept per line-editor thread: two editors
// open at once never replace each other's list.
struct WarehouseCache {
  Value article;
  std::vector<double> warehouses;
};

bool sameWarehouse(const Value& a, double w) { return a.isNumeric() && a.asNumber() == w; }

}  // namespace

bool KRAKTTP() {
  const Value article = at(util::varValue("aGet"), 3);
  // An article whose stock is not kept may come from any warehouse.
  {
    auto& areas = table::workAreas();
    const int back = areas.current();
    const Value handling = lookup::KODKIF(MELYAGTOR(), article, Value(18), Value(false));
    areas.select(back);
    if (!rt::isEmpty(handling)) return true;
  }
  const bool holdingOnly = util::logicalIfExists("LVOSEFEZ", {}, false);
  WarehouseCache& cache = report::taskPart<WarehouseCache>();
  if (holdingOnly && (rt::isEmpty(cache.article) || !rt::valuesEqual(cache.article, article, true))) {
    cache.warehouses.clear();
    const Value pairs = SZKESZLR(article);
    if (pairs.isArray())
      for (const Value& p : pairs.asArray()->items) cache.warehouses.push_back(at(p, 1).numberOr(0));
    cache.article = article;
  }
  const Value tphely = rt::publics::get("tphely");
  Value save;
  if (!DBSET(tphely, save, Value(1))) return false;
  table::WorkArea* sites = table::workAreas().currentArea();
  if (holdingOnly && sites) {
    // The list is copied into the filter: the check sees the warehouses of this article even
    // if the cache moves on while the picker is open.
    sites->setFilter(rt::CodeBlock::fromFunction([held = cache.warehouses](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      const Value number = w ? w->fieldGet(1) : Value();
      for (double h : held)
        if (sameWarehouse(number, h)) return Value(true);
      return Value(false);
    }), "Ascan(aRaktar,{|x|x[1]==TPSZAM})>0");
    sites->goTop();
  }
  const size_t elements = tphely.isArray() ? tphely.asArray()->size() : 0;
  const Value order(elements > 4 ? 2 : 1);
  const bool ok = rt::callFunction("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), order}).logicalOr(false);
  if (holdingOnly && sites) sites->clearFilter();
  DBREST(save);
  return ok;
}

void RAKKESZTSZ(const Value& warehouse, const Value& article, const Value& rows) {
  // Without lot tracking there is no lot table, and no lots.
  const Value beszall = rt::publics::get("beszall");
  if (!rows.isArray() || !TableDesc::isDescriptor(beszall)) return;
  Value save;
  if (!DBSET(beszall, save, Value(4))) return;
  table::WorkArea* lots = table::workAreas().currentArea();
  if (lots && lots->seek(article, true)) {
    for (; !lots->eof() && rt::valuesEqual(lots->fieldGet(3), article, false); lots->skip(1)) {
      if (lots->deleted() || !rt::valuesEqual(lots->fieldGet(2), warehouse, true)) continue;
      const double remaining = rt::money::sub(lots->fieldGet(4).numberOr(0), lots->fieldGet(5).numberOr(0));
      if (remaining <= 0) continue;
      rows.asArray()->items.push_back(
          Value::array({article, lots->fieldGet(2), Value::number(remaining), Value(0), lots->fieldGet(9), Value(false)}));
    }
  }
  DBREST(save);
}

Value RAKKESZLGY(const Value& article) {
  Value rows = Value::array({});
  // The warehouses with stock of the article, in the stock table's article order.
  const Value holding = SZKESZLR(article);
  if (holding.isArray())
    for (const Value& pair : holding.asArray()->items) RAKKESZTSZ(at(pair, 1), article, rows);
  return rows;
}

void TSZJELOL(const Value& row, const Value& lotLists) {
  const Value article = at(row, 2);
  std::vector<Value> rows;
  if (lotLists.isArray()) {
    for (const Value& list : lotLists.asArray()->items) {
      if (!list.isArray() || list.asArray()->items.empty()) continue;
      if (!rt::valuesEqual(at(at(list, 1), 1), article, false)) continue;
      // The rows themselves, so a mark set in the list stays in the take-over's lists.
      for (const Value& r : list.asArray()->items) rows.push_back(r);
    }
  }
  const Value oldF4 = SETKEY_R(kF4, Value());
  const Value window = Value::array({Value(5), Value(10), Value(17), Value(67), Value(), Value(true), Value(3), Value(1)});
  const std::string help = util::callIfExists("WMG", {Value("KP")}).stringOr("") + ",F4:Részletek";
  const Value headings = Value::array({Value("Cikkszám"), Value("Tárhely"), Value("Készlet"), Value("Kijelölt"),
                                       Value("Termelési szám"), Value(""), Value("")});
  util::callIfExists("BVALASZT", {window, Value::array({Value("Készlet lista raktáranként termelési számokkal"), Value(help)}),
                                  Value::array(std::move(rows)), headings, Value(true),
                                  Value("{|x|if(TColor(6),{7,8},{15,8})}"), Value(), Value(), Value(true)});
  SETKEY_R(kF4, oldF4);
}

bool TETTERMSZAM(const Value& aGet, Value& choices, const Value& warehousePos) {
  const Value line = at(aGet, 2);
  if (!choices.isArray()) choices = Value::array(std::vector<Value>(100));
  if (!line.isNumeric() || line.asNumber() < 1) return true;
  const size_t n = static_cast<size_t>(line.asNumber());
  auto& items = choices.asArray()->items;
  if (n > items.size()) items.resize(n);
  const Value article = at(aGet, 3);
  if (!stock::VOSEKESZLK(article)) {
    if (items[n - 1].isArray()) items[n - 1] = Value();
    return true;
  }
  if (!rt::functionExists("TERMSZAMGY")) {
    util::callOrSay("TERMSZAMGY", {}, "A termelési szám választás");
    return true;
  }
  std::vector<Value> args{article, at(aGet, static_cast<size_t>(warehousePos.numberOr(0))), at(aGet, 4), items[n - 1]};
  rt::callFunction("TERMSZAMGY", rt::Args(std::span<Value>(args)));
  // The call may have resized the choices through another reference: index afresh.
  auto& after = choices.asArray()->items;
  if (n > after.size()) after.resize(n);
  after[n - 1] = args[3];
  return true;
}

namespace line_warehouses_detail {
void forgetCache() { report::taskPart<WarehouseCache>() = WarehouseCache{}; }
}  // namespace line_warehouses_detail

VAB_REGISTER(sales_lines_line_warehouses) {
  using rt::Args;
  rt::registerFunction("KRAKTTP", [](Args) { return Value(KRAKTTP()); }, 0, 0);
  // A second argument (0) comes from the take-over; it means nothing here.
  rt::registerFunction("RAKKESZLGY", [](Args a) { return RAKKESZLGY(a[1]); }, 1, 2);
  rt::registerFunction("RAKKESZTSZ", [](Args a) { RAKKESZTSZ(a[1], a[2], a[3]); return Value(); }, 3, 3);
  rt::registerFunction("TSZJELOL", [](Args a) { TSZJELOL(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("TETTERMSZAM", [](Args a) {
    Value choices = a[2];
    const bool r = TETTERMSZAM(a[1], choices, a[3]);
    if (a.count() >= 2) a.ref(2) = choices;
    return Value(r);
  }, 3, 3);
}

}  // namespace vab::sales::lines
