#include "stock/bom/costing.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/bom/rows.h"
#include "stock/bom/walk.h"
#include "stock/forms/stock_common.h"
#include "stock/posting/stock_query.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;

namespace {

double lastPurchasePrice(const Value& article) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(9), Value(false)).numberOr(0);
}
double settlementPrice(const Value& article) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(13), Value(false)).numberOr(0);
}

double costWalk(table::WorkArea& wa, const Value& product, walk::Path& path) {
  if (!path.enter(product)) return 0;
  double cost = 0;
  const uint32_t here = wa.recNo();
  if (walk::seekProduct(wa, product)) {
    for (; !path.broken() && walk::rowOf(wa, product); wa.skip(1)) {
      if (wa.deleted()) continue;
      const uint32_t row = wa.recNo();
      const Value component = wa.fieldGet(2);
      const double qty = wa.fieldGet(3).numberOr(0);
      if (walk::seekProduct(wa, component)) cost += qty * costWalk(wa, component, path);
      else cost += lastPurchasePrice(component) * qty;
      wa.goTo(row);
    }
  }
  path.leave();
  wa.goTo(here);
  return cost;
}

// INT of a quotient, taken on the value as it would print: 3 / 0.1 is 30, not 29.
double wholeUnits(double x) { return std::trunc(std::round(x * 1e9) / 1e9); }

void zeroMessage(const Value& product, const Value& component) {
  walk::say(CIKK_TO_C(product) + " beépülés jegyzéke szerinti " + CIKK_TO_C(component) + " anyag 0 mennyiséggel épül be !");
}

void produceWalk(table::WorkArea& wa, const Value& warehouse, const Value& product, rt::Array& result, double multiplier,
                 bool quiet, walk::Path& path) {
  if (!path.enter(product)) return;
  const uint32_t here = wa.recNo();
  if (walk::seekProduct(wa, product)) {
    for (; !path.broken() && walk::rowOf(wa, product) && result.at(1).numberOr(0) != 0; wa.skip(1)) {
      const uint32_t row = wa.recNo();
      const Value component = wa.fieldGet(2);
      const double qty = wa.fieldGet(3).numberOr(0);
      const bool sub = walk::seekProduct(wa, component);
      wa.goTo(row);
      if (qty == 0) {
        if (!quiet) zeroMessage(product, component);
        continue;
      }
      if (!sub) {
        const double stock = AKTKESZ(warehouse, component).quantity;
        const double candidate = wholeUnits(stock / (qty * multiplier));
        const double now = result.at(1).numberOr(0);
        if (candidate < now || now < 0) result.at(1) = Value::number(candidate);
      } else {
        produceWalk(wa, warehouse, component, result, multiplier * qty, quiet, path);
        wa.goTo(row);
      }
    }
  } else {
    result.at(1) = Value::number(AKTKESZ(Value(0), product).quantity / multiplier);
  }
  path.leave();
  wa.goTo(here);
}

}  // namespace

double BEEPAR(const Value& product) {
  VAB_PROC("BEEPAR");
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return 0;
  DeletedHidden hide;
  walk::Path path;
  const double cost = costWalk(*table::workAreas().currentArea(), product, path);
  DBREST(save);
  if (path.broken()) {
    walk::sayCycle(path.cycle());
    return 0;
  }
  return cost;
}

bool VANALABONT(const Value& article) {
  VAB_PROC("VANALABONT");
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return false;
  const bool found = walk::seekProduct(*table::workAreas().currentArea(), article);
  DBREST(save);
  return found;
}

double BEEPEGYSAR(const Value& article) {
  VAB_PROC("BEEPEGYSAR");
  return VANALABONT(article) ? BEEPAR(article) : lastPurchasePrice(article);
}

double AKTANYKTG(const Value& product, const Value&) {
  VAB_PROC("AKTANYKTG");
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return 0;
  table::WorkArea& wa = *table::workAreas().currentArea();
  double cost = 0;
  if (walk::seekProduct(wa, product)) {
    for (; walk::rowOf(wa, product); wa.skip(1)) {
      const double qty = wa.fieldGet(3).numberOr(0);
      if (wa.deleted() || qty <= 0) continue;
      cost = rt::money::add(cost, rt::money::times(qty, settlementPrice(wa.fieldGet(2))));
    }
  }
  DBREST(save);
  return cost;
}

Value KESZM(const Value& init, const Value& warehouse, const Value& product, Value& result, const Value& multiplier,
            const Value& noMessage) {
  VAB_PROC("KESZM");
  if (!result.isArray() || result.asArray()->size() == 0) result = Value::array({Value(0)});
  rt::Array& r = *result.asArray();
  if (init.logicalOr(false)) r.at(1) = Value::number(-9);
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return result;
  DeletedHidden hide;
  const double m = multiplier.isNumeric() && multiplier.asNumber() != 0 ? multiplier.asNumber() : 1;
  walk::Path path;
  produceWalk(*table::workAreas().currentArea(), warehouse, product, r, m, !rt::isEmpty(noMessage), path);
  DBREST(save);
  if (path.broken()) {
    // Nothing can be made of a bill that contains itself.
    walk::sayCycle(path.cycle());
    r.at(1) = Value::number(0);
  }
  return result;
}

double rowCovers(const Value& warehouse, const Value& component, double qty) {
  if (qty <= 0) return 0;
  if (!VANALABONT(component)) return wholeUnits(AKTKESZ(warehouse, component).quantity / qty);
  Value r = Value::array({Value(0)});
  KESZM(Value(true), warehouse, component, r, Value::number(qty), Value(true));
  return r.asArray()->at(1).numberOr(0);
}

void BEEPARBEALL() {
  VAB_PROC("BEEPARBEALL");
  const Value d = walk::descriptor();
  if (d.isNil()) {
    walk::say("A beépülési jegyzék állomány nem található!");
    return;
  }
  Value save;
  if (!DBSET(d, save, Value(1))) return;
  table::WorkArea& wa = *table::workAreas().currentArea();
  if (wa.fieldCount() < 5) {
    DBREST(save);
    walk::say(byLanguage({"A beépülési jegyzékben nincs anyagérték mező !|Az anyagárak nem állíthatók be.",
                          "Die Stückliste hat kein Materialwertfeld !", "The bill of materials has no material value field !"}));
    return;
  }
  DeletedHidden hide;
  const auto valued = [&wa] {
    const Value p = wa.fieldGet(1);
    if (!p.isString()) return false;
    const std::string s = p.asString();
    return s.rfind("59 ", 0) == 0 || s.rfind("58 ", 0) == 0;
  };
  // A cycle below any valued product stops the job before anything is changed.
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    if (!valued()) continue;
    const uint32_t row = wa.recNo();
    const std::vector<Value> cycle = cycleBelow(wa.fieldGet(1));
    wa.goTo(row);
    if (!cycle.empty()) {
      DBREST(save);
      walk::sayCycle(cycle);
      return;
    }
  }
  beepgyujtResetRefused();
  int refused = 0;
  const Value count = Value::number(wa.lastRec());
  util::callIfExists("MOZIZ", {Value("E"), Value("Anyagárak nullázása"), Value(wa.number()), Value(), count});
  double step = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    if (!wa.deleted()) {
      const bool locked = util::waitForLock([&] { return wa.rlock(); }, {80, 20, false, Value()});
      if (locked) {
        wa.fieldPut(5, Value::number(0));
        wa.commit();
        wa.dbrunlock(wa.recNo());
      } else {
        ++refused;
      }
    }
    util::callIfExists("MOZIZ", {Value::number(++step)});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  wa.commit();

  util::callIfExists("MOZIZ", {Value("E"), Value("Anyagárak feltöltése"), Value(wa.number()), Value(), count});
  std::vector<Value> slots(200);
  Value list = Value::array(std::move(slots));
  step = 0;
  wa.goTop();
  while (!wa.eof()) {
    if (valued()) {
      rt::PrivateScope scope;
      scope.declare("nErtek", Value::number(0));
      Value n = Value::number(0), value = Value::number(0);
      BEEPGYUJT(list, n, wa.fieldGet(1), Value(false), &value);
    } else {
      wa.skip(1);
    }
    util::callIfExists("MOZIZ", {Value::number(++step)});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  refused += beepgyujtRefused();
  DBREST(save);
  if (refused > 0)
    walk::say(std::to_string(refused) +
              byLanguage({" sor zárolása nem sikerült, azok anyagértéke nem változott.",
                          " Zeilen waren gesperrt, ihr Materialwert blieb unverändert.",
                          " rows were locked elsewhere, their material value was left as it was."}));
}

VAB_REGISTER(stock_bom_costing) {
  rt::registerFunction("BEEPAR", [](Args a) { return Value::number(BEEPAR(a[1])); }, 1, 1);
  rt::registerFunction("BEEPEGYSAR", [](Args a) { return Value::number(BEEPEGYSAR(a[1])); }, 1, 1);
  rt::registerFunction("VANALABONT", [](Args a) { return Value(VANALABONT(a[1])); }, 1, 1);
  rt::registerFunction("AKTANYKTG", [](Args a) { return Value::number(AKTANYKTG(a[1], a[2])); }, 1, 2);
  rt::registerFunction(
      "KESZM",
      [](Args a) {
        Value result = a[4];
        const Value r = KESZM(a[1], a[2], a[3], result, a[5], a[6]);
        if (a.count() >= 4) a.ref(4) = result;
        return r;
      },
      3, 6);
  rt::registerEntryPoint("BEEPARBEALL", [](Args) {
    BEEPARBEALL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::stock::bom
