#include "purchase/supplier_orders/header_browse.h"

#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/header_form.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/list_guards.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;
using sales::orders::DeletedShown;
using sales::orders::KeysAside;
namespace doc = sales::doc;

namespace {

Value num(int n) { return Value(n); }
Value lookupCol(const Value& desc, int here, int there) { return Value::array({desc, num(here), num(there)}); }
bool isField(const Value& c, int n) { return c.isNumeric() && c.asInt() == n; }

Value form(const Value& number, int mode, bool lAj) { return Value(SRENDFKARB(number, mode, Value(lAj))); }

// The list's columns: number, site, supplier, date, deadline, payment, contact, confirmation,
// parity, delivery mode and status.
std::vector<Value> listColumns() {
  const Value partner = var("partner"), szallmod = var("szallmod");
  return {num(2), num(1), lookupCol(partner, 6, 3), num(3), num(7), num(8), num(4), num(5), num(9), lookupCol(szallmod, 10, 2), num(12)};
}

}  // namespace

Value pickSupplierOrder(const Value& lAjArg) {
  const Value dbFej = var(lAjArg.logicalOr(false) ? "srendfja" : "srendfej");
  if (!TableDesc::isDescriptor(dbFej) || !DBSELECT(dbFej, Value(false), Value(1))) return Value();
  const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");
  const KeysAside keysAside;
  const std::vector<Value> cols = listColumns();
  const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));
  const Value win = Value::array({num(0), num(1), num(24), num(77), Value(), Value(true), num(3), num(1)});
  const Value picked = rt::callFunction("KODBROWSE", {dbFej, win, Value::array({Value(TableDesc(dbFej).title()), Value(WMG("KV")), start}),
                                                      Value::array(cols), Value(), num(2), Value(), Value(), Value(false), Value(), Value(),
                                                      Value(), Value(), edits});
  return picked.isArray() && !picked.asArray()->items.empty() ? picked.asArray()->items.front() : Value();
}

void SRENDFEJLST(const Value& nKodArg, const Value& lAjArg) {
  std::vector<Value> cols = listColumns();
  const Value colours = Value::array({block([] { return colourPair(current() && current()->deleted()); }, "{||if(Deleted(),{1,2},{3,4})}")});
  const bool lAj = lAjArg.logicalOr(false);
  const Value dbFej = var(lAj ? "srendfja" : "srendfej");
  if (!TableDesc::isDescriptor(dbFej) || !DBSELECT(dbFej, Value(false), Value(1))) return;
  table::WorkArea* head = current();
  const int nKod = nKodArg.isNumeric() ? static_cast<int>(nKodArg.asNumber()) : 4;
  Value start;
  if (nKod == 2 || nKod == 3) start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");
  else head->goTop();
  const DeletedShown deletedShown(nKod == 3);
  std::string help = WMG("K") + "," + LMG(nKod - 1);
  // The note instead of the payment mode; its heading widened in this task's view only.
  std::optional<DescView> orderView;
  if (sales::variantOn("RIFOPEZI")) {
    cols[5] = num(11);
    if (const Value orders = var("srendfej"); TableDesc::isDescriptor(orders)) {
      orderView.emplace(orders);
      if (rt::Array* h = orderView->headings(); h && h->size() >= 11 && h->at(11).isString()) {
        const std::string s = h->at(11).asString();
        if (rt::utf8Length(s) < 15) h->at(11) = Value(rt::padr(s, 15));
      }
    }
  }
  const Value enter = block([nKod, lAj] { return form(fieldOfRow(2), nKod, lAj); }, "{||SRendFKarb(FieldGet(2),nKod,lAj)}");
  const KeysAside keysAside;
  if (nKod == 2 || nKod == 4) {
    const int other = nKod == 4 ? 2 : 4;
    setKey(F2, block([other, lAj] { return form(fieldOfRow(2), other, lAj); }, "{||SRendFKarb(FieldGet(2),if(nKod=4,2,4),lAj)}"));
    setKey(F3, block([lAj] { return rt::callFunction("SLEVELPH", {fieldOfRow(2), Value(true), Value(lAj)}); },
                     "{||&('SLevelpH')(FieldGet(2 ),.T.,lAj)}"));
    setKey(F9, block([lAj] { return form(fieldOfRow(2), 3, lAj); }, "{||SRendFKarb(FieldGet(2),3,lAj)}"));
    help += ",F2:" + (nKod == 4 ? R_NYELV("Módosít", "Ändern", "Change", "Ispravka") : R_NYELV("Megnéz", "Ansehen", "View", "Videti"));
    help += std::string(",F3:") + (lAj ? doc::pick3("Ajánlatkérés", "Das Angebot", "The offer") : doc::pick3("Megrendelés", "Die Bestellung", "The order")) +
            doc::pick3(" nyomtatás", " wird gedruckt", " is being printed");
    help += ",F9:" + R_NYELV("Töröl", "Löschen", "Delete", "Brisanje");
  }
  std::vector<Value> edits(cols.size(), Value(false));
  if (Value srkesz; rt::findVar("srkesz", srkesz)) {
    cols.push_back(lookupCol(srkesz, 12, 2));
    edits.back() = check([] {
      Value table;
      rt::findVar("srkesz", table);
      return util::logicalIfExists("KODELLEDIT", {table, Value(true), Value(false), Value(true)}, true);
    }, "{||KodEllEdit(srkesz,.T. ,.F. ,.T. )}");
    edits.push_back(Value(false));
  }
  if (sales::variantOn("DEGANUZ")) {
    for (size_t i = 0; i < cols.size(); ++i)
      if (isField(cols[i], 12)) edits[i] = Value();
    if (const int megj = head->fieldPos("SBMEGJ"); megj > 0) {
      bool shown = false;
      for (size_t i = 0; i < cols.size(); ++i)
        if (isField(cols[i], megj)) {
          edits[i] = Value();
          shown = true;
        }
      if (!shown) {
        cols.push_back(num(megj));
        edits.push_back(Value());
      }
    }
  }
  std::vector<Value> caption{Value(TableDesc(dbFej).title()), Value(help)};
  if (nKod == 2 || nKod == 3) caption.push_back(start);
  const Value win = Value::array({num(0), num(1), num(24), num(77), Value(), Value(true), num(3), num(1)});
  rt::callFunction("KODBROWSE", {dbFej, win, Value::array(std::move(caption)), Value::array(std::move(cols)), Value(), Value(), Value(), colours,
                                 Value(false), Value(), Value(), enter, Value(), Value::array(std::move(edits))});
}

void SRENDFEJMOD(const Value& nKod, const Value& lAj) { SRENDFEJLST(nKod, lAj); }

VAB_REGISTER(purchase_supplier_header_browse) {
  rt::registerFunction("SRENDFEJLST", [](rt::Args a) { SRENDFEJLST(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("SRENDFEJMOD", [](rt::Args a) { SRENDFEJMOD(a[1], a[2]); return Value(); }, 0, 2);
}

}  // namespace vab::purchase::supplier_orders
