#include "stock/movements/movement_repairs.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_posting.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;


}  // namespace

bool FSORSZGEN() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (wa && !wa->eof() && rt::isEmpty(wa->fieldGet(1))) wa->fieldPut(1, Value::number(wa->recNo()));
  return true;
}

bool FORGELL() {
  VAB_PROC("FORGELL");
  const std::string question = byLanguage(
      {"Forgalmi sorszámok javítása:|az üres és az ismétlődő sorszámok új számot kapnak,|a FORG számláló a legnagyobb sorszámra áll.|Indulhat ?",
       "Umsatznummern reparieren:|leere und doppelte Nummern bekommen neue,|der Zähler FORG wird auf die höchste Nummer gesetzt.|Beginnen ?",
       "Repair movement numbers:|empty and duplicate numbers get new ones,|the counter FORG is set to the highest number.|Start ?"});
  if (!yes(call("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}))) return false;
  const Value forg = rt::publics::get("forg");
  Value save;
  if (!DBSET(forg, save, Value(1)) || !DB_IO(forg, DBIO_FLOCK)) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = false;
  const int order = wa->order();
  wa->setOrder(0);
  // A number stays with the first record that holds it (the one vouchers and lots were made
  // against); only empty numbers and later holders of a number move, above the highest.
  std::set<double> held;
  std::vector<uint32_t> renumber;
  double highest = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    const double n = wa->fieldGet(1).numberOr(0);
    if (n <= 0 || !held.insert(n).second) renumber.push_back(wa->recNo());
    if (n > highest) highest = n;
  }
  for (uint32_t rec : renumber) {
    wa->goTo(rec);
    wa->fieldPut(1, Value::number(++highest));
  }
  wa->commit();
  hide = was;
  wa->setOrder(order);
  DB_IO(forg, DBIO_UNLOCK);
  DBREST(save);

  const Value allomany = rt::publics::get("allomany");
  Value counterSave;
  if (TableDesc::isDescriptor(allomany) && DBSET(allomany, counterSave, Value(1))) {
    table::WorkArea* c = table::workAreas().currentArea();
    if (c->seek(Value(rt::padr("FORG", 8)), false) && DB_IO(allomany, DBIO_RLOCK)) {
      c->fieldPut(2, Value::number(highest));
      DB_IO(allomany, DBIO_COMMIT);
      DB_IO(allomany, DBIO_UNLOCK);
    }
  }
  if (TableDesc::isDescriptor(allomany)) DBREST(counterSave);
  return true;
}

bool FORGOSSZ(const Value& flag) {
  if (rt::isEmpty(flag)) return true;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return true;
  const uint32_t here = wa->recNo();
  double sum = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) sum = rt::money::add(sum, wa->fieldGet(3).numberOr(0));
  wa->goTo(here);
  util::callIfExists("DEVOUTPICT", {Value(23), Value(19), Value::number(sum, 3), Value("999999.999")});
  return true;
}

void FORGJAV() {
  VAB_PROC("FORGJAV");
  double code = markerNumber("MOZGKOD.TXT");
  if (code <= 0) code = 1;
  const Value forg = rt::publics::get("forg");
  Value save;
  if (!DBSET(forg, save, Value(1)) || !DB_IO(forg, DBIO_FLOCK)) {
    DBREST(save);
    return;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  util::callIfExists("MOZIZ", {Value("E"), Value("Adatjavítás"), Value(wa->number())});
  int done = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    if (wa->deleted()) continue;
    const double kind = wa->fieldGet(2).numberOr(0);
    const bool out = !rt::isEmpty(wa->fieldGet(3)), in = !rt::isEmpty(wa->fieldGet(4));
    if (kind == 1 && (!out || !in)) wa->fieldPut(2, Value::number(code));
    if (rt::isEmpty(wa->fieldGet(2)) && out && in) wa->fieldPut(2, Value(1));
    util::callIfExists("MOZIZ", {Value::number(++done)});
  }
  wa->commit();
  util::callIfExists("MOZIZ", {Value("U")});
  DB_IO(forg, DBIO_UNLOCK);
  DBREST(save);
}

VAB_REGISTER(stock_movement_repairs) {
  rt::registerFunction("FSORSZGEN", [](Args) { return Value(FSORSZGEN()); }, 0, 0);
  rt::registerFunction("FORGELL", [](Args) { FORGELL(); return Value(); }, 0, 0);
  rt::registerFunction("FORGOSSZ", [](Args a) { return Value(FORGOSSZ(a[1])); }, 0, 1);
  rt::registerFunction("FORGJAV", [](Args) { FORGJAV(); return Value(); }, 0, 0);
  // Partner (consignment) stock is not kept by movements: the picker's column shows 0.
  rt::registerFunction("VANARUP", [](Args) { return Value(true); }, 0, -1, true);
  rt::registerFunction("AKTKESZP", [](Args) { return Value(0); }, 0, -1, true);
}

}  // namespace vab::stock
