#include "sales/helpers/document_numbers.h"


#include <cmath>
#include <filesystem>

#include "db/counters/counters.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

bool fourDigitYears() { return util::varValue("lEv2000").logicalOr(false); }

Value currentField(const Value& nField) {
  table::WorkArea* a = table::workAreas().currentArea();
  const int n = static_cast<int>(nField.numberOr(0));
  if (!a || n < 1 || n > a->fieldCount()) return Value();
  return a->fieldGet(n);
}

// The article's tariff field for a document of that date; none before 1999.
Value tariffFor(const Value& date, const Value& nField) {
  if (!date.isDate() || date.asDate() <= rt::Date::fromYmd(1998, 12, 31)) return Value("");
  const Value v = util::callIfExists("AGKIF", {nField});
  return v.isNil() ? Value("") : v;
}

}  // namespace

std::string SZLA_PIC() { return fourDigitYears() ? "9999999999" : "99999999"; }

std::string CAZON(const Value& nField) { return DATATOSTR(currentField(nField)); }

Value SZTVTSZ(const Value& nField) {
  if (rt::isEmpty(nField)) return Value("");
  Value headers = util::varValue("szlafej");
  if (headers.isNil()) headers = Value("SZLAFEJ");
  const Value date = lookup::KODKIF(headers, currentField(Value(1)), Value(2), Value(false));
  return tariffFor(date, nField);
}

Value FORGVTSZ(const Value& nField) {
  if (rt::isEmpty(nField)) return Value("");
  return tariffFor(currentField(Value(5)), nField);
}

bool SZLASZGENP(const Value& nMode, const Value& aGet, const Value& nElem, const Value& nField, const Value& dDate,
                const Value& nDateField, const Value& nOrder, const Value& lReserve) {
  VAB_PROC("SZLASZGENP");
  if (nMode.numberOr(0) != 1) return true;
  table::WorkArea* wa = table::workAreas().currentArea();
  rt::Array* form = aGet.isArray() ? aGet.asArray().get() : nullptr;
  const int elem = static_cast<int>(nElem.numberOr(0));
  const int field = static_cast<int>(nField.numberOr(0));
  if (!wa || !form || elem < 1 || static_cast<size_t>(elem) > form->size() || field < 1 || field > wa->fieldCount())
    return true;
  docstore::SiteNumbering how;
  how.field = field;
  how.dateField = static_cast<int>(nDateField.numberOr(0));
  how.order = static_cast<int>(nOrder.numberOr(1));
  how.date = dDate;
  how.site = std::string(rt::alltrim(util::varValue("cTphKod").stringOr("")));
  form->at(elem) = docstore::siteNumber(*wa, how, lReserve.logicalOr(false));
  return true;
}

VAB_REGISTER(sales_document_numbers) {
  using rt::Args;
  rt::registerFunction("SZLA_PIC", [](Args) { return Value(SZLA_PIC()); }, 0, 0, true);
  rt::registerFunction("CAZON", [](Args a) { return Value(CAZON(a[1])); }, 1, 1, true);
  rt::registerFunction(
      "EVELL", [](Args a) { return Value::number(EVELL(static_cast<int>(a[1].numberOr(0)), a[2].stringOr(""))); }, 2, 2,
      true);
  rt::registerFunction("SZTVTSZ", [](Args a) { return SZTVTSZ(a[1]); }, 0, 1);
  rt::registerFunction("FORGVTSZ", [](Args a) { return FORGVTSZ(a[1]); }, 0, 1);
  rt::registerFunction(
      "SZLASZGENP", [](Args a) { return Value(SZLASZGENP(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[10])); }, 0, 10);
}

}  // namespace vab::sales
