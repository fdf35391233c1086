#include "sales/orders/order_totals.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "docstore/numbers.h"
#include "master/partners/country.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/print_rows.h"
#include "sales/invoices/totals.h"
#include "sales/orders/list_guards.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/fieldput.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

double round(double v, int places) { return rt::roundHalfAway(v, places); }
bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
using rt::num;

// What RTETSUMSTR keeps between the footer cells of one refresh.
struct FooterTotals {
  double net = 0, gross = 0;
};

// Both per task: two item windows in two function threads never see each other's figures. A
// reference stays good across the waits of its own task whatever other tasks do.
rt::PerTask<OrderTotalsCache>& caches() {
  static rt::PerTask<OrderTotalsCache> m;
  return m;
}
rt::PerTask<FooterTotals>& footers() {
  static rt::PerTask<FooterTotals> m;
  return m;
}

bool endsWithA(const std::string& alias) { return !alias.empty() && (alias.back() == 'A' || alias.back() == 'a'); }

// Sums the order's items into the cache. `rate` receives the header's exchange rate.
void recompute(OrderTotalsCache& cache, const OrderTotalsCall& call, bool offer, double& rate) {
  auto& areas = table::workAreas();
  cache = OrderTotalsCache{};
  cache.offer = offer;
  cache.number = call.number;
  const Value headerDesc = rt::publics::get(offer ? "rendfeja" : "rendfej");
  const Value itemDesc = rt::publics::get(offer ? "rendteta" : "rendtet");
  if (!TableDesc::isDescriptor(headerDesc) || !TableDesc::isDescriptor(itemDesc)) return;

  // The article table, its weight field, and the caller's weight variable.
  const Value agtor = rt::publics::get("agtor");
  const int artArea = TableDesc::isDescriptor(agtor) ? sales::DBNYIT_1(agtor) : 0;
  table::WorkArea* art = artArea ? areas.area(artArea) : nullptr;
  const int atomegPos = art ? art->fieldPos("ATOMEG") : 0;
  const int aafaPos = art ? art->fieldPos("AAFA") : 0;
  const int aar1Pos = art ? art->fieldPos("AAR1") : 0;
  Value* weight = atomegPos > 0 ? rt::varRef("OsszTomeg") : nullptr;
  if (Value* w = rt::varRef("OsszTomeg")) *w = Value::number(0);
  double weightSum = 0;

  const int itemArea = sales::DBNYIT_1(itemDesc, Value(true));
  const int headerArea = sales::DBNYIT_1(headerDesc);
  if (itemArea == 0 || headerArea == 0) return;
  table::WorkArea* items = areas.area(itemArea);
  table::WorkArea* header = areas.area(headerArea);
  bool ownRelation = false;
  if (art && items->relations().empty()) {
    items->addRelation(artArea, "RTCIKKSZAM");
    ownRelation = true;
  }

  const int listPos = items->fieldPos("RTLISTAAR");
  Value* listTotal = listPos > 0 ? rt::varRef("nListaArOssz") : nullptr;
  // The list-price totals per VAT code, parallel to the codes.
  std::vector<double> listNets;

  areas.select(headerArea);
  bool found;
  {
    OrderOne byNumber(*header);
    found = header->seek(call.number, false);
  }
  if (found) {
    // The rate and the customer of the order itself, whatever header record was current before.
    rate = num(header->fieldGet(16));
    const bool domestic = partners::BELFOLDI(Value(partners::ORSZPOS()), header->fieldGet(6));
    const double discount = num(util::callIfExists("RF_ENG"));
    areas.select(itemArea);
    if (listTotal) *listTotal = Value::number(0);
    bool walk;
    {
      OrderOne byNumber(*items);
      walk = items->seek(call.number, false);
      for (; walk && !items->eof() && docstore::sameDocumentNumber(items->fieldGet(1), call.number); items->skip(1)) {
        const double qty = num(items->fieldGet(4));
        if (qty == 0 || items->deleted()) continue;
        const bool haveArticle = art && !art->eof();
        std::string code = haveArticle && aafaPos > 0 ? art->fieldGet(aafaPos).stringOr("") : std::string();
        if (call.fillListPrices && listPos > 0 && !given(items->fieldGet(listPos)) && haveArticle && aar1Pos > 0)
          FIELDPUT_R(listPos, art->fieldGet(aar1Pos));
        if (!domestic) code = " 0";
        size_t i = 0;
        while (i < cache.codes.size() && cache.codes[i] != code) ++i;
        if (i == cache.codes.size()) {
          cache.codes.push_back(code);
          cache.nets.push_back(0);
          cache.vats.push_back(0);
          listNets.push_back(0);
        }
        cache.nets[i] = rt::money::add(cache.nets[i], prices::NET1AR());
        areas.select(itemArea);
        if (listPos > 0 && num(items->fieldGet(6)) < 100)
          listNets[i] = rt::money::add(listNets[i], round(rt::money::times(qty, num(items->fieldGet(listPos))), 0));
        if (weight && haveArticle) weightSum = rt::money::add(weightSum, rt::money::times(qty, num(art->fieldGet(atomegPos))));
      }
    }
    cache.total = rt::money::sum(cache.nets);
    if (discount != 0) {
      cache.total = rt::money::percentOff(cache.total, discount);
      for (double& n : cache.nets) n = round(rt::money::percentOff(n, discount), 0);
    }
    double list = 0;
    for (size_t i = 0; i < cache.codes.size(); ++i) {
      const double percent = prices::vatPercentOf(Value(cache.codes[i]));
      cache.vats[i] = round(rt::money::percentOf(cache.nets[i], percent), 0);
      // The list-price total gross: each code's list prices with that code's VAT.
      list = rt::money::add(list, rt::money::add(listNets[i], round(rt::money::percentOf(listNets[i], percent), 0)));
    }
    if (listTotal) *listTotal = Value::number(list);
    if (weight) *weight = Value::number(weightSum);
  }
  if (ownRelation) items->clearRelations();
}

}  // namespace

double RENDOSSZ(const OrderTotalsCall& call) {
  VAB_PROC("RENDOSSZ");
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.currentArea();
  const uint32_t callerRec = caller ? caller->recNo() : 0;
  const int callerOrder = caller ? caller->order() : 0;
  // Offers when the caller stands in an offer table; the cache knows which kind it holds.
  const bool offer = caller && endsWithA(caller->alias());

  OrderTotalsCache& cache = caches().mine();
  if (cache.number.isNil()) cache.number = call.number.isNumeric() ? Value(0) : Value(std::string(10, ' '));
  double rate = 0;
  if (!docstore::sameDocumentNumber(call.number, cache.number) || cache.offer != offer || call.force) {
    recompute(cache, call, offer, rate);
    areas.select(callerArea);
    if (table::WorkArea* back = areas.currentArea(); back && back == caller) {
      if (back->order() != callerOrder) back->setOrder(callerOrder);
      back->goTo(callerRec);
    }
  }

  if (cache.codes.empty()) return 0;
  const int nKerek = prices::N_KEREK();
  const int devKerek = prices::defaultCurrencyDecimals();
  if (call.vatCode.isString()) {
    const std::string code = call.vatCode.asString();
    size_t i = 0;
    while (i < cache.codes.size() && cache.codes[i] != code) ++i;
    if (i == cache.codes.size()) return 0;
    double result = call.net ? cache.nets[i] : cache.vats[i];
    if (call.net && rate != 0) result = round(round(rt::money::times(result, rate), nKerek), devKerek);
    return result;
  }
  double result = cache.total;
  if (!call.net) result = rt::money::add(result, rt::money::sum(cache.vats));
  if (rate != 0) {
    if (call.currency) *call.currency = Value::number(result);
    result = round(rt::money::times(result, rate), devKerek);
  }
  return round(result, nKerek);
}

std::string RTETSUMSTR(const Value& column, const Value& rate, const Value& columnObj) {
  const int col = static_cast<int>(num(column));
  FooterTotals& kept = footers().mine();
  if (col == 1) {
    table::WorkArea* items = table::workAreas().currentArea();
    const Value number = items && items->fieldCount() >= 1 ? items->fieldGet(1) : Value();
    Value dev;
    OrderTotalsCall net;
    net.number = number;
    net.net = true;
    net.force = true;
    net.currency = &dev;
    kept.net = RENDOSSZ(net);
    if (given(dev)) kept.net = num(dev);
    OrderTotalsCall gross;
    gross.number = number;
    kept.gross = RENDOSSZ(gross);
  }
  double value;
  if (col == 1) value = kept.net;
  else if (col == 2) value = given(rate) ? round(rt::money::times(kept.net, num(rate)), prices::defaultCurrencyDecimals())
                                          : rt::money::sub(kept.gross, kept.net);
  else if (col == 3) value = kept.gross;
  else value = num(util::varValue("OsszTomeg"));
  return sales::COLSUMSTR(Value::number(value), columnObj, col >= 4 ? Value("Össz.tömeg:") : Value());
}

bool ZAERTTOLT() {
  VAB_PROC("ZAERTTOLT");
  rt::PrivateScope scope;
  Value& listTotal = scope.declare("nListaArOssz");
  const Value headerDesc = rt::publics::get("rendfej");
  if (!TableDesc::isDescriptor(headerDesc) || !DBSELECT(headerDesc, Value(false), Value(1))) return false;
  auto& areas = table::workAreas();
  const int headerArea = areas.current();
  table::WorkArea* header = areas.currentArea();
  if (header->fieldCount() < 41) return false;
  for (header->goTop(); !header->eof(); header->skip(1)) {
    if (header->deleted() || (given(header->fieldGet(41)) && given(header->fieldGet(42)))) continue;
    listTotal = Value();
    OrderTotalsCall call;
    call.number = header->fieldGet(2);
    call.force = true;
    call.fillListPrices = true;
    const double total = RENDOSSZ(call);
    areas.select(headerArea);
    if (total == 0) continue;
    if (!DB_IO(Value(headerArea), DBIO_RLOCK)) continue;
    header->fieldPut(41, Value::number(total));
    if (given(listTotal)) header->fieldPut(42, listTotal);
    DB_IO(Value(headerArea), DBIO_UNLOCK);
  }
  return true;
}

std::string RTARSZAM() {
  const int width = firmBegins("B.I") ? 12 : 11;
  return rt::str(prices::NET1AR(), width, 2);
}

Value RTSZFENG() {
  Value list, pos;
  if (!rt::findVar("aFejGet", list) || !rt::findVar("nFejEngPos", pos) || !list.isArray() || !pos.isNumeric())
    return Value();
  const auto p = static_cast<int64_t>(pos.asNumber());
  if (p < 1 || p > static_cast<int64_t>(list.asArray()->size())) return Value();
  const Value v = list.asArray()->at(static_cast<size_t>(p));
  return given(v) ? v : Value();
}

namespace totals_detail {
OrderTotalsCache cacheOfThisTask() { return caches().mine(); }
void forgetCaches() {
  caches().clear();
  footers().clear();
}
}  // namespace totals_detail

rt::Seam<double(const OrderTotalsCall&)>& orderTotals() {
  static rt::Seam<double(const OrderTotalsCall&)> seam(RENDOSSZ);
  return seam;
}

namespace {

Value rendosszFn(rt::Args a) {
  OrderTotalsCall call;
  call.number = a[1];
  call.net = a[2].logicalOr(false);
  call.vatCode = a[3];
  call.force = given(a[4]);
  Value dev;
  if (a.count() >= 5) {
    dev = a[5];
    call.currency = &dev;
  }
  call.fillListPrices = given(a[6]);
  const double r = RENDOSSZ(call);
  if (a.count() >= 5) a.ref(5) = dev;
  return Value::number(r);
}

}  // namespace

VAB_REGISTER(sales_order_totals) {
  using rt::Args;
  rt::registerFunction("RENDOSSZ", rendosszFn, 1, 6);
  rt::registerFunction("RTETSUMSTR", [](Args a) { return Value(RTETSUMSTR(a[1], a[2], a[3])); }, 1, 3);
  // A maintenance row of the menu starts it; the clerk is told how the pass ended.
  rt::registerEntryPoint("ZAERTTOLT", [](Args) {
    const bool done = ZAERTTOLT();
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(done ? util::pick3("A rendelésértékek feltöltése befejeződött.",
                                                                              "Die Bestellwerte sind eingetragen.",
                                                                              "The order values have been filled in.")
                                                                : util::pick3("A rendelésfej táblában nincs helye a rendelésértékeknek.",
                                                                              "Die Bestellköpfe haben keine Felder für die Bestellwerte.",
                                                                              "The order header table has no fields for the order values."))});
    return Value(done);
  }, 0, 0);
  rt::registerFunction("RTARSZAM", [](Args) { return Value(RTARSZAM()); }, 0, 1);
  rt::registerFunction("RTSZFENG", [](Args) { return RTSZFENG(); }, 0, 0);
}

}  // namespace vab::sales::orders
