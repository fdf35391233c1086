#include "stock/lots/cost_of_sales/valuation.h"

#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/lots/cost_of_sales/source_walk.h"
#include "ui/lookup/code_lookup.h"

namespace vab::stock::cos {

using rt::Value;

namespace {

// The VAT percentage of an article: the number its VAT code begins with (0 for an exempt code).
double vatOf(const Value& article) {
  const Value code = lookup::KODKIF(rt::publics::get("agtor"), article, Value(6), Value(false));
  if (!code.isString()) return code.numberOr(0);
  const std::string c(rt::ltrim(code.asString()));
  if (c.empty() || c[0] < '0' || c[0] > '9') return 0;
  return rt::val(c).value;
}

// The gross sale price of a lot, 0 when the lot is missing or keeps no sale price.
bool lotGross(const Value& lot, double& gross) {
  Value article;
  double net = 0;
  {
    LotVisit lots("beszall", 1);
    table::WorkArea* b = lots.w();
    if (!b || !b->seek(lot, false)) return false;
    const int pricePos = b->fieldPos("BSZTELADAR");
    net = pricePos > 0 ? b->fieldGet(pricePos).numberOr(0) : 0;
    article = b->fieldGet(3);
  }
  gross = rt::roundHalfAway(rt::money::percentOf(net, 100 + vatOf(article)), 2);
  return true;
}

}  // namespace

double ELMELADERT(const Value& document, const Value& item) {
  VAB_PROC("ELMELADERT");
  LotVisit links("kgykszl", 1);
  table::WorkArea* l = links.w();
  if (!l) return 0;
  const std::string key = soldItemKey(document, item);
  double value = 0;
  if (!l->seek(Value(key), false)) return 0;
  for (; !l->eof() && l->fieldGet(1).stringOr("") + rt::str(l->fieldGet(2).numberOr(0), 3, 0) == key; l->skip(1)) {
    if (l->deleted()) continue;
    double gross = 0;
    if (lotGross(l->fieldGet(3), gross)) value = rt::money::add(value, rt::money::times(gross, l->fieldGet(4).numberOr(0)));
  }
  return value;
}

Value BSZFELGYUJT(const Value& article, const Value& from, const Value& to, const Value& site, const Value& warehousePos) {
  VAB_PROC("BSZFELGYUJT");
  double quantity = 0, value = 0;
  int quantityDecimals = 2;
  {
    LotVisit heads("bszfej", 1);
    table::WorkArea* h = heads.w();
    LotVisit items("bsztet", 2);
    table::WorkArea* t = items.w();
    if (h && t) {
      quantityDecimals = t->fieldDef(4).dec;
      const double wantSite = site.numberOr(0);
      const int pos = static_cast<int>(warehousePos.numberOr(0));
      const rt::Date dFrom = from.isDate() ? from.asDate() : rt::Date();
      const rt::Date dTo = to.isDate() ? to.asDate() : rt::Date();
      const Value key = asFieldType(*t, 3, article);
      if (t->seek(key, false)) {
        for (; !t->eof() && sameCode(t->fieldGet(3), key); t->skip(1)) {
          if (t->deleted()) continue;
          const double price = t->fieldGet(5).numberOr(0);
          if (price <= 0) continue;
          if (!h->seek(asFieldType(*h, 2, t->fieldGet(1)), false)) continue;
          const Value delivered = h->fieldGet(4);
          const rt::Date d = delivered.isDate() ? delivered.asDate() : rt::Date();
          // An empty date sorts first, as the runtime compares dates.
          if (d < dFrom || d > dTo) continue;
          if (wantSite != 0) {
            const Value warehouse = pos > 0 && pos <= t->fieldCount() ? t->fieldGet(pos) : h->fieldGet(1);
            if (warehouse.numberOr(0) != wantSite) continue;
          }
          const double q = t->fieldGet(4).numberOr(0);
          double line = rt::money::times(price, q);
          const double rate = h->fieldGet(7).numberOr(0);
          if (rate != 0 && rate != 1) line = rt::money::times(line, rate);
          quantity = rt::money::add(quantity, q);
          value = rt::money::add(value, rt::roundHalfAway(line, 2));
        }
      }
    }
  }
  return Value::array({Value::number(quantity, quantityDecimals), Value::number(value, 2)});
}

VAB_REGISTER(stock_cos_valuation) {
  using rt::Args;
  rt::registerFunction("ELMELADERT", [](Args a) { return Value::number(ELMELADERT(a[1], a[2]), 2); }, 2, 2);
  rt::registerFunction("BSZFELGYUJT", [](Args a) { return BSZFELGYUJT(a[1], a[2], a[3], a[4], a[5]); }, 1, 5);
}

}  // namespace vab::stock::cos
