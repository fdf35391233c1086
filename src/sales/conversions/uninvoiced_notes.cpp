#include "sales/conversions/uninvoiced_notes.h"

#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/header_rules.h"
#include "sales/invoices/order_link.h"
#include "sales/invoices/totals.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kNote = 1;     // a delivery note kept among the invoices
constexpr int kInvoice = 2;  // an invoice

using rt::at;

}  // namespace

void SZAMLAZ() {
  VAB_PROC("SZAMLAZ");
  const Value head = doc::descriptor("szlafej");
  const Value partner = doc::descriptor("partner");
  if (!TableDesc::isDescriptor(head)) return;
  DBSELECT(partner, Value(false), Value(1));
  if (!DBSELECT(head, Value(false), Value(5))) return;
  table::WorkArea* w = current();
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = true;
  if (!w->seek(Value(kNote), false)) {
    callIfExists("RMESSAGEBOX", {Value::array({Value(21), Value(10), Value(23), Value(67), var("MSGSZIN"), Value(true), Value(5), Value(3)}),
                                 Value(), Value(txt("Nincs számlázásra váró szállító !", "Kein Lieferschein zum Fakturieren !",
                                                    "No waybill for invoicing !"))});
    hide = hid;
    return;
  }
  const std::string help = WMG("K") + "," + txt("Számla kiállítás", "Fakturierung", "Invoicing") + ":Enter";
  Value& title = descTitle(head);
  const Value savedTitle = title;
  title = Value(txt("Számlázatlan szállítók listája", "Nicht fakturierte Lieferscheine", "Uninvoiced waybills"));

  const auto partnerName = [&partner](int field) { return Value::array({partner, Value(field), Value(3)}); };
  std::vector<Value> cols{Value(1), Value(23), Value(2), partnerName(5), Value(7)};
  if (const Value amount = at(var("SzlafFoSp"), 12); !amount.isNil()) cols.push_back(amount);
  for (const Value& c : {Value(10), partnerName(6), Value(22), Value(17), Value(9)}) cols.push_back(c);
  const Value columns = Value::array(cols);
  const Value colours = Value::array({block([] {
    table::WorkArea* a = current();
    return colourPair(a && a->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}")});
  const Value top = check([] {
    table::WorkArea* a = current();
    return !a || a->bof() || a->fieldGet(13).numberOr(0) < kNote;
  }, "{||FieldGet(13)<1.OR.Bof()}");
  const Value bottom = check([] {
    table::WorkArea* a = current();
    return !a || a->eof() || a->fieldGet(13).numberOr(0) > kNote;
  }, "{||FieldGet(13)>1.OR.Eof()}");
  const Value enter = block([] { SZAMLAKESZ(fieldOfRow(1)); return Value(); }, "{||SZAMLAKESZ(FieldGet(1))}");
  const Value win = Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("KODBROWSE", {head, win, Value::array({title, Value(help)}), columns, var("SzlafSumSp"), Value(), Value(), colours,
                                Value(false), top, bottom, enter, Value(), callIfExists("MFILL", {columns})},
                  "A szállító lista");
  title = savedTitle;
  hide = hid;
}

void SZAMLAKESZ(const Value& /*number*/) {
  VAB_PROC("SZAMLAKESZ");
  const Value head = doc::descriptor("szlafej");
  if (!TableDesc::isDescriptor(head)) return;
  rt::PrivateScope scope;
  const auto& parts = TableDesc(head).array().items;
  const size_t count = parts.size() > 1 && parts[1].isArray() ? parts[1].asArray()->items.size() : 0;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(count)));
  Value& lExp = scope.declare("lExp", Value());
  scope.declare("lMagyarDev", Value(false));

  Value save;
  if (!DBSET(head, save, Value(1))) {
    DBREST(save);
    return;
  }
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  const auto restore = [&] {
    DBREST(save);
    hide = hid;
  };
  if (!DB_IO(head, DBIO_RLOCK)) {
    restore();
    return;
  }
  table::WorkArea* w = current();
  const int area = table::workAreas().current();
  if (aGet.asArray()->items.size() < static_cast<size_t>(w->fieldCount()))
    aGet.asArray()->items.resize(static_cast<size_t>(w->fieldCount()));
  // A note that has become an invoice meanwhile (another station) is not completed again.
  if (w->fieldGet(13).numberOr(0) != kNote) {
    const std::string text = std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + " szállítót időközben számlázták, nem számlázható ismét !";
    DB_IO(head, DBIO_UNLOCK);
    restore();
    say(text);
    return;
  }
  const bool currency = VANFILE("DEVIZAS.TXT") || !rt::isEmpty(w->fieldGet(19));
  const Value oldRate = w->fieldGet(20);
  const Value fields = deliveryNoteInvoiceFields(currency);
  callIfExists("AGETGEN", {head, fields, Value(2), Value(50)});

  Value& title = descTitle(head);
  const Value savedTitle = title;
  title = Value(txt("Számla kiállítás", "Fakturierung", "Invoicing"));
  const Value notes = Value::array({Value(15), Value(1), Value(22), Value(76), Value(), Value(true), Value(3), Value(1)});
  const double key = callIfExists("AGETINP", {head, Value::array({Value(0), Value(2), Value(13), Value(75), Value(), Value(true), Value(9), Value(1)}),
                                              title, fields, Value(2), Value(2), Value(false), notes, Value(50),
                                              callIfExists("SZ_WMG", {Value("2")})})
                         .numberOr(27);
  title = savedTitle;
  table::workAreas().select(area);
  bool saved = false;
  if (key == 3) {
    callIfExists("AGETFELD", {fields, Value(2)});
    w->fieldPut(13, Value(kInvoice));
    const bool sameRate = currency && rt::valuesEqual(at(aGet, 20), oldRate, true);
    if (!sameRate) {
      Value dev;
      TotalsCall call;
      call.number = at(aGet, 1);
      call.force = true;
      call.rewrite = true;
      call.currency = &dev;
      const double total = SZLAOSSZ(call);
      table::workAreas().select(area);
      if (lExp.isNil()) lExp = Value(LEXPVIZSG(at(aGet, 5)));
      if (lExp.logicalOr(false)) {
        w->fieldPut(12, Value(std::abs(total), 2));
        if (callIfExists("DEVIZAS", {at(aGet, 19)}).logicalOr(false)) w->fieldPut(21, Value(std::abs(dev.numberOr(0)), 2));
      } else {
        w->fieldPut(12, Value(total, 2));
      }
    }
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
    saved = true;
  } else {
    callIfExists("AGETMEGJR");
    DB_IO(head, DBIO_UNLOCK);
  }
  if (saved && util::logicalIfExists("MMG", {Value(3)}, false)) util::callOrSay("SZAMLANYOM", {at(aGet, 1), Value(true)}, "A számla nyomtatása");
  restore();
  callIfExists("ABLAKZAR");
}

VAB_REGISTER(sales_uninvoiced_notes) {
  rt::registerEntryPoint("SZAMLAZ", [](rt::Args) { SZAMLAZ(); return Value(); }, 0, 0);
  rt::registerFunction("SZAMLAKESZ", [](rt::Args a) { SZAMLAKESZ(a[1]); return Value(); }, 0, 2);
}

}  // namespace vab::sales
