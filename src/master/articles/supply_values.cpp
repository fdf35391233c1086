// The stock and last-supply values that article lists show in their columns, each of the
// current article record: stock yes/no, and the rate, quantity and home-currency value of the
// article's last incoming supply line, and its stock valued at the last purchase price and rate.
// Each leaves the work area, its order and record as it found them.
#include "master/articles/supply_values.h"

#include <string>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;
using namespace lookup::common;

namespace {

// Field 18 of the article: 0 the stock is managed; 1 or 9 stock handling is off. The field is a
// one-character text in the table; a number is taken as it is.
int stockHandling(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asInt());
  const std::string s(rt::alltrim(v.stringOr("")));
  return s.empty() ? 0 : static_cast<int>(rt::parseNumber(s));
}

// The article's stock quantity at this site (0 while the stock routine is missing).
double siteStock(const Value& code) {
  return util::callIfExists("AKTKESZC", {Value::number(lookup::TELEP_KOD()), code, Value(true)}).numberOr(0);
}

struct LastSupply {
  bool found = false;
  Value document;
  double quantity = 0, price = 0;
};

// The article's last supply line: the last line of its code in the article-code order.
LastSupply lastSupply(bool withLine) {
  LastSupply out;
  const Value code = fieldOfRow(1);
  Value save;
  if (DBSET(var("bsztet"), save, Value(2))) {
    table::WorkArea* lines = current();
    if (lines->seek(code, false, true)) {
      out.found = true;
      out.document = lines->fieldGet(1);
      if (withLine) {
        out.quantity = lines->fieldGet(4).numberOr(0);
        out.price = lines->fieldGet(5).numberOr(0);
      }
    }
  }
  if (save.isArray()) DBREST(save);
  return out;
}

// The rate of a supply document; 0 when its header is missing.
double rateOf(const Value& document) {
  return lookup::KODKIF(var("bszfej"), document, Value(7), Value(false)).numberOr(0);
}

}  // namespace

std::string KESZLVAN() {
  VAB_PROC("KESZLVAN");
  table::WorkArea* wa = current();
  if (!wa) return "2";
  return stockHandling(wa->fieldGet(18)) == 0 && siteStock(wa->fieldGet(1)) != 0 ? "1" : "2";
}

double BSZUTDEV() {
  VAB_PROC("BSZUTDEV");
  const LastSupply s = lastSupply(false);
  return s.found ? rateOf(s.document) : 0;
}

double BSZUTME() {
  VAB_PROC("BSZUTME");
  return lastSupply(true).quantity;
}

double BSZUTERT() {
  VAB_PROC("BSZUTERT");
  const LastSupply s = lastSupply(true);
  if (!s.found) return 0;
  return rt::roundHalfAway(rt::money::times(rt::money::times(s.quantity, s.price), rateOf(s.document)), 2);
}

double BSZKESZLERT() {
  VAB_PROC("BSZKESZLERT");
  const double rate = BSZUTDEV();
  if (rate == 0) return 0;
  return rt::money::times(rt::money::times(rate, siteStock(fieldOfRow(1))), fieldOfRow(9).numberOr(0));
}

VAB_REGISTER(articles_supply_values) {
  using rt::Args;
  rt::registerFunction("KESZLVAN", [](Args) { return Value(KESZLVAN()); }, 0, 0);
  rt::registerFunction("BSZUTDEV", [](Args) { return Value::number(BSZUTDEV(), 5); }, 0, 0);
  rt::registerFunction("BSZUTME", [](Args) { return Value::number(BSZUTME(), 2); }, 0, 0);
  rt::registerFunction("BSZUTERT", [](Args) { return Value::number(BSZUTERT(), 2); }, 0, 0);
  rt::registerFunction("BSZKESZLERT", [](Args) { return Value::number(BSZKESZLERT()); }, 0, 0);
}

}  // namespace vab::articles
