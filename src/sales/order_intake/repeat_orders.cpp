#include "sales/order_intake/repeat_orders.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;

namespace {

std::function<void(int)>& writeHook() {
  static std::function<void(int)> h;
  return h;
}

// The last deadline a model order may carry, and the first order date the frame check runs for.
const rt::Date kModelsUntil = rt::Date::fromYmd(2015, 1, 10);
const rt::Date kFramesFrom = rt::Date::fromYmd(2015, 12, 1);

Value aGetAt(size_t n) {
  const Value a = util::varValue("aGet");
  return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value();
}

using vab::say;
using vab::askYes;

bool sameKey(const Value& stored, const Value& key) {
  if (stored.isNumeric() && key.isNumeric()) return stored.asNumber() == key.asNumber();
  return stored.isString() && key.isString() && rt::rtrim(stored.asString()) == rt::rtrim(key.asString());
}

Value keyOf(table::WorkArea& w, int field, const Value& v) {
  if (!v.isString()) return v;
  return Value(rt::padr(v.asString(), static_cast<size_t>(w.fieldDef(field).len)));
}

Value emptyToNil(const Value& v) { return rt::isEmpty(v) ? Value() : v; }

// A visit to a table; everything is put back when it ends, the order set here too.
struct Visit {
  Value save, area;
  bool ok = false;
  int order = -1;
  Visit(const char* desc, int o) { ok = DBSET(rt::publics::get(desc), save, Value(o), &area); }
  ~Visit() {
    if (!ok) return;
    table::workAreas().select(static_cast<int>(area.numberOr(0)));
    if (order >= 0) table::workAreas().currentArea()->setOrder(order);
    DBREST(save);
  }
  table::WorkArea* w() const { return ok ? table::workAreas().currentArea() : nullptr; }
};

// The headers of one deadline, in the order of the deadlines when the table has it, else in
// record order; `fn` false stops the walk.
void headersOfDeadline(const rt::Date& day, const std::function<bool(table::WorkArea&)>& fn) {
  Visit v("rendfej", 1);
  table::WorkArea* w = v.w();
  if (!w) return;
  if (w->orderCount() >= 3) {
    v.order = w->order();
    w->setOrder(3);
    const bool text = rt::upper(w->orderKey(3)).find("DTOS") != std::string::npos;
    if (!w->seek(text ? Value(day.dtos()) : Value(day), false)) return;
    for (; !w->eof() && w->fieldGet(8).isDate() && w->fieldGet(8).asDate() == day; w->skip(1))
      if (!fn(*w)) return;
    return;
  }
  for (w->goTop(); !w->eof(); w->skip(1))
    if (w->fieldGet(8).isDate() && w->fieldGet(8).asDate() == day && !fn(*w)) return;
}

// The model orders (their numbers) whose deadline falls on the weekday, in deadline order.
std::vector<Value> modelsOf(int weekday) {
  std::vector<std::pair<rt::Date, Value>> found;
  Visit v("rendfej", 1);
  table::WorkArea* w = v.w();
  if (!w) return {};
  const bool ordered = w->orderCount() >= 3;
  if (ordered) {
    v.order = w->order();
    w->setOrder(3);
  }
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const Value d = w->fieldGet(8);
    const rt::Date day = d.isDate() ? d.asDate() : rt::Date();
    if (day > kModelsUntil) {
      if (ordered) break;
      continue;
    }
    if (!w->deleted() && !day.empty() && day.dow() == weekday) found.push_back({day, w->fieldGet(2)});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Value> out;
  for (auto& [d, n] : found) out.push_back(n);
  return out;
}

// The live items of an order, fields 1 to `count` each, in the item table's order.
std::vector<Value> liveItems(const Value& number, int count) {
  std::vector<Value> out;
  Visit v("rendtet", 1);
  table::WorkArea* w = v.w();
  if (!w || !w->seek(keyOf(*w, 1, number), false)) return out;
  for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1)) {
    if (w->deleted()) continue;
    std::vector<Value> f;
    for (int k = 1; k <= std::min(count, w->fieldCount()); ++k) f.push_back(w->fieldGet(k));
    out.push_back(Value::array(std::move(f)));
  }
  return out;
}

// Items from `from` (1-based) of `items` appended to the order, each numbered by its place.
bool appendItems(const Value& number, const Value& items, int from, bool emptiesToo) {
  const Value desc = rt::publics::get("rendtet");
  Visit v("rendtet", 1);
  table::WorkArea* w = v.w();
  if (!w) return false;
  const auto& list = items.asArray()->items;
  for (int i = from; i <= static_cast<int>(list.size()); ++i) {
    if (writeHook()) writeHook()(i);
    if (!DB_IO(desc, DBIO_APPEND)) return false;
    w->fieldPut(1, number);
    w->fieldPut(2, Value(i));
    const auto& f = list[static_cast<size_t>(i - 1)].asArray()->items;
    for (int k = 3; k <= 6 && k <= static_cast<int>(f.size()); ++k) {
      const Value& x = f[static_cast<size_t>(k - 1)];
      if (emptiesToo || !rt::isEmpty(x)) w->fieldPut(k, x);
    }
    DB_IO(desc, DBIO_UNLOCK);
  }
  DB_IO(desc, DBIO_COMMIT);
  return true;
}

// The items of a repeat already in the order: as many as are there came first.
bool repairRepeat(const docstore::ChangeUnit& cu) {
  int have = 0;
  {
    Visit v("rendtet", 1);
    table::WorkArea* w = v.w();
    if (!w) return false;
    if (w->seek(keyOf(*w, 1, cu.number), false))
      for (; !w->eof() && sameKey(w->fieldGet(1), cu.number); w->skip(1)) have += !w->deleted();
  }
  return appendItems(cu.number, cu.before, have + 1, true);
}

// What a stopped station left of a repeat or a frame copy is finished first.
void finishLeft() {
  docstore::changeUnitsFinish(kRepeatItemsKind);
  docstore::writeUnitsFinish(kFrameCopyKind);
}

}  // namespace

rt::Date frameDeliveryDay(const rt::Date& orderDate) { return orderDate + (orderDate.dow() == 6 ? 3 : 1); }

void FEZORENDISM() {
  const Value customer = aGetAt(6);
  if (rt::isEmpty(customer)) {
    say("A funkció csak a vevőkód kitöltése után alkalmazható !");
    return;
  }
  finishLeft();
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const int head = areas.current();
  const int order = h->order();
  const uint32_t record = h->recNo();
  h->setOrder(2);
  // The new header is the customer's last: the one before it is the previous order.
  Value previous;
  if (h->seek(customer, false, true)) {
    h->skip(-1);
    if (!h->bof() && sameKey(h->fieldGet(6), customer)) previous = h->fieldGet(2);
  }
  h->setOrder(order);
  h->goTo(record);
  if (previous.isNil()) {
    say("A vevőnek nincs még rendelése !");
    return;
  }
  const std::vector<Value> items = liveItems(previous, 6);
  if (!items.empty()) {
    docstore::ChangeUnit cu;
    cu.kind = kRepeatItemsKind;
    cu.headerTable = "rendfej";
    cu.lineTable = "rendtet";
    cu.number = aGetAt(2);
    cu.before = Value::array(items);
    const Value number = cu.number, list = cu.before;
    const auto writes = [&] { return appendItems(number, list, 1, true); };
    if (docstore::changeUnitBegin(cu)) {
      if (!docstore::changeUnitWrite(cu, writes)) docstore::changeUnitsFinish(kRepeatItemsKind);
    } else {
      writes();
    }
  }
  areas.select(head);
  if (table::WorkArea* back = areas.currentArea()) {
    back->setOrder(order);
    back->goTo(record);
  }
}

bool MKERETELL() {
  const Value date = aGetAt(3);
  if (!date.isDate() || date.asDate().empty() || date.asDate() < kFramesFrom) return true;
  finishLeft();
  const rt::Date day = frameDeliveryDay(date.asDate());
  bool made = false;
  headersOfDeadline(day, [&made](table::WorkArea& w) {
    if (!w.deleted() && rt::upper(w.fieldGet(5).stringOr("")).starts_with("KERET")) made = true;
    return !made;
  });
  if (made) return true;
  const std::vector<Value> models = modelsOf(day.dow());
  if (models.empty()) return true;
  const std::string question = std::to_string(models.size()) + " darab keretrendelés rögzítése " + rt::dtoc(day) + " napra indítható ?";
  if (askYes(question)) KRENDGEN(day, Value::array(models));
  return true;
}

void KRENDGEN(const rt::Date& deliveryDay, const Value& models) {
  if (!models.isArray()) return;
  const Value orderDate = aGetAt(3);
  const auto& list = models.asArray()->items;
  Visit v("rendfej", 1);
  if (!v.w()) return;
  rt::callFunction("MOZIZ", {Value("E"), Value("Keretrendelés ismétlése"), Value(), Value(), Value(static_cast<long long>(list.size()))});
  int done = 0;
  for (const Value& model : list) {
    table::WorkArea* w = table::workAreas().area(static_cast<int>(v.area.numberOr(0)));
    table::workAreas().select(w->number());
    if (w->seek(keyOf(*w, 2, model), false)) KRENDMAS(deliveryDay, model, orderDate);
    rt::callFunction("MOZIZ", {Value(++done)});
  }
  table::workAreas().select(static_cast<int>(v.area.numberOr(0)));
  rt::callFunction("MOZIZ", {Value("U")});
}

void KRENDMAS(const rt::Date& deliveryDay, const Value& model, const Value& orderDate) {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return;
  const int head = h->number();
  rt::PrivateScope scope;
  std::vector<Value> fields;
  for (int k = 1; k <= h->fieldCount(); ++k) fields.push_back(h->fieldGet(k));
  Value& aGet = scope.declare("aGet", Value::array(fields));
  auto& a = aGet.asArray()->items;
  if (a.size() >= 14) {
    a[7] = Value(deliveryDay);
    a[13] = Value(0);
    a[2] = orderDate;
  }
  const std::vector<Value> items = liveItems(model, 6);
  table::workAreas().select(head);
  if (items.empty()) return;
  docstore::WriteUnit u;
  u.kind = kFrameCopyKind;
  u.headerTable = "rendfej";
  u.lineTable = "rendtet";
  u.headerNumberField = 2;
  u.numberDate = Value(deliveryDay);
  std::vector<Value> header;
  for (size_t k = 0; k < a.size(); ++k) header.push_back(k == 1 ? Value() : emptyToNil(a[k]));
  u.header = Value::array(std::move(header));
  std::vector<Value> lines;
  for (const Value& it : items) {
    std::vector<Value> l(6);
    const auto& f = it.asArray()->items;
    for (size_t k = 2; k < 6 && k < f.size(); ++k) l[k] = emptyToNil(f[k]);
    lines.push_back(Value::array(std::move(l)));
  }
  u.lines = Value::array(std::move(lines));
  if (docstore::writeUnitWrite(u) == docstore::WriteOutcome::Written) a[1] = u.number;
  table::workAreas().select(head);
}

bool MRDATELL(int nJel) {
  if (!util::logicalIfExists("FEZOFUZ", {}, false) || nJel != 1) return true;
  const Value deadline = aGetAt(8), customer = aGetAt(6);
  if (!deadline.isDate() || deadline.asDate().empty()) return true;
  bool found = false;
  headersOfDeadline(deadline.asDate(), [&](table::WorkArea& w) {
    if (!w.deleted() && sameKey(w.fieldGet(6), customer)) found = true;
    return !found;
  });
  if (!found) return true;
  return askYes("Van már a vevőnek rendelése erre a napra !|Az új rendelés felvitelét folytatja ?");
}

namespace repeat_orders_detail {
void setWriteHook(std::function<void(int)> hook) { writeHook() = std::move(hook); }
}  // namespace repeat_orders_detail

VAB_REGISTER(sales_order_repeats) {
  using rt::Args;
  docstore::registerChangeUnitRepair(kRepeatItemsKind, repairRepeat);
  rt::registerFunction("FEZORENDISM", [](Args) {
    FEZORENDISM();
    return Value();
  }, 0, 0);
  rt::registerFunction("MKERETELL", [](Args) { return Value(MKERETELL()); }, 0, 0);
  rt::registerFunction("KRENDGEN", [](Args a) {
    if (a[1].isDate()) KRENDGEN(a[1].asDate(), a[2]);
    return Value();
  }, 2, 2);
  rt::registerFunction("KRENDMAS", [](Args a) {
    if (a[1].isDate()) KRENDMAS(a[1].asDate(), a[2], a[3]);
    return Value();
  }, 3, 3);
  rt::registerFunction("MRDATELL", [](Args a) { return Value(MRDATELL(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
}

}  // namespace vab::sales::order_intake
