#include "stock/bom/rows.h"

#include <chrono>
#include <thread>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "stock/bom/walk.h"
#include "stock/forms/stock_common.h"
#include "ui/lookup/code_lookup.h"
#include "util/callstack.h"
#include "util/lock_wait.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;

// ---- shared inside the folder ---------------------------------------------------------------

namespace walk {

Value descriptor() {
  const Value d = rt::publics::get("beepul");
  return TableDesc::isDescriptor(d) ? d : Value();
}

Value seekKey(table::WorkArea& wa, const Value& article) {
  if (!article.isString()) return article;
  const int width = static_cast<int>(wa.fieldDef(1).len);
  return Value(rt::padr(rt::rtrim(article.asString()), static_cast<size_t>(width)));
}

bool same(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return rt::rtrim(a.asString()) == rt::rtrim(b.asString());
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return false;
}

bool seekProduct(table::WorkArea& wa, const Value& article) { return wa.seek(seekKey(wa, article), false) && !wa.eof(); }

bool rowOf(table::WorkArea& wa, const Value& product) { return !wa.eof() && same(wa.fieldGet(1), product); }

bool Path::enter(const Value& article) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!same(items_[i], article)) continue;
    if (cycle_.empty()) {
      cycle_.assign(items_.begin() + static_cast<std::ptrdiff_t>(i), items_.end());
      cycle_.push_back(article);
    }
    return false;
  }
  items_.push_back(article);
  return true;
}

void say(const std::string& text) { rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

void sayCycle(const std::vector<Value>& cycle) { say(cycleText(cycle)); }

}  // namespace walk

namespace {

// Rows a valuation pass could not lock.
int gRefused = 0;

// A record lock tried a few times without the error box: a row a peer holds is left as it was
// and counted, the run goes on.
bool lockRow(table::WorkArea& wa) {
  return util::waitForLock([&] { return wa.rlock(); }, {80, 20, false, Value()});
}

// The cycle below `product` in the open order-1 area, walking from its rows; the record pointer
// comes back where it was.
bool findCycle(table::WorkArea& wa, const Value& product, walk::Path& path) {
  if (!path.enter(product)) return true;
  const uint32_t here = wa.recNo();
  bool found = false;
  if (walk::seekProduct(wa, product)) {
    for (; !found && walk::rowOf(wa, product); wa.skip(1)) {
      const uint32_t row = wa.recNo();
      found = findCycle(wa, wa.fieldGet(2), path);
      wa.goTo(row);
    }
  }
  path.leave();
  wa.goTo(here);
  return found;
}

double settlementPrice(const Value& article) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(13), Value(false)).numberOr(0);
}

// The private nErtek of the caller, when it has one.
void addToErtek(double v) {
  Value now;
  if (!rt::findVar("nErtek", now)) return;
  rt::assignVar("nErtek", Value::number(rt::money::add(now.numberOr(0), v), 2));
}

void storeAt(Value& list, Value& count, uint32_t record) {
  const int64_t n = static_cast<int64_t>(count.numberOr(0)) + 1;
  count = Value::number(static_cast<double>(n));
  if (!list.isArray()) list = Value::array(std::vector<Value>(static_cast<size_t>(n)));
  rt::Array& a = *list.asArray();
  // The caller's size is a guess: a tree with more rows makes the list longer.
  if (static_cast<int64_t>(a.size()) < n) a.items.resize(static_cast<size_t>(n));
  a.at(n) = Value::number(record);
}

void writeValue(table::WorkArea& wa, double value) {
  if (!lockRow(wa)) {
    ++gRefused;
    return;
  }
  wa.fieldPut(5, Value::number(value, 2));
  wa.commit();
  wa.dbrunlock(wa.recNo());
}

// BEEPGYUJT's walk from the current row; the value of the product's rows when valuing.
double collect(table::WorkArea& wa, Value& list, Value& count, const Value& product, bool leavesOnly, bool valuing) {
  double level = 0;
  while (walk::rowOf(wa, product)) {
    storeAt(list, count, wa.recNo());
    const uint32_t row = wa.recNo();
    const Value component = wa.fieldGet(2);
    const double qty = wa.fieldGet(3).numberOr(0);
    if (walk::seekProduct(wa, component)) {
      if (leavesOnly) count = Value::number(count.numberOr(0) - 1);
      const double below = collect(wa, list, count, component, leavesOnly, valuing);
      wa.goTo(row);
      if (valuing) {
        const double v = qty * below;
        writeValue(wa, v);
        level += v;
        addToErtek(v);
      }
    } else {
      wa.goTo(row);
      if (valuing) {
        const double v = qty * settlementPrice(component);
        writeValue(wa, v);
        level += v;
        addToErtek(v);
      }
    }
    wa.skip(1);
  }
  return level;
}

bool nemkorWalk(table::WorkArea& wa, const Value& a, const Value& b, walk::Path& path) {
  if (!path.enter(a)) return false;
  bool answer = true;
  const uint32_t here = wa.recNo();
  if (walk::seekProduct(wa, a)) {
    for (; answer && walk::rowOf(wa, a); wa.skip(1)) {
      const Value component = wa.fieldGet(2);
      if (walk::same(component, b)) {
        answer = false;
        break;
      }
      const uint32_t row = wa.recNo();
      answer = nemkorWalk(wa, component, b, path);
      wa.goTo(row);
    }
  }
  path.leave();
  wa.goTo(here);
  return answer;
}

}  // namespace

Value GYUJT(const Value& table, const Value& order, const Value& key, const Value& withDeleted, const Value& mode) {
  VAB_PROC("GYUJT");
  const bool all = withDeleted.logicalOr(false);
  const std::string m = rt::upper(mode.stringOr(""));
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = !all;
  std::vector<Value> rows;
  Value save;
  if (DBSET(table, save, order.isNil() ? Value(1) : order)) {
    table::WorkArea& wa = *table::workAreas().currentArea();
    int n = 0;
    if (TableDesc::isDescriptor(table)) {
      const Value& titles = TableDesc(table).array().at(2);
      if (titles.isArray()) n = static_cast<int>(titles.asArray()->size());
    }
    if (n == 0) n = wa.fieldCount();
    n = std::min(n, wa.fieldCount());
    const auto matches = [&] {
      if (wa.eof()) return false;
      const Value k = wa.keyValue();
      if (k.isNumeric()) return key.isNumeric() && k.asNumber() == key.asNumber();
      if (!key.isString() || !k.isString()) return false;
      return k.asString().compare(0, key.asString().size(), key.asString()) == 0;
    };
    wa.seek(key, false);
    while (matches()) {
      std::vector<Value> row;
      for (int f = 1; f <= n; ++f) row.push_back(wa.fieldGet(f));
      wa.skip(1);
      if (m.empty()) {
        rows.push_back(Value::array(std::move(row)));
      } else if (m == "FIRST") {
        rows.push_back(Value::array(std::move(row)));
        break;
      } else if (m == "LAST") {
        if (!matches()) {
          rows.push_back(Value::array(std::move(row)));
          break;
        }
      }
    }
    DBREST(save);
  }
  hide = was;
  return Value::array(std::move(rows));
}

namespace {
// Has the article a row in the order (1 as a product, 2 as a component)? The key is padded to
// the field's width, so that the has-a-bill tests never take "1000" for "100".
bool anyRow(int order, const Value& article) {
  const Value d = walk::descriptor();
  if (d.isNil()) return false;
  Value key = article;
  Value save;
  if (!DBSET(d, save, Value(order))) return false;
  table::WorkArea& wa = *table::workAreas().currentArea();
  if (key.isString()) key = Value(rt::padr(rt::rtrim(key.asString()), static_cast<size_t>(wa.fieldDef(order == 2 ? 2 : 1).len)));
  DBREST(save);
  const Value rows = GYUJT(d, Value(order), key, Value(false), Value("FIRST"));
  return rows.isArray() && rows.asArray()->size() > 0;
}
}  // namespace

bool VANBEE(const Value& article) {
  VAB_PROC("VANBEE");
  return anyRow(1, article);
}

bool KESZT(const Value& article) {
  VAB_PROC("KESZT");
  return !anyRow(2, article);
}

bool NEMKOR(const Value& swap, const Value& product, const Value& component) {
  VAB_PROC("NEMKOR");
  const bool s = swap.logicalOr(false);
  const Value a = s ? component : product;
  const Value b = s ? product : component;
  if (walk::same(a, b)) return false;
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return false;
  table::WorkArea& wa = *table::workAreas().currentArea();
  walk::Path path;
  bool answer = nemkorWalk(wa, a, b, path);
  DBREST(save);
  if (path.broken()) {
    walk::sayCycle(path.cycle());
    answer = false;
  }
  return answer;
}

bool BEEPGYUJT(Value& list, Value& count, const Value& product, const Value& leavesOnly, Value* value) {
  VAB_PROC("BEEPGYUJT");
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return false;
  const std::vector<Value> cycle = cycleBelow(product);
  if (!cycle.empty()) {
    walk::sayCycle(cycle);
    // Past the product's rows, as a finished walk leaves it.
    while (walk::rowOf(*wa, product)) wa->skip(1);
    return false;
  }
  const bool valuing = value != nullptr && wa->fieldCount() > 4;
  const double v = collect(*wa, list, count, product, !rt::isEmpty(leavesOnly), valuing);
  if (valuing) *value = Value::number(v, 2);
  return true;
}

int beepgyujtRefused() { return gRefused; }
void beepgyujtResetRefused() { gRefused = 0; }

std::vector<Value> cycleBelow(const Value& product) {
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return {};
  table::WorkArea& wa = *table::workAreas().currentArea();
  walk::Path path;
  findCycle(wa, product, path);
  DBREST(save);
  return path.cycle();
}

std::string cycleText(const std::vector<Value>& path) {
  std::string chain;
  for (const Value& a : path) chain += (chain.empty() ? "" : " -> ") + CIKK_TO_C(a);
  return byLanguage({"Körkörös beépülés a beépülési jegyzékben !|", "Zirkuläre Stückliste !|", "Circular bill of materials !|"}) +
         chain;
}

std::string CIKK_TO_C(const Value& article) {
  if (article.isString()) return std::string(rt::alltrim(article.asString()));
  if (article.isNumeric()) return std::string(rt::alltrim(rt::str(article.asNumber(), 10, 0)));
  return std::string(rt::alltrim(DATATOSTR(article)));
}

bool PROCHIV(const Value& name) {
  VAB_PROC("PROCHIV");
  // 0 VOLTPROC, 1 this routine, 2 the one that asks: its callers from 3 on.
  return VOLTPROC(Value(name.stringOr("")), Value(3));
}

bool TTOLT(const Value& product) {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (wa) wa->fieldPut(1, product);
  return true;
}

VAB_REGISTER(stock_bom_rows) {
  rt::registerFunction("GYUJT", [](Args a) { return GYUJT(a[1], a[2], a[3], a[4], a[5]); }, 3, 5);
  rt::registerFunction("VANBEE", [](Args a) { return Value(VANBEE(a[1])); }, 1, 1);
  rt::registerFunction("KESZT", [](Args a) { return Value(KESZT(a[1])); }, 1, 1);
  rt::registerFunction("NEMKOR", [](Args a) { return Value(NEMKOR(a[1], a[2], a[3])); }, 3, 3);
  rt::registerFunction(
      "BEEPGYUJT",
      [](Args a) {
        Value list = a[1], count = a[2];
        if (a.count() >= 5) {
          Value v = a[5];
          BEEPGYUJT(list, count, a[3], a[4], &v);
          a.ref(5) = v;
        } else {
          BEEPGYUJT(list, count, a[3], a[4]);
        }
        if (a.count() >= 2) a.ref(2) = count;
        if (a.count() >= 1) a.ref(1) = list;
        return Value();
      },
      3, 5);
  rt::registerFunction("CIKK_TO_C", [](Args a) { return Value(CIKK_TO_C(a[1])); }, 1, 1);
  rt::registerFunction("PROCHIV", [](Args a) { return Value(PROCHIV(a[1])); }, 1, 1);
  rt::registerFunction("TTOLT", [](Args a) { return Value(TTOLT(a[1])); }, 1, 1);
}

}  // namespace vab::stock::bom
