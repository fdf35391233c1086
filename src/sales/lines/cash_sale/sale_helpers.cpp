#include "sales/lines/cash_sale/sale_helpers.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/entry_lines.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "stock/movements/movement_transfer.h"
#include "stock/movements/stock_check.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales::cash_sale {

using rt::Value;
using util::callIfExists;

namespace {

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

Value lineValue(size_t n) {
  Value a;
  if (!rt::findVar("aGet", a) || !a.isArray() || a.asArray()->size() < n) return Value();
  return a.asArray()->at(n);
}

// Every offered row starts with a label of seven characters; the price follows.
constexpr size_t kLabelChars = 7;

// The sale prices I to IV of the article under entry: " 1. ár " and price I always, then each of
// II to IV that is not empty, labelled with its number.
std::vector<std::string> articlePrices() {
  std::vector<std::string> rows;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value agtor = rt::publics::get("agtor");
  if (!DBSELECT(agtor, Value(false))) {
    areas.select(back);
    return rows;
  }
  table::WorkArea* art = areas.currentArea();
  const uint32_t rec = art->recNo();
  art->seek(lineValue(3), false);
  auto price = [art](int pos) { return pos >= 1 && pos <= art->fieldCount() ? art->fieldGet(pos) : Value(0); };
  auto text = [](const Value& v) { return v.isNumeric() ? rt::strDefault(v.asNumeric()) : std::string(); };
  const int first = art->fieldPos("AAR1") > 0 ? art->fieldPos("AAR1") : 7;
  const int second = art->fieldPos("AAR2") > 0 ? art->fieldPos("AAR2") : 15;
  rows.push_back(" 1. ár " + text(price(first)));
  for (int k = 2; k <= 4; ++k) {
    const Value p = price(second + k - 2);
    if (!isEmptyArg(p)) rows.push_back(" " + std::to_string(k) + ". ár " + text(p));
  }
  art->goTo(rec);
  areas.select(back);
  return rows;
}

}  // namespace

bool ARBEIR(const Value& nDispoAr) {
  const Value spec = Value::array({Value(4), Value(50), Value(11), Value(75), Value(), Value(true), Value(3), Value(1), Value(-1)});
  if (rt::publics::get("lFemir").logicalOr(false)) return true;
  if (!isEmptyArg(lineValue(5))) return true;
  std::vector<std::string> rows;
  if (!isEmptyArg(nDispoAr)) rows.push_back("Spec.ár" + rt::str(nDispoAr.numberOr(0), 10, 2));
  else rows = articlePrices();
  if (rows.empty()) return true;
  std::vector<Value> items;
  for (const std::string& r : rows) items.emplace_back(r);
  const Value chosen = callIfExists("BOXMENU", {Value::array(items), Value(), Value("Árak"), Value(1), spec, Value(1)});
  callIfExists("MENUZAR", {spec});
  const auto n = static_cast<size_t>(chosen.numberOr(0));
  if (n >= 1 && n <= rows.size()) {
    const std::string rest(rt::utf8Mid(rows[n - 1], kLabelChars));
    callIfExists("GETSET", {Value(5), Value::number(rt::val(rest).value), Value(true)});
  }
  return true;
}

void ARJAVIT(const Value& oBrowse) {
  const int area = table::workAreas().current();
  util::callOrSay("ARVALASZT", {Value(), Value(area), Value(1), Value(1)}, "Az árválasztás");
  callIfExists("TFOOTINGFRISS", {oBrowse, util::varValue("aTetSumBlock")});
}

bool VANARUSZ(const Value& nRaktar, const Value&) {
  const Value article = lineValue(3);
  const Value stockKept = lookup::KODKIF(rt::publics::get("agtor"), article, Value(18), Value(false));
  return stock::VANARU(nRaktar, article, lineValue(4), Value(0), stockKept, Value(), Value(), 5);
}

bool SZTETSZAM(const Value& nFrom, const Value& nTo) { return lines::KSTETSZAM(nFrom, nTo); }

Value TESZAM(const Value& cMit) {
  const std::string kind = cMit.isString() ? cMit.asString() : std::string();
  if (kind == "N") return Value::number(prices::GENETAR());
  if (kind == "A") return Value::number(prices::GEBRUTTOSZAM(0));
  if (kind == "B") return Value::number(prices::GEBRUTTOSZAM(1));
  return Value();
}

std::string SZSUMSTR(const Value& nMit, const Value& aStru) {
  const Value totals = stock::FMEOSSZ();
  const auto which = static_cast<size_t>(nMit.numberOr(1));
  const double v = totals.isArray() && which >= 1 && which <= totals.asArray()->size() ? totals.asArray()->at(which).numberOr(0) : 0;
  auto part = [&aStru](size_t n, int def) {
    return aStru.isArray() && aStru.asArray()->size() >= n ? static_cast<int>(aStru.asArray()->at(n).numberOr(def)) : def;
  };
  return rt::str(v, part(3, 10), part(4, 0));
}

bool SZARELL(const Value& nAr) { return nAr.numberOr(0) >= 0; }

Value SZMEOSSZ() { return stock::FMEOSSZ(); }

double SZAFA(const Value& cCikk) {
  if (isEmptyArg(cCikk)) return 0;
  return prices::vatPercentOf(lookup::KODKIF(rt::publics::get("agtor"), cCikk, Value(6), Value(false)));
}

VAB_REGISTER(sales_cash_sale_helpers) {
  using rt::Args;
  rt::registerFunction("ARBEIR", [](Args a) { return Value(ARBEIR(a[1])); }, 0, 1);
  rt::registerFunction("ARJAVIT", [](Args a) { ARJAVIT(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VANARUSZ", [](Args a) { return Value(VANARUSZ(a[1], a[2])); }, 0, 2);
  rt::registerFunction("SZTETSZAM", [](Args a) { return Value(SZTETSZAM(a[1], a[2])); }, 0, 2);
  rt::registerFunction("SZSUMSTR", [](Args a) { return Value(SZSUMSTR(a[1], a[2])); }, 0, 2);
  rt::registerFunction("SZARELL", [](Args a) { return Value(SZARELL(a[1])); }, 1, 1);
  rt::registerFunction("SZMEOSSZ", [](Args) { return SZMEOSSZ(); }, 0, 0);
  rt::registerFunction("SZAFA", [](Args a) { return Value::number(SZAFA(a[1])); }, 1, 1);
}

}  // namespace vab::sales::cash_sale
