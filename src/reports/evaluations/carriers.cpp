#include "reports/evaluations/carriers.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::evaluations {

using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }

std::string markOf(table::WorkArea* w, int pos) {
  if (!w || pos < 1 || pos > w->fieldCount() || w->eof()) return {};
  const Value v = w->fieldGet(pos);
  return v.isString() ? std::string(rt::left(v.asString(), 7)) : std::string();
}

bool blank(const std::string& s) { return rt::alltrim(s).empty(); }

void refreshBrowse() {
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshAll");
}

// The document behind a work-table row: its area, record and the position of its carrier mark.
struct RowDocument {
  int area = 0;
  uint32_t rec = 0;
  int field = 0;
  bool supplement = false;
};

RowDocument documentOf(const WeekRows& rows, table::WorkArea& work) {
  RowDocument d;
  d.rec = static_cast<uint32_t>(work.fieldGet(1).numberOr(0));
  d.supplement = static_cast<int>(work.recNo()) > rows.lastRec;
  d.area = d.supplement ? rows.potlas : rows.orders;
  d.field = d.supplement ? 13 : 10;
  return d;
}

// How the clerk is told which document a row stands for.
std::string documentName(const RowDocument& d) {
  table::WorkArea* w = areaNo(d.area);
  if (!w) return {};
  w->goTo(d.rec);
  const std::string number(rt::alltrim(DATATOSTR(w->fieldGet(d.supplement ? 1 : 2))));
  return (d.supplement ? util::pick3("pótlás ", "Nachlieferung ", "supplement ") : util::pick3("rendelés ", "Bestellung ", "order ")) + number;
}

// Writes `mark` (blank to clear) into the document's carrier field under its record lock. With
// `onlyEmpty` a mark another station wrote meanwhile (seen once the lock is held) stays. False
// when the lock was refused; `written` tells whether the field was changed.
bool writeMark(const RowDocument& d, const std::string& mark, bool onlyEmpty, bool& written) {
  written = false;
  table::WorkArea* w = areaNo(d.area);
  if (!w) return true;
  w->goTo(d.rec);
  if (w->eof()) return true;
  if (!DB_IO(Value(d.area), DBIO_RLOCK)) return false;
  // The record as it stands now that no one else may change it.
  w->goTo(d.rec);
  if (!onlyEmpty || blank(markOf(w, d.field))) {
    const table::FieldDef f = w->fieldDef(d.field);
    w->fieldPut(d.field, Value(rt::padr(mark, static_cast<size_t>(f.len))));
    w->writeBack();
    written = true;
  }
  DB_IO(Value(d.area), DBIO_UNLOCK);
  return true;
}

// The carrier key of a mark: its slot digit, then the mark (8 blanks without one).
std::string carrierKey(const std::string& mark) {
  const std::string m = rt::padr(mark, 7);
  return std::string(rt::substr(m, 7, 1)) + m;
}

void putWorkKey(table::WorkArea& work, const std::string& key) {
  const table::FieldDef f = work.fieldDef(3);
  work.fieldPut(3, Value(rt::padr(key, static_cast<size_t>(f.len))));
}

void sayHeld(const std::vector<std::string>& held) {
  if (held.empty()) return;
  std::string list;
  for (const std::string& h : held) list += (list.empty() ? "" : ", ") + h;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value(util::pick3("Más munkahely használja, nem változott:|", "Von einem anderen Platz belegt, unverändert:|",
                                                                   "In use at another station, left unchanged:|") + list)});
}

}  // namespace

std::string carrierMark(const rt::Date& day, int slot) {
  return day.dtos().substr(4, 4) + "_T" + std::to_string(slot);
}

std::string UGYNOKMEZO(int nMezo) { return carrierKey(markOf(table::workAreas().currentArea(), nMezo)); }

void SETUGYNOK(const WeekRows& rows) {
  table::WorkArea* work = areaNo(rows.work);
  if (!work) return;
  const CurrentAreaBack back;
  const uint32_t stop = work->recNo();
  if (work->order() != 1) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Ebben a rendezettségben nem lehet ügynököt kijelölni !|Álljon át az alap sorrendre (F8) !")});
    return;
  }
  const Value items = Value::array({Value("1. szállító"), Value("2. szállító"), Value("3. szállító"), Value("4. szállító")});
  const Value win = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1)});
  const int slot = static_cast<int>(callIfExists("BOXMENU", {items, Value(), Value("Áruszállító kiválasztás"), Value(1), win}).numberOr(0));
  callIfExists("ABLAKZAR");
  if (slot < 1 || slot > 4) return;
  const std::string mark = carrierMark(rt::clock::today(), slot);
  std::vector<std::string> held;
  for (work->goTop(); !work->eof(); work->skip(1)) {
    const RowDocument d = documentOf(rows, *work);
    table::WorkArea* doc = areaNo(d.area);
    if (doc) {
      doc->goTo(d.rec);
      bool written = false;
      if (!blank(markOf(doc, d.field))) putWorkKey(*work, carrierKey(markOf(doc, d.field)));  // maybe another station's, given since the list was read
      else if (!writeMark(d, mark, true, written)) held.push_back(documentName(d));
      else putWorkKey(*work, carrierKey(markOf(doc, d.field)));  // ours, or the one another station wrote first
    }
    if (work->recNo() == stop) break;
  }
  work->goTo(stop);
  sayHeld(held);
  refreshBrowse();
}

void UGYNOKTOROL(const WeekRows& rows) {
  table::WorkArea* work = areaNo(rows.work);
  if (!work) return;
  const std::string answer = rt::upper(
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Törli a lista minden sorának szállítóját ?"), Value(), Value("IN")}).stringOr(""));
  if (answer != "I") return;
  const CurrentAreaBack back;
  const uint32_t here = work->recNo();
  std::vector<std::string> held;
  for (work->goTop(); !work->eof(); work->skip(1)) {
    const RowDocument d = documentOf(rows, *work);
    bool written = false;
    if (!writeMark(d, "", false, written)) held.push_back(documentName(d));
    else putWorkKey(*work, "");
  }
  work->goTo(here);
  sayHeld(held);
  refreshBrowse();
}

VAB_REGISTER(evaluations_carriers) {
  using rt::Args;
  const auto rowsOf = [](Args a) {
    return WeekRows{table::workAreas().current(), static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)),
                    static_cast<int>(a[3].numberOr(0))};
  };
  rt::registerFunction("UGYNOKMEZO", [](Args a) { return Value(UGYNOKMEZO(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("SETUGYNOK", [rowsOf](Args a) { SETUGYNOK(rowsOf(a)); return Value(); }, 3, 3);
  rt::registerFunction("UGYNOKTOROL", [rowsOf](Args a) { UGYNOKTOROL(rowsOf(a)); return Value(); }, 3, 3);
}

}  // namespace vab::evaluations
