#include "sales/order_intake/completion.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;

namespace {

using Visit = TableVisit;

// Deleted records seen while a scope lives.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
};

Value keyOf(table::WorkArea& w, int field, const Value& v) {
  if (!v.isString()) return v;
  return Value(rt::padr(v.asString(), static_cast<size_t>(w.fieldDef(field).len)));
}

bool sameKey(const Value& stored, const Value& key) {
  if (stored.isNumeric() && key.isNumeric()) return stored.asNumber() == key.asNumber();
  return stored.isString() && key.isString() && rt::rtrim(stored.asString()) == rt::rtrim(key.asString());
}

Value aGetAt(size_t n) {
  const Value a = util::varValue("aGet");
  return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value();
}

// The table's append lock, tried as the access layer tries a lock.
bool holdHeader(table::WorkArea& w) {
  return util::waitForLock([&] { return w.lockHeader(); }, {1000, 100, false, Value(w.number()), DBIO_APPEND});
}

}  // namespace

int RTETKESZ(const Value& number) {
  Visit v("rendtet", 1);
  table::WorkArea* w = v.w();
  if (!w || !w->seek(keyOf(*w, 1, number), false)) return 0;
  int state = 2;
  bool delivered = false;
  for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1)) {
    const double ordered = w->fieldGet(4).numberOr(0);
    if (w->deleted() || rt::money::compare(ordered, 0) <= 0) continue;
    const double done = w->fieldGet(7).numberOr(0);
    delivered = delivered || rt::money::compare(done, 0) > 0;
    if (rt::money::compare(rt::money::sub(ordered, done), 0.01) > 0) state = 1;
  }
  if (state < 2) state = delivered ? 1 : 0;
  return state;
}

int RENDKESZELL(const Value& number) {
  table::WorkAreas& areas = table::workAreas();
  const int previous = areas.current();
  table::WorkArea* cur = areas.currentArea();
  Value save;
  bool saved = false;
  if (!cur || !rt::upper(cur->alias()).starts_with("RENDFEJ")) {
    saved = DBSET(rt::publics::get("rendfej"), save, Value(1));
    if (!saved) return 0;
  }
  table::WorkArea* w = areas.currentArea();
  const int head = areas.current();
  int order = -1;
  if (w->order() != 1) {
    order = w->order();
    w->setOrder(1);
  }
  int state = 0;
  bool on = !w->eof() && sameKey(w->fieldGet(2), number);
  if (!on) on = w->seek(keyOf(*w, 2, number), false);
  if (on && w->fieldGet(14).numberOr(0) < 2) {
    state = RTETKESZ(number);
    areas.select(head);
    if (state > w->fieldGet(14).numberOr(0) && DB_IO(Value(head), DBIO_RLOCK)) {
      w->fieldPut(14, Value(state));
      // Held a moment longer, as the stations reading the state expect.
      util::pauseWindow(100);
      DB_IO(Value(head), DBIO_COMMIT);
      DB_IO(Value(head), DBIO_UNLOCK);
    }
  }
  areas.select(head);
  if (order >= 0) w->setOrder(order);
  if (saved) DBREST(save);
  areas.select(previous);
  return state;
}

void BUKULDHETOGEN(int fieldPos) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || fieldPos < 1 || fieldPos > w->fieldCount()) return;
  SeeDeleted see;
  const uint32_t back = w->recNo();
  const Value number = w->fieldGet(1);
  const Value area(w->number());
  const int dec = w->fieldDef(fieldPos).dec;
  std::vector<uint32_t> recs;
  for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1)) recs.push_back(w->recNo());
  for (const uint32_t rec : recs) {
    w->goTo(rec);
    const double sendable = rt::money::sub(w->fieldGet(4).numberOr(0), w->fieldGet(7).numberOr(0));
    if (!DB_IO(area, DBIO_RLOCK)) continue;
    w->fieldPut(fieldPos, Value::number(sendable, dec));
    DB_IO(area, DBIO_COMMIT);
    DB_IO(area, DBIO_UNLOCK);
  }
  w->goTo(back);
}

void BSFOROGUPDATE(const Value& number, const Value& article, const Value& quantity) {
  describeEventTables();
  if (!VANDBFILE("bforog")) return;
  std::vector<std::pair<Value, double>> adds;
  if (rt::isEmpty(number)) {
    adds.push_back({article, quantity.numberOr(0)});
  } else {
    Visit v("rendtet", 1);
    table::WorkArea* w = v.w();
    if (w && w->seek(keyOf(*w, 1, number), false))
      for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1))
        if (!w->deleted()) adds.push_back({w->fieldGet(3), w->fieldGet(4).numberOr(0)});
  }
  if (adds.empty()) return;
  const Value desc = rt::publics::get("bforog");
  Visit v("bforog", 1);
  table::WorkArea* w = v.w();
  if (!w) return;
  for (const auto& [code, qty] : adds) {
    if (!code.isString() || !w->seek(keyOf(*w, 1, code), false)) continue;
    if (!DB_IO(desc, DBIO_RLOCK)) continue;
    w->fieldPut(2, Value::number(rt::money::add(w->fieldGet(2).numberOr(0), qty), w->fieldDef(2).dec));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }
}

void ESEMBOV() {
  describeEventTables();
  if (!VANDBFILE("esemeny")) return;
  const Value offer = aGetAt(2), customer = aGetAt(6);
  const std::string number = offer.isNumeric() ? std::to_string(static_cast<long long>(offer.asNumber()))
                                               : std::string(rt::alltrim(offer.stringOr("")));
  const std::string key = rt::padl(number, 10);
  const Value desc = rt::publics::get("esemeny");
  Visit v("esemeny", 2);
  table::WorkArea* w = v.w();
  if (!w) return;
  bool fresh = true;
  if (w->seek(customer, false))
    for (; !w->eof() && sameKey(w->fieldGet(2), customer); w->skip(1))
      if (w->fieldGet(5).stringOr("").starts_with(key)) {
        fresh = false;
        break;
      }
  bool header = false;
  if (fresh) {
    // The number is read and the event appended under the table's append lock, so that two
    // stations saving offers at once never take one number.
    w->setOrder(1);
    if (!holdHeader(*w)) return;
    header = true;
    double last = 0;
    {
      SeeDeleted see;
      w->goBottom();
      if (!w->eof()) last = w->fieldGet(1).numberOr(0);
    }
    if (!DB_IO(desc, DBIO_APPEND)) {
      w->unlockHeader();
      return;
    }
    w->fieldPut(1, Value::number(last + 1, 0));
    w->fieldPut(2, customer);
  } else if (!DB_IO(desc, DBIO_RLOCK)) {
    return;
  }
  const rt::Date today = rt::clock::today();
  w->fieldPut(3, Value(today));
  w->fieldPut(4, Value(1));
  w->fieldPut(5, Value(key + " ajánlat"));
  w->fieldPut(7, Value(today + 5));
  w->fieldPut(8, rt::publics::get("nRogz").isNumeric() ? rt::publics::get("nRogz") : Value(0));
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  if (header) w->unlockHeader();
}

// ---- the tables of the contact component ----

namespace {

Value eventDescriptor() {
  IndexSpec byNumber{"ESEM_SZ", "ESSZAM", Value("Eseményszám"), false, {}, {}};
  IndexSpec byPartner{"ESEM_P", "ESPARTKOD", Value("Partnerkód"), false, {}, {}};
  const Value titles = Value::array({Value("Eseményszám"), Value("Partnerkód"), Value("Dátum"), Value("Esemény fajta"),
                                     Value("Esemény leírás"), Value("Kapcsolattartó"), Value("Követés dátuma"),
                                     Value("Rögzítő")});
  return makeDescriptor(TableHead{"ESEMENY", "Kapcsolatfelvételek", false, {}}, titles, titles, {byNumber, byPartner});
}

Value turnoverDescriptor() {
  IndexSpec byArticle{"BFOROG", "BFCIKK", Value("Cikkszám"), false, {}, {}};
  const Value titles = Value::array({Value("Cikkszám"), Value("Rendelt mennyiség")});
  return makeDescriptor(TableHead{"BFOROG", "Cikkforgalom", false, {}}, titles, titles, {byArticle});
}

bool create(const char* file, const std::vector<table::FieldDef>& fields) {
  const std::string path = (std::filesystem::path(rt::taskDataDir()) / (std::string(file) + ".DBF")).string();
  if (!FILEPATH(std::string(file) + ".DBF").empty()) return true;
  table::createTable(path, fields);
  return std::filesystem::exists(path);
}

}  // namespace

void describeEventTables() {
  if (!TableDesc::isDescriptor(rt::publics::get("esemeny"))) rt::publics::set("esemeny", eventDescriptor());
  if (!TableDesc::isDescriptor(rt::publics::get("bforog"))) rt::publics::set("bforog", turnoverDescriptor());
}

bool createEventTable() {
  describeEventTables();
  return create("ESEMENY", {{"ESSZAM", 'N', 8, 0},
                            {"ESPARTKOD", 'N', 7, 0},
                            {"ESDATUM", 'D', 8, 0},
                            {"ESTIPUS", 'N', 2, 0},
                            {"ESSZOVEG", 'C', 60, 0},
                            {"ESSZEMELY", 'C', 30, 0},
                            {"ESKOVDAT", 'D', 8, 0},
                            {"ESROGZ", 'N', 4, 0}});
}

bool createTurnoverTable() {
  describeEventTables();
  return create("BFOROG", {{"BFCIKK", 'C', 14, 0}, {"BFMENNY", 'N', 14, 2}});
}

VAB_REGISTER(sales_order_completion) {
  using rt::Args;
  rt::registerFunction("RTETKESZ", [](Args a) { return Value(RTETKESZ(a[1])); }, 1, 1);
  rt::registerFunction("RENDKESZELL", [](Args a) { return Value(RENDKESZELL(a[1])); }, 1, 1);
  rt::registerFunction("BUKULDHETOGEN", [](Args a) {
    BUKULDHETOGEN(static_cast<int>(a[1].numberOr(0)));
    return Value();
  }, 1, 1);
  rt::registerFunction("BSFOROGUPDATE", [](Args a) {
    BSFOROGUPDATE(a[1], a[2], a[3]);
    return Value();
  }, 1, 3);
  rt::registerFunction("ESEMBOV", [](Args) {
    ESEMBOV();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales::order_intake
