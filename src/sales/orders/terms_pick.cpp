#include "sales/orders/terms_pick.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/invoices/order_link.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

namespace {

// The codes the value names, place by place; blank places are skipped.
std::vector<Value> codesIn(const Value& value) {
  std::vector<Value> codes;
  const std::string s = value.stringOr("");
  for (int place = 0; place < kTermPlaces; ++place) {
    const std::string two(rt::substr(s, place * 2 + 1, 2));
    if (rt::alltrim(two).empty()) continue;
    codes.push_back(Value::number(rt::parseNumber(rt::alltrim(two))));
  }
  return codes;
}

std::string oneLine(const std::string& text) {
  return std::string(rt::utf8Left(rt::strtran(text, "\r\n", " "), 70));
}

}  // namespace

bool RKIVELEM(const Value& array, const Value& value) {
  if (!array.isArray() || array.asArray()->items.empty()) return false;
  for (const Value& e : array.asArray()->items)
    if (rt::valuesEqual(e, value, false)) return true;
  return false;
}

bool SZERZFELTGEN(const Value& value) {
  if (doc::lastKey() != 13) return true;
  const Value codes = Value::array(codesIn(value));
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value szerzkod = doc::descriptor("szerzkod");
  if (szerzkod.isNil() || !DBSELECT(szerzkod, Value(false), Value(1))) {
    areas.select(back);
    return true;
  }
  table::WorkArea* w = areas.currentArea();
  std::vector<Value> rows;
  std::vector<Value> rowCodes;
  for (w->goTop(); !w->eof(); w->skip()) {
    if (w->deleted()) continue;
    const std::string text = w->fieldGet(2).stringOr("");
    if (rt::alltrim(text).empty()) continue;
    const Value code = w->fieldGet(1);
    rows.push_back(Value::array({Value(oneLine(text)), Value(RKIVELEM(codes, code))}));
    rowCodes.push_back(code);
  }
  const Value list = Value::array(rows);
  const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value title = Value::array({Value(R_NYELV("Szerződési feltételek", "Vertragsbedingungen", "Terms and conditions")),
                                    Value(WMG("K") + ",+/-")});
  const Value headings = Value::array({Value(R_NYELV("Részlet a szövegből", "Teil vom Text", "Part of text")), Value("")});
  const Value colours = Value::array({Value("{|x|if(TColor(2),{7,8},{15,8})}")});
  if (!rows.empty()) callIfExists("BVALASZT", {window, title, list, headings, Value(true), colours});
  // However the picker was left, the marks stand; the field has room for five codes, so a
  // sixth mark is refused and said so.
  std::string result;
  int taken = 0;
  bool refused = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!doc::get(list.asArray()->at(i + 1), 2).logicalOr(false)) continue;
    if (taken == kTermPlaces) {
      refused = true;
      continue;
    }
    result += rt::str(rowCodes[i].numberOr(0), 2, 0);
    ++taken;
  }
  if (refused)
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(R_NYELV("Legfeljebb öt szerződési feltétel adható meg,|a többit nem veszi fel !",
                                                                 "Höchstens fünf Vertragsbedingungen,|die übrigen werden nicht übernommen !",
                                                                 "At most five terms can be given,|the rest are not taken !"))});
  callIfExists("GETSET", {Value(12), Value(result)});
  areas.select(back);
  DB_IO(szerzkod, DBIO_CLOSE);
  areas.select(back);
  return true;
}

VAB_REGISTER(sales_orders_terms_pick) {
  rt::registerFunction("SZERZFELTGEN", [](rt::Args a) { return Value(SZERZFELTGEN(a[1])); }, 0, 2);
  rt::registerFunction("RKIVELEM", [](rt::Args a) { return Value(RKIVELEM(a[1], a[2])); }, 2, 2, true);
}

}  // namespace vab::sales::orders
