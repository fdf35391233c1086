#include "sales/lines/article_fields.h"

#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/print_rows.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

// The VAT code as valid on the performance date (PRIVATE dTeljDat); the code as it stands while
// the VAT rules are not there.
Value vatAtDate(const Value& code) {
  if (!rt::functionExists("AFAELL2006")) return code;
  return rt::callFunction("AFAELL2006", {code});
}

// The article table's work area; opened (order 1) when this task has not opened it yet, so a
// look-up never runs against a missing area. The caller's area stays current.
int articleArea() {
  if (const int area = ACTAGTOR(); area > 0) return area;
  const Value desc = MELYAGTOR();
  if (!TableDesc::isDescriptor(desc)) return 0;
  auto& areas = table::workAreas();
  const int back = areas.current();
  Value got;
  const bool opened = DBSELECT(desc, Value(false), Value(1), Value(), &got);
  areas.select(back);
  return opened ? static_cast<int>(got.numberOr(0)) : 0;
}

// The name of a field given by number or by name in the work area.
std::string fieldNameOf(table::WorkArea* a, const Value& field) {
  if (field.isString()) return rt::upper(rt::alltrim(field.asString()));
  const int n = static_cast<int>(field.numberOr(0));
  return a && n >= 1 && n <= a->fieldCount() ? rt::upper(a->fieldName(n)) : std::string();
}

// Field `field` of the article coded in field 3 of the current record; the field's empty value
// when the article is not there.
Value lineArticleField(const Value& field) {
  auto& areas = table::workAreas();
  table::WorkArea* line = areas.currentArea();
  const int area = articleArea();
  if (!line || area == 0 || line->fieldCount() < 3) return Value();
  // A field given by name is read by its position in the article table.
  Value selector = field;
  if (field.isString()) {
    const int pos = areas.area(area)->fieldPos(rt::alltrim(field.asString()));
    if (pos < 1) return Value();
    selector = Value(pos);
  }
  return lookup::KODKIF0(Value(area), line->fieldGet(3), selector, Value(false));
}

}  // namespace

Value MELYAGTOR() { return rt::publics::get("agtor"); }

int ACTAGTOR() {
  const Value desc = MELYAGTOR();
  if (!TableDesc::isDescriptor(desc)) return 0;
  return table::workAreas().areaOf(TableDesc(desc).alias());
}

Value AGKIF(const Value& field) {
  Value value = lineArticleField(field);
  const int area = ACTAGTOR();
  if (fieldNameOf(area ? table::workAreas().area(area) : nullptr, field).rfind("AAFA", 0) == 0) value = vatAtDate(value);
  return value;
}

Value MAGKIF(const Value& field, const Value& nJel, const Value& header) {
  const Value value = lineArticleField(field);
  table::WorkArea* line = table::workAreas().currentArea();
  if (nJel.isNumeric() && nJel.asNumber() == 4 && VOLTPROC(Value("SZLAMOVE")) && line && TableDesc::isDescriptor(header)) {
    const Value got = lookup::KODKIF(header, line->fieldGet(1), Value::array({Value(2), Value(17)}), Value(false));
    const Value date = got.isArray() && got.asArray()->size() >= 2 ? got.asArray()->at(1) : Value();
    if (date.isDate() && !rt::isEmpty(date)) {
      Value teljDat = date;
      if (rt::functionExists("AFADAT")) teljDat = rt::callFunction("AFADAT", {date, got.asArray()->at(2)});
      // Only the document's own date variable; none is made where the editor has none.
      if (Value* slot = rt::varRef("dTeljDat")) *slot = teljDat;
    }
  }
  return vatAtDate(value);
}

Value TAGKIF(const Value& fieldArg, const Value& domestic, const Value& altField) {
  auto& areas = table::workAreas();
  const int area = articleArea();
  table::WorkArea* art = area ? areas.area(area) : nullptr;
  Value field = fieldArg;
  const bool vat = fieldArg.isNumeric() && fieldArg.asNumber() == 6;
  // Only an explicit .F. is a foreign partner; callers that do not say are domestic.
  const bool foreign = domestic.isLogical() && !domestic.asLogical();
  if (vat) {
    field = Value(art ? art->fieldPos("AAFA") : 6);
    if (foreign && !isEmptyArg(altField)) field = altField;
  }
  Value value("     ");
  Value aGet;
  const Value code = rt::findVar("aGet", aGet) && aGet.isArray() && aGet.asArray()->size() >= 3 ? aGet.asArray()->at(3) : Value();
  if (!isEmptyArg(code)) {
    value = KODKIF_SZA(code, field);
  } else if (art) {
    const int n = field.isString() ? art->fieldPos(field.asString()) : static_cast<int>(field.numberOr(0));
    if (n >= 1 && n <= art->fieldCount()) value = lookup::emptyValue(art->fieldGet(n));
  }
  // The unit's name in the user's language, where the unit table has one; the code otherwise.
  if (fieldArg.isNumeric() && field.numberOr(0) == 3 && util::varValue("R_Nyelv").numberOr(1) > 1 &&
      util::varValue("nMEMezo").numberOr(0) > 2 && !isEmptyArg(value)) {
    const Value units = rt::publics::get("meegys");
    if (TableDesc::isDescriptor(units)) {
      const Value name = lookup::KODKIF(units, value, util::varValue("nMEMezo"), Value(false));
      const int unitArea = areas.areaOf(TableDesc(units).alias());
      table::WorkArea* u = unitArea ? areas.area(unitArea) : nullptr;
      // A unit the table lacks keeps its code rather than the look-up's not-found text.
      if (u && !u->eof() && name.isString() && !rt::isEmpty(name)) value = name;
    }
  }
  if (vat && foreign && isEmptyArg(altField)) value = Value(" 0");
  if (vat) value = vatAtDate(value);
  return value;
}

bool KSTETSZAM(const Value& fromArg, const Value& toArg) {
  Value list;
  if (!rt::findVar("TBFldVez", list) || !list.isArray()) return true;
  const auto count = static_cast<int64_t>(list.asArray()->size());
  const int64_t from = isEmptyArg(fromArg) ? 1 : static_cast<int64_t>(fromArg.numberOr(1));
  const int64_t to = isEmptyArg(toArg) ? count : static_cast<int64_t>(toArg.numberOr(0));
  const Value data = form::OGETDATA();
  const Value shown = data.isObject() ? form::objMember(data, "aSpecKod") : Value();
  for (int64_t i = std::max<int64_t>(from, 1); i <= std::min(to, count); ++i) {
    const Value entry = list.asArray()->at(static_cast<size_t>(i));
    if (!entry.isArray() || entry.asArray()->size() < 5) continue;
    const Value spec = entry.asArray()->at(1);
    if (!spec.isArray() || spec.asArray()->size() < 4) continue;
    const Value block = entry.asArray()->at(5);
    if (!block.isBlock()) continue;
    const Value result = rt::evalBlock(block);
    // The block may have declared or dropped variables: aGet is looked up after it ran.
    Value aGet;
    const auto slot = static_cast<int64_t>(spec.asArray()->at(4).numberOr(0));
    if (rt::findVar("aGet", aGet) && aGet.isArray() && slot >= 1 && slot <= static_cast<int64_t>(aGet.asArray()->size()))
      aGet.asArray()->items[static_cast<size_t>(slot - 1)] = result;
    if (!shown.isArray()) continue;
    for (const Value& get : shown.asArray()->items) {
      const Value cargo = form::objMember(get, "cargo");
      if (cargo.isNumeric() && cargo.asNumber() == static_cast<double>(i)) form::callObj(get, "setData", {result});
    }
  }
  return true;
}

void KSTETFILE(const Value& area) {
  auto& areas = table::workAreas();
  const int n = static_cast<int>(area.numberOr(0));
  if (n > 0 && areas.current() != n) areas.select(n);
}

VAB_REGISTER(sales_lines_article_fields) {
  using rt::Args;
  rt::registerFunction("MELYAGTOR", [](Args) { return MELYAGTOR(); }, 0, 0);
  rt::registerFunction("ACTAGTOR", [](Args) { return Value(ACTAGTOR()); }, 0, 0);
  rt::registerFunction("AGKIF", [](Args a) { return AGKIF(a[1]); }, 1, 1);
  rt::registerFunction("MAGKIF", [](Args a) { return MAGKIF(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("TAGKIF", [](Args a) { return TAGKIF(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("KSTETSZAM", [](Args a) { return Value(KSTETSZAM(a[1], a[2])); }, 0, 2);
  rt::registerFunction("KSTETFILE", [](Args a) { KSTETFILE(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab::sales::lines
