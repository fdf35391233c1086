#include "stock/bom/edit_common.h"

#include <algorithm>
#include <span>

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "stock/bom/costing.h"
#include "stock/bom/rows.h"

namespace vab::stock::bom::edit {

using bom::BEEPGYUJT;
using bom::CIKK_TO_C;
using bom::KESZM;

using rt::Value;
using util::callIfExists;

std::vector<Value> collectRows(const Value& product, bool leaves) {
  Value list = Value::array(std::vector<Value>(500));
  Value count(0);
  if (!BEEPGYUJT(list, count, product, leaves ? Value(true) : Value())) return {};
  const size_t n = static_cast<size_t>(count.numberOr(0));
  std::vector<Value> rows;
  const auto& items = list.asArray()->items;
  for (size_t i = 0; i < n && i < items.size(); ++i)
    if (items[i].isNumeric()) rows.push_back(items[i]);
  return rows;
}

double producible(const Value& warehouse, const Value& article, Value& ae) {
  if (!ae.isArray()) ae = Value::array({Value(0), Value(0)});
  const Value r = KESZM(Value(true), warehouse, article, ae, Value(1));
  if (r.isArray() && r.asArray()->size() >= 1) return r.asArray()->at(1).numberOr(0);
  return ae.asArray()->size() >= 1 ? ae.asArray()->at(1).numberOr(0) : 0;
}

Value footerText(std::vector<Value> args) {
  if (rt::functionExists("COLSUMSTR")) return rt::callFunction("COLSUMSTR", std::move(args));
  return Value(rt::str(args.empty() ? 0 : args[0].numberOr(0), 12, 2));
}

std::string billTitle(const Value& nSzam) {
  const Value name = lookup::KODKIF(lookup::common::var("agtor"), nSzam, Value(2), Value(false));
  return "A(z) " + CIKK_TO_C(nSzam) + " " + std::string(rt::alltrim(name.stringOr(""))) + " termék beépülési jegyzéke";
}

int nestedTop(int top) {
  const Value w = callIfExists("GETABLAK");
  const int current = w.isArray() && w.asArray()->size() >= 1 ? static_cast<int>(w.asArray()->at(1).numberOr(top)) : top;
  return current > 19 ? current : current + 1;
}

bool sameArticle(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(0) == b.numberOr(0);
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

int articleOrder(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) {
    const double x = a.numberOr(0), y = b.numberOr(0);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const std::string l(rt::rtrim(a.stringOr(""))), r(rt::rtrim(b.stringOr("")));
  const size_t n = std::max(rt::utf8Length(l), rt::utf8Length(r));
  return rt::compareTexts(rt::padr(l, n), rt::padr(r, n));
}

Value exactKey(const Value& article, int field) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!article.isString() || !w || w->fieldCount() < field) return article;
  const int width = w->structure()[static_cast<size_t>(field - 1)].len;
  return Value(rt::padr(std::string(rt::rtrim(article.asString())), static_cast<size_t>(width)));
}

}  // namespace vab::stock::bom::edit
