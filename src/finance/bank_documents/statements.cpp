#include "finance/bank_documents/statements.h"

#include <array>
#include <cstdio>

#include "db/access/access.h"
#include "finance/bank_documents/matching.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::item;
using reads::yes;
using util::callIfExists;
using lookup::common::say;

namespace {

using vab::askYes;

void refreshCurrentRow() {
  if (const Value b = callIfExists("GETKBROWS"); b.isObject()) form::callObj(b, "RefreshCurrent");
}

std::string statementWindow() {
  return util::pick3("A bankkivonat ablaka (KIVON_Karb)", "Das Fenster des Kontoauszugs (KIVON_Karb)",
                     "The bank statement window (KIVON_Karb)");
}

// Writes fields of the current bank document under its record lock: locked, written, committed
// and released, as one station's change; false when the lock was given up.
template <class Fn>
bool writeCurrent(table::WorkArea& w, Fn&& fn) {
  table::workAreas().select(w.number());
  if (!DB_IO(Value(w.number()), DBIO_RLOCK)) return false;
  fn();
  DB_IO(Value(w.number()), DBIO_COMMIT);
  DB_IO(Value(w.number()), DBIO_UNLOCK);
  return true;
}


}  // namespace

table::WorkArea* bankArea() {
  const Value desc = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

Value bankField(int pos) {
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return {};
  return fieldsOf(*w).get(*w, pos);
}

bool putBankField(int pos, const Value& v) {
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return false;
  return fieldsOf(*w).put(*w, pos, v);
}

Value invoiceKey(table::WorkArea& h, const Value& number) {
  const char type = h.fieldDef(1).type;
  if (type == 'N' && number.isString()) return Value::number(rt::parseNumber(rt::alltrim(number.asString())));
  if (type == 'C' && number.isNumeric()) return Value(std::string(rt::alltrim(rt::str(number.asNumber()))));
  return number;
}

void BKIVON(const Value& serial, const Value& mode) {
  if (rt::isEmpty(serial) || serial.isNil()) {
    say("A bankbizonylat nem tartozik kivonathoz !");
    return;
  }
  CurrentAreaBack back;
  util::callOrSay("KIVON_Karb", {serial, mode.isNil() ? Value(4) : mode}, statementWindow());
}

void KIVFELOLD(const Value& serial) {
  const Value desc = rt::publics::get("kivonat");
  if (!TableDesc::isDescriptor(desc) || rt::isEmpty(serial)) return;
  CurrentAreaBack back;
  Value found;
  {
    TableVisit visit("kivonat", 1);
    if (table::WorkArea* w = visit.w(); w && w->seek(Value::number(serial.numberOr(0)), false) && !w->eof())
      found = w->fieldGet(1);
  }
  if (!found.isNil()) util::callOrSay("KIVON_Karb", {found, Value(5)}, statementWindow());
}

void BBVISSZALL() {
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return;
  if (rt::isEmpty(bankField(kKivonat))) {
    say("A banki teljesítés bejegyzése még nem történt meg !");
    return;
  }
  if (!askYes("Valóban visszavonja a banki teljesítés bejegyzését ?")) return;
  CurrentAreaBack back;
  if (!writeCurrent(*w, [&] { putBankField(kKivonat, Value::number(0)); })) return;
  refreshCurrentRow();
  std::string side(rt::left(bankField(kTipus).stringOr(" "), 1));
  BBSZKESZALL(bankField(kSorszam), side);
}

void KIVADATGY(Value& aKivadat) {
  const Value desc = rt::publics::get("kivonat");
  if (!TableDesc::isDescriptor(desc)) return;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  table::WorkArea* w = n > 0 ? table::workAreas().area(n) : nullptr;
  if (!w || w->eof()) return;
  aKivadat = Value::array({w->fieldGet(1), w->fieldGet(3), w->fieldGet(4)});
}

void KIVKERES(Value& aKivadat) {
  const Value desc = rt::publics::get("kivonat");
  if (!TableDesc::isDescriptor(desc)) return;
  CurrentAreaBack back;
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) return;
  const Value keys = callIfExists("SAVSETK");
  using namespace lookup::common;
  Value* target = &aKivadat;
  setKey(F9, block([target] {
    KIVADATGY(*target);
    return Value();
  }, "{||KIVADATGY(@aKivadat)}"));
  const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
  const Value columns = Value::array({Value(1), Value(2), Value(3), Value(4), Value(6), Value(7), Value(8)});
  const Value win = Value::array({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(9), Value(1)});
  util::callOrSay("KODBROWSE",
                  {desc, win, Value::array({Value(TableDesc(desc).title()), Value(WMG("K") + ",F9:Kivonatot kijelöl"), start}), columns,
                   Value(), Value(), Value(), Value(), Value(false), Value(), Value(), Value(), Value(),
                   Value::array(std::vector<Value>(7, Value(false)))},
                  "A kivonatok listája");
  callIfExists("RESTSETK", {keys});
  table::workAreas().select(static_cast<int>(area.numberOr(0)));
  DBREST(save);
}

void KIVRAKOT(Value& aKivadat, Value& aElozo) {
  if (rt::isEmpty(aKivadat) || !aKivadat.isArray()) {
    KIVKERES(aKivadat);
    if (rt::isEmpty(aKivadat) || !aKivadat.isArray()) {
      say("Nincs kivonat kijelölve !");
      return;
    }
  }
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return;
  if (rt::rtrim(bankField(kTipus).stringOr("")) != "+NBM") {
    say("Csak \"Nem banki mozgás +\" bizonylat köthető utólagosan kivonathoz !");
    return;
  }
  CurrentAreaBack back;
  Value before;
  const bool written = writeCurrent(*w, [&] {
    before = Value::array({bankField(kKivonat), bankField(kTipus), bankField(kDatum), bankField(kCsekk), bankField(kSorszam)});
    putBankField(kKivonat, item(aKivadat, 1));
    putBankField(kTipus, Value(rt::padr("+AT", 4)));
    putBankField(kDatum, item(aKivadat, 2));
    putBankField(kCsekk, item(aKivadat, 3));
  });
  if (!written) return;
  aElozo = before;
  refreshCurrentRow();
}

void KIVVISSZA(Value& aElozo) {
  if (!aElozo.isArray() || aElozo.asArray()->size() < 4) {
    say("Nincs előző állapot adat !");
    return;
  }
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return;
  // The saved state belongs to the document linked last; another row keeps its own values.
  const Value serial = item(aElozo, 5);
  if (!serial.isNil() && bankField(kSorszam).numberOr(-1) != serial.numberOr(-2)) {
    say("Az utolsó kivonatra kötés a(z) " + std::string(rt::alltrim(rt::str(serial.numberOr(0)))) +
        ". bizonylaté, csak azon vonható vissza !");
    return;
  }
  CurrentAreaBack back;
  const Value saved = aElozo;
  if (!writeCurrent(*w, [&] {
        for (int i = 0; i < 4; ++i) putBankField(std::array{kKivonat, kTipus, kDatum, kCsekk}[static_cast<size_t>(i)], item(saved, static_cast<size_t>(i) + 1));
      }))
    return;
  refreshCurrentRow();
  aElozo = Value();
}

Value BANKBIZDAT() {
  const Value own = bankField(kDatum);
  const Value statement = bankField(kKivonat);
  if (rt::isEmpty(statement) || statement.isNil()) return own;
  const Value desc = rt::publics::get("kivonat");
  if (!TableDesc::isDescriptor(desc)) return own;
  CurrentAreaBack back;
  TableVisit visit("kivonat", 1);
  table::WorkArea* w = visit.w();
  // A statement that cannot be found gives the document's own date, never a text.
  if (!w || !w->seek(Value::number(statement.numberOr(0)), false) || w->eof()) return own;
  const Value date = w->fieldGet(3);
  return date.isDate() ? date : own;
}

std::string HATNAP(const std::string& direction) {
  table::WorkArea* w = bankArea();
  if (!w || w->eof()) return "────";
  const bool supplier = direction == "-";
  const Value serial = bankField(kSorszam);
  const std::vector<Value> invoices = SZAMVISZLIST(serial, supplier ? "-" : "+", 1, "B");
  const rt::Date today = rt::clock::today();
  rt::Date result;
  if (!invoices.empty()) {
    result = today - 1000;
    const Value header = rt::publics::get(supplier ? "bszlafej" : "szlafej");
    for (const Value& inv : invoices) {
      if (!TableDesc::isDescriptor(header)) break;
      CurrentAreaBack back;
      Value due;
      {
        TableVisit visit(supplier ? "bszlafej" : "szlafej", 1);
        table::WorkArea* h = visit.w();
        // An invoice that is no longer there is left out.
        if (h && h->seek(invoiceKey(*h, inv), false) && !h->eof()) due = h->fieldGet(supplier ? 5 : 4);
      }
      if (due.isDate() && !due.asDate().empty() && due.asDate() > result) result = due.asDate();
    }
  } else {
    const Value due = bankField(kFizeth);
    if (due.isDate()) result = due.asDate();
  }
  if (result.empty()) return "────";
  const int64_t days = static_cast<int64_t>(result.julian()) - today.julian();
  return rt::padl(std::to_string(days), 4);
}

VAB_REGISTER(finance_bank_statements) {
  using rt::Args;
  rt::registerFunction("BKIVON", [](Args a) { return BKIVON(a[1], a[2]), Value(); }, 1, 2);
  rt::registerFunction("KIVFELOLD", [](Args a) { return KIVFELOLD(a[1]), Value(); }, 1, 1);
  rt::registerFunction("BBVISSZALL", [](Args) { return BBVISSZALL(), Value(); }, 0, 0);
  rt::registerFunction("KIVKERES", [](Args a) {
    Value k = a[1];
    KIVKERES(k);
    if (a.count() >= 1) a.ref(1) = k;
    return Value();
  }, 1, 1);
  rt::registerFunction("KIVADATGY", [](Args a) {
    Value k = a[1];
    KIVADATGY(k);
    if (a.count() >= 1) a.ref(1) = k;
    return Value();
  }, 1, 1);
  rt::registerFunction("KIVRAKOT", [](Args a) {
    Value k = a[1], e = a[2];
    KIVRAKOT(k, e);
    if (a.count() >= 1) a.ref(1) = k;
    if (a.count() >= 2) a.ref(2) = e;
    return Value();
  }, 2, 2);
  rt::registerFunction("KIVVISSZA", [](Args a) {
    Value e = a[1];
    KIVVISSZA(e);
    if (a.count() >= 1) a.ref(1) = e;
    return Value();
  }, 1, 1);
  rt::registerFunction("BANKBIZDAT", [](Args) { return BANKBIZDAT(); }, 0, 0);
  rt::registerFunction("HATNAP", [](Args a) { return Value(HATNAP(a[1].stringOr("+"))); }, 1, 1);
}

}  // namespace vab::finance::bank
