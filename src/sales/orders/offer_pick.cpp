#include "sales/orders/offer_pick.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/order_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

namespace {

// The offer picked in this task's form, kept until the order is saved or another pick runs.
rt::PerTask<Value>& picks() {
  static rt::PerTask<Value> m;
  return m;
}

bool same(const Value& a, const Value& b) { return rt::valuesEqual(a, b, true); }

Value descItem(const Value& desc, int part, int n) { return doc::get(doc::get(desc, part), n); }

table::WorkArea* selectIn(const Value& desc, int order) {
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(order))) return nullptr;
  return table::workAreas().currentArea();
}

struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
};

// The currency code table of the rate model in use.
Value currencyTable() {
  const bool model1 = callIfExists("DEVTIP").numberOr(0) == 1;
  const Value d = doc::descriptor(model1 ? "deviza0" : "deviza");
  return d.isNil() ? doc::descriptor("deviza") : d;
}

Value viewKey() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args) {
    const Value n = doc::get(callIfExists("GETAVROW"), 1);
    if (!rt::isEmpty(n)) rt::callFunction("RENDFKARB", {n, Value(4), Value(true)});
    return Value();
  }, "{||RENDFKARB(nAj,4,.T.)}"));
}

Value chooseFromList(const Value& offers) {
  const Value rendfeja = doc::descriptor("rendfeja");
  const Value old = callIfExists("SETKEY_R", {Value(-4), viewKey()});
  const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value title = Value::array({descItem(rendfeja, 1, 2),
                                    Value(WMG("K") + ",F5:" + R_NYELV("Megnéz", "Ansehen", "View", "Videti"))});
  const Value headings = Value::array({descItem(rendfeja, 3, 2), descItem(rendfeja, 3, 8), descItem(doc::descriptor("rendteta"), 3, 4)});
  Value chosen = callIfExists("BVALASZT", {window, title, offers, headings, Value(false)});
  callIfExists("SETKEY_R", {Value(-4), old});
  return chosen.isLogical() ? Value() : chosen;
}

void copyHeader(const Value& aGet, table::WorkArea& offer) {
  const Value fizmodText = Value::array({doc::descriptor("fizmod"), rt::publics::get("nFMMezo")});
  doc::set(aGet, 5, offer.fieldGet(5));
  doc::set(aGet, 4, offer.fieldGet(4));
  doc::set(aGet, 7, offer.fieldGet(7), Value::array({doc::descriptor("partner"), Value(2)}));
  doc::set(aGet, 9, offer.fieldGet(9), fizmodText);
  doc::set(aGet, 10, offer.fieldGet(10));
  doc::set(aGet, 11, offer.fieldGet(11), Value::array({doc::descriptor("szallmod"), Value(2)}));
  doc::set(aGet, 12, offer.fieldGet(12));
  if (!rt::isEmpty(offer.fieldGet(15))) {
    doc::set(aGet, 15, offer.fieldGet(15), Value::array({currencyTable(), Value(2)}));
    doc::set(aGet, 16, offer.fieldGet(16));
  }
  if (variantOn("RIGEP")) {
    doc::set(aGet, 8, offer.fieldGet(8));
    doc::set(aGet, 17, offer.fieldGet(17));
  }
}

// The offer's items still to deliver, in item order.
Value openItems(const Value& number) {
  std::vector<Value> rows;
  table::WorkArea* items = selectIn(doc::descriptor("rendteta"), 1);
  if (!items || !items->seek(number, false)) return Value::array();
  const Value agtor = doc::descriptor("agtor");
  for (; !items->eof() && same(items->fieldGet(1), number); items->skip()) {
    const double q = items->fieldGet("RTMENNY").numberOr(0), d = items->fieldGet("RTSZME").numberOr(0);
    if (items->deleted() || q <= d) continue;
    const uint32_t rec = items->recNo();
    const Value article = items->fieldGet(3);
    const std::string name = agtor.isNil() ? std::string() : lookup::KODKIF(agtor, article, Value(2), Value(false)).stringOr("");
    items->goTo(rec);
    rows.push_back(Value::array({Value(std::string(rt::utf8Left(name, 20))), items->fieldGet(4), items->fieldGet(5),
                                 items->fieldGet(6), article, items->fieldGet(2), Value(false)}));
  }
  return Value::array(std::move(rows));
}

}  // namespace

bool AJELL(const Value& aGet) {
  AreaBack back;
  OrderFormState& st = orderFormState();
  const int key = doc::lastKey();
  if (key == 3 || key == 24 || key == 5 || !st.sAjanlatok.isArray()) return true;
  const Value typed = doc::get(aGet, 19);
  const Value customer = doc::get(aGet, 6);
  const auto& offers = st.sAjanlatok.asArray()->items;
  Value chosen;
  if (rt::isEmpty(typed) && !offers.empty()) {
    chosen = chooseFromList(st.sAjanlatok);
  } else {
    bool listed = false;
    for (const Value& e : offers) listed = listed || (!rt::isEmpty(typed) && same(doc::get(e, 1), typed));
    chosen = typed;
    if (!listed) {
      const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
      chosen = callIfExists("RKODEDIT", {doc::descriptor("rendfeja"), Value(2), window, customer});
      table::workAreas().select(back.area);
    }
  }
  st.sTetelek = Value::array();
  picks().mine() = Value();
  if (rt::isEmpty(chosen)) return true;
  doc::set(aGet, 19, chosen);
  table::WorkArea* heads = selectIn(doc::descriptor("rendfeja"), 1);
  if (heads && heads->seek(chosen, false)) {
    copyHeader(aGet, *heads);
    picks().mine() = chosen;
    st.sTetelek = openItems(chosen);
  }
  return true;
}

Value pickedOffer(const Value& aGet) {
  const Value picked = picks().mine();
  if (rt::isEmpty(picked) || !same(doc::get(aGet, 19), picked)) return {};
  return picked;
}

bool markOfferTaken(const Value& offerNumber) {
  AreaBack back;
  if (rt::isEmpty(offerNumber)) return false;
  const Value rendfeja = doc::descriptor("rendfeja");
  table::WorkArea* heads = selectIn(rendfeja, 1);
  if (!heads || !heads->seek(offerNumber, false)) return false;
  if (heads->fieldGet(14).numberOr(0) == 1) return true;
  if (!DB_IO(rendfeja, DBIO_RLOCK)) return false;
  heads->fieldPut(14, Value(1));
  DB_IO(rendfeja, DBIO_COMMIT);
  DB_IO(rendfeja, DBIO_UNLOCK);
  return true;
}

bool AJELLMENT(const Value& arg) {
  const Value number = arg.isArray() ? pickedOffer(arg) : arg;
  if (rt::isEmpty(number)) return false;
  const bool marked = markOfferTaken(number);
  if (marked && arg.isArray()) picks().mine() = Value();
  return marked;
}

VAB_REGISTER(sales_orders_offer_pick) {
  rt::registerFunction("AJELL", [](rt::Args a) { return Value(AJELL(a[1])); }, 0, 1);
  rt::registerFunction("AJELLMENT", [](rt::Args a) { return Value(AJELLMENT(a[1])); }, 1, 1);
}

}  // namespace vab::sales::orders
