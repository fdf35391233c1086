#include "sales/helpers/open_debt.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr int kPayerOrder = 6;

// The field equals the code as the language's "=" compares (a text begins with the code).
bool sameCode(const Value& field, const Value& code) {
  if (field.isNumeric() && code.isNumeric()) return field.asNumber() == code.asNumber();
  if (field.isString() && code.isString()) return rt::valuesEqual(field, code, false);
  return false;
}

bool beginsWith(const Value& v, std::string_view prefix) { return v.stringOr("").rfind(prefix, 0) == 0; }

// The overdue test of the current invoice header: not cash, status below 6, due before the
// limit, no credit reference.
bool overdue(table::WorkArea& w, const rt::Date& limit) {
  if (beginsWith(w.fieldGet(10), "KP")) return false;
  if (w.fieldGet(13).numberOr(0) >= 6) return false;
  const Value due = w.fieldGet(4);
  if (!due.isDate() || !(due.asDate() < limit)) return false;
  return !beginsWith(w.fieldGet(7), "Jóvá");
}

int yearOf(const Value& d) { return d.isDate() && !d.asDate().empty() ? d.asDate().year() : 0; }

struct Walk {
  double total = 0;
  int count = 0;
};

// Walks the firm's invoices from its newest backwards. `collect` is the watcher's form: no date
// condition, at most 50 invoices, back to the year before last; else the total's form.
Walk walk(const Value& payer, int grace, bool collect) {
  Walk r;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 13 || !w->seek(payer, false, true)) return r;
  const rt::Date today = rt::clock::today();
  const rt::Date limit = today - grace;
  const int oldest = today.year() - (collect ? 2 : 1);
  while (!w->bof() && !w->eof() && sameCode(w->fieldGet(6), payer)) {
    bool counted = overdue(*w, limit);
    if (counted && !collect) {
      const Value performed = w->fieldGet(2), invoiced = w->fieldGet(3);
      counted = !(performed.isDate() && performed.asDate() >= today) && !(invoiced.isDate() && invoiced.asDate() >= today);
    }
    if (counted) {
      r.total = rt::money::add(r.total, w->fieldGet(12).numberOr(0));
      ++r.count;
      const int year = yearOf(w->fieldGet(2));
      if (year > 0 && year < oldest) break;
      if (collect && r.count >= 50) break;
    }
    w->skip(-1);
  }
  return r;
}

void onGui(std::function<void()> fn) {
  if (gui::onGuiThread()) fn();
  else gui::postToGui(std::move(fn));
}

void showWarning(const Value& bar, const std::string& text) {
  onGui([bar, text] {
    if (!bar.isObject()) return;
    std::vector<Value> colour{Value(3)}, caption{Value(text)};
    bar.asObject()->callMethod("SetColorBG", rt::Args(std::span<Value>(colour)));
    bar.asObject()->callMethod("SetCaption", rt::Args(std::span<Value>(caption)));
  });
}

void clearWarning(const Value& bar, const std::string& ours) {
  onGui([bar, ours] {
    if (!bar.isObject()) return;
    // Only the watcher's own warning goes: another warning in red (a coming shutdown) stays.
    if (gui::Control* c = dynamic_cast<gui::Control*>(bar.asObject().get()))
      if (c->colorBG() != 3 || c->caption() != ours) return;
    std::vector<Value> caption{Value("")}, colour{Value(-255)};
    bar.asObject()->callMethod("SetCaption", rt::Args(std::span<Value>(caption)));
    bar.asObject()->callMethod("SetColorBG", rt::Args(std::span<Value>(colour)));
  });
}

std::weak_ptr<THREAD_R>& watcherThread() {
  static std::weak_ptr<THREAD_R> t;
  return t;
}

}  // namespace

double TARTOZGYUJT(const Value& payer, const Value& grace) {
  const Value desc = util::varValue("szlafej");
  Value save;
  if (!desc.isArray() || !DBSET(desc, save, Value(kPayerOrder))) {
    if (!save.isNil()) DBREST(save);
    return 0;
  }
  const int days = rt::isEmpty(grace) ? 10 : static_cast<int>(grace.numberOr(10));
  const Walk r = walk(payer, days, false);
  DBREST(save);
  return r.total;
}

namespace open_debt_detail {

void pass(Watch& w) {
  const Value code = rt::publics::get("T_VEVO");
  if (rt::isEmpty(code)) return;
  bool same = false;
  if (w.examined && code.type() == w.last.type()) {
    try {
      same = rt::valuesEqual(code, w.last, true);
    } catch (const rt::RuntimeError&) {
    }
  }
  if (same) return;
  w.examined = true;
  w.last = code;
  const Walk r = walk(code, 10, true);
  Value bar;
  rt::findVar("oMainStatus", bar);
  if (r.total > 0) {
    const std::string amount(rt::alltrim(rt::transform(Value::number(r.total), "999,999,999")));
    w.shown = rt::space(15) + std::to_string(r.count) + " db, " + amount + " értékű nem kiegyenlített számla van !" + rt::space(15);
    showWarning(bar, w.shown);
  } else if (!w.shown.empty()) {
    clearWarning(bar, w.shown);
    w.shown.clear();
  }
  // A code written meanwhile by another thread stays for the next pass.
  const Value now = rt::publics::get("T_VEVO");
  if (now.type() == code.type() && rt::valuesEqual(now, code, true)) rt::publics::set("T_VEVO", Value(0));
}

bool exclusiveWorkRuns() {
  Value threads;
  if (!rt::findVar("aThread", threads) || !threads.isArray()) return false;
  for (const Value& t : threads.asArray()->items) {
    if (!t.isObject()) continue;
    Value last, cargo;
    try {
      last = t.asObject()->getMember("oLastWin");
      cargo = t.asObject()->getMember("cargo");
    } catch (const rt::RuntimeError&) {
      continue;
    }
    if (rt::isEmpty(last) || !cargo.isArray()) continue;
    // The function's name: the first element, or the call text the dispatcher keeps fourth.
    std::string name;
    const auto& items = cargo.asArray()->items;
    if (!items.empty() && items[0].isString()) name = items[0].asString();
    else if (items.size() >= 4 && items[3].isString()) name = items[3].asString();
    name = rt::upper(rt::alltrim(name));
    if (name.rfind("{||", 0) == 0) name = std::string(rt::alltrim(name.substr(3)));
    for (const char* p : {"REIND", "KESZLREG", "REGEN"})
      if (name.rfind(p, 0) == 0) return true;
  }
  return false;
}

}  // namespace open_debt_detail

void TARTOZELL() {
  if (!rt::varExists("T_VEVO")) rt::publics::set("T_VEVO", Value(0));
  const Value desc = util::varValue("szlafej");
  Value save;
  if (!desc.isArray() || !DBSET(desc, save, Value(kPayerOrder))) {
    if (!save.isNil()) DBREST(save);
    DB_CLOSEALL();
    return;
  }
  open_debt_detail::Watch watch;
  while (!programEnding()) {
    open_debt_detail::pass(watch);
    if (open_debt_detail::exclusiveWorkRuns()) break;
    // In a function thread the wait lets the window and the other threads run.
    gui::sleep(1000);
  }
  DBREST(save);
  DB_CLOSEALL();
}

void watchPayer(const Value& payer) {
  Value bar;
  if (rt::isEmpty(payer) || !rt::findVar("oMainStatus", bar) || !bar.isObject()) return;
  rt::publics::set("T_VEVO", payer);
  if (auto running = watcherThread().lock(); running && running->running()) return;
  Value registry = rt::publics::get("aThread");
  if (!registry.isArray()) {
    registry = Value::array();
    rt::publics::set("aThread", registry);
  }
  auto t = std::make_shared<THREAD_R>();
  t->lHatterben = Value(true);
  t->cargo = Value::array({Value(), Value("TARTOZELL"), Value::array(), Value("TARTOZELL()")});
  registry.asArray()->items.push_back(Value(rt::ObjectPtr(t)));
  watcherThread() = t;
  t->start(std::function<void()>([] { TARTOZELL(); }));
}

VAB_REGISTER(sales_open_debt) {
  using rt::Args;
  rt::registerFunction("TARTOZGYUJT", [](Args a) { return Value::number(TARTOZGYUJT(a[1], a[2])); }, 0, 2);
  rt::registerFunction("TARTOZELL", [](Args) {
    TARTOZELL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales
