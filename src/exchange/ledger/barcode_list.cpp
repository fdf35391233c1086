#include "exchange/ledger/barcode_list.h"

#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "stock/posting/stock_query.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::ledger {

using rt::Value;

namespace {

constexpr int kWarehouse = 15;

bool noBarcode(const Value& v) {
  if (v.isNumeric()) return v.asNumber() == 0;
  return !v.isString() || rt::alltrim(v.asString()).empty();
}

bool sameBarcode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isString() && b.isString() && rt::rtrim(a.asString()) == rt::rtrim(b.asString());
}

}  // namespace

Value sameBarcodeRows() {
  std::vector<Value> rows;
  const Value agtor = util::varValue("agtor");
  Value areaV;
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1), {}, &areaV)) return Value::array({});
  table::WorkArea* a = table::workAreas().area(static_cast<int>(areaV.numberOr(0)));
  const int pos = a ? a->fieldPos("AVONALKOD") : 0;
  // The barcode order is there only where the table has the field.
  if (pos <= 0 || !DBSELECT(agtor, Value(false), Value(3)) || rt::upper(a->orderKey()) != "AVONALKOD") return Value::array({});

  // Past the articles without a barcode: a numeric key from 1 on (a barcode that begins with
  // "0" is a number from 1 on as well), a text key past the blank ones.
  a->goTop();
  if (a->fieldDef(pos).type == 'N') a->seek(Value(1), true);
  while (!a->eof() && noBarcode(a->fieldGet(pos))) a->skip(1);

  // One pass in barcode order: a run of two or more articles with one barcode is kept whole.
  std::vector<Value> group;
  Value barcode;
  auto flush = [&] {
    if (group.size() > 1)
      for (Value& r : group) rows.push_back(r);
    group.clear();
  };
  for (; !a->eof(); a->skip(1)) {
    const Value code = a->fieldGet(pos);
    if (!group.empty() && !sameBarcode(code, barcode)) flush();
    barcode = code;
    group.push_back(Value::array({a->fieldGet("ASZAM"), Value(""), code, Value(0)}));
  }
  flush();

  // Names and stock only for the articles listed.
  for (Value& r : rows) {
    auto& row = r.asArray()->items;
    row[1] = lookup::KODKIF(agtor, row[0], Value(2), Value(false));
    row[3] = Value::number(stock::AKTKESZC(Value(kWarehouse), row[0], true));
  }
  DBSELECT(agtor, Value(false), Value(3));
  return Value::array(std::move(rows));
}

void LIGVKODLIST() {
  const Value rows = sameBarcodeRows();
  if (rows.asArray()->items.empty()) {
    util::callIfExists("MMG", {Value(2)});
    return;
  }
  const Value win = Value::array({Value(4), Value(10), Value(17), Value(67), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("BVALASZT",
                  {win, Value::array({Value("Azonos vonalkódú áruk"), util::callIfExists("WMG", {Value("K")})}), rows,
                   Value::array({Value("Árukód"), Value("Áru neve"), Value("Vonalkód"), Value("Készlet (15)")}), Value(true)},
                  "A lista");
}

VAB_REGISTER(exchange_ledger_barcode_list) {
  rt::registerEntryPoint("LIGVKODLIST", [](rt::Args) { LIGVKODLIST(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
