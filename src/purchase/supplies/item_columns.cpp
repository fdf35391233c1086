// The item browse's columns and footers. The computed columns ask the item value routines by
// name (the value, its VAT, the document totals); what each column shows is fixed when the
// browse is built, from the supply's own layout, so another entry's currency never reaches it.
#include "purchase/supplies/item_columns.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::purchase::supplies {

using lookup::common::block;
using rt::Value;
using util::pick3;

namespace {

using rt::at;
std::string shortHeading(const Value& desc, size_t n) { return at(at(desc, 3), n).stringOr(""); }
double field(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof()) return 0;
  const int pos = w->fieldPos(name);
  return pos > 0 ? w->fieldGet(pos).numberOr(0) : 0;
}
// Val(Str(x, width, decimals)): the number as the column shows it.
Value shown(double x, int width, int decimals) { return Value::number(rt::val(rt::str(x, width, decimals)).value); }
Value column(const std::string& heading, const Value& blk, const char* type) {
  return Value::array({Value(heading), blk, Value(type)});
}
double number(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::val(v.asString()).value;
  return 0;
}
// ERTSZAM's text as a number.
double itemValue(int nJel, double multiplier, bool foreign) {
  std::vector<Value> args{Value(nJel), Value::number(multiplier)};
  if (foreign) args.emplace_back(true);
  return number(rt::callFunction("ERTSZAM", std::move(args)));
}
double net(double rate) { return rt::callFunction("BERTSZAM1", {Value::number(rate)}).numberOr(0); }
double vatOf(double value) { return rt::callFunction("BTAFA", {Value::number(value)}).numberOr(0); }
Value sumBlock(int col, std::function<Value(const Value&)> fn, const std::string& text) {
  return Value::array({Value(col), Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args a) { return fn(a[1]); }, text))});
}
Value totalFooter(int col, int kind, const Value& rate) {
  return sumBlock(col, [kind, rate](const Value& oCol) { return rt::callFunction("BTETSUMSTR", {Value(kind), rate, oCol}); },
                  "{|oCol|BTetSumStr(" + std::to_string(kind) + (rate.isNil() ? "," : ",nDevSzorz") + ",oCol)}");
}

}  // namespace

ItemColumns supplyItemColumns(const ItemLayout& l) {
  const Value agtor = rt::publics::get("agtor");
  const int nJel = l.nJel;
  const double rate = l.nDevSzorz;
  const bool foreign = !l.lBelf;
  std::vector<Value> cols{Value(2), Value(3), Value(4), Value(5)};
  cols.push_back(column(shortHeading(agtor, 3), block([] { return sales::lines::AGKIF(Value(3)); }, "{||AgKif(3)}"), "C"));
  cols.push_back(column(pick3("Érték", "Wert", "Value") + " " + l.currency,
                        block([nJel, foreign] { return Value::number(itemValue(nJel, 1, foreign)); },
                              "{||Val(ErtSzam(nJel,1,!lBelf))}"),
                        "N"));
  cols.push_back(column(shortHeading(agtor, 2), block([] { return sales::lines::AGKIF(Value(2)); }, "{||AgKif(2)}"), "C"));
  // The HUF unit price of the current row, as its column and its footer show it.
  auto hufPrice = [rate] { return rt::roundHalfAway(rt::money::times(field("BEEGYSAR"), rate), 2); };
  if (l.lBelf) {
    cols.push_back(column(pick3("ÁFA érték", "WMST Wert", "VAT value"),
                          block([rate] { return shown(vatOf(net(rate)), 9, 0); }, "{||Val(Str(BTAfa(BErtSzam1(nDevSzorz)),9,0))}"),
                          "N"));
    cols.push_back(column(pick3("Bruttó", "Brutto", "Gross"), block([rate] {
                            const double n = net(rate);
                            return shown(rt::money::add(n, vatOf(n)), 12, 2);
                          }, "{||Val(Str(BErtSzam1(nDevSzorz)+BTAfa(BErtSzam1(nDevSzorz)),12,2))}"),
                          "N"));
  } else {
    cols.push_back(column(pick3("Érték", "Wert", "Value") + " Ft",
                          block([nJel, rate] { return Value::number(itemValue(nJel, rate, false)); }, "{||Val(ErtSzam(nJel,nDevSzorz))}"),
                          "N"));
    cols.push_back(column(pick3("Egységár Ft", "Einzelpr.Ft", "Unit price"),
                          block([hufPrice] { return shown(hufPrice(), 12, 2); }, "{||Val(Str(Round(BEEGYSAR*nDevSzorz,2),12,2))}"),
                          "N"));
  }
  cols.emplace_back(6);
  cols.push_back(column(pick3("Ért.elsz.áron", "Buchungswert", "Booking value"), block([] {
                          return shown(rt::money::times(field("BEELSZAR"), field("BEMENNY")), 12, 2);
                        }, "{||Val(Str(BEELSZAR*BEMENNY,12,2))}"),
                        "N"));

  std::vector<Value> sums{totalFooter(6, 1, Value())};
  if (l.lBelf) {
    sums.push_back(totalFooter(8, 2, Value()));
    sums.push_back(totalFooter(9, 3, Value()));
  } else {
    sums.push_back(totalFooter(8, 2, Value::number(rate)));
    sums.push_back(sumBlock(9, [hufPrice](const Value& oCol) {
      return util::callIfExists("COLSUMSTR", {Value::number(hufPrice()), oCol});
    }, "{|oCol|ColSumStr(Round(BEEGYSAR*nDevSzorz,2),oCol)}"));
  }
  sums.push_back(totalFooter(11, 4, Value()));

  // The warehouse second; the footers stay under the columns they belong to.
  if (l.nRaktPos > 0) {
    cols.insert(cols.begin() + 1, Value(l.nRaktPos));
    for (Value& s : sums) s.asArray()->items[0] = Value(static_cast<int>(s.asArray()->at(1).numberOr(0)) + 1);
  }
  return {Value::array(std::move(cols)), Value::array(std::move(sums))};
}

}  // namespace vab::purchase::supplies
