// Running identifiers: counters that number records, kept in KULCSOK when the installation has
// it, else in ALLOMANY; without either, the last key of the caller's table plus one.
#include <cmath>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "db/counters/counter_rows.h"
#include "db/counters/counters.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ci = counters_internal;

namespace {

struct Choice {
  std::mutex m;
  bool decided = false;
  bool kulcsok = false;
  bool allomany = false;
};
Choice& choice() {
  static Choice c;
  return c;
}

bool tableServes(const char* file, const char* var) {
  Value v;
  return VANDBFILE(file) && rt::findVar(var, v);
}

std::string paddedName(const Value& name) {
  std::string n = rt::upper(name.stringOr(""));
  return n.size() < 8 ? rt::padr(n, 8) : n;
}

// The counter row of `name` (8 characters) in the counter table `d`, open in `wa` (area
// `area`), with the table's year and counter fields `yf` and `cf`: the row of the date's year
// when a date is given and the table keeps years, else the yearless row. Sets the order the
// key is sought in.
ci::CounterRow counterRow(table::WorkArea& wa, int area, std::string name, const Value& d, const Value& yf,
                          const Value& cf, const Value& date) {
  ci::CounterRow row;
  row.area = area;
  row.name = std::move(name);
  row.nameField = 1;
  row.yearField = static_cast<int>(yf.numberOr(0));
  row.counterField = static_cast<int>(cf.numberOr(2));
  row.key = row.name;
  if (!rt::isEmpty(date) && date.isDate() && d.asArray()->size() == 5) {
    wa.setOrder(2);
    row.year = date.asDate().year();
    row.key += rt::str(*row.year, 4);
  } else {
    row.yearField = 0;
    // The yearless row by its empty year, so that no per-year row of the name answers.
    if (d.asArray()->size() == 5 && wa.orderCount() >= 2) {
      wa.setOrder(2);
      row.key += rt::str(0, 4);
    }
  }
  return row;
}

// Deleted records count for the last key: shown for the moment.
struct ShowDeleted {
  rt::Settings& s = rt::currentTask().settings;
  bool saved = s.deleted;
  ShowDeleted() { s.deleted = false; }
  ~ShowDeleted() { s.deleted = saved; }
};

std::string keyText(const Value& v) {
  if (rt::functionExists("DATATOSTR")) return rt::callFunction("DATATOSTR", {v}).stringOr("");
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return rt::strDefault(v.asNumeric());
  return {};
}

// The fallback without a counter table: the last key of the current table plus one. A take is
// made under the table's creation lock and remembered beside the table, so a second workstation
// that takes before the first has appended its record gets the next number, not the same one.
double lastKeyPlusOne(bool take) {
  auto* wa = table::workAreas().currentArea();
  if (!wa) return 1;
  auto lastKey = [&]() -> double {
    ShowDeleted shown;
    const uint32_t rec = wa->recNo();
    const int order = wa->order();
    double key = 0;
    if (wa->lastRec() > 0) {
      if (wa->orderCount() >= 1) wa->setOrder(1);
      wa->goBottom();
      if (!wa->eof()) key = wa->fieldGet(1).numberOr(0);
    }
    wa->setOrder(order);
    if (rec != 0) wa->goTo(rec);
    return key;
  };
  if (!take) return lastKey() + 1;
  ci::CreationLock guard(wa->file());
  if (!ci::takeCreationLock(guard, wa->number())) return 0;
  std::string reserved = wa->file().path() + ".AZN";
  std::string text;
  double last = lastKey();
  if (rt::readFile(reserved, text)) last = std::max(last, rt::val(text).value);
  double next = last + 1;
  rt::writeFileAtomic(reserved, rt::str(next, 10));
  return next;
}

}  // namespace

Value VANALLOMANY(Value* yearField, Value* counterField, Value* alreadyOpen) {
  auto& c = choice();
  bool kulcsok, allomany;
  {
    std::unique_lock lk(c.m);
    if (!c.decided) {
      lk.unlock();
      bool k = tableServes("KULCSOK", "kulcsok");
      bool a = tableServes("ALLOMANY", "allomany");
      lk.lock();
      if (!c.decided) {
        c.kulcsok = k;
        c.allomany = a;
        c.decided = true;
      }
    }
    kulcsok = c.kulcsok;
    allomany = c.allomany;
  }
  Value d;
  if (kulcsok && rt::findVar("kulcsok", d) && TableDesc::isDescriptor(d)) {
    if (yearField) *yearField = Value(2);
    if (counterField) *counterField = Value(3);
  } else if (allomany && rt::findVar("allomany", d) && TableDesc::isDescriptor(d)) {
    if (yearField) *yearField = Value(3);
    if (counterField) *counterField = Value(2);
  } else {
    return {};
  }
  if (alreadyOpen) *alreadyOpen = Value(table::workAreas().areaOf(TableDesc(d).alias()) != 0);
  return d;
}

double AZONGEN2(const Value& name, const Value& peek, const Value& date) {
  VAB_PROC("AZONGEN2");
  Value yf, cf, open;
  Value d = VANALLOMANY(&yf, &cf, &open);
  const bool take = peek.isNil();
  if (d.isNil()) return lastKeyPlusOne(take);

  ci::AreaSave save;
  double id = 1;
  if (ci::selectSaving(d, 1, save)) {
    auto& areas = table::workAreas();
    table::WorkArea* wa = areas.area(save.area);
    ci::CounterRow row = counterRow(*wa, save.area, paddedName(name), d, yf, cf, date);
    if (take) {
      auto next = ci::advanceCounter(row, 1, 0);
      id = next ? *next : 0;
    } else {
      areas.select(save.area);
      id = wa->seek(Value(row.key), false) ? wa->fieldGet(row.counterField).numberOr(0) + 1 : 1;
    }
  }
  ci::restoreArea(save);
  if (!open.logicalOr(false)) DB_IO(d, DBIO_CLOSE);
  return id;
}

void KULCSTOLT2(const Value& aDBase, const Value& date, const Value& digits) {
  VAB_PROC("KULCSTOLT2");
  TableDesc t(aDBase);
  std::string name = rt::upper(t.file());
  name = rt::padr(name.substr(0, 8), 8);
  ci::AreaSave save;
  if (!ci::selectSaving(aDBase, t.indexCount() > 0 ? 1 : 0, save)) {
    ci::restoreArea(save);
    return;
  }
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(save.area);
  std::optional<double> last;
  {
    ShowDeleted shown;
    wa->goBottom();
    if (DB_IO(Value(save.area), DBIO_FLOCK)) {
      if (wa->lastRec() == 0 || wa->eof()) {
        last = 0;
      } else {
        std::string text = keyText(t.indexCount() > 0 ? wa->keyValue() : wa->fieldGet(1));
        if (digits.isNumeric()) text = std::string(rt::right(text, digits.asInt()));
        last = rt::val(text).value;
      }
    }
  }
  Value yf, cf, open;
  Value d = VANALLOMANY(&yf, &cf, &open);
  if (!d.isNil() && last) {
    ci::AreaSave cs;
    if (ci::selectSaving(d, 1, cs)) {
      table::WorkArea* ca = areas.area(cs.area);
      ci::CounterRow row = counterRow(*ca, cs.area, name, d, yf, cf, date);
      // The row is written when missing or when it differs from the last key.
      areas.select(cs.area);
      bool found = ca->seek(Value(row.key), false);
      if (!found || ca->fieldGet(row.counterField).numberOr(0) != *last) ci::setCounter(row, *last);
    }
    ci::restoreArea(cs);
    if (!open.logicalOr(false)) DB_IO(d, DBIO_CLOSE);
  }
  DB_IO(Value(save.area), DBIO_COMMIT);
  DB_IO(Value(save.area), DBIO_UNLOCK);
  ci::restoreArea(save);
}

void KULCSTOLT(const Value& aTable, const Value& fieldV, const Value& dateField) {
  VAB_PROC("KULCSTOLT");
  if (!rt::publics::get("lKulcsDbf").logicalOr(false) || !TableDesc::isDescriptor(aTable)) return;
  Value allomany;
  if (!rt::findVar("allomany", allomany) || !TableDesc::isDescriptor(allomany)) return;
  const TableDesc t(aTable);
  const std::string name = rt::padr(rt::upper(t.file()).substr(0, 8), 8);
  auto& areas = table::workAreas();
  const bool counterOpen = areas.areaOf(TableDesc(allomany).alias()) != 0;
  const bool tableOpen = areas.areaOf(t.alias()) != 0;
  ci::AreaSave cs;
  if (!ci::selectSaving(allomany, 1, cs)) {
    ci::restoreArea(cs);
    return;
  }
  table::WorkArea* ca = areas.area(cs.area);
  std::optional<ci::CreationLock> guard;
  bool missing = !ca->seek(Value(name), false);
  if (missing) {
    // Looked for again under the creation lock, so two stations never add the row twice.
    guard.emplace(ca->file());
    missing = ci::takeCreationLock(*guard, cs.area) && !ca->seek(Value(name), false);
  }
  if (missing) {
    double serial = 0;
    Value year = Value(rt::clock::today().year());
    ci::AreaSave ts;
    if (ci::selectSaving(aTable, t.indexCount() > 0 ? 1 : 0, ts)) {
      table::WorkArea* wa = areas.area(ts.area);
      wa->goBottom();
      if (!wa->eof()) {
        // The whole serial: a serial of more than five digits keeps its leading digits.
        const Value v = wa->fieldGet(static_cast<int>(fieldV.numberOr(1)));
        serial = v.isNumeric() ? std::trunc(v.asNumber()) : rt::val(rt::alltrim(v.stringOr(""))).value;
        if (!dateField.isNil()) {
          const Value d = wa->fieldGet(static_cast<int>(dateField.numberOr(0)));
          year = Value(d.isDate() && !d.asDate().empty() ? d.asDate().year() : 0);
        }
      }
    }
    ci::restoreArea(ts);
    if (!tableOpen && areas.areaOf(t.alias()) != 0) DB_IO(aTable, DBIO_CLOSE);
    areas.select(cs.area);
    if (DB_IO(Value(cs.area), DBIO_APPEND)) {
      ca->fieldPut(1, Value(name));
      ca->fieldPut(2, Value::number(serial));
      if (!dateField.isNil()) ca->fieldPut(3, year);
      DB_IO(Value(cs.area), DBIO_COMMIT);
      DB_IO(Value(cs.area), DBIO_UNLOCK);
    }
  }
  guard.reset();
  ci::restoreArea(cs);
  if (!counterOpen) DB_IO(allomany, DBIO_CLOSE);
}

namespace counters_detail {
void resetForTests() {
  std::lock_guard lk(choice().m);
  choice().decided = false;
  choice().kulcsok = choice().allomany = false;
}
}  // namespace counters_detail

VAB_REGISTER(db_identifiers) {
  using rt::Args;
  rt::registerFunction("VANALLOMANY", [](Args a) {
    Value y = a[1], c = a[2], o = a[3];
    Value r = VANALLOMANY(&y, &c, &o);
    if (a.count() >= 1) a.ref(1) = y;
    if (a.count() >= 2) a.ref(2) = c;
    if (a.count() >= 3) a.ref(3) = o;
    return r;
  }, 0, 3);
  rt::registerFunction("AZONGEN2", [](Args a) { return Value::number(AZONGEN2(a[1], a[2], a[3])); }, 1, 3);
  rt::registerFunction("KULCSTOLT2", [](Args a) { KULCSTOLT2(a[1], a[2], a[3]); return Value(); }, 1, 3);
  rt::registerFunction("KULCSTOLT", [](Args a) { KULCSTOLT(a[1], a[2], a[3]); return Value(); }, 2, 3);
}

}  // namespace vab
