#include "sales/helpers/pending_orders.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kPicture = "999,999,999.99";

std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

double pending(const char* items, const char* headers, int dateField, const Value& article) {
  VAB_PROC(dateField == 8 ? "FUGGOREND" : "FUGGOSREND");
  Value save;
  double total = 0;
  if (!DBSET(rt::publics::get(items), save, Value(3))) {
    if (save.isArray()) DBREST(save);
    return 0;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  const std::string code = trimmed(article);
  if (w && !code.empty()) {
    const int width = w->fieldDef(3).len;
    const rt::Date today = rt::clock::today();
    const rt::Date counts = today - 5, ends = today - 20;
    if (w->seek(Value(rt::padr(code, static_cast<size_t>(width))), false, true)) {
      while (!w->bof() && trimmed(w->fieldGet(3)) == code) {
        const Value date = lookup::KODKIF(rt::publics::get(headers), w->fieldGet(1), Value(dateField), Value(false));
        // An order without its header has no date: it counts nothing and does not end the walk.
        if (date.isDate() && !date.asDate().empty()) {
          if (date.asDate().julian() >= counts.julian()) total = rt::money::add(total, w->fieldGet(4).numberOr(0));
          else if (date.asDate().julian() < ends.julian()) break;
        }
        w->skip(-1);
      }
    }
  }
  DBREST(save);
  return total;
}

std::string byLanguage(const char* hu, const char* de, const char* en) {
  const int n = util::languageIndex();
  return n == 2 ? de : n == 3 ? en : hu;
}

Value cell(double n) { return Value(rt::transform(Value::number(n), kPicture)); }

}  // namespace

double FUGGOREND(const Value& article) { return pending("rendtet", "rendfej", 8, article); }

double FUGGOSREND(const Value& article) { return pending("srendtet", "srendfej", 7, article); }

void KMUTATTPH(const Value& warehouse, const Value& article) {
  VAB_PROC("KMUTATTPH");
  std::vector<Value> heads{Value(byLanguage("Mennyiség", "Menge", "Amount")), Value(byLanguage("Érték", "Wer", "Value"))};
  const Value stock = util::callOrSay("AKTKESZ", {warehouse, article, Value(true), Value(true)}, "Készlet");
  if (!stock.isArray()) return;
  const auto& pair = stock.asArray()->items;
  const double quantity = pair.size() > 0 ? pair[0].numberOr(0) : 0;
  const double value = pair.size() > 1 ? pair[1].numberOr(0) : 0;
  if (quantity == 0) {
    callIfExists("RMESSAGEBOX", {Value(), Value(),
                                 Value(byLanguage("Nincs készlet az adott áruból !", "Es gibt kein Lagerstand Daten !",
                                                  "There is no stock record !"))});
    return;
  }
  std::vector<Value> row{cell(quantity), cell(value)};
  if (variantOn("FOFADO")) {
    const double customers = FUGGOREND(article);
    row.push_back(cell(customers));
    row.push_back(cell(quantity - customers));
    row.push_back(cell(FUGGOSREND(article)));
    for (const char* h : {"Függő rend.", "Szabad készl.", "Saját rend."}) heads.emplace_back(h);
  }
  const std::string title =
      trimmed(article.isString() ? article : Value(rt::transform(article, ""))) + byLanguage(" készlete", " Lagerstand", " stock amount");
  const Value window =
      Value::array({Value(10), Value(20), Value(23), Value(79), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  callIfExists("BVALASZT", {window, Value::array({Value(title), callIfExists("WMG", {Value("KP")})}),
                            Value::array({Value::array(std::move(row))}), Value::array(std::move(heads)), Value(true)});
}

VAB_REGISTER(sales_pending_orders) {
  using rt::Args;
  rt::registerFunction("FUGGOREND", [](Args a) { return Value::number(FUGGOREND(a[1])); }, 1, 1);
  rt::registerFunction("FUGGOSREND", [](Args a) { return Value::number(FUGGOSREND(a[1])); }, 1, 1);
  rt::registerFunction("KMUTATTPH", [](Args a) { KMUTATTPH(a[1], a[2]); return Value(); }, 2, 2);
}

}  // namespace vab::sales
