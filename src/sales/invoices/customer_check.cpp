#include "sales/invoices/customer_check.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/open_debt.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/order_link.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

// The partner's field by name on the record the code check left current; NIL without it.
Value partnerField(table::WorkArea& w, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (const int pos = w.fieldPos(n); pos > 0) return w.fieldGet(pos);
  return {};
}

int partnerFieldPos(table::WorkArea& w, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (const int pos = w.fieldPos(n); pos > 0) return pos;
  return 0;
}

}  // namespace

bool VEVOELL(const Value& aGet, Value& nJellAr, bool rendGyujt, bool fizetoEll, const Value& rovidFej) {
  auto& areas = table::workAreas();
  const Value active = callIfExists("XGETACTIVE");
  const bool haveActive = active.isObject();
  const Value activeValue = haveActive ? form::callObj(active, "GetData") : Value();
  const bool changed = haveActive && form::callObj(active, "Changed").logicalOr(false);
  if (doc::lastKey() == 3 && !rt::isEmpty(activeValue)) return true;
  const int back = areas.current();
  const Value partner = doc::descriptor("partner");
  const Value picker = Value(rt::CodeBlock::fromFunction([partner](rt::Args) {
    return callIfExists("VEVOEDIT", {partner, Value(2)});
  }, "{||VEVOEDIT(partner,2)}"));
  const bool ok = util::logicalIfExists("KODELL", {partner, picker, Value(false), Value(true)}, false);
  if (!ok || partner.isNil() || !DBSELECT(partner, Value(false))) {
    areas.select(back);
    return ok;
  }
  table::WorkArea* pw = areas.currentArea();
  DocState& st = docState();
  const int row = rt::isEmpty(rovidFej) ? 7 : 6;
  if (haveActive && changed && rendGyujt) callIfExists("RESETFIGYJEL");
  if (rendGyujt) {
    nJellAr = Value(1);
    st.aVevoRendek = Value::array();
    if (!util::logicalIfExists("OSSZREND", {}, false)) {
      doc::set(aGet, 22, Value());
    } else {
      st.aRendTet = Value::array();
      st.aRendTetRec = Value::array();
    }
    if (!doc::creditNote()) doc::set(aGet, 7, Value());
    const uint32_t rec = pw->recNo();
    const std::string remark(rt::alltrim(rt::memoLine(partnerField(*pw, {"PMEGJ"}).stringOr(""), 79, 1)));
    const Value category = partnerField(*pw, {"PKAT1", "PKAT"});
    st.nMegjSay = callIfExists("ABLAKSAY", {st.nMegjSay, Value(row), Value(40), Value(remark)});
    st.nKatSay = callIfExists("ABLAKSAY", {st.nKatSay, Value(row + 1), Value(40), category});
    const double kat = category.isString() ? rt::parseNumber(category.asString()) : category.numberOr(0);
    if (kat > 0 && kat < 5) nJellAr = Value(static_cast<int>(kat));
    areas.select(pw->number());
    pw->goTo(rec);
  }
  if (doc::lastKey() != 27) {
    const Value payer = doc::get(aGet, 6), customer = doc::get(aGet, 5);
    if (fizetoEll && changed) doc::set(aGet, 9, lookup::KODKIF(partner, payer, Value(11), Value(false)));
    if (const int pos = pw->fieldPos("PFIZMOD"); pos > 0 && rt::isEmpty(doc::get(aGet, 10)))
      doc::set(aGet, 10, lookup::KODKIF(partner, payer, Value(pos), Value(false)),
               Value::array({doc::descriptor("fizmod"), rt::publics::get("nFMMezo")}));
    areas.select(pw->number());
    if (fizetoEll || (!rt::isEmpty(payer) && !rt::valuesEqual(payer, customer, true))) callIfExists("KINTLEVELL");
    // The open-debt watcher looks at the paying firm just chosen.
    watchPayer(payer);
    areas.select(pw->number());
    if (const int pos = partnerFieldPos(*pw, {"PADO", "PADOSZAM"}); pos > 0 && util::logicalIfExists("KELLFADO", {}, true))
      rt::assignVar("cVevoAdosz", pw->fieldGet(pos));
    if ((!rt::valuesEqual(customer, payer, true) || !fizetoEll) && pw->fieldPos("PTILT") > 0)
      callIfExists("TILTJELZ", {Value(!rt::isEmpty(pw->fieldGet("PTILT")))});
    if (rendGyujt && !doc::creditNote()) openOrderScan(aGet);
  }
  areas.select(back);
  return true;
}

VAB_REGISTER(sales_customer_check) {
  rt::registerFunction("VEVOELL", [](rt::Args a) {
    Value price = a[2];
    const bool ok = VEVOELL(a[1], price, a[3].logicalOr(false), a[4].logicalOr(false), a[5]);
    if (a.count() >= 2) a.ref(2) = price;
    return Value(ok);
  }, 1, 5);
}

}  // namespace vab::sales
