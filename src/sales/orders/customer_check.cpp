#include "sales/orders/customer_check.h"

#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/order_state.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

namespace {

bool same(const Value& a, const Value& b) { return rt::valuesEqual(a, b, true); }

// The short column heading of field n of a descriptor.
Value heading(const Value& desc, int n) { return doc::get(doc::get(desc, 3), n); }

table::WorkArea* selectIn(const Value& desc, int order) {
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(order))) return nullptr;
  return table::workAreas().currentArea();
}

// The installation's own partner check; a missing one refuses nobody.
bool partnerRefused(int partnerArea) {
  return callIfExists("BUPartHiba", {Value(partnerArea)}).logicalOr(false);
}

// F5 of a list over order or offer headers: the highlighted document in the header form, viewed.
Value viewKey(bool offer) {
  return Value(rt::CodeBlock::fromFunction([offer](rt::Args) {
    const Value n = doc::get(callIfExists("GETAVROW"), 1);
    if (!rt::isEmpty(n)) rt::callFunction("RENDFKARB", {n, Value(4), Value(offer)});
    return Value();
  }, offer ? "{||RENDFKARB(nAj,4,.T.)}" : "{||RENDFKARB(nRend,4,.F.)}"));
}

std::string viewWord() { return R_NYELV("Megnéz", "Ansehen", "View", "Videti"); }

// The customer's orders whose deadline is not before yesterday, in index order; the clerk may
// choose one to go on with instead of a new order.
enum class Continue { NoList, Left, Chosen };
Continue currentOrders(const Value& customer) {
  const Value rendfej = doc::descriptor("rendfej");
  const int back = table::workAreas().current();
  // The order header table may be the form's own: its order and record are put back (DBSELECT
  // would set order 1 before they are noted).
  if (rendfej.isNil()) return Continue::NoList;
  auto& areas = table::workAreas();
  table::WorkArea* heads = areas.area(areas.areaOf(TableDesc(rendfej).alias()));
  if (!heads) heads = selectIn(rendfej, 1);
  if (!heads) return Continue::NoList;
  const int order = heads->order();
  const uint32_t rec = heads->recNo();
  heads->setOrder(2);
  std::vector<Value> rows;
  const rt::Date yesterday = rt::clock::today() - 1;
  if (heads->seek(customer, false, true)) {
    while (!heads->bof() && same(heads->fieldGet(6), customer)) {
      const Value deadline = heads->fieldGet(8);
      if (!heads->deleted() && deadline.isDate() && !(deadline.asDate() < yesterday))
        rows.insert(rows.begin(), Value::array({heads->fieldGet(2), heads->fieldGet(3), deadline, heads->fieldGet(5)}));
      heads->skip(-1);
    }
  }
  heads->setOrder(order);
  heads->goTo(rec);
  table::workAreas().select(back);
  if (rows.empty()) return Continue::NoList;
  const Value old = callIfExists("SETKEY_R", {Value(-4), viewKey(false)});
  const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value title = Value::array({Value("Vevő mostani rendelései"), Value(WMG("K") + ",Enter:Rendelést folytat,F5:" + viewWord())});
  const Value headings = Value::array({heading(rendfej, 2), heading(rendfej, 3), heading(rendfej, 8), heading(rendfej, 5)});
  const Value chosen = callIfExists("BVALASZT", {window, title, Value::array(std::move(rows)), headings, Value(false)});
  callIfExists("SETKEY_R", {Value(-4), old});
  table::workAreas().select(back);
  if (rt::isEmpty(chosen) || chosen.isLogical()) return Continue::Left;
  orderFormState().sValasztottRend = chosen;
  cancelHeaderForm();
  return Continue::Chosen;
}

// The customer's offers that are open (status 0) and still have something to deliver.
Value openOffers(const Value& customer) {
  std::vector<Value> rows;
  table::WorkArea* heads = selectIn(doc::descriptor("rendfeja"), 2);
  if (!heads) return Value::array();
  const int headArea = heads->number();
  table::WorkArea* items = selectIn(doc::descriptor("rendteta"), 1);
  table::workAreas().select(headArea);
  if (!items || !heads->seek(customer, false)) return Value::array();
  for (; !heads->eof() && same(heads->fieldGet(6), customer); heads->skip()) {
    if (heads->deleted() || heads->fieldGet(14).numberOr(0) != 0) continue;
    const Value number = heads->fieldGet(2);
    double open = 0;
    if (items->seek(number, false))
      for (; !items->eof() && same(items->fieldGet(1), number); items->skip()) {
        const double q = items->fieldGet("RTMENNY").numberOr(0), d = items->fieldGet("RTSZME").numberOr(0);
        if (!items->deleted() && q > d) open = rt::money::add(open, rt::money::sub(q, d));
      }
    if (rt::money::compare(open, 0.01) >= 0) rows.push_back(Value::array({number, heads->fieldGet("RSZALLDAT"), Value::number(open, 2)}));
  }
  return Value::array(std::move(rows));
}

// The price category the installation reads from the partner; 1 without its hook.
int priceCategory(table::WorkArea& partner) {
  if (!rt::functionExists("VanArKat")) return 1;
  std::vector<Value> argv{Value(0)};
  if (!rt::callFunction("VanArKat", rt::Args(std::span<Value>(argv))).logicalOr(false)) return 1;
  const int pos = static_cast<int>(argv[0].numberOr(0));
  const Value v = pos > 0 && pos <= partner.fieldCount() ? partner.fieldGet(pos)
                  : partner.fieldPos("PKAT1") > 0     ? partner.fieldGet("PKAT1")
                                                      : Value();
  const double k = v.isString() ? rt::parseNumber(rt::alltrim(v.asString())) : v.numberOr(0);
  const double top = variantOn("FEZOFUZ") ? 8 : 4;
  return k < 1 || k > top ? 1 : static_cast<int>(k);
}

}  // namespace

void cancelHeaderForm() {
  const Value win = form::objMember(form::OGETDATA(), "oWin");
  if (!win.isObject()) return;
  if (auto c = std::dynamic_pointer_cast<gui::Control>(win.asObject())) gui::postEvent(c, gui::ev::Close);
}

bool VEVOELLR(const Value& aGet, Value& nJellAr, bool lRend, int nJel) {
  auto& areas = table::workAreas();
  const Value active = callIfExists("XGETACTIVE");
  const Value activeValue = active.isObject() ? form::callObj(active, "GetData") : Value();
  const bool changed = active.isObject() && form::callObj(active, "Changed").logicalOr(false);
  const table::WorkArea* here = areas.currentArea();
  const bool busut = lookup::BUSUT() && here && rt::upper(here->alias()).starts_with("REND");
  const Value partner = doc::descriptor("partner");
  if (doc::lastKey() == 3 && !rt::isEmpty(activeValue) && nJellAr.numberOr(0) > 0) {
    if (!busut) return true;
    const int back = areas.current();
    const bool open = !partner.isNil() && DBSELECT(partner, Value(false));
    const int area = open ? areas.current() : 0;
    areas.select(back);
    return !open || !partnerRefused(area);
  }
  nJellAr = Value(1);
  const int back = areas.current();
  const Value picker = Value(rt::CodeBlock::fromFunction([partner](rt::Args) {
    return callIfExists("VEVOEDIT", {partner, Value(2)});
  }, "{||VEVOEDIT(partner,2)}"));
  const bool ok = util::logicalIfExists("KODELL", {partner, picker, Value(false), Value(true)}, false);
  if (!ok || partner.isNil() || !DBSELECT(partner, Value(false))) {
    areas.select(back);
    return false;
  }
  table::WorkArea* pw = areas.currentArea();
  const int partnerArea = pw->number();
  OrderFormState& st = orderFormState();
  if (lRend && changed) st.sAjanlatok = Value::array();
  if (const int pos = pw->fieldPos("PADO") > 0 ? pw->fieldPos("PADO") : pw->fieldPos("PADOSZAM");
      pos > 0 && util::logicalIfExists("KELLFADO", {}, true))
    rt::assignVar("cVevoAdosz", pw->fieldGet(pos));
  bool result = true;
  const Continue going = variantOn("LVOZOVE") && nJel == 1 ? currentOrders(doc::get(aGet, 6)) : Continue::NoList;
  if (going == Continue::NoList && doc::lastKey() != 27) {
    if (busut && partnerRefused(partnerArea)) result = false;
    areas.select(partnerArea);
    const Value payer = doc::get(aGet, 7);
    if (const int pos = pw->fieldPos("PFIZMOD"); pos > 0 && !rt::isEmpty(payer) && rt::isEmpty(doc::get(aGet, 9)))
      doc::set(aGet, 9, lookup::KODKIF(partner, payer, Value(pos), Value(false)),
               Value::array({doc::descriptor("fizmod"), rt::publics::get("nFMMezo")}));
    areas.select(partnerArea);
    nJellAr = Value(priceCategory(*pw));
    if (lRend && st.sAjanlatok.isArray() && st.sAjanlatok.asArray()->items.empty()) {
      st.sAjanlatok = openOffers(doc::get(aGet, 6));
      if (!variantOn("ZAFATLINE")) callIfExists("AJVANKIIR", {st.sAjanlatok});
    }
  }
  areas.select(back);
  return result;
}

VAB_REGISTER(sales_orders_customer_check) {
  rt::registerFunction("VEVOELLR", [](rt::Args a) {
    Value price = a[2];
    const bool ok = VEVOELLR(a[1], price, a[3].logicalOr(false), static_cast<int>(a[4].numberOr(1)));
    if (a.count() >= 2) a.ref(2) = price;
    return Value(ok);
  }, 1, 4);
}

}  // namespace vab::sales::orders
