// Cross rates over the banks and exact-day rates of the bank-rate table.
#include "master/currencies/cross_rates.h"

#include <algorithm>
#include <string>

#include "db/access/access.h"
#include "master/currencies/rate_screen_common.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;
using namespace screens;

namespace {

// The unit of a record's rates: an empty or zero unit counts as one.
double unitOf(double u) { return std::max(u, 1.0); }

struct Found {
  double unit = 0, middle = 0, usd = 0;
  bool any() const { return middle != 0 || usd != 0; }
};

Found asFound(const Value& r) {
  Found f;
  if (!r.isArray() || r.asArray()->size() < 3) return f;
  f.unit = r.asArray()->at(1).numberOr(0);
  f.middle = r.asArray()->at(2).numberOr(0);
  f.usd = r.asArray()->at(3).numberOr(0);
  return f;
}

}  // namespace

Value ARFKERES(const Value& bank, const Value& currency) {
  Value result = Value::array({Value(0), Value(0), Value(0)});
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < arfcol::kUsd) return result;
  DeletedHidden hidden;
  const std::string b = fieldWide(*w, arfcol::kBank, bank.stringOr(""));
  const std::string c = fieldWide(*w, arfcol::kDev, currency.stringOr(""));
  const rt::Date today = rt::clock::today();
  // The pair's records lie together under bank + currency; of those dated today or before the
  // latest wins. The walk reads the dates themselves, so it holds for either key form of the date.
  rt::Date best;
  w->seek(Value(b + c), true);
  for (; !w->eof(); w->skip()) {
    if (w->fieldGet(arfcol::kBank).stringOr("") != b || w->fieldGet(arfcol::kDev).stringOr("") != c) break;
    const Value d = w->fieldGet(arfcol::kDat);
    if (!d.isDate() || d.asDate().empty() || d.asDate() > today) continue;
    if (!best.empty() && d.asDate() <= best) continue;
    best = d.asDate();
    result = Value::array({w->fieldGet(arfcol::kEgys), w->fieldGet(arfcol::kKozep), w->fieldGet(arfcol::kUsd)});
  }
  return result;
}

Value VBANKGET(const Value& bank, Value& position) {
  if (position.isNil() && !rt::isEmpty(bank)) {
    position = Value(0);
    return bank;
  }
  CurrentAreaBack back;
  const Value vbank = util::varValue("vbank");
  const int next = static_cast<int>(position.numberOr(0)) + 1;
  position = Value(next);
  if (!TableDesc::isDescriptor(vbank) || !DBSELECT(vbank, Value(false), Value(1))) return Value("");
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || static_cast<int>(w->lastRec()) < next) return Value("");
  w->goTo(static_cast<uint32_t>(next));
  return w->fieldGet(1);
}

double KEARF(const Value& currency1, const Value& currency2, const Value& bank) {
  const Value arf = descOf("arf");
  if (arf.isNil()) return 0;
  DeletedHidden hidden;
  Value save;
  if (!DBSET(arf, save, Value(kArfBdi))) {
    DBREST(save);
    return 0;
  }
  const int area = table::workAreas().current();
  double result = 0;
  Value position;
  while (result == 0) {
    const Value b = VBANKGET(bank, position);
    table::workAreas().select(area);
    if (rt::isEmpty(b)) break;
    const Found r1 = asFound(ARFKERES(b, currency1));
    if (!r1.any()) continue;
    const Found r2 = asFound(ARFKERES(b, currency2));
    if (!r2.any()) continue;
    const bool middle1 = r1.middle != 0, middle2 = r2.middle != 0;
    const double unit1 = unitOf(r1.unit), unit2 = unitOf(r2.unit);
    const Found usd = (!middle1 || !middle2) ? asFound(ARFKERES(b, Value("USD"))) : Found{};
    double h1 = 0, d1 = 0;
    if (middle1) {
      h1 = r1.middle / unit1;
    } else {
      d1 = r1.usd / unit1;
      if (usd.middle != 0) h1 = d1 * usd.middle / unitOf(usd.unit);
    }
    if (h1 == 0) continue;
    if (middle2) {
      result = h1 * unit2 / r2.middle;
    } else if (d1 != 0) {
      result = d1 * unit2 / r2.usd;
    } else if (usd.middle != 0) {
      d1 = h1 * unitOf(usd.unit) / usd.middle;
      result = d1 * unit2 / r2.usd;
    }
  }
  DBREST(save);
  return result;
}

double ARFVAN(const Value& bank, const Value& currency, const Value& date) {
  const Value arf = descOf("arf");
  if (arf.isNil() || !date.isDate()) return 0;
  DeletedHidden hidden;
  Value save;
  if (!DBSET(arf, save, Value(kArfBdi))) {
    DBREST(save);
    return 0;
  }
  double result = 0;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w && w->fieldCount() >= arfcol::kDat) {
    const std::string b = fieldWide(*w, arfcol::kBank, bank.stringOr(""));
    const std::string c = fieldWide(*w, arfcol::kDev, currency.stringOr(""));
    if (w->seek(Value(b + c + keyDate(date.asDate())), false) && w->fieldGet(arfcol::kBank).stringOr("") == b &&
        w->fieldGet(arfcol::kDev).stringOr("") == c && w->fieldGet(arfcol::kDat).isDate() &&
        w->fieldGet(arfcol::kDat).asDate() == date.asDate()) {
      const double rate = w->fieldGet("AREARF").numberOr(0);
      const double unit = w->fieldGet(arfcol::kEgys).numberOr(0);
      result = unit != 0 ? rate * (1 / unit) : rate;
    }
  }
  DBREST(save);
  return result;
}

VAB_REGISTER(currencies_cross_rates) {
  rt::registerFunction("KEARF", [](Args a) { return Value::number(KEARF(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("ARFKERES", [](Args a) { return ARFKERES(a[1], a[2]); }, 0, 2);
  rt::registerFunction("VBANKGET", [](Args a) {
    Value pos = a.count() >= 2 ? a[2] : Value();
    const Value r = VBANKGET(a[1], pos);
    if (a.count() >= 2) a.ref(2) = pos;
    return r;
  }, 0, 2);
  rt::registerFunction("ARFVAN", [](Args a) { return Value::number(ARFVAN(a[1], a[2], a[3])); }, 0, 3);
}

}  // namespace vab::currencies
