// The settled state and the date of financial settlement of invoices, from their links.
#include "finance/settlement/settled_state.h"

#include <optional>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

#include "db/access/access.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/settle_detail.h"
#include "finance/tables/money_common.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/advance_checks.h"
#include "util/value_text.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;
using namespace detail;

namespace {

// The foreign-currency tolerance, worked out once a run; any task may be the first to ask.
std::mutex gTolMutex;
bool gTolSet = false;
double gForeign = 0.05;

std::string currencyCode(const Value& v) {
  if (!v.isString()) return {};
  std::string c = rt::upper(std::string(rt::alltrim(v.asString())));
  return c == "HUF" ? std::string() : c;
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

// The date of a statement (KIVONAT field 3); empty when there is none.
rt::Date statementDate(double statement) {
  if (statement == 0 || !TableDesc::isDescriptor(rt::publics::get("kivonat"))) return {};
  TableVisit visit("kivonat", 1);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < 3) return {};
  const Value key = keyFor(*w, 1, Value::number(statement));
  if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key)) return {};
  return dateOf(w->fieldGet(3));
}

// The payment date of a bank link; empty when it has none (also for a document no longer held).
rt::Date bankPaymentDate(const Value& serial) {
  const BankDoc d = bankDoc(serial);
  if (!d.found) return {};
  if (d.statement != 0) {
    const rt::Date s = statementDate(d.statement);
    if (!s.empty()) return s;
    if (!d.date.empty() && d.date.year() < rt::clock::today().year() - 2) return d.date;
    return {};
  }
  return noMovement(d.kind) ? d.date : rt::Date();
}

rt::Date cashDate(const Value& number) {
  if (rt::isEmpty(number) || !TableDesc::isDescriptor(rt::publics::get("ptarfej"))) return {};
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < 3) return {};
  const Value key = keyFor(*w, 1, number);
  if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key) || w->deleted()) return {};
  return dateOf(w->fieldGet(3));
}

}  // namespace

namespace detail {

bool holdRecord(table::WorkArea& w, uint32_t record, bool& taken) {
  taken = false;
  if (w.isLocked(record)) return true;
  taken = util::waitForLock([&] { return w.dbrlock(record); }, {900, 100, true, Value(w.number())});
  return taken;
}

OpenAmount openOf(table::WorkArea& w, bool sales) {
  OpenAmount o;
  CurrentAreaBack back;
  table::workAreas().select(w.number());
  const double due = amountDue(sales, &o.currency);
  o.tolCents = std::round(settleTolerance(Value(o.currency)) * 1000) / 10;
  o.due = std::llabs(cents(due));
  o.paid = std::llabs(cents(BANKVISZ(w.fieldGet(1), Value(sales ? "+" : "-"), Value(), Value("M")).numberOr(0)));
  o.open = o.due - o.paid;
  return o;
}

}  // namespace detail

double settleTolerance(const Value& currency) {
  if (currencyCode(currency).empty()) return 0.5;
  std::lock_guard<std::mutex> g(gTolMutex);
  if (!gTolSet) {
    gForeign = mc::startsWith(rt::upper(FELHNEV()), "FEMUS") ? 0.009 : 0.05;
    gTolSet = true;
  }
  return gForeign;
}

void resetSettleCaches() {
  std::lock_guard<std::mutex> g(gTolMutex);
  gTolSet = false;
}

double amountDue(bool sales, std::string* currency) {
  table::WorkArea* w = mc::current();
  if (!w || w->eof()) return 0;
  std::string code;
  double total = 0;
  if (sales) {
    const int pos = mc::smallInt(rt::publics::get("nSzDevPos"), 0);
    if (pos > 0 && w->fieldCount() >= pos + 2) code = currencyCode(w->fieldGet(pos));
    total = code.empty() ? w->fieldGet(12).numberOr(0) : w->fieldGet(pos + 2).numberOr(0);
    const double ded = lookup::ELOSZKERES();
    if (ded != 0) total = rt::money::sub(total, ded);
  } else {
    if (w->fieldCount() >= 22) code = currencyCode(w->fieldGet(20));
    total = code.empty() ? w->fieldGet(12).numberOr(0) : w->fieldGet(22).numberOr(0);
  }
  if (currency) *currency = code;
  return total;
}

bool SZAMKESZ(const Value& invoice, const Value& state, const Value& dir, const Value& settled) {
  const bool sales = salesDir(dir);
  const char* desc = sales ? "szlafej" : "bszlafej";
  if (rt::isEmpty(invoice) || !TableDesc::isDescriptor(rt::publics::get(desc))) return false;
  const int stateField = sales ? 13 : 16, dateField = sales ? 18 : 19;
  TableVisit visit(desc, 1);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < dateField) return false;
  const Value key = keyFor(*w, 1, invoice);
  if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key)) return false;
  const uint32_t record = w->recNo();
  bool taken = false;
  if (!holdRecord(*w, record, taken)) return false;
  w->goTo(record);  // the record as stored now
  const Value newState(mc::smallInt(state, 0));
  // A header that holds the state and date already is left as it stands: rewriting it would
  // cost a flush to disk and change nothing.
  const bool same = rt::valuesEqual(w->fieldGet(stateField), newState, true) &&
                    (!settled.isDate() || rt::valuesEqual(w->fieldGet(dateField), settled, true));
  if (!same) {
    w->fieldPut(stateField, newState);
    if (settled.isDate()) w->fieldPut(dateField, settled);
    w->commit();
  }
  if (taken) w->dbrunlock(record);
  dropPaidCache();
  return true;
}

void SZKESZALL(const Value& invoices, const Value& dir, const Value& dDefault, const Value& amount) {
  if (!invoices.isArray()) return;
  const bool sales = salesDir(dir);
  const char* desc = sales ? "szlafej" : "bszlafej";
  if (!TableDesc::isDescriptor(rt::publics::get(desc))) return;
  const Value side(sales ? "+" : "-");
  const rt::Date fallback = dateOf(dDefault);
  const std::vector<Value> numbers = invoices.asArray()->items;
  // The links and bank documents read for every invoice stay open for the whole list.
  std::optional<RunOpen> linksOpen, banksOpen;
  if (numbers.size() > 1) {
    linksOpen.emplace(sales ? "kszamban" : "bszamban");
    banksOpen.emplace("bankbiz");
  }
  for (const Value& nr : numbers) {
    if (rt::isEmpty(nr)) continue;
    // The invoice's record lock from reading its links to writing its state: a station linking
    // it meanwhile holds the same lock, so no state is written from links read before its link.
    TableVisit visit(desc, 1);
    table::WorkArea* w = visit.w();
    if (!w) continue;
    const Value key = keyFor(*w, 1, nr);
    if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key)) continue;  // no such invoice: nothing to write
    const uint32_t record = w->recNo();
    bool taken = false;
    if (!holdRecord(*w, record, taken)) continue;  // the invoice keeps its old state
    struct Release {
      table::WorkArea* w;
      uint32_t record;
      bool taken;
      ~Release() {
        if (taken) w->dbrunlock(record);
      }
    } release{w, record, taken};
    w->goTo(record);
    const std::vector<Link> links = invoiceLinks(nr, sales);
    if (links.empty()) {
      const bool small = amount.isNumeric() && std::fabs(amount.asNumber()) < 0.1;
      SZAMKESZ(nr, Value(small ? 6 : 2), side, Value(rt::Date()));
      continue;
    }
    rt::Date latest;
    bool undated = false;
    int64_t paid = 0;
    for (const Link& l : links) {
      paid += cents(l.value);
      if (!rt::isEmpty(l.bank)) {
        rt::Date d = bankPaymentDate(l.bank);
        if (d > latest) latest = d;
        if (d.empty()) d = fallback;
        if (d.empty()) undated = true;
      } else if (!rt::isEmpty(l.cash)) {
        const rt::Date d = cashDate(l.cash);
        if (d > latest) latest = d;
      }
    }
    table::workAreas().select(w->number());
    w->goTo(record);
    std::string currency;
    const int64_t due = cents(amountDue(sales, &currency));
    const double tolCents = std::round(settleTolerance(Value(currency)) * 1000) / 10;
    const bool covered = static_cast<double>(std::llabs(std::llabs(paid) - std::llabs(due))) < tolCents;
    int state = 0;
    rt::Date date;
    if (covered) {
      state = !undated ? 6 : latest.empty() ? 4 : 5;
      if (state != 4) date = latest;
    } else {
      // Not covered: never a settlement date, so no stale one stays behind.
      state = latest.empty() ? 3 : 5;
    }
    SZAMKESZ(nr, Value(state), side, Value(date));
  }
}

VAB_REGISTER(finance_settle_state) {
  using rt::Args;
  rt::registerFunction("SZKESZALL", [](Args a) {
    SZKESZALL(a[1], a[2], a[3], a[4]);
    return Value();
  }, 1, 4);
  rt::registerFunction("SZAMKESZ", [](Args a) { return Value(SZAMKESZ(a[1], a[2], a[3], a[4])); }, 2, 4);
}

}  // namespace vab::finance::settle
