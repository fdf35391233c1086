#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/order_select.h"
#include "sales/orders/list_guards.h"
#include "sales/orders/order_list.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

constexpr const char* kNone = "           ";  // eleven blanks: no document

// The document value column of the invoice header's column set, else one of its own: the
// total without its sign, negative for a credit note.
Value valueColumn() {
  const Value foSp = var("SzlafFoSp");
  if (foSp.isArray() && foSp.asArray()->size() >= 12) return foSp.asArray()->at(12);
  return Value::array({Value(txt("Számla;összege", "Bez. Summe", "Value")), block([] {
                         return VALTRANSFORM(Value::number(std::abs(fieldOfRow(12).numberOr(0)) * db::SZFEJSZORZO()), "9999999999.99");
                       }, "{||VALTRANSFORM(Abs(FieldGet(12))*SZFEJSZORZO(),\"9999999999.99\")}"),
                       Value("N")});
}

}  // namespace

void RSZLALIST(const Value& nRendszam, const Value& nTipArg) {
  VAB_PROC("RSZLALIST");
  const bool notes = nTipArg.numberOr(1) == 2;
  const Value desc = var(notes ? "szallfej" : "szlafej");
  Value save;
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(1))) return;
  ORDBEALL("RENDSZAM");
  table::WorkArea* docs = current();
  const double number = nRendszam.numberOr(0);
  if (!docs->seek(nRendszam, false)) {
    say(notes ? txt("Nincs a rendeléshez kapcsolódó szállító", "Keine Verbindung mit Lieferscheine", "Offer not bound to any waybills")
              : txt("Nincs a rendeléshez kapcsolódó számla", "Keine Verbindung mit Rechnungen", "Offer not bound to any invoices"));
    DBREST(save);
    return;
  }
  const Value top = block([number] {
    table::WorkArea* a = current();
    return Value(a->bof() || a->fieldGet(22).numberOr(0) < number);
  }, "{||Bof().or.FieldGet(22 )<nRendszam}");
  const Value bottom = block([number] {
    table::WorkArea* a = current();
    return Value(a->eof() || a->fieldGet(22).numberOr(0) > number);
  }, "{||Eof().or.FieldGet(22 )>nRendszam}");
  const Value enter = block([notes] { return callOrSay("SZAMLAKARB", {fieldOfRow(1), Value(4), Value(), Value(notes)}, "A bizonylat megtekintése"); },
                            "{||SzamlaKarb(FieldGet(1),4,,nTip=2)}");
  {
    const KeysAside keys;
    // The order the document was made from, viewed.
    setKey(F4, block([] { return rt::callFunction("RENDFKARB", {fieldOfRow(22), Value(4), Value(false)}); },
                     "{||RendFKarb(FieldGet(22),4,.F.)}"));
    const DescView view(desc);  // the list's title in this task only
    view.setTitle(std::string(rt::alltrim(DATATOSTR(nRendszam))) +
                  (notes ? txt(" rendeléshez kapcsolódó szállítók", " Bestellung verbindet mit Lieferscheine", " offer bound to waybills")
                         : txt(" rendeléshez kapcsolódó számlák", " Bestellung verbindet mit Rechnungen", " offer bound to invoices")));
    const Value partner = var("partner");
    const Value value = valueColumn();
    std::vector<Value> cols{Value(1), Value(23), Value(2), Value(3), Value::array({partner, Value(5), Value(3)}), Value(7), value,
                            Value(4), Value(10), Value(13), Value(17), Value(22)};
    const Value maxRow = callIfExists("RMAXROW");
    const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
    const std::string help = WMG("KS") + ",F4:" + txt("Rendelés", "Bestellung", "Order");
    const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
    callOrSay("KODBROWSE", {view.value(), win, Value::array({Value(view.head().at(2)), Value(help)}), Value::array(std::move(cols)),
                            Value::array({value}), Value(), Value(), Value(), Value(), top, bottom, enter, Value(), edits},
              "A bizonylatlista");
  }
  DBREST(save);
}

std::string RENDKAPCS(const Value& area, const Value& nRendszam) {
  std::string out = kNone;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!w || !w->seek(nRendszam, false)) return out;
  out = rt::padr(w->fieldGet(1).stringOr(""), 10);
  w->skip(1);
  out += !w->eof() && w->fieldGet(22).numberOr(0) == nRendszam.numberOr(0) ? "+" : " ";
  return out;
}

void PROMOSZAMT(const Value& lAj) {
  const Value number = fieldOfRow(2), deadline = fieldOfRow(8);
  // An offer's promotion is worked out on the offer's own items.
  const Value items = var(lAj.logicalOr(false) ? "rendteta" : "rendtet");
  Value save, area;
  if (!TableDesc::isDescriptor(items) || !DBSET(items, save, Value(1), &area)) return;
  callOrSay("PROMOSZAM", {number, area, deadline}, "A promóció");
  DBREST(save);
}

VAB_REGISTER(sales_orders_linked) {
  rt::registerFunction("RSZLALIST", [](rt::Args a) { RSZLALIST(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("RENDKAPCS", [](rt::Args a) { return Value(RENDKAPCS(a[1], a[2])); }, 2, 2);
  rt::registerFunction("PROMOSZAMT", [](rt::Args a) { PROMOSZAMT(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::sales::orders
