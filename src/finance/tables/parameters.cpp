// The finance parameters: the one record of PARAM, its defaults, and the settings published from
// it for the rest of the run.
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "finance/tables/structure_util.h"
#include "finance/tables/structures.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/errorlog.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;

namespace {

const char* const kTitles[] = {"Cím kell ?",
                               "Feladás;van ?",
                               "Másodlagos;könyvelés van ?",
                               "Kim.szla.;tételes",
                               "Be.szla.;tételes",
                               "Illetékesség;kell ?",
                               "Pénztár;kartonszám",
                               "Kimenő szlaszám;képzés(Autom./Manuális)",
                               "Hány p.biz.;egy oldalra [1/2]",
                               "Devizás"};

void quietLog(const std::string& what) {
  rt::ErrorInfo e = rt::makeError(rt::EG_OPEN, "PARAMALL", what, {}, "FINANCE");
  e.fileName = "PARAM";
  ERRORLOG(e, 2, LogTables::Keep);
}

Value rparam() {
  Value d;
  if (!pub::tryGet("rparam", d) || !TableDesc::isDescriptor(d)) {
    PARAMGEN();
    d = pub::get("rparam");
  }
  return d;
}

table::WorkArea* paramArea(const Value& d) {
  if (!DBSELECT(d, Value(false), Value(1))) return nullptr;
  table::WorkArea* a = table::workAreas().currentArea();
  return a && rt::upper(a->alias()) == rt::upper(TableDesc(d).alias()) ? a : nullptr;
}

// A field by name; NIL when the table lacks it (an older, shorter file).
Value field(table::WorkArea& a, const char* name) {
  const int pos = a.fieldPos(name);
  return pos > 0 && !a.eof() ? a.fieldGet(pos) : Value();
}

bool needsDefaults(table::WorkArea& a) {
  for (const char* f : {"P7", "P8", "P9"})
    if (a.fieldPos(f) > 0 && rt::isEmpty(field(a, f))) return true;
  return false;
}

// Writes the defaults into the empty P7, P8, P9 of the locked current record.
void writeDefaults(table::WorkArea& a) {
  if (a.fieldPos("P7") > 0 && rt::isEmpty(field(a, "P7"))) a.fieldPut("P7", Value("381"));
  if (a.fieldPos("P8") > 0 && rt::isEmpty(field(a, "P8"))) a.fieldPut("P8", Value("A"));
  if (a.fieldPos("P9") > 0 && rt::isEmpty(field(a, "P9"))) a.fieldPut("P9", Value(2));
}

// The first record with its defaults: a table without a record gets one, appended under the
// file lock after counting again (two stations starting together append one record); empty
// settings are filled under the record lock. A refused lock leaves the table as it is.
void fillDefaults(const Value& d, table::WorkArea*& a) {
  if (a->lastRec() == 0) {
    if (!DB_IO(d, DBIO_FLOCK)) return;
    if (a->lastRec() == 0 && a->append()) {
      writeDefaults(*a);
      DB_IO(d, DBIO_COMMIT);
    }
    DB_IO(d, DBIO_UNLOCK);
  }
  a->goTop();
  if (a->eof() || !needsDefaults(*a)) return;
  if (!DB_IO(d, DBIO_RLOCK)) return;
  writeDefaults(*a);
  DB_IO(d, DBIO_COMMIT);
  DB_IO(d, DBIO_UNLOCK);
  DB_IO(d, DBIO_CLOSE);
  a = paramArea(d);
}

}  // namespace

void PARAMGEN() {
  rt::Array titles;
  for (const char* t : kTitles) titles.items.emplace_back(t);
  const Value list = Value::array(titles.items);
  pub::set("rparam", makeDescriptor({"PARAM", "Paraméterek", false}, list, Value::array(titles.items)));
}

Structure PARSTRU() {
  return {{"P1", 'L', 1, 0}, {"P2", 'L', 1, 0}, {"P3", 'L', 1, 0}, {"P4", 'N', 1, 0}, {"P5", 'N', 1, 0},
          {"P6", 'L', 1, 0}, {"P7", 'C', 9, 0}, {"P8", 'C', 1, 0}, {"P9", 'N', 1, 0}, {"P10", 'L', 1, 0}};
}

void PARAMALL(bool edit) {
  const Value d = rparam();
  if (!VANDBFILE("PARAM")) {
    quietLog("The finance parameter table PARAM is missing: the finance settings keep their start values");
    return;
  }
  table::WorkArea* a = paramArea(d);
  if (!a) {
    quietLog("The finance parameter table PARAM could not be opened: the finance settings keep their start values");
    return;
  }
  if (a->fieldCount() >= 8 && a->fieldCount() < 10) {
    DBCONV(d, toArray(PARSTRU()));
    a = paramArea(d);
    if (!a) return;
  }
  fillDefaults(d, a);
  if (!a) return;
  a->goTop();
  if (edit) {
    const Value win = Value::array({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(1), Value(1)});
    const Value head = Value::array({Value("Paraméterek"), util::callIfExists("WMG", {Value("KVM")})});
    util::callOrSay("KODBROWSE", {d, win, head, Value(), Value(), Value(), Value(), Value(), Value(true)},
                    "A paraméterek táblája");
    a = paramArea(d);
    if (!a) return;
    a->goTop();
  }
  if (a->eof()) {
    // No record could be had: nothing is published over the start values.
    quietLog("The finance parameter table PARAM holds no record: the finance settings keep their start values");
    DB_IO(d, DBIO_CLOSE);
    return;
  }
  pub::set("lFelad", Value(!rt::isEmpty(field(*a, "P2"))));
  pub::set("lKett", Value(!rt::isEmpty(field(*a, "P3"))));
  pub::set("lKITetel", Value::number(field(*a, "P4").numberOr(0)));
  // The user's right level stays as the log-in set it.
  pub::set("lIllKell", Value(!rt::isEmpty(field(*a, "P6"))));
  if (const Value p7 = field(*a, "P7"); !rt::isEmpty(p7)) pub::set("cPenzfok", p7);
  if (const Value p9 = field(*a, "P9"); !rt::isEmpty(p9)) pub::set("nPbnysz", p9);
  pub::set("DEVIZAS", Value(!rt::isEmpty(field(*a, "P10"))));
  DB_IO(d, DBIO_CLOSE);
}

VAB_REGISTER(finance_parameters) {
  rt::registerFunction("PARAMGEN", [](rt::Args) { PARAMGEN(); return Value(); }, 0, 0);
  rt::registerFunction("PARSTRU", [](rt::Args) { return toArray(PARSTRU()); }, 0, 0, true);
  // The menu's "Paraméterek" row runs PARAMALL(.T.).
  rt::registerEntryPoint("PARAMALL", [](rt::Args a) { PARAMALL(detail::notEmpty(a[1])); return Value(); }, 0, 1);
}

}  // namespace vab::finance
