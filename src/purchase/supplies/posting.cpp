#include "purchase/supplies/posting.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "purchase/supplies/selling_prices.h"
#include "purchase/supplies/store_detail.h"
#include "sales/helpers/document_numbers.h"
#include "stock/lots/ledger.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

double num(table::WorkArea& w, int pos) { return pos > 0 ? w.fieldGet(pos).numberOr(0) : 0; }

Value elementOf(const Value& row, size_t n) {
  return row.isArray() && n >= 1 && n <= row.asArray()->size() ? row.asArray()->at(static_cast<int64_t>(n)) : Value();
}

bool sameCode(const Value& a, const Value& b) { return rt::rtrim(DATATOSTR(a)) == rt::rtrim(DATATOSTR(b)); }

// A record lock of `area`, kept when this station holds it already (taken before the save began):
// false when it was given up at the access layer's question.
struct RecordHold {
  int area = 0;
  uint32_t rec = 0;
  bool mine = false;
  bool ok = false;
  RecordHold(int a, uint32_t r) : area(a), rec(r) {
    table::WorkArea* w = table::workAreas().area(area);
    if (!w || rec == 0) return;
    w->goTo(rec);
    if (w->isLocked(rec)) {
      ok = true;
      return;
    }
    table::AreaScope scope(area);
    ok = mine = DB_IO(Value(area), DBIO_RLOCK);
  }
  ~RecordHold() {
    if (!mine) return;
    table::AreaScope scope(area);
    DB_IO(Value(area), DBIO_COMMIT);
    if (table::WorkArea* w = table::workAreas().area(area)) w->dbrunlock(rec);
  }
  RecordHold(const RecordHold&) = delete;
  RecordHold& operator=(const RecordHold&) = delete;
};

using store_detail::openArea;

// Adds `delta` to the delivered quantity of the supplier-order item of the fulfilment line:
// through the unit's journal when given, else under the record's own lock. A line whose order
// item is gone is passed over.
bool deliver(int orderArea, const Fulfilment& f, double delta, const stock::LinkWrites* links) {
  if (orderArea == 0) return true;
  table::WorkArea* o = table::workAreas().area(orderArea);
  const Value key = rt::callFunction("IND_KIF", {f.order, Value(f.item)});
  {
    table::AreaScope scope(orderArea);
    o->setOrder(2);
    if (!o->seek(key, false) || o->deleted()) return true;
  }
  const uint32_t rec = o->recNo();
  const int field = o->fieldPos("STSZMENNY");
  if (field <= 0) return true;
  if (links && links->add) return links->add(orderArea, rec, field, delta) != stock::LinkResult::Failed;
  table::AreaScope scope(orderArea);
  RecordHold hold(orderArea, rec);
  if (!hold.ok) return false;
  // A stopped save's change of this order item is settled before this one follows it.
  docstore::writeUnitSettleLinks(orderArea, rec);
  o->goTo(rec);
  o->fieldPut(field, Value::number(num(*o, field) + delta, o->fieldDef(field).dec));
  DB_IO(Value(orderArea), DBIO_COMMIT);
  return true;
}

}  // namespace

bool domesticCurrency(const Value& currency) {
  const std::string c(rt::alltrim(currency.stringOr("")));
  return c.empty() || rt::upper(c) == "HUF";
}

std::string fulfilmentLine(const Value& order, const Value& item, double quantity) {
  const std::string number = order.isNumeric() ? rt::transform(order, sales::SZLA_PIC()) : order.stringOr("");
  return number + "," + rt::str(item.numberOr(0), 2, 0) + ":" + rt::str(quantity, 12, 3) + "\r\n";
}

std::vector<Fulfilment> readFulfilment(const std::string& memo, bool numericOrders) {
  std::vector<Fulfilment> out;
  for (const std::string& line : store_detail::memoLines(memo)) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    Fulfilment f;
    const std::string order(rt::alltrim(line.substr(0, comma)));
    f.order = numericOrders ? Value::number(rt::parseNumber(order)) : Value(order);
    f.item = static_cast<int>(rt::parseNumber(rt::ltrim(line.substr(comma + 1, 2))));
    const size_t colon = line.find(':', comma);
    f.quantity = colon == std::string::npos ? 0 : rt::parseNumber(rt::ltrim(line.substr(colon + 1)));
    out.push_back(std::move(f));
  }
  return out;
}

double netOfGross(double gross, const Value& vatCode, const Value& currency) {
  const double rate = rt::parseNumber(rt::ltrim(vatCode.stringOr(DATATOSTR(vatCode))));
  const int decimals = prices::SZLAKEREK(Value(2), domesticCurrency(currency) ? Value("") : currency);
  return rt::money::quotient(rt::money::times(gross, 100), rt::money::add(100, rate), decimals);
}

double openOfRow(const SupplyEntryState& rows, size_t row) {
  const Value r = elementOf(rows.aSzRendTet, row);
  if (rows.nCikkSzPos == 6) return rt::parseNumber(rt::ltrim(elementOf(r, 4).stringOr("0")));
  return elementOf(r, 2).numberOr(0);
}

namespace {
void setOpen(SupplyEntryState& rows, size_t row, double open) {
  const Value r = elementOf(rows.aSzRendTet, row);
  if (!r.isArray()) return;
  if (rows.nCikkSzPos == 6) {
    if (r.asArray()->size() >= 4) r.asArray()->at(4) = Value(rt::str(open, 10, 2));
  } else if (r.asArray()->size() >= 2) {
    r.asArray()->at(2) = Value::number(open);
  }
}
bool marked(const SupplyEntryState& rows, size_t row) {
  const Value r = elementOf(rows.aSzRendTet, row);
  return r.isArray() && !r.asArray()->items.empty() && r.asArray()->items.back().logicalOr(false);
}
}  // namespace

std::vector<RowTakes> takeOrderRows(SupplyEntryState& rows, const std::vector<std::pair<Value, double>>& items) {
  std::vector<RowTakes> out(items.size());
  const size_t n = rows.aSzRendTet.isArray() ? rows.aSzRendTet.asArray()->size() : 0;
  const size_t pos = static_cast<size_t>(std::max(1, rows.nCikkSzPos));
  for (size_t i = 0; i < items.size(); ++i) {
    double rest = items[i].second;
    for (size_t r = 1; r <= n && rest > 0; ++r) {
      if (!marked(rows, r) || !sameCode(elementOf(elementOf(rows.aSzRendTet, r), pos), items[i].first)) continue;
      const double open = openOfRow(rows, r);
      if (open <= 0) continue;
      const double q = std::min(open, rest);
      // Whole hundredths: the quantities are stored with two decimals.
      setOpen(rows, r, rt::roundHalfAway(open - q, 2));
      rest = rt::roundHalfAway(rest - q, 2);
      out[i].emplace_back(r, q);
    }
  }
  return out;
}

bool lotsKept() { return rt::publics::get("lEgzaktAr").logicalOr(false) || rt::publics::get("lFemir").logicalOr(false); }

bool postItem(const ItemPosting& p) {
  table::WorkAreas& areas = table::workAreas();
  const int items = areas.current();
  table::WorkArea* w = areas.currentArea();
  if (!w || w->eof() || w->deleted()) return true;
  const uint32_t rec = w->recNo();
  const Value article = w->fieldGet(3);
  const int posWarehouse = w->fieldPos("BTRAKTAR");
  const Value warehouse = posWarehouse > 0 ? w->fieldGet(posWarehouse) : p.warehouse;
  const int agtor = openArea("agtor", 1);
  table::WorkArea* a = agtor ? areas.area(agtor) : nullptr;
  bool inStock = true;
  uint32_t articleRec = 0;
  if (a) {
    table::AreaScope scope(agtor);
    a->setOrder(1);
    if (a->seek(article, false) && !a->deleted()) {
      articleRec = a->recNo();
      inStock = !articles::stockHandlingOff(*a);
    }
  }
  const int orders = openArea("srendtet", 2);
  const bool numericOrders = orders && areas.area(orders)->fieldDef(1).type == 'N';
  bool ok = true;
  areas.select(items);
  {
    RecordHold item(items, rec);
    if (!item.ok) return false;
    w->goTo(rec);
    if (p.direction > 0) {
      // Settlement price: exact, or the article's (the warehouse's three under SUTU_UJAR), as it
      // stands before this item changes it.
      if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
        w->fieldPut(6, Value::number(rt::money::times(num(*w, 5), p.rate)));
      } else if (util::logicalIfExists("SUTU_UJAR", {}, false)) {
        Value prices = Value::array({Value::number(0), Value::number(0)});
        w->fieldPut(6, Value::number(stock::SUTUELSZAR(warehouse, article, prices)));
        if (const int p2 = w->fieldPos("BEELSZAR2"); p2 > 0) w->fieldPut(p2, prices.asArray()->at(1));
        if (const int p3 = w->fieldPos("BEELSZAR3"); p3 > 0) w->fieldPut(p3, prices.asArray()->at(2));
        areas.select(items);
      } else if (a && articleRec) {
        a->goTo(articleRec);
        w->fieldPut(6, Value::number(num(*a, 13)));
      }
      DB_IO(Value(items), DBIO_COMMIT);
      if (a && articleRec) {
        RecordHold art(agtor, articleRec);
        if (!art.ok) {
          ok = false;
        } else {
          a->goTo(articleRec);
          // Price and currency together: the price in the supply's currency.
          a->fieldPut(9, Value::number(num(*w, 5)));
          a->fieldPut(10, Value(rt::padr(p.currency.stringOr(""), 3)));
          if (p.deliveryDate.isDate()) a->fieldPut(11, p.deliveryDate);
          if (const int margin = a->fieldPos("AHASZON1"); margin > 0) {
            const double price = domesticCurrency(p.currency) ? num(*w, 5) : rt::roundHalfAway(rt::money::times(num(*w, 5), p.rate), 2);
            BELADAR_S1(Value(agtor), Value::number(price, 2), Value(margin));
            areas.select(items);
            a->goTo(articleRec);
          }
          if (const int sup = a->fieldPos("ABESZALL"); sup > 0 && !p.supplier.isNil() && !rt::isEmpty(p.supplier))
            a->fieldPut(sup, p.supplier);
          table::AreaScope scope(agtor);
          DB_IO(Value(agtor), DBIO_COMMIT);
        }
      }
      areas.select(items);
      w->goTo(rec);
      for (const Fulfilment& f : readFulfilment(w->fieldGet(7).stringOr(""), numericOrders)) ok = deliver(orders, f, f.quantity, p.links) && ok;
    } else {
      for (const Fulfilment& f : readFulfilment(w->fieldGet(7).stringOr(""), numericOrders)) ok = deliver(orders, f, -f.quantity, p.links) && ok;
    }
    areas.select(items);
    w->goTo(rec);
  }
  // Stock and lots: goods at a price of 0 or more, of an article kept in stock.
  const double quantity = num(*w, 4);
  const double price = num(*w, 6);
  if (num(*w, 5) >= 0 && inStock && p.direction != 0) {
    if (p.remakeStock && p.links && p.links->remake) {
      p.links->remake(warehouse, article);
    } else if (!p.remakeStock) {
      stock::StockMove m;
      m.warehouse = warehouse;
      m.article = article;
      m.quantity = quantity;
      m.price = price;
      m.in = true;
      m.factor = p.direction > 0 ? 1 : -1;
      stock::PostingContext ctx;
      ctx.sourceArea = items;
      ok = stock::KESZALL(m, ctx) && ok;
      areas.select(items);
    }
    if (lotsKept()) {
      w->goTo(rec);
      const Value missed = util::callIfExists("BSZHFELDE", {warehouse, Value(p.direction), Value::number(quantity, 2), Value::number(p.rate)});
      if (missed.numberOr(0) > 0) stock::lots::sayUnrecorded(warehouse, article, missed.numberOr(0));
      areas.select(items);
    }
  }
  if (p.direction < 0) {
    RecordHold item(items, rec);
    if (!item.ok) return false;
    w->goTo(rec);
    w->deleteRecord();
  }
  areas.select(items);
  w->goTo(rec);
  return ok;
}

void BKESZLETMOD(const Value& supply, int direction, uint32_t firstRecord, const Value& currency, const Value& warehouse, const Value& rate,
                 const Value& supplier) {
  VAB_PROC("BKESZLETMOD");
  table::WorkAreas& areas = table::workAreas();
  const int items = areas.current();
  table::WorkArea* w = areas.currentArea();
  if (!w) return;
  const uint32_t back = w->recNo();
  ItemPosting p;
  p.direction = direction;
  p.currency = currency;
  p.warehouse = warehouse;
  p.supplier = supplier;
  p.rate = rate.isNil() || rate.numberOr(0) == 0 ? 1 : rate.numberOr(1);
  if (direction > 0) {
    const int head = openArea("bszfej", 1);
    if (head) {
      table::WorkArea* h = areas.area(head);
      if (h->seek(supply, false)) p.deliveryDate = h->fieldGet(4);
    }
    areas.select(items);
  }
  SupplyEntryState& rows = supplyEntryState();
  const int orders = openArea("srendtet", 2);
  areas.select(items);
  std::vector<uint32_t> recs;
  {
    rt::ShowDeletedScope see(true);
    w->goTo(firstRecord);
    for (; !w->eof() && w->fieldGet(1).numberOr(0) == supply.numberOr(0); w->skip(1))
      if (!w->deleted()) recs.push_back(w->recNo());
  }
  for (const uint32_t rec : recs) {
    areas.select(items);
    w->goTo(rec);
    if (direction > 0 && rt::isEmpty(w->fieldGet(7)) && orders) {
      // The marked rows fulfil the item: its memo names what it took.
      const auto takes = takeOrderRows(rows, {{w->fieldGet(3), num(*w, 4)}});
      std::string memo;
      table::WorkArea* o = areas.area(orders);
      for (const auto& [row, q] : takes[0]) {
        const Value r = elementOf(rows.aSzRendRec, row);
        o->goTo(static_cast<uint32_t>(r.numberOr(0)));
        if (!o->eof()) memo += fulfilmentLine(o->fieldGet(1), o->fieldGet(2), q);
      }
      if (!memo.empty()) {
        RecordHold hold(items, rec);
        if (hold.ok) w->fieldPut(7, Value(memo));
      }
      areas.select(items);
      w->goTo(rec);
    }
    postItem(p);
  }
  for (const int a : areas.usedAreas())
    if (table::WorkArea* t = areas.area(a); t && !t->readOnly()) t->commit();
  areas.select(items);
  w->goTo(back);
}

VAB_REGISTER(purchase_supplies_posting) {
  // BKESZLETMOD(supply, direction, first item record, currency, warehouse, rate, supplier).
  rt::registerFunction(
      "BKESZLETMOD",
      [](rt::Args a) {
        BKESZLETMOD(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<uint32_t>(a[3].numberOr(0)), a[4], a[5], a[6], a[7]);
        return Value();
      },
      3, 7);
}

}  // namespace vab::purchase::supplies
