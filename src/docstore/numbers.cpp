#include "docstore/numbers.h"

#include <algorithm>
#include <cmath>

#include "db/counters/counters.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::docstore {

using rt::Value;

namespace {

// Field n of the current record; NIL for a field the table lacks.
Value currentField(int n) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || n < 1 || n > a->fieldCount()) return Value();
  return a->fieldGet(n);
}

}  // namespace

bool sameDocumentNumber(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isNumeric() || b.isNumeric()) return false;
  return a.isString() && b.isString() && rt::rtrim(a.asString()) == rt::rtrim(b.asString());
}

int EVELL(int nYear, std::string_view cNumber) {
  std::string number(rt::alltrim(cNumber));
  // A numeric field of a year 2000 to 2009 lost its leading zero.
  if (!number.empty() && number.size() < 8) number = std::string(8 - number.size(), '0') + number;
  const bool twoDigits = number.starts_with("9") || number.size() <= 8;
  if (!twoDigits) {
    if (number.starts_with(rt::strZero(nYear, 4))) return nYear;
    return static_cast<int>(rt::val(number.substr(0, 4)).value);
  }
  const int yy = static_cast<int>(rt::val(number.substr(0, 2)).value);
  if (number.starts_with(rt::strZero(((nYear % 100) + 100) % 100, 2))) return nYear;
  // The century that puts the year nearest the given one.
  int year = nYear - ((nYear % 100) + 100) % 100 + yy;
  if (year > nYear + 50) year -= 100;
  else if (year < nYear - 50) year += 100;
  return year;
}

Value siteNumber(table::WorkArea& wa, const SiteNumbering& how, bool take, int count) {
  // The counter table knows a site given as text only from this routine's own name.
  VAB_PROC("SZLASZGENP");
  const int field = how.field;
  const Value current = wa.fieldGet(field);
  const bool text = current.isString();
  const int width = static_cast<int>(DATATOSTR(current).size());
  const bool fourDigits = width > 8;
  const Value& dDate = how.date;
  const int year = dDate.isDate() && !dDate.asDate().empty() ? dDate.asDate().year() : rt::clock::today().year();
  const int yearPart = fourDigits ? year : year % 100;
  const std::string& site = how.site;
  const int yearDigits = fourDigits ? 4 : 2;

  if (util::varValue("lKulcsDbf").logicalOr(false)) {
    const std::string kind = rt::upper(wa.alias()) + (site.empty() || site == "1" ? "" : site);
    // Five digits a year and site: the counter's number past them is no number of this site.
    if (count > 0 && UJSORSZ(Value(kind), Value(1), dDate, Value(false), Value(), Value(site)).numberOr(0) + count - 1 > 99999)
      return Value();
    const Value got = UJSORSZ(Value(kind), Value(count), dDate, Value(take), Value(true), Value(site));
    if (count < 0) return got;
    // The counter's number in the field's own layout: its last 8 (10) digits.
    std::string digits = got.isString() ? std::string(rt::alltrim(got.asString())) : rt::fixedText(got.numberOr(0), 0);
    const size_t keep = fourDigits ? 10 : 8;
    if (digits.size() > keep) digits = digits.substr(digits.size() - keep);
    return text ? Value(rt::padr(digits, width)) : Value::number(rt::val(digits).value);
  }
  if (count < 0) return Value();  // no counter to give back to: the number is free once unheld

  // Last-number mode: the last number of the year and site, deleted records included.
  const uint32_t recno = wa.recNo();
  const int order = wa.order();
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  wa.setOrder(how.order);
  const int area = table::workAreas().current();
  table::workAreas().select(wa.number());

  const std::string prefix = rt::strZero(yearPart, yearDigits) + site;
  const double siteNumber = site.empty() ? 0 : rt::val(site).value;
  const double Y = std::pow(10.0, std::min(width, 8) - 2), S = std::pow(10.0, width - yearDigits - 1);
  const double base = yearPart * Y + (site.empty() ? 0 : siteNumber * S);
  Value key;
  if (text) key = Value(rt::padr(prefix, static_cast<size_t>(yearDigits + 3), "9"));
  else key = Value::number(site.empty() ? yearPart * Y + Y - 1 : base + S - 1);
  long counter = 1;
  wa.seek(key, true);
  wa.skip(-1);
  while (!wa.eof()) {
    // The year a record belongs to: its date's year when its number begins with that year.
    const Value recordDate = currentField(how.dateField);
    const int dated = recordDate.isDate() && !recordDate.asDate().empty() ? recordDate.asDate().year() : year;
    const std::string number = DATATOSTR(wa.fieldGet(field));
    if (EVELL(dated, number) != year) break;
    if (!site.empty() && number.substr(static_cast<size_t>(yearDigits), site.size()) != site) break;
    if (text)
      counter = static_cast<long>(rt::val(number.substr(prefix.size())).value) + 1;
    else
      counter = static_cast<long>(wa.fieldGet(field).numberOr(0) - base) + 1;
    wa.skip(1);
  }
  wa.setOrder(order);
  wa.goTo(recno);
  hideDeleted = hid;
  table::workAreas().select(area);

  const auto compose = [&](long c) {
    return text ? Value(rt::padr(prefix + rt::strZero(static_cast<double>(c), 5), static_cast<size_t>(width)))
                : Value::number(base + static_cast<double>(c));
  };
  // Past the numbers that saves under way hold in their journals: no header has them yet.
  // Five digits a year and site: a number past them would be the next site's (or cut short).
  const long most = text ? 99999 : std::min(99999L, static_cast<long>(site.empty() ? Y : S) - 1);
  if (counter > most) return Value();
  Value number = compose(counter);
  for (int guard = 0; guard < 10000 && util::logicalIfExists("BIZSZAMNAPLO", {Value(rt::lower(wa.alias())), number}, false); ++guard) {
    if (++counter > most) return Value();
    number = compose(counter);
  }
  return number;
}

}  // namespace vab::docstore
