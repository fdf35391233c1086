#include "master/prices/price_list.h"

#include <vector>

#include "db/access/access.h"
#include "master/prices/promo_prices.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

namespace {

Value entry(std::string text) { return Value::array({Value(std::move(text))}); }
std::string textOf(const Value& e) { return e.isArray() && e.asArray()->size() >= 1 ? e.asArray()->at(1).stringOr("") : ""; }

// A line's article against the one being entered: numbers by value, texts whole, so "A-1" is
// not taken for "A-10".
bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(-1) == b.numberOr(-2);
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

}  // namespace

Value ARFELTOLT(const Value& position, const Value& keepSalePrices, const Value& periodLine) {
  std::vector<Value> list;
  table::WorkArea* art = table::workAreas().currentArea();
  if (!art) return Value::array();
  const auto fields = art->structure();
  for (const char* name : {"AAR1", "AAR2", "AAR3", "AAR4"}) {
    const int pos = art->fieldPos(name);
    if (pos <= 0) continue;
    const auto& f = fields[static_cast<size_t>(pos - 1)];
    list.push_back(entry(rt::str(art->fieldGet(pos).numberOr(0), f.len, f.dec)));
  }
  rt::Date first, last;
  bool promo = false;
  if (!FILEPATH("SPECAR.DBF").empty()) {
    first = rt::clock::today();
    const Value prices = SPECARVAN(art->fieldGet(1), first, last);
    if (prices.isArray() && prices.asArray()->size() > 0) {
      promo = true;
      if (rt::isEmpty(keepSalePrices)) list.clear();
      for (const Value& p : prices.asArray()->items) list.push_back(entry(rt::str(p.numberOr(0), 10, 2)));
    }
  }
  if (!FILEPATH("BRELADAR.TXT").empty() && !list.empty()) {
    const size_t width = rt::utf8Length(textOf(list.front()));
    const std::string picture = rt::replicate("9", static_cast<int64_t>(width > 3 ? width - 3 : 0)) + ".99";
    const double rate = art->fieldPos("AAFA") > 0 ? rt::val(rt::alltrim(art->fieldGet("AAFA").stringOr(""))).value : 0;
    for (Value& e : list) {
      const std::string text = textOf(e);
      const double gross = rt::roundHalfAway(rt::money::percentOf(rt::val(rt::alltrim(text)).value, rt::money::add(100, rate)), 1);
      e = entry(text + " N" + rt::transform(Value::number(gross, 2), picture) + " B");
    }
    if (position.isArray() && position.asArray()->size() >= 2)
      position.asArray()->at(2) = Value::number(position.asArray()->at(2).numberOr(0) - 13);
  }
  if (promo && !rt::isEmpty(periodLine)) list.push_back(entry("Akció (" + rt::dtoc(first) + "-" + rt::dtoc(last) + ")"));
  return Value::array(std::move(list));
}

// The warning is asked when the form is accepted with Page Down too: accepting the whole line
// must not let a repeated article through unasked.
bool AGNEMVOLTMEG() {
  auto& areas = table::workAreas();
  table::WorkArea* w = areas.currentArea();
  if (!w || !FILEPATH("CIKKFIGY.TXT").empty()) return true;
  const uint32_t here = w->recNo();
  const Value doc = w->fieldCount() >= 1 && !w->eof() ? w->fieldGet(1) : Value();
  const Value aGet = util::varValue("aGet");
  const Value code = aGet.isArray() && aGet.asArray()->size() >= 3 ? aGet.asArray()->at(3) : Value();
  bool found = false;
  if (!rt::isEmpty(doc) && !rt::isEmpty(code) && w->fieldCount() >= 3) {
    table::WorkArea* art = nullptr;
    uint32_t artRec = 0;
    if (const Value agtor = util::varValue("agtor"); TableDesc::isDescriptor(agtor))
      if (const int a = areas.areaOf(TableDesc(agtor).alias()); a > 0 && (art = areas.area(a))) artRec = art->recNo();
    auto sameDoc = [&] { return sameCode(w->fieldGet(1), doc); };
    auto check = [&] { return w->recNo() != here && sameCode(w->fieldGet(3), code); };
    while (!w->bof() && !w->eof() && sameDoc()) {
      if ((found = check())) break;
      w->skip(-1);
    }
    if (!found && here != w->lastRec()) {
      w->skip(1);
      while (!w->eof() && sameDoc()) {
        if ((found = check())) break;
        w->skip(1);
      }
    }
    w->goTo(here);
    if (art) art->goTo(artRec);
  }
  if (!found) return true;
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(),
                                                    Value("A korábban rögzített tételek között már volt ez a cikkszám !|Jóváhagyja ?"),
                                                    Value(), Value("IN")});
  return rt::upper(answer.stringOr("")) == "I";
}

void ARDISP1(const Value&) {
  const Value position = Value::array({Value(), Value(20)});
  const Value list = ARFELTOLT(position, Value(true), Value(true));
  const auto& lines = list.asArray()->items;
  if (lines.empty()) return;
  const size_t n = lines.size();
  const int top = n > 4 ? 7 : 10;
  const int bottom = top + static_cast<int>(n) + 1;
  callIfExists("ABLAKNYIT", {Value::array({Value(top), Value(20), Value(bottom), Value(57), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Árlista"), callIfExists("WMG", {Value("K")})})});
  auto write = [](int row, int col, const std::string& text) { callIfExists("ABLAKIR", {Value(row), Value(col), Value(text)}); };
  auto number = [](size_t i) { return rt::str(static_cast<double>(i), 2, 0) + "."; };
  for (size_t i = 1; i <= std::min<size_t>(4, n); ++i) write(static_cast<int>(i), 1, number(i) + textOf(lines[i - 1]));
  if (n > 8) write(5, 2, textOf(lines[8]));
  if (n > 4)
    for (size_t i = 5; i <= std::min<size_t>(8, n); ++i) write(static_cast<int>(i + 1), 1, number(i - 4) + textOf(lines[i - 1]));
  callIfExists("INKEY", {Value(0)});
  callIfExists("ABLAKZAR");
}

VAB_REGISTER(prices_price_list) {
  rt::registerFunction("ARFELTOLT", [](rt::Args a) { return ARFELTOLT(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("AGNEMVOLTMEG", [](rt::Args) { return Value(AGNEMVOLTMEG()); }, 0, 1);
  rt::registerFunction("ARDISP1", [](rt::Args a) {
    ARDISP1(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::prices
