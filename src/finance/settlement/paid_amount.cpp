// Paid and open amount and sign of an invoice header, and the links of one invoice.
#include "finance/settlement/paid_amount.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "db/access/access.h"
#include "finance/settlement/settle_detail.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/advance_checks.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;

namespace {
// The tables a RunOpen of this window opened, innermost last: nothing outside the run sees
// where they stand, another window's run least of all (its own table of that name is its own).
std::vector<std::string>& tRunTables() {
  static rt::PerTask<std::vector<std::string>> tables;
  return tables.mine();
}
bool openedForRun(const std::string& alias) {
  for (const std::string& a : tRunTables())
    if (a == alias) return true;
  return false;
}
}  // namespace

namespace detail {

ReadVisit::ReadVisit(const char* desc, int order) {
  const Value d = rt::publics::get(desc);
  if (TableDesc::isDescriptor(d)) {
    alias_ = TableDesc(d).alias();
    wasOpen_ = table::workAreas().areaOf(alias_) > 0;
  }
  visit_.emplace(desc, order);
}

ReadVisit::~ReadVisit() {
  visit_.reset();
  if (wasOpen_ || alias_.empty()) return;
  const int n = table::workAreas().areaOf(alias_);
  if (n > 0 && n != table::workAreas().current()) table::workAreas().close(n);
}

bool salesDir(const Value& dir) { return dir.isString() && mc::startsWith(dir.asString(), "+"); }

Value keyFor(table::WorkArea& w, int pos, const Value& key) {
  const table::FieldDef f = w.fieldDef(pos);
  if (f.type == 'C') {
    if (key.isNumeric()) return Value(rt::padl(rt::str(key.asNumber(), f.len, 0), f.len));
    if (key.isString()) return Value(rt::padr(std::string(rt::rtrim(key.asString())), f.len));
  }
  if (f.type == 'N' && key.isString()) return Value::number(rt::parseNumber(rt::alltrim(key.asString())));
  return key;
}

bool sameKey(const Value& stored, const Value& key) {
  if (stored.isString() && key.isString()) return rt::rtrim(stored.asString()) == rt::rtrim(key.asString());
  if (stored.isNumeric() && key.isNumeric()) return stored.asNumber() == key.asNumber();
  return false;
}

std::vector<Link> invoiceLinks(const Value& invoice, bool sales) {
  std::vector<Link> out;
  if (rt::isEmpty(invoice)) return out;
  const char* table = sales ? "kszamban" : "bszamban";
  const Value desc = rt::publics::get(table);
  if (!TableDesc::isDescriptor(desc)) return out;
  auto read = [&](table::WorkArea* w) {
    if (!w || w->fieldCount() < 4) return;
    const Value key = keyFor(*w, 1, invoice);
    if (!w->seek(key, false)) return;
    for (; !w->eof(); w->skip(1)) {
      if (!sameKey(w->fieldGet(1), key)) break;
      if (w->deleted()) continue;  // a removed link never counts, whatever SET DELETED says
      out.push_back({w->fieldGet(2), w->fieldGet(4), w->fieldGet(3).numberOr(0)});
    }
  };
  // A link table opened for a run (the offer, the settled states of many invoices) is left
  // where the seek put it: the next read seeks again and the run closes it. Else the task's
  // table goes back to its record and order.
  const std::string alias = TableDesc(desc).alias();
  if (const int n = table::workAreas().areaOf(alias); n > 0 && openedForRun(alias)) {
    CurrentAreaBack back;
    table::workAreas().select(n);
    table::WorkArea* w = table::workAreas().currentArea();
    if (w && w->order() != 1 && w->orderCount() >= 1) w->setOrder(1);
    read(w);
    return out;
  }
  ReadVisit visit(table, 1);
  read(visit.w());
  return out;
}

BankDoc bankDoc(const Value& serial) {
  BankDoc d;
  if (rt::isEmpty(serial) || !TableDesc::isDescriptor(rt::publics::get("bankbiz"))) return d;
  {
    ReadVisit visit("bankbiz", 1);
    table::WorkArea* w = visit.w();
    if (!w || w->fieldCount() < 5) return d;
    const Value key = keyFor(*w, 1, serial);
    if (!w->seek(key, false) || !sameKey(w->fieldGet(1), key) || w->deleted()) return d;
    d.found = true;
    d.statement = w->fieldGet(2).numberOr(0);
    d.kind = w->fieldGet(3).stringOr("");
    d.date = w->fieldGet(5).isDate() ? w->fieldGet(5).asDate() : rt::Date();
    if (w->fieldCount() >= 15) d.amount = w->fieldGet(15).numberOr(0);
  }
  return d;
}

bool noMovement(const std::string& kind) { return rt::substr(kind, 2, 3) == "NBM"; }

int64_t cents(double v) { return rt::money::units(v, 2); }
double fromCents(int64_t u) { return rt::money::value(u, 2); }

}  // namespace detail


RunOpen::RunOpen(const char* desc) {
  const Value d = rt::publics::get(desc);
  if (!TableDesc::isDescriptor(d)) return;
  const std::string alias = TableDesc(d).alias();
  if (table::workAreas().areaOf(alias) > 0) return;
  CurrentAreaBack back;
  if (DBSELECT(d, Value(false), Value(1))) {
    alias_ = alias;
    tRunTables().push_back(alias);
  }
}

RunOpen::~RunOpen() {
  if (alias_.empty()) return;
  if (std::vector<std::string>& mine = tRunTables(); !mine.empty() && mine.back() == alias_) mine.pop_back();
  const int n = table::workAreas().areaOf(alias_);
  if (n > 0 && n != table::workAreas().current()) table::workAreas().close(n);
}

using namespace detail;

namespace {

std::string kindLetter(const Value& kind) {
  if (!kind.isString() || kind.asString().empty()) return "B";
  return rt::upper(kind.asString().substr(0, 1));
}

}  // namespace

Value BANKVISZ(const Value& invoice, const Value& dir, const Value& collect, const Value& kind, const Value& booked,
               Value* other, bool* otherKind) {
  const bool sales = salesDir(dir);
  const std::string k = kindLetter(kind);
  const bool collecting = !collect.isNil();
  const bool onlyBooked = booked.isLogical() && booked.asLogical() && !collecting;
  bool otherSeen = false;
  int64_t total = 0;
  std::vector<Value> numbers, values;
  for (const Link& l : invoiceLinks(invoice, sales)) {
    Value number;
    bool bank = false;
    if (k == "M") {
      bank = !rt::isEmpty(l.bank);
      number = bank ? l.bank : l.cash;
    } else {
      bank = k != "P";
      const Value& mine = bank ? l.bank : l.cash;
      if (rt::isEmpty(mine)) {
        otherSeen = true;
        continue;
      }
      number = mine;
    }
    if (onlyBooked && bank) {
      // A bank document BANKBIZ no longer holds still counts: its link says it was paid.
      const BankDoc d = bankDoc(l.bank);
      if (d.found && d.statement == 0 && !noMovement(d.kind)) continue;
    }
    total += cents(l.value);
    if (collecting) {
      numbers.push_back(number);
      values.push_back(Value(l.value, 2));
    }
  }
  if (otherKind) *otherKind = (k == "B" || k == "P") && otherSeen;
  if (!collecting) return Value(fromCents(total), 2);
  const bool byNumber = collect.isNumeric() && collect.asNumber() == 1;
  if (other) *other = Value::array(byNumber ? values : numbers);
  return Value::array(byNumber ? std::move(numbers) : std::move(values));
}

int ELOJEL() {
  table::WorkArea* w = mc::current();
  if (!w) return 1;
  int sign = 1;
  const std::string alias = rt::upper(w->alias());
  const bool sales = alias.starts_with("SZLA") || alias.starts_with("SZAL") || alias.starts_with("SZF") ||
                     alias.find("\\SZLA") != std::string::npos;
  if (sales) {
    const std::string ref = mc::field(w, 7).stringOr("");
    if (mc::startsWith(ref, "Jóváírás")) {
      sign = -1;
    } else if (mc::startsWith(ref, "E:") && util::logicalIfExists("ELOLEGLEHETTOBB", {}, false)) {
      const double total = mc::field(w, 12).numberOr(0);
      if (rt::money::compare(total, lookup::ELOSZKERES()) < 0) sign = -1;
    }
  } else if (mc::startsWith(mc::field(w, 2).stringOr(""), "J:")) {
    sign = -1;
  }
  if (!w->eof() && w->deleted()) sign = 0;
  return sign;
}

namespace {

struct Figures {
  double openFt = 0, paidFt = 0, openCur = 0, paidCur = 0;
};

struct Layout {
  int state = 13, rate = 0, curTotal = 0;
};

Layout layoutOf(table::WorkArea& w, bool sales) {
  Layout l;
  l.state = sales ? 13 : 16;
  const int pos = sales ? mc::smallInt(rt::publics::get("nSzDevPos"), 0) : 20;
  if (pos > 0 && w.fieldCount() >= pos + 2) {
    l.rate = pos + 1;
    l.curTotal = pos + 2;
  }
  return l;
}

// Bank links whose document is on a statement or of kind "NBM", plus every cash link. A bank
// document no longer held is not booked: its link counts as undated in the settled state too.
double bookedPaid(const Value& invoice, bool sales) {
  int64_t total = 0;
  for (const Link& l : invoiceLinks(invoice, sales)) {
    if (!rt::isEmpty(l.bank)) {
      const BankDoc d = bankDoc(l.bank);
      if (!d.found || (d.statement == 0 && !noMovement(d.kind))) continue;
    } else if (rt::isEmpty(l.cash)) {
      continue;
    }
    total += cents(l.value);
  }
  return fromCents(total);
}

Figures compute(table::WorkArea& w, bool sales) {
  Figures f;
  const int dp = DEVKEREK();
  const Layout l = layoutOf(w, sales);
  const double rate = l.rate ? w.fieldGet(l.rate).numberOr(0) : 0;
  const bool withRate = rate != 0;
  double totalFt = w.fieldGet(12).numberOr(0);
  double totalCur = l.curTotal ? w.fieldGet(l.curTotal).numberOr(0) : 0;
  if (sales) {
    const double ded = lookup::ELOSZKERES();
    totalFt = rt::money::sub(totalFt, std::min(totalFt, ded));
    totalCur = rt::money::sub(totalCur, std::min(totalCur, ded));
  }
  const double state = w.fieldGet(l.state).numberOr(0);
  double paid = 0;
  if (state >= 6) {
    f.paidFt = totalFt;
    if (withRate) f.paidCur = totalCur;
    return f;
  }
  if (state >= 2) {
    paid = bookedPaid(w.fieldGet(1), sales);
    if (withRate) {
      f.paidCur = paid;
      f.paidFt = rt::roundHalfAway(rt::money::times(paid, rate), dp);
    } else {
      f.paidFt = paid;
    }
  }
  if (paid > 0) {
    if (withRate) {
      f.openCur = rt::money::sub(totalCur, paid);
      f.openFt = rt::roundHalfAway(rt::money::times(f.openCur, rate), dp);
    } else {
      f.openFt = rt::money::sub(totalFt, paid);
    }
  } else {
    f.openFt = totalFt;
    if (withRate) f.openCur = totalCur;
  }
  return f;
}

double pick(const Figures& f, bool currency, bool paid) {
  if (currency) return paid ? f.paidCur : f.openCur;
  return rt::roundHalfAway(paid ? f.paidFt : f.openFt, DEVKEREK());
}

std::string picture() {
  std::string pic = "9999999999.99";
  const double width = rt::publics::get("Sz_ArLen").numberOr(0);
  if (width > static_cast<double>(pic.size()) && width < 40) pic = std::string(static_cast<size_t>(width) - pic.size(), '9') + pic;
  return pic;
}

std::string formatted(double v) {
  // Never "-0.00": a signed zero prints as a zero.
  return rt::transform(Value(v == 0 ? 0.0 : v, 2), picture());
}

bool wantsKind(const Value& kind, bool& sales) {
  if (!kind.isString()) return false;
  const std::string k = rt::upper(std::string(rt::alltrim(kind.asString())));
  if (k == "K") sales = true;
  else if (k == "B") sales = false;
  else return false;
  return true;
}

// The cached figures of one window (task): kind, invoice, figures, and the generation of the
// links and states they were computed under.
struct Cached {
  bool sales = true;
  bool valid = false;
  Value invoice;
  Figures f;
  uint64_t generation = 0;
};

std::atomic<uint64_t> gGeneration{1};
std::mutex gCacheMutex;
std::unordered_map<int, Cached>& caches() {
  static std::unordered_map<int, Cached> m;
  return m;
}
int gEndHook = 0;

void ensureEndHook() {
  // Called with gCacheMutex held.
  if (gEndHook) return;
  gEndHook = rt::addTaskEndHook([](int id) {
    std::lock_guard<std::mutex> g(gCacheMutex);
    caches().erase(id);
  });
}

}  // namespace

double paidNow(bool sales, bool currency) {
  table::WorkArea* w = mc::current();
  if (!w || w->eof() || w->deleted()) return 0;
  return pick(compute(*w, sales), currency, true);
}

void dropPaidCache() { gGeneration.fetch_add(1); }

std::string FIZET(const Value& kind, const Value& currency, const Value& paid) {
  const int sign = ELOJEL();
  bool sales = true;
  table::WorkArea* w = mc::current();
  if (!wantsKind(kind, sales) || !w) return formatted(0);
  const bool cur = !rt::isEmpty(currency), wantPaid = !rt::isEmpty(paid);
  const Value number = w->fieldGet(1);
  const int task = rt::currentTask().id();
  const uint64_t gen = gGeneration.load();
  if (!rt::varExists("lUjraSzam")) {
    std::lock_guard<std::mutex> g(gCacheMutex);
    auto it = caches().find(task);
    if (it != caches().end() && it->second.valid && it->second.sales == sales && it->second.generation == gen &&
        rt::valuesEqual(it->second.invoice, number, true))
      return formatted(pick(it->second.f, cur, wantPaid) * sign);
  }
  Figures f;
  const bool live = !w->eof() && !w->deleted();
  if (live) f = compute(*w, sales);
  {
    std::lock_guard<std::mutex> g(gCacheMutex);
    ensureEndHook();
    Cached& c = caches()[task];
    c.sales = sales;
    c.valid = true;
    c.invoice = number;
    c.f = f;
    c.generation = gen;
  }
  if (!live) return formatted(0);
  return formatted(pick(f, cur, wantPaid) * sign);
}

std::string TELJ(const Value& kind, const Value& currency) {
  const int sign = ELOJEL();
  bool sales = true;
  table::WorkArea* w = mc::current();
  if (!wantsKind(kind, sales) || !w || w->eof() || w->deleted()) return formatted(0);
  return formatted(pick(compute(*w, sales), !rt::isEmpty(currency), true) * sign);
}

VAB_REGISTER(finance_settle_paid) {
  using rt::Args;
  rt::registerFunction("BANKVISZ", [](Args a) {
    Value other;
    bool otherKind = false;
    const Value r = BANKVISZ(a[1], a[2], a[3], a[4], a[5], &other, &otherKind);
    if (a.count() >= 6 && !a[3].isNil()) a.ref(6) = other;
    if (a.count() >= 7) a.ref(7) = Value(otherKind);
    return r;
  }, 1, 7, true);
  rt::registerFunction("FIZET", [](Args a) { return Value(FIZET(a[1], a[2], a[3])); }, 0, 3, true);
  rt::registerFunction("TELJ", [](Args a) { return Value(TELJ(a[1], a[2])); }, 0, 2, true);
  rt::registerFunction("ELOJEL", [](Args) { return Value(ELOJEL()); }, 0, 0, true);
}

}  // namespace vab::finance::settle
