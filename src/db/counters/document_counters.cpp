// Document counters in ALLOMANY: the next number of a named counter, per year when a document
// date is given, composed with the year and the site into a document number.
#include <cmath>

#include "db/access/access.h"
#include "db/counters/counter_rows.h"
#include "db/counters/counters.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ci = counters_internal;

namespace {

std::string counterName(const Value& kind) {
  std::string n = TableDesc::isDescriptor(kind) ? TableDesc(kind).file() : kind.stringOr("");
  n = rt::upper(n);
  if (n.size() > 8) n = n.substr(0, 8);
  return rt::padr(n, 8);
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string siteCharacter(int site) {
  if (site >= 10) return std::string(1, static_cast<char>('A' + site - 10));
  return std::to_string(site < 0 ? 0 : site);
}

Value composeDocumentNumber(double number, int year, bool fourDigitYear, int siteNumber, const std::string& siteChar,
                            bool textForm) {
  int yearPart = fourDigitYear ? year : year % 100;
  if (textForm) {
    std::string y = fourDigitYear ? rt::strZero(yearPart, 4) : rt::strZero(yearPart, 2);
    return Value(y + siteChar + rt::strZero(number, 5));
  }
  int siteDigit = siteNumber >= 10 ? siteNumber % 10 : siteNumber;
  return Value::number(static_cast<double>(yearPart) * 1000000.0 + siteDigit * 100000.0 + number);
}

Value UJSORSZ(const Value& kind, const Value& countV, const Value& date, const Value& takeV, const Value& composeV,
              const Value& site, const Value& formV) {
  VAB_PROC("UJSORSZ");
  const double count = countV.isNumeric() ? countV.asNumber() : 1;
  const bool dated = date.isDate() && !date.asDate().empty();
  const bool take = takeV.logicalOr(false);
  const bool compose = !rt::isEmpty(composeV);
  const std::string form = rt::upper(formV.stringOr(""));

  int siteNumber = 0;
  std::string siteChar;
  if (site.isNumeric()) {
    siteNumber = static_cast<int>(site.asInt());
    siteChar = siteCharacter(siteNumber);
  } else if (site.isString() && rt::upperName(rt::procName(1)) == "SZLASZGENP") {
    siteChar = site.asString();
    siteNumber = static_cast<int>(rt::val(site.asString()).value);
  } else {
    siteChar = siteCharacter(0);
  }
  const bool offsetStart = form == "N" && siteNumber >= 10;
  const double start = offsetStart ? 50000 : 0;

  Value allomany;
  if (!rt::findVar("allomany", allomany) || !TableDesc::isDescriptor(allomany)) return Value(0);
  ci::AreaSave save;
  if (!ci::selectSaving(allomany, dated ? 2 : 1, save)) {
    ci::restoreArea(save);
    return Value(0);
  }
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(save.area);
  const bool fourDigits = wa->fieldCount() > 3;

  std::string name = counterName(kind);
  if (GETAKTPATH() == "..\\" && startsWith(name, "SZLAFEJ")) {
    Value felh;
    std::string firm = rt::findVar("FelhNev", felh) ? rt::upper(felh.stringOr("")) : std::string();
    if (!startsWith(firm, "RIRIBE") && !startsWith(firm, "TEKABO")) name = rt::padr("SZLAFEJ" + siteChar, 8).substr(0, 8);
  }
  ci::CounterRow row;
  row.area = save.area;
  row.name = name;
  row.nameField = 1;
  row.counterField = 2;
  row.yearField = 3;
  if (dated) row.year = date.asDate().year();
  // The yearless row is looked for by its empty year too: a seek on the name alone could land
  // on a per-year row of the same name.
  const bool byYear = dated || (wa->orderCount() >= 2 && TableDesc(allomany).indexCount() >= 2);
  if (byYear && !dated) wa->setOrder(2);
  row.key = name + (byYear ? rt::str(dated ? date.asDate().year() : 0, 4) : std::string());

  double result = 0;
  bool cancelled = false;
  if (take) {
    auto next = ci::advanceCounter(row, count, start);
    if (next) result = *next - count + 1;
    else cancelled = true;
  } else {
    areas.select(save.area);
    if (wa->seek(Value(row.key), false)) {
      double cur = wa->fieldGet(2).numberOr(0);
      result = (cur == 0 ? start : cur) + 1;
    } else {
      result = start + 1;
    }
  }
  ci::restoreArea(save);
  // A cancelled take has no number; it is never composed into one that looks real.
  if (cancelled) return Value(0);
  if (compose && dated)
    return composeDocumentNumber(result, date.asDate().year(), fourDigits, siteNumber, siteChar, form == "C");
  return Value::number(result);
}

double KULCSELL(double key, const Value& fieldV) {
  auto* wa = table::workAreas().currentArea();
  if (!wa) return key;
  int field = fieldV.isNumeric() && fieldV.asInt() > 0 ? static_cast<int>(fieldV.asInt()) : 1;
  const uint32_t recno = wa->recNo();
  const int order = wa->order();
  const double candidate = key;
  if (wa->lastRec() > 1) {
    wa->setOrder(0);
    for (uint32_t r = recno; r > 1;) {
      --r;
      wa->goTo(r);
      double v = wa->fieldGet(field).numberOr(0);
      if (v >= candidate || v == 0) key += 1;
      else break;
    }
    wa->setOrder(order);
    wa->goTo(recno);
  }
  return key;
}

VAB_REGISTER(db_document_counters) {
  using rt::Args;
  rt::registerFunction("UJSORSZ", [](Args a) { return UJSORSZ(a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }, 1, 7);
  rt::registerFunction("KULCSELL", [](Args a) { return Value::number(KULCSELL(a[1].numberOr(0), a[2])); }, 1, 2);
}

}  // namespace vab
