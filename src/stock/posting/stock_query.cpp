#include "stock/posting/stock_query.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/posting/stock_update.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

bool emptyArticle(const Value& a) { return a.isNil() || rt::isEmpty(a); }

bool sameArticle(const Value& stored, const Value& article) {
  if (stored.isString() || article.isString()) return rt::rtrim(stored.stringOr("")) == rt::rtrim(article.stringOr(""));
  return stored.numberOr(0) == article.numberOr(0);
}

StockFigure current(table::WorkArea& wa) {
  using rt::money::add, rt::money::sub;
  return {sub(add(wa.fieldGet(3).numberOr(0), wa.fieldGet(6).numberOr(0)), wa.fieldGet(8).numberOr(0)),
          sub(add(wa.fieldGet(4).numberOr(0), wa.fieldGet(7).numberOr(0)), wa.fieldGet(9).numberOr(0))};
}

// Sums the records from the seek onwards while `inRange` holds; deleted records never count,
// whatever the task shows.
template <class InRange>
StockFigure sumFrom(table::WorkArea& wa, const Value& key, InRange inRange) {
  StockFigure sum;
  if (!wa.seek(key, false)) return sum;
  for (; !wa.eof() && inRange(wa); wa.skip(1)) {
    if (wa.deleted()) continue;
    const StockFigure f = current(wa);
    sum.quantity = rt::money::add(sum.quantity, f.quantity);
    sum.value = rt::money::add(sum.value, f.value);
  }
  return sum;
}

// Runs `fn` on the stock table in `order`, everything put back afterwards (the table's own order
// too, which DBSET notes only when it changes it itself).
template <class Fn>
StockFigure onStock(int order, Fn fn) {
  Value save, area;
  StockFigure r;
  if (!DBSET(rt::publics::get("raktar"), save, Value(1), &area)) {
    DBREST(save);
    return r;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const int before = save.asArray()->at(5).isNumeric() ? static_cast<int>(save.asArray()->at(5).asInt()) : wa->order();
  wa->setOrder(order);
  r = fn(*wa);
  wa->setOrder(before);
  DBREST(save);
  return r;
}

struct Cache {
  std::string article;
  double warehouse = -1;
  double here[2] = {0, 0};   // quantity, value in the warehouse
  double other[2] = {0, 0};  // quantity, value in every other warehouse
  unsigned long generation = 0;
  std::chrono::steady_clock::time_point at;
};
std::mutex cacheMutex;
std::map<int, Cache> caches;  // by task
[[maybe_unused]] const int kCachesDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  caches.erase(task);
});

std::string articleKey(const Value& a) { return a.isString() ? std::string(rt::rtrim(a.asString())) : "#" + std::to_string(a.numberOr(0)); }

}  // namespace

StockFigure AKTKESZ(const Value& warehouse, const Value& article) {
  VAB_PROC("AKTKESZ");
  const double w = warehouse.numberOr(0);
  if (w == 0 && emptyArticle(article)) return {};
  if (w != 0 && !emptyArticle(article))
    return onStock(1, [&](table::WorkArea& wa) {
      return sumFrom(wa, db::RAKKULCS(warehouse, article),
                     [&](table::WorkArea& r) { return r.fieldGet(1).numberOr(0) == w && sameArticle(r.fieldGet(2), article); });
    });
  if (w > 0)
    return onStock(3, [&](table::WorkArea& wa) {
      return sumFrom(wa, warehouse, [&](table::WorkArea& r) { return r.fieldGet(1).numberOr(0) == w; });
    });
  return onStock(2, [&](table::WorkArea& wa) {
    return sumFrom(wa, article, [&](table::WorkArea& r) { return sameArticle(r.fieldGet(2), article); });
  });
}

double AKTKESZC(const Value& warehouse, const Value& article, bool quantity) {
  VAB_PROC("AKTKESZC");
  if (emptyArticle(article)) return 0;
  const double w = warehouse.numberOr(0);
  const StockFigure f =
      w != 0 ? onStock(1, [&](table::WorkArea& wa) {
        return sumFrom(wa, db::RAKKULCS(warehouse, article),
                       [&](table::WorkArea& r) { return r.fieldGet(1).numberOr(0) == w && sameArticle(r.fieldGet(2), article); });
      })
             : onStock(2, [&](table::WorkArea& wa) {
                 return sumFrom(wa, article, [&](table::WorkArea& r) { return sameArticle(r.fieldGet(2), article); });
               });
  return quantity ? f.quantity : f.value;
}

double AKTKESZCCE(const Value& warehouse, const Value& article, bool quantity) {
  VAB_PROC("AKTKESZCCE");
  const double w = warehouse.numberOr(0);
  const std::string key = articleKey(article);
  const int task = rt::currentTask().id();
  const auto now = std::chrono::steady_clock::now();
  Cache c;
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (auto it = caches.find(task); it != caches.end()) {
      c = it->second;
      fresh = c.article == key && (w == 0 || w == c.warehouse) && c.generation == postingGeneration() &&
              now - c.at < std::chrono::seconds(1);
    }
  }
  if (!fresh) {
    c = Cache{};
    c.article = key;
    c.warehouse = w;
    c.generation = postingGeneration();
    c.at = now;
    onStock(2, [&](table::WorkArea& wa) {
      if (!wa.seek(article, false)) return StockFigure{};
      for (; !wa.eof() && sameArticle(wa.fieldGet(2), article); wa.skip(1)) {
        if (wa.deleted()) continue;
        const StockFigure f = current(wa);
        double* slot = wa.fieldGet(1).numberOr(0) == w ? c.here : c.other;
        slot[0] += f.quantity;
        slot[1] += f.value;
      }
      return StockFigure{};
    });
    std::lock_guard<std::mutex> lock(cacheMutex);
    caches[task] = c;
  }
  const int i = quantity ? 0 : 1;
  return w > 0 ? c.here[i] : c.here[i] + c.other[i];
}

VAB_REGISTER(stock_query) {
  rt::registerFunction(
      "AKTKESZ",
      [](Args a) {
        const bool q = a[3].logicalOr(false), v = a[4].logicalOr(false);
        const StockFigure f = AKTKESZ(a[1], a[2]);
        if (q && v) return Value::array({Value::number(f.quantity), Value::number(f.value)});
        if (q) return Value::number(f.quantity);
        if (v) return Value::number(f.value);
        return Value();
      },
      2, 4);
  rt::registerFunction("AKTKESZC", [](Args a) { return Value::number(AKTKESZC(a[1], a[2], a[3].logicalOr(true))); }, 2, 3);
  rt::registerFunction("AKTKESZCCE", [](Args a) { return Value::number(AKTKESZCCE(a[1], a[2], a[3].logicalOr(true))); }, 2, 3);
}

}  // namespace vab::stock
