// The decimals of foreign-currency amounts (one general value, or an own bank account's), the
// decimals of their forint values, and the tests that tell a domestic invoice from a foreign one.
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Value;
namespace mc = money_common;

namespace {

// Read on the first call of the run and kept; the lock makes the first readers agree.
std::mutex gMutex;
std::optional<int> gGeneral, gForint;

int generalDecimals() {
  std::lock_guard lock(gMutex);
  if (!gGeneral) {
    const auto text = mc::markerContent("DEVKEREK.TXT");
    gGeneral = text ? mc::markerDecimals("DEVKEREK.TXT", *text) : 2;
  }
  return *gGeneral;
}

// The position of the currency code in the sales-invoice header; 0 when it has none.
int currencyPos() { return mc::smallInt(rt::publics::get("nSzDevPos"), 0); }

// A rate field that makes a document foreign: not empty and not exactly 1.
bool foreignRate(const Value& rate) { return !rt::isEmpty(rate) && !(rate.isNumeric() && rate.asNumber() == 1); }

// The rounding decimals of an own bank account from SBANK field 4; nothing when the account
// table, its fourth field or the account is not there.
std::optional<int> accountDecimals(std::string_view account) {
  const Value desc = rt::publics::get("sbank");
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) return std::nullopt;
  table::WorkAreas& areas = table::workAreas();
  // Call texts take the decimals as a pure value: a table opened for the look-up is closed again.
  const bool wasOpen = areas.areaOf(TableDesc(desc).alias()) > 0;
  std::optional<int> out;
  int opened = 0;
  {
    TableVisit visit("sbank", 1);
    table::WorkArea* w = visit.w();
    if (!w) return std::nullopt;
    opened = w->number();
    if (w->fieldCount() >= 4) {
      // The account as it is written, blanks after it aside (the table keeps no index on it).
      const std::string wanted(rt::rtrim(account));
      table::BlockReads blocks(w->file(), true);  // a small table: read at once
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const Value f = w->fieldGet(1);
        if (!f.isString() || rt::rtrim(f.asString()) != wanted) continue;
        if (const Value v = w->fieldGet(4); v.isNumeric()) out = mc::smallInt(v, 0);
        break;
      }
    }
  }
  if (!wasOpen && opened > 0) {
    const int current = areas.current();
    areas.close(opened);
    areas.select(current);
  }
  return out;
}

}  // namespace

int DEVKEREK(std::string_view account) {
  const int general = generalDecimals();
  if (rt::alltrim(account).empty()) return general;
  // An account SBANK does not hold rounds as every foreign amount does: 0 places would drop the
  // fillér of an account no one has set up yet.
  return accountDecimals(account).value_or(general);
}

int DEVFTKEREK() {
  const int general = generalDecimals();
  std::lock_guard lock(gMutex);
  if (!gForint) {
    const auto text = mc::markerContent("DFTKEREK.TXT");
    gForint = text ? mc::markerDecimals("DFTKEREK.TXT", *text) : general;
  }
  return *gForint;
}

bool SZBELF() {
  const int pos = currencyPos();
  if (pos <= 0) return true;
  return !foreignRate(mc::field(mc::current(), pos + 1));
}

bool BSZBELF() {
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* cur = areas.currentArea();
  if (cur && rt::upper(cur->alias()).starts_with("BSZLAFEJ")) return !foreignRate(mc::field(cur, 21));
  const Value desc = rt::publics::get("bszlafej");
  if (!TableDesc::isDescriptor(desc)) return true;
  const int area = areas.areaOf(TableDesc(desc).alias());
  if (area <= 0) return true;  // not open in this thread: nothing to tell it by
  return !foreignRate(mc::field(areas.area(area), 21));
}

Value SZDEVNEM(const Value& number) {
  const int pos = currencyPos();
  if (pos <= 0) return {};
  return lookup::KODKIF(rt::publics::get("szlafej"), number, Value(pos), Value(false));
}

double SZFENGF(bool& foreign) {
  table::WorkArea* w = mc::current();
  foreign = false;
  double discount = 0;
  if (!w) return 0;
  if (const int p = w->fieldPos("SZFENG"); p > 0) discount = w->fieldGet(p).numberOr(0);
  const int pos = currencyPos();
  foreign = pos > 0 && foreignRate(mc::field(w, pos + 1));
  return discount;
}

double SZFENG(const Value& number, bool& foreign) {
  foreign = false;
  table::WorkArea* cur = mc::current();
  const bool note = cur && rt::upper(cur->alias()).starts_with("SZALL");
  const Value desc = rt::publics::get(note ? "szallfej" : "szlafej");
  if (!TableDesc::isDescriptor(desc)) return 0;
  if (!number.isString()) return 0;  // document numbers are text
  TableVisit visit(note ? "szallfej" : "szlafej", 1);
  table::WorkArea* w = visit.w();
  if (!w || w->order() <= 0 || !w->fieldGet(1).isString() || !w->seek(number, false)) return 0;
  return SZFENGF(foreign);
}

namespace money_detail {
void forgetCaches();  // with the cash rounding's answer (cash_rounding.cpp)
void forgetDecimals() {
  std::lock_guard lock(gMutex);
  gGeneral.reset();
  gForint.reset();
}
}  // namespace money_detail

VAB_REGISTER(finance_currency_decimals) {
  using rt::Args;
  const auto text = [](const Value& v) { return v.isString() ? v.asString() : std::string(); };
  rt::registerFunction("DEVKEREK", [text](Args a) { return Value(DEVKEREK(text(a[1]))); }, 0, 1, true);
  rt::registerFunction("DEVFTKEREK", [](Args) { return Value(DEVFTKEREK()); }, 0, 0, true);
  rt::registerFunction("SZBELF", [](Args) { return Value(SZBELF()); }, 0, 0, true);
  rt::registerFunction("BSZBELF", [](Args) { return Value(BSZBELF()); }, 0, 0, true);
  // These two read the invoice tables, opening them in the task as any look-up does.
  rt::registerFunction("SZDEVNEM", [](Args a) { return SZDEVNEM(a[1]); }, 1, 1);
  rt::registerFunction("SZFENG", [](Args a) {
    bool foreign = false;
    const double d = SZFENG(a[1], foreign);
    if (a.count() >= 2) a.ref(2) = Value(foreign);
    return Value(d, 1);
  }, 1, 2);
  rt::registerFunction("SZFENGF", [](Args a) {
    bool foreign = false;
    const double d = SZFENGF(foreign);
    if (a.count() >= 1) a.ref(1) = Value(foreign);
    return Value(d, 1);
  }, 0, 1, true);
}

}  // namespace vab::finance
