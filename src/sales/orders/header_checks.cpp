#include "sales/orders/header_checks.h"

#include <cmath>
#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/delivery_week.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/sheet_columns.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

namespace {

Value aGetVar() { return util::varValue("aGet"); }

bool fieldChanged() {
  const Value active = callIfExists("XGETACTIVE");
  return active.isObject() && form::callObj(active, "Changed").logicalOr(false);
}

// Sets field n to its empty value.
void clear(const Value& aGet, int n) { doc::set(aGet, n, lookup::emptyValue(doc::get(aGet, n))); }

Value textOf(const char* table, int field) { return Value::array({doc::descriptor(table), Value(field)}); }

struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
};

// The header table's field position by name: the form's DB_FEJ, else the table it stands on.
int headerFieldPos(const char* name) {
  const Value fej = util::varValue("DB_FEJ");
  if (TableDesc::isDescriptor(fej)) return static_cast<int>(DBFLDPOS(fej, Value(name)).numberOr(0));
  const table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldPos(name) : 0;
}

// The partner table standing on the partner of that code, or nullptr.
table::WorkArea* partnerRecord(const Value& code) {
  const Value partner = doc::descriptor("partner");
  if (partner.isNil() || !DBSELECT(partner, Value(false), Value(1))) return nullptr;
  table::WorkArea* w = table::workAreas().currentArea();
  return w->seek(code, false) ? w : nullptr;
}

}  // namespace

bool RFIZGEN(const Value& aGet) {
  if (!rt::isEmpty(doc::get(aGet, 7)) && !fieldChanged()) return true;
  AreaBack back;
  const Value customer = doc::get(aGet, 6);
  const int jaratPos = variantOn("LVOZOVE") ? headerFieldPos("RJARAT") : 0;
  table::WorkArea* p = partnerRecord(customer);
  if (!p) return true;
  Value payer = customer;
  if (const int pos = p->fieldPos("PFIZKOD"); pos > 0 && p->fieldGet(pos).numberOr(0) > 0) payer = p->fieldGet(pos);
  if (const int pos = p->fieldPos("PFIZMOD"); pos > 0 && !rt::isEmpty(p->fieldGet(pos)))
    doc::set(aGet, 9, p->fieldGet(pos), textOf("fizmod", 2));
  if (const int pos = p->fieldPos("PJARAT"); pos > 0) {
    const Value route = p->fieldGet(pos);
    if (variantOn("LVOZOVE")) {
      if (jaratPos > 0) doc::set(aGet, jaratPos, route, textOf("jarat", 2));
    } else {
      doc::set(aGet, 1, route, textOf("tphely", 2));
    }
  }
  if (doc::startsWith(p->fieldGet(4), "H")) {
    clear(aGet, 15);
    clear(aGet, 16);
  }
  doc::set(aGet, 7, payer, textOf("partner", 2));
  return true;
}

bool RFSZALLSET() {
  const Value aGet = aGetVar();
  if (!rt::isEmpty(doc::get(aGet, 18)) && !fieldChanged()) return true;
  AreaBack back;
  table::WorkArea* p = partnerRecord(doc::get(aGet, 6));
  if (!p) return true;
  const std::string name(rt::rtrim(p->fieldGet(2).stringOr("")));
  std::string address(rt::rtrim(p->fieldGet(7).stringOr("")));
  if (address.find(':') == std::string::npos) address = name + ": " + address;
  doc::set(aGet, 18, Value(address));
  return true;
}

bool ZAKOLTSON(bool validation) {
  if (doc::lastKey() == 3) return true;
  const Value aGet = aGetVar();
  const double amount = doc::get(aGet, 24).numberOr(0), price = doc::get(aGet, 25).numberOr(0),
               quantity = doc::get(aGet, 26).numberOr(0);
  const bool filled = quantity != 0 && price != 0;
  const double product = rt::money::times(quantity, price);
  if (filled && (amount == 0 || rt::money::compare(std::fabs(rt::money::sub(product, amount)), 100) > 0))
    doc::set(aGet, 24, Value::number(product, doc::get(aGet, 24).isNumeric() ? doc::get(aGet, 24).decimals() : 2));
  return validation || filled;
}

bool SZHETELL(int nJel, int field, bool forward) {
  const Value week = doc::get(aGetVar(), field);
  if (nJel != 1 || rt::isEmpty(week) || doc::lastKey() == 3) return true;
  const Value at = HETTODAT(week);
  if (!at.isDate()) return true;
  const rt::Date weekDate = at.asDate();
  const rt::Date today = rt::clock::today();
  const rt::Date limit = forward ? today + 5 : today - 10;
  bool suspicious;
  if (today.month() < 12) suspicious = !(limit < weekDate);
  else if (week.numberOr(0) > 40) suspicious = !(limit < weekDate);
  else suspicious = !(weekDate < limit + 50);
  if (!suspicious) return true;
  const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Valószínűleg hibás a hét adat !|Jóváhagyja ?"),
                                                          Value(), Value("IN")}).stringOr("");
  return rt::upper(answer).substr(0, 1) != "N";
}

bool VANREND() {
  const Value number = doc::get(aGetVar(), 2);
  if (rt::isEmpty(number)) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return true;
  const uint32_t rec = w->recNo();
  const bool found = w->seek(number, false);
  w->goTo(rec);
  if (!found) return true;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott rendelésszám már létezik, adjon meg másik azonosítót !")});
  return false;
}

bool RSZAMIR(const Value& aGet) {
  const Value special = form::objMember(form::OGETDATA(), "aSpeckod");
  if (special.isArray() && !special.asArray()->items.empty())
    form::callObj(special.asArray()->at(1), "setData", {doc::get(aGet, 2)});
  return true;
}

VAB_REGISTER(sales_orders_header_checks) {
  rt::registerFunction("RFIZGEN", [](rt::Args a) { return Value(RFIZGEN(a[1])); }, 1, 1);
  rt::registerFunction("RFSZALLSET", [](rt::Args) { return Value(RFSZALLSET()); }, 0, 0);
  rt::registerFunction("ZAKOLTSON", [](rt::Args a) { return Value(ZAKOLTSON(a[1].logicalOr(false))); }, 0, 1);
  rt::registerFunction("SZHETELL", [](rt::Args a) {
    return Value(SZHETELL(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), a[3].logicalOr(false)));
  }, 2, 3);
  rt::registerFunction("VANREND", [](rt::Args) { return Value(VANREND()); }, 0, 0);
  rt::registerFunction("RSZAMIR", [](rt::Args a) { return Value(RSZAMIR(a[1])); }, 1, 2);
}

}  // namespace vab::sales::orders
