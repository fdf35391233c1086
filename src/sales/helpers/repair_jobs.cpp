#include "sales/helpers/repair_jobs.h"

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"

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
  if (text.size() == 9) text = text.substr(0, 4) + "0" + text.substr(4);  // insert() trips g++ 12's -Wrestrict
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

void ALLSET() {
  if (!confirmed("Az azonosítók állománya a partner számlálón kívül törlődik, és a számlálók a táblákból töltődnek újra."))
    return;
  const Value allomany = util::varValue("allomany");
  if (!TableDesc::isDescriptor(allomany)) return;
  DB_IO(allomany, DBIO_CLOSE);
  if (!DBSELECT(allomany, Value(true), Value(1))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  std::vector<std::string> removed;
  for (uint32_t r = 1; a && r <= a->lastRec(); ++r) {
    a->goTo(r);
    const std::string name = a->fieldGet(1).stringOr("");
    if (name.starts_with("PARTNER") || a->deleted()) continue;
    a->deleteRecord();
    removed.emplace_back(rt::alltrim(name));
  }
  if (a) a->pack();
  DB_IO(allomany, DBIO_CLOSE);
  // The removed counters start again from their tables' last numbers: a cleared counter must
  // never hand out a number that a record holds already.
  for (const std::string& name : removed) {
    const Value desc = util::varValue(rt::lower(name));
    if (TableDesc::isDescriptor(desc)) KULCSTOLT(desc, Value(1));
  }
}

VAB_REGISTER(sales_repair_jobs) {
  using rt::Args;
  rt::registerFunction("AZKIJAV", [](Args a) { return AZKIJAV(a[1]); }, 1, 1, true);
  rt::registerEntryPoint("Y2KJAV", [](Args) { Y2KJAV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("AGKMSET", [](Args) { AGKMSET(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ALLSET", [](Args) { ALLSET(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
