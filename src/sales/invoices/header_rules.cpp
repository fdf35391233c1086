#include "sales/invoices/header_rules.h"

#include <atomic>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/invoices/order_link.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/sheet_columns.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

// BELFDVSZ.TXT: 0 not looked at, 1 absent, 2 present; settled once per run.
std::atomic<int> gBelfDvsz{0};

bool domesticCurrencyAllowed() {
  if (gBelfDvsz == 0) {
    int expected = 0;
    gBelfDvsz.compare_exchange_strong(expected, VANFILE("BELFDVSZ.TXT") ? 2 : 1);
  }
  return gBelfDvsz == 2;
}

// A partner field found by name, looked up for a partner code; NIL when the table lacks it.
Value partnerByName(const Value& code, const char* field) {
  const Value partner = doc::descriptor("partner");
  if (partner.isNil()) return {};
  const int pos = static_cast<int>(DBFLDPOS(partner, Value(field)).numberOr(0));
  if (pos <= 0) return {};
  return lookup::KODKIF(partner, code, Value(pos), Value(false));
}

Value aGetVar() { return util::varValue("aGet"); }

}  // namespace

bool LEXPVIZSG(const Value& partner, Value* magyarDev) {
  const Value country = partnerByName(partner, "PORSZ");
  bool foreign = !rt::isEmpty(country) && !doc::startsWith(country, "H  ") && !doc::startsWith(country, "HU");
  if (magyarDev && domesticCurrencyAllowed()) {
    *magyarDev = Value(!foreign);
    foreign = true;
  }
  return foreign;
}

bool DEVSZELL(const Value& exp) {
  const Value aGet = aGetVar();
  const bool ok = exp.logicalOr(false) && !rt::isEmpty(doc::get(aGet, 19));
  if (!ok && !rt::isEmpty(doc::get(aGet, 20))) doc::set(aGet, 20, Value());
  return ok;
}

bool SZFIZGEN(const Value& aGet) {
  const Value active = callIfExists("XGETACTIVE");
  const bool changed = active.isObject() && form::callObj(active, "Changed").logicalOr(false);
  if (!rt::isEmpty(doc::get(aGet, 6)) && !changed) return true;
  Value payer = doc::get(aGet, 5);
  if (const Value firm = partnerByName(payer, "PFIZKOD"); !rt::isEmpty(firm)) payer = firm;
  doc::set(aGet, 6, payer, Value::array({doc::descriptor("partner"), Value(2)}));
  return true;
}

bool SZSZAMIR(const Value& aGet, const Value& nJel) {
  const Value special = form::objMember(form::OGETDATA(), "aSpeckod");
  if (nJel.numberOr(0) == 1 && special.isArray() && !special.asArray()->items.empty())
    form::callObj(special.asArray()->at(1), "setData", {doc::get(aGet, 1)});
  return true;
}

namespace header_rules_detail {
void reset() { gBelfDvsz = 0; }
}  // namespace header_rules_detail

VAB_REGISTER(sales_header_rules) {
  rt::registerFunction("LEXPVIZSG", [](rt::Args a) {
    if (a.count() < 2) return Value(LEXPVIZSG(a[1]));
    Value flag = a[2];
    const bool r = LEXPVIZSG(a[1], &flag);
    a.ref(2) = flag;
    return Value(r);
  }, 0, 2);
  rt::registerFunction("DEVSZELL", [](rt::Args a) { return Value(DEVSZELL(a[1])); }, 0, 1);
  rt::registerFunction("SZFIZGEN", [](rt::Args a) { return Value(SZFIZGEN(a[1])); }, 0, 1);
  rt::registerFunction("SZSZAMIR", [](rt::Args a) { return Value(SZSZAMIR(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::sales
