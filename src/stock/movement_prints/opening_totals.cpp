#include "stock/movement_prints/opening_totals.h"

#include <cmath>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/rules/line_rule.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab::stock {

using rt::Value;
namespace money = rt::money;

namespace {

table::WorkAreas& areas() { return table::workAreas(); }

// The work area of a table open in this task, 0 when it is not.
int openArea(const char* name) {
  const Value d = rt::publics::get(name);
  if (!TableDesc::isDescriptor(d)) return 0;
  return areas().areaOf(TableDesc(d).alias());
}

// A table the look-ups read (headers, lots): its area, opened in order 1 when the task has it
// not open yet; the current area stays.
int lookupArea(const char* name) {
  if (const int a = openArea(name)) return a;
  const Value d = rt::publics::get(name);
  if (!TableDesc::isDescriptor(d)) return 0;
  const int here = areas().current();
  Value a;
  const bool ok = DBSELECT(d, Value(false), Value(1), Value(), &a);
  areas().select(here);
  return ok ? static_cast<int>(a.numberOr(0)) : 0;
}

// Puts an area in the order whose key is `key` (or whose tag is `tag`) for the time of a walk
// and gives the caller's order back afterwards.
class OrderFor {
 public:
  OrderFor(table::WorkArea* wa, const char* key, const char* tag) : wa_(wa) {
    if (!wa_) return;
    order_ = wa_->order();
    if (order_ > 0 && (rt::upper(rt::alltrim(wa_->orderKey())) == key || rt::upper(wa_->orderName()) == tag)) return;
    for (int n = 1; n <= wa_->orderCount(); ++n)
      if (rt::upper(rt::alltrim(wa_->orderKey(n))) == key || rt::upper(wa_->orderName(n)) == tag) {
        wa_->setOrder(n);
        changed_ = true;
        return;
      }
  }
  ~OrderFor() {
    if (wa_ && changed_) wa_->setOrder(order_);
  }
  OrderFor(const OrderFor&) = delete;
  OrderFor& operator=(const OrderFor&) = delete;

 private:
  table::WorkArea* wa_;
  int order_ = 0;
  bool changed_ = false;
};

std::string text(const Value& v) { return v.isString() ? std::string(rt::rtrim(v.asString())) : rt::fixedText(v.numberOr(0), 0); }

// The article as a seek key of a field: a text padded to the field's width (a shorter text
// would find a longer code that begins with it).
Value articleKey(table::WorkArea& wa, int pos, const Value& article) {
  if (!article.isString() || pos <= 0) return article;
  return Value(rt::padr(std::string(rt::rtrim(article.asString())), static_cast<size_t>(wa.fieldDef(pos).len)));
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

bool sameWarehouse(const Value& a, double w) { return a.numberOr(0) == w; }

double times2(double a, double b) { return rt::roundHalfAway(money::times(a, b), 2); }

// The tables both walks read, as this task has them open.
struct Sources {
  table::WorkArea *raktar = nullptr, *forg = nullptr, *szlatet = nullptr, *szalltet = nullptr, *bsztet = nullptr;
  table::WorkArea *szlafej = nullptr, *szallfej = nullptr, *bszfej = nullptr;
  Sources() {
    auto at = [](int n) { return n ? areas().area(n) : nullptr; };
    // The callers have them open; one that has not gets them opened here rather than lines
    // silently left out.
    raktar = at(lookupArea("raktar"));
    forg = at(lookupArea("forg"));
    szlatet = at(lookupArea("szlatet"));
    bsztet = at(lookupArea("bsztet"));
    if (util::varValue("lSzallVan").logicalOr(false)) szalltet = at(lookupArea("szalltet"));
    if (szlatet) szlafej = at(lookupArea("szlafej"));
    if (szalltet) szallfej = at(lookupArea("szallfej"));
    if (bsztet) bszfej = at(lookupArea("bszfej"));
  }
};

// A header looked up by its document number in its first order.
class Headers {
 public:
  explicit Headers(table::WorkArea* wa) : wa_(wa), order_(wa ? wa->order() : 0) {
    if (wa_ && order_ != 1) wa_->setOrder(1);
  }
  ~Headers() {
    if (wa_ && order_ != 1) wa_->setOrder(order_);
  }
  Headers(const Headers&) = delete;
  Headers& operator=(const Headers&) = delete;
  table::WorkArea* find(const Value& number) {
    if (!wa_) return nullptr;
    return wa_->seek(number, false) && !wa_->deleted() ? wa_ : nullptr;
  }

 private:
  table::WorkArea* wa_;
  int order_;
};

// The stock record of (warehouse, article): its opening quantity, value and date.
struct StockStart {
  bool found = false;
  double quantity = 0, value = 0;
  rt::Date opening;
};

StockStart readStart(table::WorkArea& wa) {
  return {true, wa.fieldGet(3).numberOr(0), wa.fieldGet(4).numberOr(0), dateOf(wa.fieldGet(5))};
}

StockStart seekStart(table::WorkArea* raktar, const Value& article, const Value& warehouse) {
  if (!raktar) return {};
  OrderFor order(raktar, "STR(RAKSZAM,3)+RASZAM", "RAKTAR_S");
  const Value key = db::RAKKULCS(warehouse, articleKey(*raktar, 2, article));
  if (key.isNil() || !raktar->seek(key, false) || raktar->deleted()) return {};
  return readStart(*raktar);
}

// The one line rule for a line of a date whose other facts were checked.
bool fromOpening(const rt::Date& day, const rt::Date& opening) { return opening.empty() || day.empty() || !(day < opening); }

bool salesLineCounts(table::WorkArea& wa, LineSource source, table::WorkArea* head, const rt::Date& opening) {
  LineFacts f;
  f.source = source;
  f.deleted = wa.deleted();
  f.kind = wa.fieldGet("CFAJTA").stringOr("");
  f.unitPrice = wa.fieldGet("ELEGYSAR").numberOr(0);
  f.headerFound = head != nullptr;
  f.state = head ? head->fieldGet(13) : Value();
  f.day = head ? dateOf(head->fieldGet(2)) : rt::Date();
  f.opening = opening;
  return head && lineMovesStock(f);
}

// Walks the lines of `wa` for the article in its article order.
template <class F>
void walk(table::WorkArea* wa, const char* field, const char* tag, const Value& article, F&& each) {
  if (!wa) return;
  OrderFor order(wa, field, tag);
  const int pos = wa->fieldPos(field);
  if (pos <= 0) return;
  const std::string want = text(article);
  if (!wa->seek(articleKey(*wa, pos, article), false)) return;
  for (; !wa->eof() && text(wa->fieldGet(pos)) == want; wa->skip(1)) each(*wa);
}

// Work areas and the current one as the call found them.
struct KeepArea {
  int here = areas().current();
  ~KeepArea() { areas().select(here); }
};

double ownOr(table::WorkArea& line, int ownPos, bool own, table::WorkArea* head, int headPos) {
  if (own && ownPos > 0) return line.fieldGet(ownPos).numberOr(0);
  return head ? head->fieldGet(headPos).numberOr(0) : 0;
}

}  // namespace

double ERTEKSZAM(const Value& document, const Value& line, const std::string& kind) {
  KeepArea keep;
  const int links = lookupArea("kgykszl");
  const int lots = lookupArea("beszall");
  table::WorkArea* wa = links ? areas().area(links) : nullptr;
  if (!wa) return 0;
  OrderFor order(wa, "KKSZLA+STR(KKSZTET,3)", "KSZTET");
  const std::string key = rt::padr(document.stringOr(""), static_cast<size_t>(wa->fieldDef(1).len)) + rt::str(line.numberOr(0), 3, 0);
  table::WorkArea* lot = lots ? areas().area(lots) : nullptr;
  OrderFor lotOrder(lot, "BSZSORSZ", "BESZALL");
  const std::string letter(rt::alltrim(kind));
  double sum = 0;
  if (wa->seek(Value(key), false))
    for (; !wa->eof() && wa->fieldGet(1).stringOr("") + rt::str(wa->fieldGet(2).numberOr(0), 3, 0) == key; wa->skip(1)) {
      if (wa->deleted() || rt::alltrim(wa->fieldGet("KSZALL").stringOr("")) != letter) continue;
      // A link whose lot is missing counts 0.
      if (!lot || !lot->seek(wa->fieldGet("KSORSZ"), false) || lot->deleted()) continue;
      sum = money::add(sum, money::times(wa->fieldGet("KMENNY").numberOr(0), lot->fieldGet(8).numberOr(0)));
    }
  return std::fabs(sum);
}

double MNYITO(const Value& article, const Value& warehouse, const rt::Date& date, double& value, const OpeningArgs& how) {
  KeepArea keep;
  value = 0;
  Sources s;
  const double w = warehouse.numberOr(0);
  StockStart start;
  if (how.positioned) {
    if (table::WorkArea* cur = areas().currentArea(); cur && !cur->eof()) start = readStart(*cur);
  } else {
    start = seekStart(s.raktar, article, warehouse);
  }
  if (!start.found) return 0;
  double q = start.quantity, v = start.value;
  const rt::Date opening = start.opening;

  // Other movements, from the warehouse's side: out minus, in plus (both for a movement within
  // the warehouse, which the rebuild posts both ways too).
  walk(s.forg, "FCIKK", "FORG_CK", article, [&](table::WorkArea& f) {
    const rt::Date day = dateOf(f.fieldGet(5));
    if (f.deleted() || !(day < date) || !fromOpening(day, opening)) return;
    const double qty = f.fieldGet(7).numberOr(0), price = f.fieldGet(8).numberOr(0);
    for (const int side : {3, 4}) {
      if (!sameWarehouse(f.fieldGet(side), w)) continue;
      const double sign = side == 3 ? -1 : 1;
      q = money::add(q, sign * qty);
      v = money::add(v, times2(sign * qty, price));
    }
  });

  // Invoices and open delivery notes.
  for (const bool delivery : {false, true}) {
    table::WorkArea* lines = delivery ? s.szalltet : s.szlatet;
    if (!lines) continue;
    Headers heads(delivery ? s.szallfej : s.szlafej);
    const int ownPos = delivery ? 0 : lines->fieldPos("STRAKTAR");
    walk(lines, "CIKKSZAM", delivery ? "SZALT_CK" : "SZLAT_CK", article, [&](table::WorkArea& l) {
      if (l.deleted()) return;
      table::WorkArea* h = heads.find(l.fieldGet(1));
      if (!salesLineCounts(l, delivery ? LineSource::DeliveryNote : LineSource::Invoice, h, opening)) return;
      if (!(dateOf(h->fieldGet(2)) < date) || ownOr(l, ownPos, how.ownWarehouse, h, 23) != w) return;
      const double qty = l.fieldGet("ELMENNY").numberOr(0);
      q = money::sub(q, qty);
      if (how.lotValue)
        v = money::sub(v, (qty > 0 ? 1 : -1) * ERTEKSZAM(l.fieldGet(1), l.fieldGet("TETSZ"), delivery ? "I" : " "));
      else
        v = money::sub(v, times2(qty, std::fabs(l.fieldGet("ELSZAMAR").numberOr(0))));
    });
  }

  // Incoming supplies; a line with a negative price changes the value only.
  if (s.bsztet) {
    Headers heads(s.bszfej);
    const int ownPos = s.bsztet->fieldPos("BTRAKTAR");
    walk(s.bsztet, "BCIKKSZAM", "BSZT_CK", article, [&](table::WorkArea& l) {
      if (l.deleted()) return;
      table::WorkArea* h = heads.find(l.fieldGet(1));
      if (!h) return;
      const rt::Date day = dateOf(h->fieldGet(4));
      if (!(day < date) || !fromOpening(day, opening) || ownOr(l, ownPos, how.ownWarehouse, h, 1) != w) return;
      const double qty = l.fieldGet("BEMENNY").numberOr(0);
      if (l.fieldGet("BEEGYSAR").numberOr(0) >= 0) q = money::add(q, qty);
      v = money::add(v, times2(qty, l.fieldGet("BEELSZAR").numberOr(0)));
    });
  }
  value = v;
  return q;
}

int MFORG(const Value& article, const Value& warehouse, const rt::Date& first, const rt::Date& last, Value& row, bool perKind,
          bool valueMode) {
  KeepArea keep;
  if (!row.isArray()) return 0;
  std::vector<Value>& cells = row.asArray()->items;
  const int n = static_cast<int>(cells.size());
  if (n < 3) return 0;
  const bool returns = util::logicalIfExists("FOLITPEK", {}, false);
  const bool waybills = util::varValue("lSzallVan").logicalOr(false);
  const bool ownWarehouse = util::varValue("lVoseFez").logicalOr(false);
  // Positions counted from the end (1-based): returns, delivery notes, sales.
  const int returnPos = returns ? n - 1 : 0;
  const int waybillPos = waybills ? n - 1 - (returns ? 1 : 0) : 0;
  const int salesPos = n - 1 - (waybills ? 1 : 0) - (returns ? 1 : 0);
  const int kinds = salesPos - 4;  // per kind: kinds 1 .. K at 4 .. 3 + K
  std::vector<double> sum(static_cast<size_t>(n) + 1, 0.0);
  auto put = [&](int pos, double amount) {
    if (pos >= 3 && pos <= n) sum[static_cast<size_t>(pos)] = money::add(sum[static_cast<size_t>(pos)], amount);
  };
  auto inRange = [&](const rt::Date& d) { return !(d < first) && !(last < d); };
  int withoutColumn = 0;

  Sources s;
  const double w = warehouse.numberOr(0);
  const StockStart start = seekStart(s.raktar, article, warehouse);
  if (start.found) {
    const rt::Date opening = start.opening;
    walk(s.forg, "FCIKK", "FORG_CK", article, [&](table::WorkArea& f) {
      const rt::Date day = dateOf(f.fieldGet(5));
      if (f.deleted() || !inRange(day) || !fromOpening(day, opening)) return;
      if (returns && rt::alltrim(f.fieldGet(9).stringOr("")).starts_with("N")) return;
      const double qty = f.fieldGet(7).numberOr(0), price = f.fieldGet(8).numberOr(0);
      const int kind = static_cast<int>(f.fieldGet(2).numberOr(0));
      for (const int side : {3, 4}) {
        if (!sameWarehouse(f.fieldGet(side), w)) continue;
        const double sign = side == 3 ? -1 : 1;
        const double amount = valueMode ? times2(sign * qty, price) : sign * qty;
        if (!perKind) put(side == 4 ? 4 : 5, amount);
        else if (kind >= 1 && kind <= kinds) put(3 + kind, amount);
        else ++withoutColumn;
      }
    });

    for (const bool delivery : {false, true}) {
      table::WorkArea* lines = delivery ? s.szalltet : s.szlatet;
      if (!lines) continue;
      Headers heads(delivery ? s.szallfej : s.szlafej);
      const int ownPos = delivery ? 0 : lines->fieldPos("STRAKTAR");
      walk(lines, "CIKKSZAM", delivery ? "SZALT_CK" : "SZLAT_CK", article, [&](table::WorkArea& l) {
        if (l.deleted()) return;
        table::WorkArea* h = heads.find(l.fieldGet(1));
        if (!salesLineCounts(l, delivery ? LineSource::DeliveryNote : LineSource::Invoice, h, opening)) return;
        if (!inRange(dateOf(h->fieldGet(2))) || ownOr(l, ownPos, ownWarehouse, h, 23) != w) return;
        const double qty = l.fieldGet("ELMENNY").numberOr(0);
        const double amount =
            valueMode ? (qty > 0 ? 1 : -1) * ERTEKSZAM(l.fieldGet(1), l.fieldGet("TETSZ"), delivery ? "I" : " ") : qty;
        put(returns && !(amount > 0) ? returnPos : delivery ? waybillPos : salesPos, amount);
      });
    }

    if (s.bsztet) {
      Headers heads(s.bszfej);
      const int ownPos = s.bsztet->fieldPos("BTRAKTAR");
      walk(s.bsztet, "BCIKKSZAM", "BSZT_CK", article, [&](table::WorkArea& l) {
        if (l.deleted()) return;
        table::WorkArea* h = heads.find(l.fieldGet(1));
        if (!h) return;
        const rt::Date day = dateOf(h->fieldGet(4));
        if (!inRange(day) || !fromOpening(day, opening) || ownOr(l, ownPos, ownWarehouse, h, 1) != w) return;
        const double qty = l.fieldGet("BEMENNY").numberOr(0), price = l.fieldGet("BEELSZAR").numberOr(0);
        if (l.fieldGet("BEEGYSAR").numberOr(0) >= 0) put(3, valueMode ? times2(qty, price) : qty);
        else if (valueMode) put(3, times2(qty, price));
      });
    }
  }
  for (int pos = 3; pos <= n; ++pos) cells[static_cast<size_t>(pos - 1)] = Value::number(sum[static_cast<size_t>(pos)]);
  return withoutColumn;
}

namespace {

// The article's record in the article table as its callers keep it (article-number order); the
// record pointer goes back where it was.
Value articleField(const Value& article, int field) {
  KeepArea keep;
  const int a = openArea("agtor");
  table::WorkArea* wa = a ? areas().area(a) : nullptr;
  if (!wa) return Value();
  const uint32_t here = wa->recNo();
  Value v;
  if (wa->seek(articleKey(*wa, 1, article), false) && !wa->deleted()) v = wa->fieldGet(field);
  else v = Value(std::string(static_cast<size_t>(field <= wa->fieldCount() ? wa->fieldDef(field).len : 0), ' '));
  wa->goTo(here);
  return v;
}

}  // namespace

std::string AMNEV(const Value& article) { return HUPPER(articleField(article, 2).stringOr("")); }
Value AMCSOP(const Value& article) { return articleField(article, 8); }

void registerOpeningTotals() {
  rt::registerFunction("MNYITO", [](rt::Args a) {
    VAB_PROC("MNYITO");
    double value = 0;
    OpeningArgs how;
    how.ownWarehouse = !rt::isEmpty(a[5]);
    how.lotValue = !rt::isEmpty(a[6]);
    how.positioned = !rt::isEmpty(a[7]);
    const double q = MNYITO(a[1], a[2], a[3].isDate() ? a[3].asDate() : rt::Date(), value, how);
    if (a.count() >= 4) a.ref(4) = Value::number(value);
    return Value::number(q);
  }, 3, 7);
  rt::registerFunction("MFORG", [](rt::Args a) {
    VAB_PROC("MFORG");
    Value row = a[5];
    const int without = MFORG(a[1], a[2], a[3].isDate() ? a[3].asDate() : rt::Date(), a[4].isDate() ? a[4].asDate() : rt::Date(), row,
                              !rt::isEmpty(a[6]), !rt::isEmpty(a[7]));
    return Value(static_cast<long long>(without));
  }, 5, 7);
  rt::registerFunction("ERTEKSZAM", [](rt::Args a) {
    return Value::number(ERTEKSZAM(a[1], a[2], a[3].stringOr(" ")));
  }, 2, 3);
  rt::registerFunction("AMNEV", [](rt::Args a) { return Value(AMNEV(a[1])); }, 1, 1);
  rt::registerFunction("AMCSOP", [](rt::Args a) { return AMCSOP(a[1]); }, 1, 1);
}

VAB_REGISTER(stock_opening_totals) { registerOpeningTotals(); }

}  // namespace vab::stock
