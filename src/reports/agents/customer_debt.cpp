#include "reports/agents/customer_debt.h"

#include <mutex>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/gui/fiber.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/agents/agent_common.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::agents {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

std::mutex gRowsMutex;
std::vector<DebtRow> gRows;

int threadLastKey() {
  auto th = gui::currentThread();
  if (!th || rt::upperName(th->className()) != "THREAD_R") return 0;
  return static_cast<int>(th->getMember("nLastKey").numberOr(0));
}

std::string amount(double v) { return std::string(rt::alltrim(rt::transform(Value::number(v, 0), "999,999,999"))); }

bool cashCustomer(const Value& code) { return util::logicalIfExists("LKPVEVO", {code}, false); }

// The work area, its order and record where the call found them, back on every way out.
class PlaceBack {
 public:
  PlaceBack() : area_(table::workAreas().current()) {
    if (table::WorkArea* w = current()) {
      order_ = w->order();
      rec_ = w->recNo();
    }
  }
  ~PlaceBack() {
    table::workAreas().select(area_);
    if (table::WorkArea* w = areaNo(area_); w && rec_) {
      w->setOrder(order_);
      w->goTo(rec_);
    }
  }
  PlaceBack(const PlaceBack&) = delete;
  PlaceBack& operator=(const PlaceBack&) = delete;

 private:
  int area_ = 0, order_ = 0;
  uint32_t rec_ = 0;
};

// F6 off while the list is open, its action back afterwards.
class F6Off {
 public:
  F6Off() : was_(callIfExists("SETKEY_R", {Value(-5), Value()})) {}
  ~F6Off() { callIfExists("SETKEY_R", {Value(-5), was_}); }
  F6Off(const F6Off&) = delete;
  F6Off& operator=(const F6Off&) = delete;

 private:
  Value was_;
};

}  // namespace

std::string debtTitle(const std::string& shortName, double turnover, double paid) {
  const double unpaid = rt::money::sub(turnover, paid);
  // No turnover left (every invoice nets to nothing): nothing is unpaid.
  const double share = turnover != 0 ? unpaid / turnover * 100 : 0;
  return std::string(rt::alltrim(shortName)) + " " + amount(turnover) + ".- forg., " + amount(paid) + ".- fiz., " + rt::str(share, 2, 0) +
         " % fizetetlen";
}

std::vector<DebtRow> lastDebtRows() {
  std::lock_guard lock(gRowsMutex);
  return gRows;
}

bool VEVENG(const Value& first, const Value& second, const Value& third, const Value& fourth) {
  VAB_PROC("VEVENG");
  const PlaceBack place;
  const bool fromRecord = !third.isNil() && !rt::isEmpty(third);
  Value code;
  rt::Date reference;
  if (!fromRecord) {
    if (threadLastKey() == 3 || second.numberOr(0) > 1) return true;
    const Value aGet = util::varValue("aGet");
    if (first.logicalOr(false)) {
      code = item(aGet, 5);
      const Value d = item(aGet, 2);
      reference = d.isDate() ? d.asDate() : rt::Date();
    } else {
      code = item(aGet, 6);
      reference = rt::clock::today();
    }
    if (rt::isEmpty(code) || cashCustomer(code)) return true;
  }
  if (reference.empty()) reference = rt::clock::today();
  if (threadLastKey() == 27) return true;
  {
    std::lock_guard lock(gRowsMutex);
    gRows.clear();
  }
  if (fromRecord) {
    table::WorkArea* w = current();
    if (!w) return true;
    code = w->fieldGet(1);
    if (cashCustomer(code)) return true;
  }
  const Value desc = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(desc)) return true;
  const bool vozove = db::switchOn("LVOZOVE");
  const F6Off f6;
  std::vector<DebtRow> rows;
  double turnover = 0, paid = 0;
  {
    const bool finance = vozove && VANDBFILE("ROZI\\SZLAFEJ");
    if (finance) SETARCHIV(Value("ROZI\\"), Value("P"));
    Value save, area;
    const bool ok = DBSET(desc, save, Value(3), &area);
    if (finance) SETARCHIV();
    if (!ok) return true;
    table::WorkArea* w = current();
    const int wasOrder = w ? w->order() : 0;
    if (w) {
      w->setOrder(3);
      const double customer = code.numberOr(0);
      const rt::Date cutOff = rt::Date::fromYmd(2010, 12, 1);
      if (w->seek(Value::number(customer), false))
        for (; !w->eof() && w->fieldGet(5).numberOr(0) == customer; w->skip(1)) {
          const Value p = w->fieldGet(2);
          const rt::Date performed = p.isDate() ? p.asDate() : rt::Date();
          const int status = static_cast<int>(w->fieldGet(13).numberOr(0));
          if (vozove) {
            if (performed < cutOff) continue;
          } else {
            const int64_t age = static_cast<int64_t>(reference.julian()) - performed.julian();
            if ((age > 185 && status == 6) || age > 1825) continue;
          }
          double value = rt::roundHalfAway(w->fieldGet(12).numberOr(0), 0);
          if (db::beginsWith(w->fieldGet(7).stringOr(""), "Jóváírás")) value = -value;
          turnover = rt::money::add(turnover, value);
          DebtRow r;
          if (status == 6) {
            paid = rt::money::add(paid, value);
            r.paidText = "Igen   ";
          } else {
            r.paidText = status <= 2 ? "Nem !!!" : "Részben";
          }
          r.paid = r.paidText == "Igen   ";
          r.number = w->fieldGet(1);
          r.invoiceDate = w->fieldGet(3);
          r.performed = p;
          r.due = w->fieldGet(4);
          r.payment = w->fieldGet(10);
          r.value = value;
          rows.push_back(r);
        }
      w->setOrder(wasOrder);
    }
    DBREST(save);
  }
  {
    std::lock_guard lock(gRowsMutex);
    gRows = rows;
  }
  const Value partner = rt::publics::get("partner");
  if (!fourth.isNil() && !rt::isEmpty(fourth)) {
    // The credit limit, where the partner table keeps one.
    int limitPos = 0;
    if (TableDesc::isDescriptor(partner)) {
      const CurrentAreaBack back;
      if (table::WorkArea* p = currentOrOpened(partner, 1)) limitPos = p->fieldPos("PHKERET");
    }
    if (limitPos > 0) {
      const CurrentAreaBack back;
      const double limit = lookup::KODKIF(partner, code, Value(limitPos), Value(false)).numberOr(0);
      const double debt = rt::money::sub(turnover, paid);
      if (limit != 0 && debt >= limit)
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az ügyfél tartozása (" + amount(debt) + ".-) meghaladja|a megadott határértéket (" +
                                                               amount(limit) + ".-) !")});
    }
    return true;
  }
  if (rows.empty()) return true;
  std::string shortName;
  {
    const CurrentAreaBack back;
    shortName = lookup::KODKIF(partner, code, Value(3), Value(false)).stringOr("");
  }
  std::vector<Value> list;
  for (const DebtRow& r : rows)
    list.push_back(arr({r.number, r.invoiceDate, r.performed, r.due, r.payment, Value::number(r.value, 0), Value(r.paidText), Value(r.paid)}));
  std::vector<Value> headings;
  const rt::Array* heads = db::headingsOf(desc);
  for (int f : {1, 3, 2, 4, 10, 12}) headings.push_back(heads && static_cast<int>(heads->size()) >= f ? heads->at(f) : Value(""));
  headings.emplace_back("Fizetve");
  const std::string colour = "{|x|if(TColor(" + std::to_string(8) + "),{-1,0},{-1,7})}";
  const Value colours = arr({Value(colour), Value(), Value(), Value(), Value(), Value(), Value(colour)});
  const Value window = arr({Value(1), Value(0), Value(23), Value(79), Value(ABROWSESZIN()), Value(true), Value(3), Value(1)});
  const Value start = lookup::common::block([] { return callIfExists("ABRGOBOTTOM"); }, "{||ABRGOBOTTOM()}");
  util::callOrSay("BVALASZT",
                  {window, arr({Value(debtTitle(shortName, turnover, paid)), Value(WMG("K")), start}), arr(list), arr(headings), Value(true),
                   colours, Value(), Value(), Value(true)},
                  "A vevő számláinak listája");
  return true;
}

VAB_REGISTER(agents_customer_debt) {
  auto fn = [](Args a) { return Value(VEVENG(a[1], a[2], a[3], a[4])); };
  rt::registerFunction("VEVENG", fn, 0, 4);
}

}  // namespace vab::agents
