// The sales invoices without a date of financial settlement, for setting their state by hand: a
// typed settlement date makes the invoice settled, F5 settles it without a date. The list's
// title goes to the browse (the shared descriptor keeps its own); the hot keys come back and the
// work table goes on every way out.
#include <cstdio>
#include <functional>
#include <string>

#include "db/access/access.h"
#include "finance/settlement/invoice_total.h"
#include "finance/settlement/paid_amount.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* invoiceArea() {
  const Value desc = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

// Says a write the record lock refused: the clerk sees the invoice kept its state.
void writeOrSay(int field, const Value& v) {
  if (FIELDPUT_R(field, v)) return;
  callIfExists("RMESSAGEBOX", {callIfExists("MESSAGW"), Value(),
                               Value("A számla rekordja foglalt, a készültség nem módosult !")});
}

Value block(std::function<Value()> f, const char* text) {
  return Value(rt::CodeBlock::fromFunction([f = std::move(f)](rt::Args) { return f(); }, text));
}

}  // namespace

bool SETKESZ() {
  table::WorkArea* w = invoiceArea();
  if (!w || w->eof()) return true;
  CurrentAreaBack back;
  table::workAreas().select(w->number());
  if (!rt::isEmpty(w->fieldGet(18))) writeOrSay(13, Value(6));
  dropPaidCache();
  return true;
}

void SETKESZV() {
  table::WorkArea* w = invoiceArea();
  if (!w || w->eof()) return;
  {
    CurrentAreaBack back;
    table::workAreas().select(w->number());
    writeOrSay(18, Value(rt::Date()));
    writeOrSay(13, Value(6));
    dropPaidCache();
  }
  callIfExists("GETKBROWS");
}

void ERTSZLKESZ() {
  const Value head = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(head)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az értékesítési számlák táblája nincs meg !")});
    return;
  }
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  Value work{std::string(name)};
  rt::PrivateScope scope;
  const Value titles = Value::array({Value("Számlaszám"), Value("Fizető vevő rövid neve"), Value("Számla összege")});
  const auto payer = [] {
    table::WorkArea* w = invoiceArea();
    return w ? lookup::KODKIF(rt::publics::get("partner"), w->fieldGet(6), Value(3)) : Value();
  };
  const Value keys = Value::array({block([] {
                                     table::WorkArea* w = invoiceArea();
                                     return w ? w->fieldGet(1) : Value();
                                   }, "{||FieldGet(1)}"),
                                   block([payer] {
                                     CurrentAreaBack back;
                                     return payer();
                                   }, "{||KodKif(partner,FieldGet(6),3)}"),
                                   block([] { return Value(SZLA_OSSZ(), 2); }, "{||Szla_Ossz()}")});
  scope.declare("aOrdMezo", keys);
  scope.declare("aOrdNev", titles);

  Value save, area;
  if (!DBSET(head, save, Value(1), &area)) return;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!w) {
    DBREST(save);
    return;
  }
  w->goTop();
  const Value forBlock = block([] {
    table::WorkArea* h = invoiceArea();
    return Value(h && rt::isEmpty(h->fieldGet(18)));
  }, "{||Empty(FieldGet(18))}");
  const Value workArea = WORKGEN(work, Value(), forBlock, keys);
  table::workAreas().select(w->number());
  struct WorkGone {
    Value& name;
    ~WorkGone() { WORKDEL(name); }
  } gone{work};
  if (workArea.isNil() || !table::workAreas().area(static_cast<int>(workArea.numberOr(0))) ||
      table::workAreas().area(static_cast<int>(workArea.numberOr(0)))->lastRec() == 0) {
    if (callIfExists("LASTKEY").numberOr(0) != 27) callIfExists("MMG", {Value(2)});
    DBREST(save);
    return;
  }
  // The hot keys of the list; the caller's come back however it ends.
  const Value savedKeys = callIfExists("SAVSETK");
  const Value previousF5 = callIfExists("SETKEY_R", {Value(-4), block([] {
                                                       SETKESZV();
                                                       return Value();
                                                     }, "{||SetKeszV()}")});
  const Value f8 = block([workArea, titles] {
    util::callOrSay("ORDVALTBLK", {workArea, titles}, "A sorrend választása (ORDVALTBLK)");
    return Value();
  }, "{||OrdValtBlk(nWork,aOrdNev)}");
  const Value previousF8 = callIfExists("SETKEY_R", {Value(-7), f8});
  struct KeysBack {
    Value saved, f5, f8;
    ~KeysBack() {
      callIfExists("SETKEY_R", {Value(-4), f5});
      callIfExists("SETKEY_R", {Value(-7), f8});
      callIfExists("RESTSETK", {saved});
    }
  } keysBack{savedKeys, previousF5, previousF8};

  const std::string help = WMG("K") + "," + callIfExists("LMG", {Value(3)}).stringOr("") + ",F5:Visszaállít";
  // The settlement date is the one cell that is edited; a date typed there settles the invoice.
  const Value dateColumn = Value::array(
      {Value("Pü-i.telj.d."), Value(rt::CodeBlock::fromFunction([](rt::Args a) {
         table::WorkArea* h = invoiceArea();
         if (!h) return Value();
         if (a.count() >= 1 && a[1].isDate()) {
           // Under the record lock the in-cell edit holds, or one of its own.
           CurrentAreaBack back;
           table::workAreas().select(h->number());
           writeOrSay(18, a[1]);
           SETKESZ();
         }
         return h->fieldGet(18);
       }, "{|x|IIf(x==NIL,FieldGet(18),(FieldPut(18,x),SetKesz()))}")),
       Value("D"), Value("YYYY.MM.DD")});
  const Value columns = Value::array(
      {Value(1), dateColumn,
       Value::array({Value("Fizető"), block([payer] {
                       CurrentAreaBack back;
                       return payer();
                     }, "{||KodKif(partner,FieldGet(6),3)}"),
                     Value("C"), Value("")}),
       Value::array({Value("Számla összeg"), block([] { return Value(SZLA_OSSZ(), 2); }, "{||Szla_Ossz()}"), Value("N"),
                     Value("9999999999.99")}),
       Value(3), Value(10)});
  const Value enter = block([] {
    table::WorkArea* h = invoiceArea();
    if (h) util::callOrSay("SZAMLAKARB", {h->fieldGet(1), Value(4)}, "A számla megtekintése (SZAMLAKARB)");
    return Value();
  }, "{||SzamlaKarb(FieldGet(1),4)}");
  const Value win = Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value marks = Value::array({Value(false), Value(), Value(false), Value(false), Value(false), Value(false)});
  callIfExists("KODBROWSE", {head, win, Value::array({Value("Értékesítési számlák készültség állítása"), Value(help)}), columns,
                             Value(), Value(), Value(), Value(), Value(false), Value(), Value(), enter, workArea, marks});
  table::workAreas().select(w->number());
  DBREST(save);
}

VAB_REGISTER(finance_settle_unsettled_sales) {
  using rt::Args;
  rt::registerEntryPoint("ERTSZLKESZ", [](Args) {
    ERTSZLKESZ();
    return Value();
  }, 0, 0);
  rt::registerFunction("SETKESZ", [](Args) { return Value(SETKESZ()); }, 0, 0);
  rt::registerFunction("SETKESZV", [](Args) {
    SETKESZV();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::settle
