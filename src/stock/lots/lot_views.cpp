#include "stock/lots/lot_views.h"

#include <string>
#include <vector>

#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/lots/price_rows.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::stock::lots {

using rt::Args;
using rt::Value;

namespace {

constexpr int kLotOrderAvailable = 3;
constexpr int kF3 = -2;
constexpr int kSavedWithCtrlC = 3;

using rt::at;
double num(const Value& a, size_t n) { return at(a, n).numberOr(0); }
void setAt(const Value& a, size_t n, const Value& v) {
  if (a.isArray() && n >= 1 && a.asArray()->size() >= n) a.asArray()->at(n) = v;
}
using rt::call;

Value articleField(const Value& article, int field) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(field), Value(false));
}

// The article's sale price I as a margin is told against it: 0 for a price of 0, which has no
// margin (nor has a stock whose value is 0).
double margin(double saleI, double purchase) {
  return purchase == 0 ? 0 : rt::money::quotient(rt::money::times(saleI, 100), purchase, 0);
}

// Walks the article's lots in stock in the warehouse on the lot table (availability order); the
// caller's work area comes back whatever happens.
bool walkInStock(const Value& warehouse, const Value& article, const std::function<void(table::WorkArea&)>& visit,
                 int* quantityDecimals = nullptr) {
  Value save;
  if (!DBSET(rt::publics::get("beszall"), save, Value(kLotOrderAvailable))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* lots = table::workAreas().currentArea();
  if (quantityDecimals && lots->fieldCount() >= 4) *quantityDecimals = lots->fieldDef(4).dec;
  forEachLot(*lots, warehouse, article, "1", visit);
  DBREST(save);
  return true;
}

double remainder(table::WorkArea& l) { return rt::money::sub(l.fieldGet(4).numberOr(0), l.fieldGet(5).numberOr(0)); }

Value articleFor(const Value& article) { return article.isNumeric() ? Value(articleText(article)) : article; }

}  // namespace

Value ARUKESZLE(const Value& warehouse, const Value& article, const Value& lineFlag) {
  VAB_PROC("ARUKESZLE");
  const bool variant = femir();
  std::vector<Value> list;
  const Value window = Value::array({Value(1), Value(25), Value(11), Value(76), Value(), Value(true), Value(3), Value(1)});
  std::string extraHelp;
  int decimals = 3;
  walkInStock(warehouse, article, [&](table::WorkArea& l) {
    const double q = remainder(l);
    const double key = l.fieldGet(variant ? 10 : 8).numberOr(0);
    for (Value& r : list) {
      if (!rt::money::same(num(r, 1), key)) continue;
      const size_t qty = variant ? 3 : 2;
      setAt(r, qty, Value::number(rt::money::add(num(r, qty), q), 3));
      return;
    }
    if (variant) list.push_back(Value::array({Value::number(key, 2), Value(), Value::number(q, 3)}));
    else list.push_back(Value::array({Value::number(key, 2), Value::number(q, 3)}));
  }, &decimals);
  // The supply line being entered counts with its own price and quantity.
  if (lineFlag.logicalOr(false)) {
    if (table::WorkArea* line = table::workAreas().currentArea(); line && !line->eof() && line->fieldCount() >= 5) {
      const Value price = line->fieldGet(5), qty = line->fieldGet(4);
      if (!rt::isEmpty(price) && !rt::isEmpty(qty)) {
        if (variant) list.push_back(Value::array({price, Value(), qty}));
        else list.push_back(Value::array({price, qty}));
      }
    }
  }
  if (list.empty()) {
    call("RMESSAGEBOX", {Value(), Value(), Value("Nincs készlet adat !")});
    return Value::array({});
  }
  const Value keys = call("SAVSETK");
  std::string title(rt::alltrim(articleField(article, 2).stringOr("")));
  Value headings;
  if (variant) {
    const double vat = articleVat(article);
    for (Value& r : list) setAt(r, 2, Value::number(rt::roundHalfAway(grossOf(num(r, 1), vat), 0), 0));
    title += " készletei";
    headings = Value::array({Value("Nettó;elad.ár"), Value("Bruttó;elad.ár"), Value("Mennyiség")});
  } else {
    const double saleI = articleField(article, 7).numberOr(0);
    double totalValue = 0, totalQty = 0;
    for (Value& r : list) {
      const double value = rt::money::times(num(r, 1), num(r, 2));
      r.asArray()->items.push_back(Value::number(rt::roundHalfAway(value, 2), 2));
      r.asArray()->items.push_back(Value::number(margin(saleI, num(r, 1)), 0));
      totalValue = rt::money::add(totalValue, value);
      totalQty = rt::money::add(totalQty, num(r, 2));
    }
    const double average = totalQty == 0 ? 0 : totalValue / totalQty;
    list.push_back(Value::array({Value(0), Value::number(rt::roundHalfAway(totalQty, decimals), decimals),
                                 Value::number(rt::roundHalfAway(totalValue, 2), 2), Value::number(margin(saleI, average), 0)}));
    title += " (" + std::string(rt::ltrim(rt::str(saleI, 10, 2))) + ",-) készlete";
    headings = Value::array({Value("Beszerz.ár"), Value("Mennyiség"), Value("Érték"), Value("Haszon-;kulcs %")});
    setAt(window, 2, Value::number(num(window, 2) - 14));
    extraHelp = ",F3:Cikk módosítás";
  }
  const Value rows = Value::array(std::move(list));
  if (!variant) {
    const Value code = article;
    call("SETKEY_R", {Value(kF3), Value(rt::CodeBlock::fromFunction([rows, code](Args a) {
           call("AGTOR_KARB", {code, Value(2)});
           UJRASZAM(a[2], rows, code);
           return Value();
         }, "{|r,b|AGTOR_KARB(cCikk,2),UJRASZAM(b,aSor,cCikk)}"))});
  }
  const std::string help = call("WMG", {Value("K")}).stringOr("") + extraHelp;
  call("BVALASZT", {window, Value::array({Value(title), Value(help)}), rows, headings, Value(false)});
  call("RESTSETK", {keys});
  return rows;
}

void UJRASZAM(const Value& browse, const Value& rows, const Value& article) {
  VAB_PROC("UJRASZAM");
  if (static_cast<int>(form::NLASTKEY().numberOr(0)) != kSavedWithCtrlC) return;
  const double saleI = articleField(article, 7).numberOr(0);
  if (!rows.isArray()) return;
  for (const Value& r : rows.asArray()->items) {
    const double qty = num(r, 2), value = num(r, 3);
    setAt(r, 4, Value::number(qty == 0 ? 0 : margin(saleI, value / qty), 0));
  }
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

Value ARUKERT(const Value& warehouse, const Value& article) {
  VAB_PROC("ARUKERT");
  const bool variant = femir();
  const Value code = articleFor(article);
  double value = 0, sale = 0;
  walkInStock(warehouse, code, [&](table::WorkArea& l) {
    const double q = remainder(l);
    value = rt::money::add(value, rt::money::times(q, l.fieldGet(8).numberOr(0)));
    if (variant) sale = rt::money::add(sale, rt::money::times(q, l.fieldGet(10).numberOr(0)));
  });
  if (variant) sale = grossOf(sale, articleVat(code));
  return Value::array({Value::number(value, 2), Value::number(sale, 2)});
}

Value GRKESZL(const Value& warehouse, const Value& article) {
  VAB_PROC("GRKESZL");
  std::vector<Value> groups;
  walkInStock(warehouse, article, [&](table::WorkArea& l) {
    const double purchase = l.fieldGet(8).numberOr(0), sale = l.fieldGet(10).numberOr(0), q = remainder(l);
    for (Value& g : groups) {
      if (rt::money::same(num(g, 1), purchase) && rt::money::same(num(g, 2), sale)) {
        setAt(g, 3, Value::number(rt::money::add(num(g, 3), q), 3));
        return;
      }
    }
    groups.push_back(Value::array({Value::number(purchase, 2), Value::number(sale, 2), Value::number(q, 3)}));
  });
  if (!groups.empty()) {
    const double vat = articleVat(article);
    for (Value& g : groups) setAt(g, 2, Value::number(rt::roundHalfAway(grossOf(num(g, 2), vat), 0), 0));
  }
  return Value::array(std::move(groups));
}

double R_OSSZARU(const Value& article, const Value& warehouse) {
  VAB_PROC("R_OSSZARU");
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return 0;
  const std::string alias = rt::upper(w->alias());
  int articleField, quantityField, warehouseField = 0;
  Value document;
  if (alias.starts_with("SZ")) {
    articleField = 3;
    quantityField = 4;
    warehouseField = w->fieldPos("STRAKTAR");
    if (!w->eof()) document = w->fieldGet(1);
  } else if (alias.starts_with("WX") || alias.starts_with("WD")) {
    articleField = 2;
    quantityField = 3;
  } else {
    return 0;
  }
  if (w->fieldCount() < std::max(articleField, quantityField)) return 0;
  const uint32_t noted = w->recNo();
  const bool oneDocument = !rt::isEmpty(document);
  const auto sameDocument = [&] {
    const Value d = w->fieldGet(1);
    if (d.isString() && document.isString()) return rt::rtrim(d.asString()) == rt::rtrim(document.asString());
    return d.numberOr(0) == document.numberOr(0);
  };
  // The lines of one document come together in an order by document number; in any other order
  // (or none) the whole table is read and the document's lines picked out.
  bool seekable = oneDocument && w->order() > 0 && w->seek(document, false);
  if (!seekable) w->goTop();
  double sum = 0;
  for (; !w->eof(); w->skip(1)) {
    if (oneDocument && !sameDocument()) {
      if (seekable) break;
      continue;
    }
    if (w->deleted() || w->recNo() == noted) continue;
    if (!sameArticle(w->fieldGet(articleField), article)) continue;
    if (warehouseField > 0 && w->fieldGet(warehouseField).numberOr(0) != warehouse.numberOr(0)) continue;
    sum = rt::money::add(sum, w->fieldGet(quantityField).numberOr(0));
  }
  w->goTo(noted);
  return sum;
}

VAB_REGISTER(stock_lot_views) {
  rt::registerFunction("ARUKESZLE", [](Args a) { return ARUKESZLE(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("UJRASZAM", [](Args a) {
    UJRASZAM(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("ARUKERT", [](Args a) { return ARUKERT(a[1], a[2]); }, 0, 2);
  rt::registerFunction("GRKESZL", [](Args a) { return GRKESZL(a[1], a[2]); }, 0, 2);
  rt::registerFunction("R_OSSZARU", [](Args a) { return Value::number(R_OSSZARU(a[1], a[2]), 3); }, 0, 2);
}

}  // namespace vab::stock::lots
