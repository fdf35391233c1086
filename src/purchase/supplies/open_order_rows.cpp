#include "purchase/supplies/open_order_rows.h"

#include <algorithm>

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplies/supply_state.h"
#include "sales/helpers/order_switches.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::purchase::supplies {

using rt::Value;
using util::callIfExists;

namespace {

using rt::at;
Value descriptor(const char* name) {
  const Value v = util::varValue(name);
  return TableDesc::isDescriptor(v) ? v : Value();
}
std::string left(const std::string& s, size_t n) { return std::string(rt::utf8Mid(s, 0, n)); }

// A field of the current record by name; NIL when the table has no such field.
Value field(table::WorkArea& w, const char* name) {
  const int p = w.fieldPos(name);
  return p > 0 ? w.fieldGet(p) : Value();
}

}  // namespace

bool PARTBELF(const Value& partnerCode) {
  auto& ws = table::workAreas();
  const int back = ws.current();
  const Value partner = descriptor("partner");
  bool domestic = true;
  if (!partner.isNil() && DBSELECT(partner, Value(false), Value(1))) {
    if (const int p = ws.currentArea()->fieldPos("PORSZ"); p > 0) {
      const std::string code = lookup::KODKIF(partner, partnerCode, Value(p), Value(false)).stringOr("");
      domestic = code.starts_with("H  ") || code.starts_with("HU") || rt::alltrim(code).empty();
    }
  }
  if (back > 0) ws.select(back);
  return domestic;
}

void collectOpenOrderRows(const Value& supplier) {
  auto& ws = table::workAreas();
  SupplyEntryState& st = supplyEntryState();
  const bool layout2 = sales::MAGEREND();
  const Value heads = descriptor("srendfej"), items = descriptor("srendtet"), agtor = descriptor("agtor");
  if (heads.isNil() || items.isNil() || !DBSELECT(heads, Value(false), Value(2))) return;
  table::WorkArea* h = ws.currentArea();
  const int headArea = ws.current();
  if (!h->seek(supplier, false)) return;
  if (!DBSELECT(items, Value(false), Value(1))) return;
  table::WorkArea* t = ws.currentArea();
  const int itemArea = ws.current();
  auto& rows = st.aSzRendTet.asArray()->items;
  auto& recs = st.aSzRendRec.asArray()->items;
  for (; !h->eof() && rt::valuesEqual(h->fieldGet(6), supplier, true); h->skip(1)) {
    if (h->deleted() || field(*h, "SKESZ").numberOr(0) != 0) continue;
    const Value order = field(*h, "SRENDSZAM");
    const Value deadline = h->fieldGet(7);
    for (bool f = t->seek(order, false); f && !t->eof() && rt::valuesEqual(t->fieldGet(1), order, true); t->skip(1)) {
      if (t->deleted()) continue;
      const double ordered = t->fieldGet(4).numberOr(0), delivered = t->fieldGet(6).numberOr(0);
      if (rt::money::compare(ordered, delivered) <= 0) continue;
      const double open = rt::money::sub(ordered, delivered);
      const Value article = t->fieldGet(3), itemNo = t->fieldGet(2), price = t->fieldGet(5);
      const std::string name = agtor.isNil() ? std::string() : lookup::KODKIF(agtor, article, Value(2), Value(false)).stringOr("");
      ws.select(itemArea);
      if (layout2) {
        std::string text = rt::fixedText(open, 2);
        if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
        rows.push_back(Value::array({order, Value(left(name, 25)), t->fieldGet(4), Value(text), price, article, itemNo, deadline,
                                     Value(false)}));
      } else {
        rows.push_back(Value::array({article, Value::number(open, 2), order, itemNo, Value(left(name, 20)), price, Value(false)}));
      }
      recs.push_back(Value(static_cast<long long>(t->recNo())));
    }
    ws.select(headArea);
  }
  st.nCikkSzPos = layout2 ? 6 : 1;
}

bool SZALLELL(const Value& aGet) {
  auto& ws = table::workAreas();
  const int back = ws.current();
  const Value partner = descriptor("partner");
  const Value picker = lookup::common::block([partner] { return callIfExists("VEVOEDIT", {partner, Value(2)}); },
                                             "{||VevoEdit(partner,2)}");
  const bool valid = util::logicalIfExists("KODELL", {partner, picker, Value(false), Value(true)}, false);
  const int key = static_cast<int>(form::NLASTKEY().numberOr(0));
  if (valid && key != 27) {
    const Value supplier = at(aGet, 5);
    if (PARTBELF(supplier) && key != 3) {
      if (rt::alltrim(at(aGet, 6).stringOr("")) != "HUF") callIfExists("GETSET", {Value(6), Value("HUF")});
      if (at(aGet, 7).numberOr(0) != 1) callIfExists("GETSET", {Value(7), Value(1)});
    }
    SupplyEntryState& st = supplyEntryState();
    if (st.aSzRendTet.asArray()->items.empty() && !util::varValue("lJovair").logicalOr(false)) {
      collectOpenOrderRows(supplier);
      if (back > 0) ws.select(back);
      callIfExists("RENDVANKIIR", {st.aSzRendTet});
    }
  }
  if (back > 0) ws.select(back);
  return valid;
}

VAB_REGISTER(purchase_supply_open_order_rows) {
  rt::registerFunction("SZALLELL", [](rt::Args a) { return Value(SZALLELL(a[1])); }, 1, 1);
  rt::registerFunction("PARTBELF", [](rt::Args a) { return Value(PARTBELF(a[1])); }, 1, 1);
}

}  // namespace vab::purchase::supplies
