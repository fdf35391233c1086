// The currency stock walks over the cash vouchers (PTDEVKESZL, PTDEVKUJRA) and the hold that lets
// one walk per currency run at a time.
#include "finance/cash_closing/currency_stock.h"

#include <cctype>
#include <map>
#include <mutex>
#include <utility>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/cash/desks.h"
#include "finance/tables/walk_holds.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/progress.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

constexpr int kKind = 2;     // PTKIBE
constexpr int kDate = 3;     // PTDATUM
constexpr int kAmount = 6;   // PTOSSZEG
constexpr int kDesk = 15;    // PTPENZTKOD
constexpr int kCurrency = 17;  // PTDEVNEM
constexpr int kRate = 18;    // PTDSZORZ

double num(table::WorkArea& t, int pos) { return pos > 0 && pos <= t.fieldCount() ? t.fieldGet(pos).numberOr(0) : 0; }

std::string currencyOf(table::WorkArea& t) {
  if (t.fieldCount() < kCurrency) return {};
  return std::string(rt::alltrim(t.fieldGet(kCurrency).stringOr("")));
}

// The desks' last closings, read once per walk: a voucher on or before its desk's last closing
// keeps its rate.
class CdevClosings {
 public:
  bool closed(table::WorkArea& t) {
    const Value desk = t.fieldCount() >= kDesk ? t.fieldGet(kDesk) : Value();
    const int key = static_cast<int>(desk.numberOr(0));
    auto it = last_.find(key);
    if (it == last_.end()) {
      // No register: nothing is closed.
      if (!TableDesc::isDescriptor(rt::publics::get("pnaplo"))) return false;
      const int back = table::workAreas().current();
      Value got = cash::PZUTDAT(desk);
      table::workAreas().select(back);
      it = last_.emplace(key, std::move(got)).first;
    }
    const Value& last = it->second;
    if (last.isDate()) {
      if (last.asDate().empty()) return false;
      const Value d = t.fieldGet(kDate);
      return d.isDate() && !d.asDate().empty() && !(last.asDate() < d.asDate());
    }
    if (last.isNumeric()) {
      const Value number = t.fieldGet(1);
      double n = number.numberOr(0);
      if (number.isString()) n = rt::parseNumber(std::string(rt::alltrim(number.asString())));
      return n != 0 && last.numberOr(0) >= n;
    }
    return false;
  }

 private:
  std::map<int, Value> last_;
};

// One walk over PTARFEJ (the current work area), in index order 1 or along a work table.
class CdevWalk {
 public:
  CdevWalk(table::WorkArea& t, table::WorkArea* work, std::string dev, int pos)
      : t_(t), wk_(work), dev_(std::move(dev)), pos_(pos) {
    hand_ = t_.recNo();
    handEof_ = t_.eof();
    handLocked_ = !handEof_ && t_.isLocked(hand_);
    order_ = t_.order();
    if (wk_) row_ = wk_->recNo();
    t_.setOrder(1);
    feljel_ = t_.fieldPos("PTFELJEL");
    online_ = util::logicalIfExists("ONLFELAD", {}, false);
    trace_ = TRACEKELL();
  }

  // Back where the caller stood, in its order, with the voucher in hand's lock as it was.
  void finish() {
    DB_IO(Value(t_.number()), DBIO_COMMIT);
    t_.setOrder(order_);
    if (wk_) {
      wk_->goTo(row_);
      follow();
    } else {
      t_.goTo(handEof_ ? t_.lastRec() + 1 : hand_);
    }
    if (handLocked_ && !t_.eof() && !t_.isLocked(t_.recNo())) t_.dbrlock(t_.recNo());
  }

  bool ofCurrency() { return !t_.eof() && !t_.deleted() && currencyOf(t_) == dev_; }
  bool stockFilled() { return num(t_, pos_) != 0; }
  CurrencyStock stored() {
    CurrencyStock s;
    s.stock = num(t_, pos_);
    s.forint = num(t_, pos_ + 1);
    s.rate = averageRate(s.stock, s.forint);
    return s;
  }

  void toLast() {
    if (wk_) {
      wk_->goBottom();
      follow();
    } else {
      t_.goBottom();
    }
  }
  // One voucher back in the walking order; false at its first (which stays current).
  bool back() {
    if (wk_) {
      wk_->skip(-1);
      follow();
      return !wk_->bof();
    }
    t_.skip(-1);
    return !t_.bof();
  }
  void next() {
    if (wk_) {
      wk_->skip(1);
      follow();
    } else {
      t_.skip(1);
    }
  }

  // The stock fields (and for an expense the rate and the posting mark) of the current voucher.
  // Only the record taken here is released again.
  bool write(const CurrencyStock& s, const Value& rate, bool mark) {
    bool took = false;
    if (!holdRecord(t_, took)) return false;
    if (!rate.isNil()) t_.fieldPut(kRate, rate);
    t_.fieldPut(pos_, Value::number(s.stock, 2));
    t_.fieldPut(pos_ + 1, Value::number(s.forint, 2));
    if (mark && online_ && feljel_ > 0) t_.fieldPut(feljel_, Value("M"));
    if (took) t_.dbrunlock(t_.recNo());
    return true;
  }

  // A rewritten rate: the change trace, kind "M".
  void traceRate(double oldRate, double newRate) {
    if (!trace_) return;
    const Value change = Value::array({Value(kRate), Value::number(oldRate, 5), Value::number(newRate, 5)});
    GTRACE(Value::array({Value(t_.alias()), Value::number(static_cast<double>(t_.recNo())), Value(DATATOSTR(t_.fieldGet(1))), change}),
           Value("M"));
  }

  table::WorkArea& t_;
  table::WorkArea* wk_;
  std::string dev_;
  int pos_;
  uint32_t hand_ = 0;
  bool handEof_ = false;
  bool handLocked_ = false;
  int order_ = 0;
  uint32_t row_ = 0;
  int feljel_ = 0;
  bool online_ = false;
  bool trace_ = false;
  CdevClosings closings_;

 private:
  void follow() {
    if (wk_->eof()) {
      t_.goTo(t_.lastRec() + 1);
      return;
    }
    t_.goTo(static_cast<uint32_t>(wk_->fieldGet(1).numberOr(0)));
  }
};

// ---- the hold of a currency's walk ----------------------------------------------------------

}  // namespace

Value CurrencyStock::value() const {
  return Value::array({Value::number(stock, 2), Value::number(forint, 2), Value::number(rate, 5)});
}

double averageRate(double stock, double forint) {
  if (rt::money::same(stock, 0)) return 0;
  return rt::money::quotient(forint, stock, 5);
}

double forintOf(double amount, double rate) { return rt::roundHalfAway(rt::money::times(amount, rate), 2); }

CurrencyWalkHold::CurrencyWalkHold(const std::string& cDev, int area) : hold_(walkHoldPath(cDev, area, "PTDEV", 8, "HUF")) {}

namespace {

// The table of a walk: the current area, when the stock field is one of its fields; else null.
table::WorkArea* walkTable(int nKeszlPos) {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || nKeszlPos <= 0 || nKeszlPos >= t->fieldCount()) return nullptr;
  return t;
}

// The answer of a walk that could not run.
CurrencyStock notRun() {
  CurrencyStock a;
  a.ok = false;
  return a;
}

}  // namespace

CurrencyStock PTDEVKESZL(const std::string& cDev, int nMod, int nKeszlPos, const Value& nPlusz, bool lAtert,
                         bool lCsakKeszl, int nWork) {
  CurrencyStock a;
  table::WorkArea* t = walkTable(nKeszlPos);
  table::WorkArea* wk = nWork > 0 ? table::workAreas().area(nWork) : nullptr;
  if (!t || (nWork > 0 && !wk)) return notRun();
  CurrencyWalkHold hold(cDev, t->number());
  if (!hold.held()) return notRun();
  CdevWalk w(*t, wk, cDev, nKeszlPos);
  // The start: the last voucher of the walking order for a new voucher (or from the end), else
  // the voucher in hand; back from there to the first voucher of the currency with its stock.
  if (t->eof() || nMod == 1) w.toLast();
  uint32_t start = 0;
  bool found = false;
  if (!t->eof())
    for (;;) {
      if (w.ofCurrency() && w.stockFilled()) {
        found = true;
        start = t->recNo();
        a = w.stored();
        break;
      }
      if (!w.back()) break;
    }
  const uint32_t count = t->lastRec();
  uint32_t end = w.hand_;
  if (lAtert) end = count + 1;
  else if (nMod == 1) end = count + static_cast<uint32_t>(std::max(0.0, nPlusz.numberOr(0)));
  else if (w.handEof_) end = count + 1;
  if (lAtert) MOZIZ(Value("E"), Value("Átértékelés"), Value(), Value(), Value::number(static_cast<double>(count)));
  double stepped = 0;
  while (!t->eof() && t->recNo() < end) {
    if (w.ofCurrency()) {
      const bool isStart = found && t->recNo() == start;
      const double amount = num(*t, kAmount);
      const double ownRate = num(*t, kRate);
      const bool filled = w.stockFilled();
      if (t->fieldGet(kKind).stringOr("") == "B") {
        if (!isStart) {
          a.stock = rt::money::add(a.stock, amount);
          a.forint = rt::money::add(a.forint, forintOf(amount, ownRate));
        }
        a.rate = averageRate(a.stock, a.forint);
        if (!filled || lAtert) w.write(a, Value(), false);
      } else {
        // Step one: a rate missing (or every rate in revaluation) becomes the running average.
        // Stock only keeps the rates, the average following the expense's own; a voucher on or
        // before its desk's last closing keeps its rate and takes the currency out at it.
        Value newRate;
        double outRate = a.rate;
        if (ownRate == 0 || lAtert) {
          if (lCsakKeszl) a.rate = outRate = ownRate;
          else if (ownRate != 0 && w.closings_.closed(*t)) outRate = ownRate;
          else newRate = Value::number(a.rate, 5);
        }
        if (!isStart) {
          a.stock = rt::money::sub(a.stock, amount);
          a.forint = rt::money::sub(a.forint, forintOf(amount, outRate));
        }
        const bool changed = !newRate.isNil() && !rt::money::same(ownRate, a.rate);
        if (!filled || lAtert || !newRate.isNil()) w.write(a, newRate, lAtert && changed);
        if (lAtert && changed) w.traceRate(ownRate, newRate.asNumber());
      }
    }
    w.next();
    if (lAtert) MOZIZ(Value::number(++stepped));
  }
  if (lAtert) MOZIZ(Value("U"));
  w.finish();
  return a;
}

CurrencyStock PTDEVKUJRA(const std::string& cDev, int nKeszlPos, bool lTorolt) {
  CurrencyStock a;
  table::WorkArea* t = walkTable(nKeszlPos);
  if (!t) return notRun();
  CurrencyWalkHold hold(cDev, t->number());
  if (!hold.held()) return notRun();
  CdevWalk w(*t, nullptr, cDev, nKeszlPos);
  if (w.handEof_) {
    w.finish();
    return a;
  }
  if (lTorolt) {
    while (w.back())
      if (w.ofCurrency()) {
        a = w.stored();
        break;
      }
    t->goTo(w.hand_);
  }
  for (; !t->eof(); w.next()) {
    if (!w.ofCurrency()) continue;
    const double amount = num(*t, kAmount);
    const double ownRate = num(*t, kRate);
    if (t->recNo() == w.hand_) {
      a = w.stored();
    } else if (t->fieldGet(kKind).stringOr("") == "B") {
      a.stock = rt::money::add(a.stock, amount);
      a.forint = rt::money::add(a.forint, forintOf(amount, ownRate));
      a.rate = averageRate(a.stock, a.forint);
      w.write(a, Value(), false);
    } else {
      // A voucher of a closed period keeps its rate and takes the currency out at it.
      const bool keep = ownRate != 0 && w.closings_.closed(*t);
      const double rate = keep ? ownRate : a.rate;
      a.stock = rt::money::sub(a.stock, amount);
      a.forint = rt::money::sub(a.forint, forintOf(amount, rate));
      const bool changed = !keep && !rt::money::same(ownRate, rate);
      w.write(a, keep ? Value() : Value::number(rate, 5), changed);
      if (changed) w.traceRate(ownRate, rate);
    }
  }
  w.finish();
  return a;
}

CurrencyStock stockBefore(const std::string& cDev, int nKeszlPos) {
  CurrencyStock a;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof() || nKeszlPos <= 0 || nKeszlPos >= t->fieldCount()) return a;
  CdevWalk w(*t, nullptr, cDev, nKeszlPos);
  while (w.back())
    if (w.ofCurrency()) {
      a = w.stored();
      break;
    }
  t->setOrder(w.order_);
  t->goTo(w.hand_);
  return a;
}

VAB_REGISTER(finance_closing_currency_stock) {
  rt::registerFunction(
      "PTDEVKESZL",
      [](rt::Args a) {
        const CurrencyStock s =
            PTDEVKESZL(a[1].stringOr(""), static_cast<int>(a[2].numberOr(2)), static_cast<int>(a[3].numberOr(0)), a[4],
                       a[5].logicalOr(false), a[6].logicalOr(false), static_cast<int>(a[7].numberOr(0)));
        return s.ok ? s.value() : Value();
      },
      3, 7);
  rt::registerFunction(
      "PTDEVKUJRA",
      [](rt::Args a) {
        const CurrencyStock s = PTDEVKUJRA(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), a[3].logicalOr(false));
        return s.ok ? s.value() : Value();
      },
      2, 3);
}

}  // namespace vab::finance::closing
