#include "sales/orders/article_values.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }

Value formArticle() {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || aGet.asArray()->size() < 3) return Value();
  return aGet.asArray()->at(3);
}

// The VAT code as valid at the completion date (dTeljDat); as stored while the VAT rules are
// not there.
Value vatAtDate(const Value& code) { return rt::functionExists("AFAELL2006") ? rt::callFunction("AFAELL2006", {code}) : code; }

// The article table's work area in this task, opened when this task has not opened it yet; the
// caller's area stays current.
int articleArea() {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return 0;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const int area = sales::DBNYIT_1(agtor);
  areas.select(back);
  return area;
}
table::WorkArea* articleTable() {
  const int area = articleArea();
  return area ? table::workAreas().area(area) : nullptr;
}

// The field to read: the VAT code by its name wherever the article table keeps it.
Value articleField(const Value& field, bool vat) {
  if (!vat) return field;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return field;
  table::WorkArea* art = articleTable();
  const int pos = art ? art->fieldPos("AAFA") : 0;
  return pos > 0 ? Value(pos) : field;
}

bool isVatField(const Value& field) { return field.isNumeric() && field.asNumber() == 6; }

// KODKIF in value mode on the article table, the caller's work area kept current.
Value lookUp(const Value& code, const Value& field) {
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(rt::publics::get("agtor"), code, field, Value(false));
  table::workAreas().select(back);
  return v;
}

}  // namespace

Value RTAGKIF(const Value& fieldArg, const Value& zeroRate) {
  Value result("  ");
  const bool vat = isVatField(fieldArg);
  const Value field = articleField(fieldArg, vat);
  const Value code = formArticle();
  if (given(code)) {
    result = lookUp(code, field);
    if (vat) result = vatAtDate(result);
  }
  if (given(zeroRate) && vat) result = Value(" 0");
  return result;
}

Value RAGKIF(const Value& fieldArg, const Value& zeroRate) {
  Value result("     ");
  const bool vat = isVatField(fieldArg);
  const Value field = articleField(fieldArg, vat);
  table::WorkArea* item = table::workAreas().currentArea();
  const Value code = item && item->fieldCount() >= 3 ? item->fieldGet(3) : Value();
  if (given(code)) {
    result = lookUp(code, field);
    if (vat) result = vatAtDate(result);
  }
  if (given(zeroRate)) result = Value(" 0");
  return result;
}

Value RMAGKIF(const Value& fieldArg, const Value& nJel, const Value& headerArea) {
  auto& areas = table::workAreas();
  table::WorkArea* item = areas.currentArea();
  const int artArea = articleArea();
  const Value field = articleField(fieldArg, isVatField(fieldArg));
  Value result;
  if (item && item->fieldCount() >= 3 && artArea > 0) result = lookup::KODKIF0(Value(artArea), item->fieldGet(3), field, Value(false));
  if (item && nJel.isNumeric() && nJel.asNumber() == 4 && VOLTPROC(Value("SZLAMOVE")) && given(headerArea)) {
    const int back = areas.current();
    const Value got = lookup::KODKIF(headerArea, item->fieldGet(1), Value::array({Value(8), Value(13)}), Value(false));
    areas.select(back);
    const Value deadline = got.isArray() && got.asArray()->size() >= 2 ? got.asArray()->at(1) : Value();
    if (deadline.isDate() && !rt::isEmpty(deadline)) {
      Value date = deadline;
      if (rt::functionExists("AFADAT")) date = rt::callFunction("AFADAT", {deadline, got.asArray()->at(2)});
      // Only the form's own date variable; none is made where the caller has none.
      if (Value* slot = rt::varRef("dTeljDat")) *slot = date;
    }
  }
  return vatAtDate(result);
}

bool BESZALLELL() {
  const Value article = formArticle();
  if (!given(article) || form::NLASTKEY().numberOr(0) == 3) return true;
  Value save, area;
  if (!DBSET(Value("BSZARAK"), save, Value(1), &area)) return true;
  // By name, as the item form's other field services: the pick list and the field writer.
  const Value pick = rt::callFunction("BSZAR_LIST", {Value(4), article, Value(true)});
  if (pick.isArray() && pick.asArray()->size() >= 2) {
    const rt::Array& p = *pick.asArray();
    if (p.size() == 2) rt::callFunction("GETSET", {Value(10), p.at(2)});
    rt::callFunction("GETSET", {Value(9), p.at(1)});
  }
  table::workAreas().select(static_cast<int>(area.numberOr(0)));
  DBREST(save);
  return true;
}

VAB_REGISTER(sales_order_article_values) {
  using rt::Args;
  rt::registerFunction("RTAGKIF", [](Args a) { return RTAGKIF(a[1], a[2]); }, 1, 2);
  rt::registerFunction("RAGKIF", [](Args a) { return RAGKIF(a[1], a[2]); }, 1, 2);
  rt::registerFunction("RMAGKIF", [](Args a) { return RMAGKIF(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("BESZALLELL", [](Args) { return Value(BESZALLELL()); }, 0, 0);
}

}  // namespace vab::sales::orders
