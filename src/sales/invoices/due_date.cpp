#include "sales/invoices/due_date.h"

#include <atomic>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/order_link.h"
#include "sales/order_intake/calendar.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Date;
using rt::Value;
using util::callIfExists;

namespace {

// SZAMLDAT.TXT: 0 not looked at yet, 1 absent, 2 present; settled once per run.
std::atomic<int> gSzamlDat{0};

int baseDatePos() {
  if (gSzamlDat == 0) {
    int expected = 0;
    gSzamlDat.compare_exchange_strong(expected, VANFILE("SZAMLDAT.TXT") ? 2 : 1);
  }
  return gSzamlDat == 2 ? 3 : 2;
}

Date firstOfMonth(Date d) { return Date::fromYmd(d.year(), d.month(), 1); }

}  // namespace

bool FIZHATGEN(const Value& aGet, const Value& fromDate) {
  const int back = table::workAreas().current();
  const Value active = callIfExists("XGETACTIVE");
  if (doc::lastKey() == 3 && !rt::isEmpty(doc::get(aGet, 4))) return true;
  const int base = baseDatePos();
  const Date perf = doc::get(aGet, 2).isDate() ? doc::get(aGet, 2).asDate() : Date();
  const Value mode = doc::get(aGet, 10);
  const bool onPerformance = perf > rt::clock::today() || doc::startsWith(mode, "FOL");
  int activePos = 0;
  bool changed = false;
  if (active.isObject()) {
    // The entry's place is its instance variable, not a method.
    activePos = static_cast<int>(doc::get(form::objMember(active, "Subscript"), 1).numberOr(0));
    changed = form::callObj(active, "Changed").logicalOr(false);
  }
  if (rt::isEmpty(doc::get(aGet, 4)) || (changed && (activePos == 10 || activePos == base))) {
    Date due;
    if (onPerformance) {
      due = perf;
    } else {
      const Value b = doc::get(aGet, base);
      const Date baseDate = b.isDate() ? b.asDate() : Date();
      due = FIZHATSZAM(baseDate, mode);
      if (doc::startsWith(mode, "AGR") && util::logicalIfExists("SUTU", {}, false)) due = agrDueDate(baseDate);
    }
    doc::set(aGet, 4, Value(due));
    table::workAreas().select(back);
  }
  const Value inv = doc::get(aGet, 3);
  if (!fromDate.isNil() && inv.isDate() && inv.asDate() < perf) doc::set(aGet, 3, Value(perf));
  return true;
}

Date FIZHATSZAM(Date date, const Value& mode) {
  const int back = table::workAreas().current();
  const Value fizmod = doc::descriptor("fizmod");
  double days = 0;
  std::string text;
  if (!fizmod.isNil() && !rt::isEmpty(mode)) {
    days = lookup::KODKIF(fizmod, mode, Value(4), Value(false)).numberOr(0);
    text = lookup::KODKIF(fizmod, mode, Value(3), Value(false)).stringOr("");
  }
  Date due = date;
  if (rt::upper(rt::alltrim(text)).find("BANKI") != std::string::npos) {
    // Working days come from the currency module; without it the days count as calendar days.
    const Value moved = callIfExists("WEEKDAYS", {Value(date), Value::number(days)});
    due = moved.isDate() ? moved.asDate() : date + static_cast<int64_t>(days);
    const Value unnep = doc::descriptor("UNNEP");
    if (!unnep.isNil() && DBSELECT(unnep, Value(false), Value(1))) {
      if (table::WorkArea* w = table::workAreas().currentArea()) due = order_intake::moveByExceptionalDays(*w, date, due);
      DB_IO(unnep, DBIO_CLOSE);
    }
  } else {
    due = date + static_cast<int64_t>(days);
  }
  table::workAreas().select(back);
  return due;
}

Date agrDueDate(Date date) {
  if (date.empty()) return date;
  const Date d = firstOfMonth(date) + 70;
  return Date::fromYmd(d.year(), d.month(), 10);
}

bool OSSZELL(Value& total) {
  table::WorkArea* w = table::workAreas().currentArea();
  const Value number = w ? w->fieldGet(1) : Value();
  total = callIfExists("SZLAOSSZ", {number, Value(true), Value(), Value(true)});
  const double t = total.numberOr(0);
  if (doc::creditNote()) return util::logicalIfExists("FOLITPEK", {}, false) ? false : t >= 0;
  return t < 0.01;
}

namespace due_date_detail {
void reset() { gSzamlDat = 0; }
}  // namespace due_date_detail

VAB_REGISTER(sales_due_date) {
  rt::registerFunction("FIZHATGEN", [](rt::Args a) { return Value(FIZHATGEN(a[1], a[2])); }, 0, 2);
  rt::registerFunction("FIZHATSZAM", [](rt::Args a) {
    return Value(FIZHATSZAM(a[1].isDate() ? a[1].asDate() : Date(), a[2]));
  }, 0, 2);
  rt::registerFunction("OSSZELL", [](rt::Args a) {
    Value total;
    const bool wrong = OSSZELL(total);
    if (a.count() >= 1) a.ref(1) = total;
    return Value(wrong);
  }, 0, 1);
}

}  // namespace vab::sales
