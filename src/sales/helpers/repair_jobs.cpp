#include "sales/helpers/repair_jobs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/counters/counters.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

bool confirmed(const std::string& what) {
  const std::string a =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(what + "|Indítható ?"), Value(), Value("IN")}).stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

// The number in its final form: a number converted once more until it holds still, so that a
// second run of the job finds nothing left to change.
Value converted(const Value& v) {
  Value now = v;
  for (int i = 0; i < 3; ++i) {
    const Value next = AZKIJAV(now);
    if (next.isString() ? next.asString() == now.stringOr("") : next.numberOr(0) == now.numberOr(0)) break;
    now = next;
  }
  return now;
}

// The table's fields converted in every record, deleted ones too.
void convertTable(const char* var, std::vector<int> fields) {
  const Value desc = util::varValue(var);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(true), Value(1))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  for (uint32_t r = 1; a && r <= a->lastRec(); ++r) {
    a->goTo(r);
    for (int f : fields) {
      if (f > a->fieldCount()) continue;
      const Value before = a->fieldGet(f);
      Value after = converted(before);
      if (after.isString()) after = Value(rt::padr(after.asString(), before.stringOr("").size()));
      a->fieldPut(f, after);
    }
  }
  DB_IO(desc, DBIO_CLOSE);
}

}  // namespace

Value AZKIJAV(const Value& xNumber) {
  const bool number = xNumber.isNumeric();
  std::string text = number ? std::string(rt::alltrim(rt::str(xNumber.asNumber(), 10))) : std::string(rt::alltrim(xNumber.stringOr("")));
  if (text.size() == 9) text = text.substr(0, 4) + "0" + text.substr(4);
  else if (text.size() == 8 || text.size() == 7) {
    if (text.starts_with("99")) text = "19" + text;
    else if (text.starts_with("00")) text = "20" + text;
  }
  return number ? Value::number(rt::val(text).value) : Value(text);
}

void Y2KJAV() {
  if (!confirmed("A számlák, beszállítások, pénztárbizonylatok és kiegyenlítések bizonylatszámai négyjegyű évszámot kapnak."))
    return;
  static const struct {
    const char* var;
    std::vector<int> fields;
  } tables[] = {{"szlafej", {1}}, {"szlatet", {1}}, {"bszfej", {2}},   {"bsztet", {1}},
                {"ptarfej", {1}}, {"ptartet", {1}}, {"bszamban", {1, 4}}, {"kszamban", {1, 4}}};
  // Every table is taken before the first number changes: a job that stopped at a table held
  // elsewhere would leave documents and their lines numbered two ways.
  RunTables held;
  if (!held.takeIfPresent({"szlafej", "szlatet", "bszfej", "bsztet", "ptarfej", "ptartet", "bszamban", "kszamban"})) {
    callIfExists("MHIBA");
    return;
  }
  for (const auto& t : tables) convertTable(t.var, t.fields);
}

void AGKMSET() {
  if (!confirmed("Minden áru készletkezelése kikapcsol (árutörzs 18. mező).")) return;
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  callIfExists("MOZIZ", {Value("E"), Value("Készlet kezelés kikapcsolás")});
  int done = 0;
  while (a && !a->eof()) {
    if (DB_IO(agtor, DBIO_RLOCK)) {
      a->fieldPut(18, Value(1));
      DB_IO(agtor, DBIO_UNLOCK);
    }
    a->skip(1);
    callIfExists("MOZIZ", {Value(++done)});
  }
  callIfExists("MOZIZ", {Value("U")});
}

namespace {

// The table a counter numbers and the field that holds its numbers. A counter is named after
// its table's file; a per-site series has the site's character after the name (SZLAFEJ2); the
// transfer vouchers' FORGBIZ numbers the movements' voucher field.
struct CounterSource {
  Value desc;
  int field = 1;
  std::string site;  // the series' site character, empty: the counter of the table itself
  std::string base;  // the table's counter name, the same for every site of it
};

Value descriptorVar(const std::string& name) {
  const Value d = util::varValue(rt::lower(name));
  return TableDesc::isDescriptor(d) ? d : Value();
}

// The number field of a table: the field its first index is keyed on when that is one field,
// else the first field.
int numberField(const Value& desc, table::WorkArea& wa) {
  const TableDesc d(desc);
  if (d.indexCount() > 0) {
    const int pos = wa.fieldPos(std::string(rt::alltrim(d.index(1).key)));
    if (pos > 0) return pos;
  }
  return 1;
}

std::optional<CounterSource> counterSource(const std::string& name) {
  CounterSource c;
  if (name == "FORGBIZ") {
    c.desc = descriptorVar("forg");
    c.field = -1;  // by name, below
    c.base = name;
    if (c.desc.isNil()) return std::nullopt;
    return c;
  }
  c.desc = descriptorVar(name);
  c.base = name;
  if (c.desc.isNil() && name.size() > 1) {
    c.desc = descriptorVar(name.substr(0, name.size() - 1));
    c.site = name.substr(name.size() - 1);
    c.base = name.substr(0, name.size() - 1);
  }
  if (c.desc.isNil()) return std::nullopt;
  return c;
}

// The site number of a site character: a digit, or a letter from site 10 on.
int siteNumber(const std::string& c) {
  if (c.empty()) return 0;
  if (c[0] >= 'A' && c[0] <= 'Z') return 10 + (c[0] - 'A');
  return c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0;
}

// A stored document number taken apart as the counters compose it: year part, site character
// (a text number) or site digit with the offset series (a numeric one), and the serial.
struct Composed {
  int year = 0;
  std::string site;
  double serial = 0;
};

std::optional<Composed> decompose(const Value& v, int yearDigits) {
  std::string digits;
  if (v.isNumeric()) digits = rt::fixedText(v.asNumber(), 0);
  else digits = std::string(rt::alltrim(v.stringOr("")));
  if (digits.size() != static_cast<size_t>(yearDigits) + 6) return std::nullopt;
  Composed c;
  c.year = static_cast<int>(rt::val(digits.substr(0, yearDigits)).value);
  c.serial = rt::val(digits.substr(digits.size() - 5)).value;
  c.site = digits.substr(yearDigits, 1);
  // Numeric numbers have one site digit: sites from 10 on keep apart by their offset series.
  if (v.isNumeric() && c.serial > 50000) c.site += "+";
  return c;
}

// How a per-site series' numbers show their site: its character in a text number, its digit
// and the offset series in a numeric one.
std::string siteMark(const std::string& site, bool numeric) {
  if (!numeric) return site;
  const int n = siteNumber(site);
  return std::to_string(n % 10) + (n >= 10 ? "+" : "");
}

struct CounterRowData {
  std::string name;  // trimmed
  Value year;        // the row's year, NIL for a field that is not there
  double value = 0;
};

}  // namespace

void ALLSET() {
  if (!confirmed("Az azonosítók állománya a partner számlálón kívül törlődik, és a számlálók a táblákból töltődnek újra."))
    return;
  const Value allomany = util::varValue("allomany");
  if (!TableDesc::isDescriptor(allomany)) return;
  // The counter table is the run's alone: no station draws a number between the reload and the
  // rewrite.
  RunTables held;
  if (!held.takeTable(allomany) || !DBSELECT(allomany, Value(true), Value(1))) {
    callIfExists("MHIBA");
    return;
  }
  table::WorkAreas& areas = table::workAreas();
  const int counterArea = areas.current();
  table::WorkArea* a = areas.currentArea();
  const bool yearField = a->fieldCount() >= 3;
  const int yearDigits = a->fieldCount() > 3 ? 4 : 2;
  std::vector<CounterRowData> removed;
  for (uint32_t r = 1; r <= a->lastRec(); ++r) {
    a->goTo(r);
    const std::string name(rt::alltrim(a->fieldGet(1).stringOr("")));
    if (name.starts_with("PARTNER") || a->deleted()) continue;
    removed.push_back({name, yearField ? a->fieldGet(3) : Value(), a->fieldGet(2).numberOr(0)});
  }
  // The site characters that have series of their own, by the table's counter name: numbers
  // of those sites are not the plain counter's.
  std::map<std::string, std::set<std::string>> ownSeries;
  for (const CounterRowData& c : removed)
    if (auto src = counterSource(c.name); src && !src->site.empty()) ownSeries[src->base].insert(src->site);

  // Every reloaded value is read before anything is deleted: each counter starts again after
  // the highest number its table holds, so no number is drawn twice.
  std::vector<std::pair<CounterRowData, double>> reload;
  for (const CounterRowData& c : removed) {
    const auto src = counterSource(c.name);
    if (!src) continue;  // numbers nothing stored: it starts again from 1
    const bool opened = areas.areaOf(TableDesc(src->desc).alias()) != 0;
    Value save;
    if (!DBSET(src->desc, save, Value(0))) {
      DBREST(save);
      callIfExists("MHIBA");
      return;
    }
    table::WorkArea* t = areas.currentArea();
    const int field = src->field > 0 ? numberField(src->desc, *t) : t->fieldPos("FBIZSZAM");
    const int year = static_cast<int>(c.year.numberOr(0));
    const bool numeric = field > 0 && t->fieldDef(field).type == 'N';
    double highest = 0;
    // Every record, deleted ones too: a deleted document still had its number.
    for (uint32_t r = 1; field > 0 && r <= t->lastRec(); ++r) {
      t->goTo(r);
      const Value v = t->fieldGet(field);
      if (year == 0) {
        highest = std::max(highest, v.isNumeric() ? std::trunc(v.asNumber()) : rt::val(rt::alltrim(v.stringOr(""))).value);
        continue;
      }
      const auto parts = decompose(v, yearDigits);
      if (!parts || parts->year != (yearDigits == 4 ? year : year % 100)) continue;
      if (!src->site.empty()) {
        if (parts->site != siteMark(src->site, numeric)) continue;
      } else if (const auto own = ownSeries.find(src->base); own != ownSeries.end()) {
        bool other = false;
        for (const std::string& s : own->second) other = other || parts->site == siteMark(s, numeric);
        if (other) continue;
      }
      highest = std::max(highest, parts->serial);
    }
    DBREST(save);
    if (!opened && !held.holds(src->desc)) DB_IO(src->desc, DBIO_CLOSE);
    reload.emplace_back(c, highest);
  }

  areas.select(counterArea);
  for (uint32_t r = 1; r <= a->lastRec(); ++r) {
    a->goTo(r);
    if (!a->deleted() && !rt::alltrim(a->fieldGet(1).stringOr("")).starts_with("PARTNER")) a->deleteRecord();
  }
  a->pack();
  for (const auto& [c, highest] : reload) {
    if (highest <= 0) continue;  // an empty table: the first take starts the series
    if (!DB_IO(Value(counterArea), DBIO_APPEND)) continue;
    a->fieldPut(1, Value(rt::padr(c.name, 8)));
    a->fieldPut(2, Value::number(highest));
    if (yearField) a->fieldPut(3, c.year.isNil() ? Value(0) : c.year);
  }
  DB_IO(Value(counterArea), DBIO_COMMIT);
}

VAB_REGISTER(sales_repair_jobs) {
  using rt::Args;
  rt::registerFunction("AZKIJAV", [](Args a) { return AZKIJAV(a[1]); }, 1, 1, true);
  rt::registerEntryPoint("Y2KJAV", [](Args) { Y2KJAV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("AGKMSET", [](Args) { AGKMSET(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ALLSET", [](Args) { ALLSET(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
