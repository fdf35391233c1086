#include "sales/orders/order_list.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/list_guards.h"
#include "sales/orders/order_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

constexpr int F6 = -5;

Value num(int n) { return Value(n); }
Value lookupCol(const Value& desc, int here, int there) { return Value::array({desc, num(here), num(there)}); }
Value computed(const std::string& heading, std::function<Value()> fn, const std::string& src) {
  return Value::array({Value(heading), block(std::move(fn), src), Value("C")});
}

// The header form by name: it belongs to the header module.
Value headerForm(const Value& number, int mode, bool lAj) {
  return rt::callFunction("RENDFKARB", {number, Value(mode), Value(lAj)});
}

std::string fitted(std::string s, size_t width) {
  const size_t n = rt::utf8Length(s);
  return n >= width ? std::string(rt::utf8Left(s, width)) : s + std::string(width - n, ' ');
}

// Pads the short column heading of field `field` in the task's view of a descriptor.
void padHeading(const DescView& view, int field, size_t width) {
  rt::Array* h = view.headings();
  if (!h || field < 1 || static_cast<size_t>(field) > h->size()) return;
  Value& cell = h->at(static_cast<size_t>(field));
  if (cell.isString()) cell = Value(rt::padr(cell.asString(), std::max(width, rt::utf8Length(cell.asString()))));
}

bool isField(const Value& c, int n) { return c.isNumeric() && c.asInt() == n; }

}  // namespace

void RFFELV(const Value& lAjArg) {
  VAB_PROC("RFFELV");
  const bool lAj = lAjArg.logicalOr(false);
  bool last = true;
  for (;;) {
    Value& chosen = orderFormState().sValasztottRend;
    if (!rt::isEmpty(chosen)) {
      const Value number = chosen;
      chosen = Value();
      last = headerForm(number, 2, lAj).logicalOr(false);
      continue;
    }
    if (!last) break;
    last = headerForm(Value(0), 1, lAj).logicalOr(false);
  }
}

void RFMOD(const Value& nKod, const Value& lAj) {
  VAB_PROC("RFMOD");
  RENDFEJLST(nKod, lAj);
}

void RENDFEJLST(const Value& nKodArg, const Value& lAjArg, const Value& aRecno) {
  VAB_PROC("RENDFEJLST");
  const Value partner = var("partner");
  const Value szallmod = var("szallmod");
  // The columns, and a deleted header's number in the marked colour.
  std::vector<Value> cols{num(2), num(1), lookupCol(partner, 6, 3), num(3), num(8), num(9), num(4), num(5), num(10),
                          lookupCol(szallmod, 11, 2), num(14), lookupCol(partner, 7, 3)};
  std::vector<Value> colours{block([] { return colourPair(current() && current()->deleted()); }, "{||if(Deleted(),{1,2},{3,4})}")};
  const bool nopanuzi = variantOn("NOPANUZI");
  // The header table, shared, by number.
  const bool lAj = lAjArg.logicalOr(false);
  const Value dbFej = var(lAj ? "rendfeja" : "rendfej");
  if (!TableDesc::isDescriptor(dbFej) || !DBSELECT(dbFej, Value(false), Value(1))) return;
  table::WorkArea* head = current();
  // Currency and rate for the export side.
  if (rt::publics::get("lAgExport").logicalOr(false))
    if (const int p = head->fieldPos("RDEVIZA"); p > 0) {
      cols.push_back(num(p));
      cols.push_back(num(p + 1));
    }
  // The mode, and where the list begins: change and delete at the last header.
  const int nKod = nKodArg.isNumeric() ? static_cast<int>(nKodArg.asNumber()) : 4;
  Value start;
  if (nKod == 2 || nKod == 3) start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");
  else head->goTop();
  // Deleted headers listed for the time of the list.
  const bool showDeleted = nKod == 3 || nopanuzi;
  const DeletedShown deletedShown(showDeleted);
  // Headings the list widens are the task's own for its time.
  std::optional<DescView> partnerView, orderView;
  // The partner codes beside the names, the payer and readiness nearer the front.
  if (variantOn("FEZOFUZ")) {
    if (TableDesc::isDescriptor(partner)) {
      partnerView.emplace(partner);
      padHeading(*partnerView, 3, 13);
    }
    cols.resize(std::max<size_t>(cols.size(), 10));
    cols[6] = num(7);
    cols[7] = lookupCol(partner, 7, 3);
    cols[8] = num(5);
    cols[9] = num(14);
    cols.resize(10);
    cols.insert(cols.begin() + 2, num(6));
  }
  // A header in progress marked in the short-name column.
  if (nopanuzi) {
    colours.push_back(Value());
    colours.push_back(block([] { return colourPair(fieldOfRow(14).numberOr(0) > 0); }, "{||if(FieldGet(14 )>0,{1,2},{3,4})}"));
  }
  // The offer number (marked when filled) and the completion date.
  if (variantOn("LVOZOVE")) {
    cols.insert(cols.begin() + std::min<long>(6, static_cast<long>(cols.size())), num(19));
    colours.resize(7);
    colours[6] = block([] { return colourPair(!rt::isEmpty(fieldOfRow(19))); }, "{||if(Empty(FieldGet(19)),{3,4},{1,2})}");
    if (head->fieldCount() > 19) cols.insert(cols.begin() + std::min<long>(7, static_cast<long>(cols.size())), num(20));
  }
  // The agent and the commission.
  if (VANFILE("UGYNOKOK.DBF") && head->fieldCount() >= 18) {
    cols.push_back(num(17));
    cols.push_back(lookupCol(var("ugynokok"), 17, 2));
    cols.push_back(num(18));
  }
  // The cabinet fields of the header instead of the payment and delivery columns.
  if (variantOn("RIFOPEZI")) {
    const int p = head->fieldPos("RSZEKRENY");
    if (const Value orders = var("rendfej"); TableDesc::isDescriptor(orders)) {
      orderView.emplace(orders);
      padHeading(*orderView, 13, 20);
    }
    cols = {num(2), num(1), lookupCol(partner, 6, 3), num(3), num(8), num(4), num(13), num(p), num(p + 1), num(p + 2), num(p + 3),
            num(p + 4), num(14)};
  }
  // The key-help line: the back key and the mode's Enter, then each key bound below.
  std::string help = WMG("K") + "," + LMG(nKod - 1);
  // State and completion date first, the offer number and the agent last.
  if (util::logicalIfExists("RIGEP", {}, false)) {
    cols.resize(std::max<size_t>(cols.size(), 2));
    cols[1] = num(head->fieldPos("RALLAPOT"));
    cols.insert(cols.begin() + 1, num(head->fieldPos("RKESZDAT")));
    cols.push_back(num(19));
    cols.push_back(num(17));
  }
  // The hot keys put aside; every one this list binds is its own.
  Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
  const KeysAside keysAside;
  // The other of change and view, print, delete through the form.
  if (nKod == 2 || nKod == 4) {
    const int other = nKod == 4 ? 2 : 4;
    setKey(F2, block([other, lAj] { return headerForm(fieldOfRow(2), other, lAj); }, "{||RendFKarb(FieldGet(2),nMas,lAj)}"));
    help += ",F2:" + (nKod == 4 ? R_NYELV("Módosít", "Ändern", "Change", "Ispravka") : R_NYELV("Megnéz", "Ansehen", "View", "Videti"));
    if (variantOn("LKAKUNEZI"))
      setKey(F3, block([lAj] { return callOrSay("LEVELP2", {fieldOfRow(2), Value(lAj)}, "A nyomtatás"); }, "{||Levelp2(FieldGet(2),lAj)}"));
    else
      setKey(F3, block([lAj] { return callOrSay("LEVELP", {fieldOfRow(2), Value(lAj)}, "A rendelés nyomtatása"); },
                       "{||LEVELP(FieldGet(2),lAj)}"));
    help += ",F3:" + (lAj ? txt("Ajánlat nyomtatás", "Angebot drucken", "Offer print")
                          : txt("Rendelés-visszaigazolás nyomtatás", "Bestellungsbestätigung drucken", "Order confirmation print"));
    setKey(F9, block([lAj] { return headerForm(fieldOfRow(2), 3, lAj); }, "{||RendFKarb(FieldGet(2),3,lAj)}"));
    help += ",F9:" + R_NYELV("Töröl", "Löschen", "Delete", "Brisanje");
  }
  Value pictures, totals;
  // The installation's own planning list.
  if (variantOn("ZAFATLINE")) {
    const Value customer = computed("Vevő adatai", [partner] {
      const Value code = fieldOfRow(6);
      std::string name(rt::rtrim(lookup::KODKIF(partner, code, Value(2), Value(false)).stringOr("")));
      std::string address(rt::rtrim(lookup::KODKIF(partner, code, Value(6), Value(false)).stringOr("")));
      std::replace(address.begin(), address.end(), '|', ' ');
      return Value(fitted(name + ",  " + address, 65));
    }, "{||PadR(Trim(KodKif(partner,FieldGet(6),2,.F.))+\",  \"+StrTran(Trim(KodKif(partner,FieldGet(6),6,.F.)),\"|\",\" \"),65)}");
    const Value phone = computed("Telefonszáma", [partner] {
      return Value(fitted(lookup::KODKIF(partner, fieldOfRow(6), Value(8), Value(false)).stringOr(""), 25));
    }, "{||PadR(KodKif(partner,FieldGet(6),8,.F.),25)}");
    cols = {num(2), num(5), num(17), customer, phone};
    for (int f : {39, 20, 8, 41, 22, 23, 38, 24, 25, 26, 21, 33, 34, 31, 27, 28, 35, 36, 37, 13, 29, 30, 32}) cols.push_back(num(f));
    std::vector<Value> pics(14);
    for (size_t i = 8; i < 14; ++i) pics[i] = Value("9999,999");
    pictures = Value::array(std::move(pics));
    totals = Value::array({num(41), num(22), num(38), num(23), num(24)});
    colours.push_back(Value());
    colours.push_back(block([] { return colourPair(!rt::isEmpty(fieldOfRow(33))); }, "{||if(!Empty(FieldGet(33 )),{1,2},{3,4})}"));
    std::vector<Value> e(cols.size(), Value(false));
    e[5] = block([] { return callIfExists("ZASETHET"); }, "{||ZASETHET()}");
    e[6] = Value();
    edits = Value::array(std::move(e));
    setKey(F6, block([] { return callOrSay("ESEM_LST", {Value(4), Value(), Value(), fieldOfRow(5)}, "A levelezés"); },
                     "{||Esem_Lst(4,NIL,NIL,FieldGet(5))}"));
    help += ",F6:Levelezés";
  }
  // Deleted orders viewed and recalled.
  if (nopanuzi && nKod == 3) {
    setKey(F4, block([lAj] { return headerForm(fieldOfRow(2), 4, lAj); }, "{||RendFKarb(FieldGet(2),4,lAj)}"));
    setKey(F9, block([dbFej, lAj] { RTORLVISSZA(dbFej, fieldOfRow(2), Value(lAj)); return Value(); },
                     "{||RTorlVissza(DB_FEJ,FieldGet(2),lAj)}"));
    help += ",F4:" + R_NYELV("Megnéz", "Ansehen", "View", "Videti") + ",F9:Törlés visszavonás";
  }
  // The documents made from an order.
  const bool byOrder = VANFILE("SZLAFRSZ.TXT");
  if (byOrder && !lAj && nKod == 4) {
    setKey(F5, block([] { RSZLALIST(fieldOfRow(2), Value(1)); return Value(); }, "{||RSzlaList(FieldGet(2),1)}"));
    help += ",F5:" + txt("Kapcsolódó számlák", "Verbindete Rechnungen", "Bound invoices");
    if (VANFILE("SZALLFEJ.DBF")) {
      setKey(F6, block([] { RSZLALIST(fieldOfRow(2), Value(2)); return Value(); }, "{||RSzlaList(FieldGet(2),2)}"));
      help += ",F6:" + txt("Kapcsolódó szállítók", "Verbindete Lieferscheine", "Bound waybills");
    }
  }
  // Linked-document columns, over the document tables opened by order number.
  if (variantOn("FOFADO") && !lAj) {
    const int here = table::workAreas().current();
    Value invoices(0), notes(0);
    if (const Value d = var("szlafej"); TableDesc::isDescriptor(d)) DBSELECT(d, Value(false), Value(7), Value(), &invoices);
    if (const Value d = var("szallfej"); TableDesc::isDescriptor(d) && VANFILE("SZALLFEJ.DBF"))
      DBSELECT(d, Value(false), Value(5), Value(), &notes);
    table::workAreas().select(here);
    const auto at = [&cols](size_t i, Value c) { cols.insert(cols.begin() + static_cast<long>(std::min(i, cols.size())), std::move(c)); };
    at(8, computed("Kapcsolódó;számla", [invoices] { return Value(RENDKAPCS(invoices, fieldOfRow(2))); },
                   "{||RendKapcs(nSzlafej,FieldGet(2 ))}"));
    at(9, computed("Kapcsolódó;szállító", [notes] { return Value(RENDKAPCS(notes, fieldOfRow(2))); },
                   "{||RendKapcs(nSzallfej,FieldGet(2 ))}"));
    if (!variantOn("ZAFATLINE")) edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
    else {
      auto& e = edits.asArray()->items;
      e.insert(e.begin() + static_cast<long>(std::min<size_t>(8, e.size())), Value(false));
      e.insert(e.begin() + static_cast<long>(std::min<size_t>(9, e.size())), Value(false));
    }
  }
  // The loading list, the promotion and the splitting of an order.
  if (firmBegins("LI")) {
    setKey(F4, block([lAj] { return callOrSay("RAKJEGYZ", {Value(lAj), Value(true)}, "A rakodási jegyzék"); }, "{||RakJegyz(lAj,.T.)}"));
    help += ",F4:Rakodási jegyzék";
  }
  if (variantOn("LVOZOVE")) {
    setKey(F4, block([lAj] { PROMOSZAMT(Value(lAj)); return Value(); }, "{||PromoSzamT(lAj)}"));
    help += ",F4:Promóció";
  }
  if (VANFILE("JOVLIMIT.DBF")) {
    setKey(F5, block([] { return callOrSay("RENDFELOSZT", {fieldOfRow(2)}, "A rendelés felosztása"); }, "{||RendFeloszt(FieldGet(2))}"));
    help += ",F5:Rendelés felosztás";
  }
  std::vector<Value> title{Value(TableDesc(dbFej).title()), Value(help), start};
  // Only the records the caller names.
  if (aRecno.isArray() && !aRecno.asArray()->items.empty()) {
    head->goTo(static_cast<uint32_t>(aRecno.asArray()->items.front().numberOr(0)));
    title.resize(4);
    title[3] = block([aRecno] { return callIfExists("SETLIMITED", {aRecno}); }, "{||SetLimited(aRecno)}");
  }
  // Readiness and the extra note edited in place.
  if (variantOn("DEGANUZ")) {
    auto& e = edits.asArray()->items;
    for (size_t i = 0; i < cols.size(); ++i)
      if (isField(cols[i], 14)) {
        e[i] = Value();
        break;
      }
    const int megj = head->fieldPos("RBMEGJ");
    bool found = false;
    for (size_t i = 0; i < cols.size() && megj > 0; ++i)
      if (isField(cols[i], megj)) {
        e[i] = Value();
        found = true;
        break;
      }
    if (!found && megj > 0) {
      cols.push_back(num(megj));
      e.push_back(Value());
    }
  }
  const Value enter = block([nKod, lAj] { return headerForm(fieldOfRow(2), nKod, lAj); }, "{||RendFKarb(FieldGet(2 ),nKod,lAj)}");
  const Value win = Value::array({num(0), num(2), num(24), num(77), Value(), Value(true), num(3), num(1)});
  callOrSay("KODBROWSE", {dbFej, win, Value::array(std::move(title)), Value::array(std::move(cols)), totals, Value(), Value(),
                          Value::array(std::move(colours)), Value(), Value(), Value(), enter, Value(), edits, Value(), pictures},
            "A rendelés lista");
  // The hot keys and the deleted setting come back as the guards end, on every way out.
}

VAB_REGISTER(sales_orders_list) {
  rt::registerEntryPoint("RFFELV", [](rt::Args a) { RFFELV(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("RFMOD", [](rt::Args a) { RFMOD(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("RENDFEJLST", [](rt::Args a) { RENDFEJLST(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab::sales::orders
