#include "stock/lots/allocation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/lots/ledger.h"

namespace vab::stock {

using rt::Value;
namespace pub = rt::publics;
using lots::numberOf;
using lots::sameArticle;

namespace {

double num(table::WorkArea& w, int pos) { return w.fieldGet(pos).numberOr(0); }
bool samePrice(double a, double b) { return rt::money::compare(std::fabs(rt::money::sub(a, b)), 0.005) < 0; }

// The item being allocated.
struct Item {
  Value article, document, sale;
  double quantity = 0, number = 0;
  bool delivery = false;
};

Item readItem(const Value& data) {
  Item it;
  table::WorkArea* row = table::workAreas().currentArea();
  const std::string alias = row ? rt::upper(row->alias()) : "";
  if (row && !row->eof() && (alias.rfind("SZLATET", 0) == 0 || alias.rfind("SZALLTET", 0) == 0)) {
    it.article = row->fieldGet(3);
    it.quantity = num(*row, 4);
    it.document = row->fieldGet(1);
    it.number = num(*row, 2);
    it.sale = row->fieldGet(5);
    it.delivery = alias.rfind("SZALLTET", 0) == 0;
    return it;
  }
  if (!data.isArray()) return it;
  const auto& a = data.asArray()->items;
  const auto at = [&a](size_t i) { return i <= a.size() ? a[i - 1] : Value(); };
  it.article = at(1);
  it.quantity = at(2).numberOr(0);
  const Value doc = at(3);
  if (doc.isNumeric()) {
    // A movement number as STR(n, 8), padded to the width of ten-digit document numbers.
    std::string text = rt::str(doc.asNumber(), 8, 0);
    if (pub::get("lEv2000").logicalOr(false)) text += "  ";
    it.document = Value(text);
  } else {
    it.document = Value(doc.stringOr(""));
  }
  it.sale = at(4);
  return it;
}

struct Tables {
  int links = 0, lots = 0;
  bool commit = true;
  table::WorkArea& l() const { return *table::workAreas().area(links); }
  table::WorkArea& b() const { return *table::workAreas().area(lots); }
};

// The lot's used quantity changed by `delta` under its lock; false when the lock was given up.
bool changeUsed(const Tables& t, uint32_t rec, double delta) {
  table::WorkArea& b = t.b();
  b.goTo(rec);
  if (!DB_IO(Value(t.lots), DBIO_RLOCK)) return false;
  b.fieldPut(5, Value::number(rt::money::add(num(b, 5), delta), 3));
  if (t.commit) DB_IO(Value(t.lots), DBIO_COMMIT);
  DB_IO(Value(t.lots), DBIO_UNLOCK);
  return true;
}

// One usage link; false when it could not be appended.
bool appendLink(const Tables& t, const Item& it, const Value& lotNumber, double quantity) {
  table::WorkArea& l = t.l();
  if (!DB_IO(Value(t.links), DBIO_APPEND)) return false;
  l.fieldPut(1, it.document);
  l.fieldPut(2, Value::number(it.number));
  l.fieldPut(3, lots::fitted(l, 3, numberOf(lotNumber)));
  l.fieldPut(4, Value::number(quantity, 3));
  if (l.fieldCount() > 4 && it.delivery) l.fieldPut(5, Value("I"));
  if (t.commit) DB_IO(Value(t.links), DBIO_COMMIT);
  DB_IO(Value(t.links), DBIO_UNLOCK);
  return true;
}

// Takes `want` (positive: used up, negative: given back) from the lot under its lock, the
// free or used quantity read again there, and links it. The quantity moved, with its price.
double moveOnLot(const Tables& t, const Item& it, uint32_t rec, double want, double& value, double* lastPrice = nullptr) {
  table::WorkArea& b = t.b();
  b.goTo(rec);
  if (!DB_IO(Value(t.lots), DBIO_RLOCK)) return 0;
  if (b.deleted()) {
    DB_IO(Value(t.lots), DBIO_UNLOCK);
    return 0;
  }
  const double price = num(b, 8);
  if (lastPrice) *lastPrice = price;
  // On the decimals: 0.3 received less 0.1 used is 0.2 free, not a hair less.
  const double free = rt::money::sub(num(b, 4), num(b, 5)), used = num(b, 5);
  const double take = want > 0 ? (rt::money::compare(want, free) <= 0 ? want : free) : -(rt::money::compare(-want, used) <= 0 ? -want : used);
  if (rt::money::compare(take, 0) == 0 || (want > 0) != (take > 0)) {
    DB_IO(Value(t.lots), DBIO_UNLOCK);
    return 0;
  }
  const Value number = b.fieldGet(1);
  b.fieldPut(5, Value::number(rt::money::add(num(b, 5), take), 3));
  if (t.commit) DB_IO(Value(t.lots), DBIO_COMMIT);
  DB_IO(Value(t.lots), DBIO_UNLOCK);
  if (!appendLink(t, it, number, take)) {
    // The lot is not left holding a take no link records.
    changeUsed(t, rec, -take);
    return 0;
  }
  value = rt::money::add(value, rt::money::times(take > 0 ? take : -take, price));
  return take;
}

bool counts(table::WorkArea& b, const Item& it) {
  if (!lots::femir()) return true;
  const int p = b.fieldPos("BSZTELADAR");
  return p <= 0 || samePrice(num(b, p), it.sale.numberOr(0));
}

// A sale: the open lots oldest first. The records are taken as found at the seek; a lot closing
// moves in the order, so the walk never goes on from it. Lots taken meanwhile by another station
// are met again by a fresh seek.
double sell(const Tables& t, const Item& it, const std::string& prefix, double wh, double& value) {
  table::WorkArea& b = t.b();
  double remaining = it.quantity, lastPrice = 0;
  std::set<uint32_t> visited;
  while (rt::money::compare(remaining, 0) > 0) {
    b.setOrder(3);
    std::vector<uint32_t> batch;
    double seen = 0;
    b.seek(Value(prefix + "1"), true);
    for (; !b.eof() && num(b, 2) == wh && sameArticle(b.fieldGet(3), it.article); b.skip(1)) {
      const double free = rt::money::sub(num(b, 4), num(b, 5));
      if (rt::money::compare(free, 0) <= 0 || visited.count(b.recNo()) || !counts(b, it)) continue;
      batch.push_back(b.recNo());
      seen = rt::money::add(seen, free);
      if (rt::money::compare(seen, remaining) >= 0) break;
    }
    if (batch.empty()) break;
    for (const uint32_t r : batch) {
      if (rt::money::compare(remaining, 0) <= 0) break;
      visited.insert(r);
      remaining = rt::money::sub(remaining, moveOnLot(t, it, r, remaining, value, &lastPrice));
    }
  }
  if (rt::money::compare(remaining, 0) <= 0) return 0;
  value = rt::money::add(value, rt::money::times(remaining, lastPrice));
  return remaining;
}

// Chosen lots: the chosen quantities, as far as each lot still has them free.
double sellChosen(const Tables& t, const Item& it, const Value& chosen, double& value) {
  table::WorkArea& b = t.b();
  b.setOrder(1);
  double uncovered = 0;
  for (const Value& c : chosen.asArray()->items) {
    if (!c.isArray() || c.asArray()->size() < 3) continue;
    const double want = c.asArray()->items[0].numberOr(0);
    if (want <= 0) continue;
    const Value number = lots::fitted(b, 1, numberOf(c.asArray()->items[2]));
    if (!b.seek(number, false)) {
      uncovered = rt::money::add(uncovered, want);
      continue;
    }
    uncovered = rt::money::add(uncovered, rt::money::sub(want, moveOnLot(t, it, b.recNo(), want, value)));
  }
  return uncovered;
}

// A return: given back to the lots newest first, the rest onto a placeholder lot. What could not
// be written comes back.
double giveBackReturn(const Tables& t, const Item& it, const std::string& warehouseText, const std::string& articleText, double wh,
                      double& value) {
  table::WorkArea& b = t.b();
  double q = -it.quantity;
  std::set<uint32_t> visited;
  while (rt::money::compare(q, 0) > 0) {
    b.setOrder(3);
    std::vector<uint32_t> batch;
    double seen = 0;
    b.seek(Value(warehouseText + KOV(articleText) + "0"), true);
    if (b.eof()) b.goBottom();
    else if (!(num(b, 2) == wh && sameArticle(b.fieldGet(3), it.article))) b.skip(-1);
    while (!b.eof() && num(b, 2) == wh && sameArticle(b.fieldGet(3), it.article)) {
      if (rt::money::compare(num(b, 5), 0) > 0 && !visited.count(b.recNo()) && counts(b, it)) {
        batch.push_back(b.recNo());
        seen = rt::money::add(seen, num(b, 5));
        if (rt::money::compare(seen, q) >= 0) break;
      }
      b.skip(-1);
      if (b.bof()) break;
    }
    if (batch.empty()) break;
    for (const uint32_t r : batch) {
      if (rt::money::compare(q, 0) <= 0) break;
      visited.insert(r);
      q = rt::money::add(q, moveOnLot(t, it, r, -q, value));
    }
  }
  if (rt::money::compare(q, 0) <= 0) return 0;
  const Value number = BESZALLAZ(Value::number(wh));
  if (numberOf(number) == 0 || !DB_IO(Value(t.lots), DBIO_APPEND)) return q;
  b.fieldPut(1, lots::fitted(b, 1, numberOf(number)));
  b.fieldPut(2, Value::number(wh));
  b.fieldPut(3, it.article);
  b.fieldPut(4, Value::number(q, 3));
  b.fieldPut(6, lots::fitted(b, 6, lots::kUncoveredReturn));
  b.fieldPut(7, Value::number(it.number));
  if (!rt::isEmpty(it.sale))
    if (const int p = b.fieldPos("BSZTELADAR"); p > 0) b.fieldPut(p, it.sale);
  const uint32_t rec = b.recNo();
  if (t.commit) DB_IO(Value(t.lots), DBIO_COMMIT);
  DB_IO(Value(t.lots), DBIO_UNLOCK);
  if (appendLink(t, it, number, -q)) return 0;
  // No link: the placeholder goes again rather than stand unlinked.
  b.goTo(rec);
  if (DB_IO(Value(t.lots), DBIO_RLOCK)) {
    b.deleteRecord();
    if (t.commit) DB_IO(Value(t.lots), DBIO_COMMIT);
    DB_IO(Value(t.lots), DBIO_UNLOCK);
  }
  return q;
}

// The item's old links given back: every link of its key that is of its own kind (a link of the
// other kind with the same number and item is passed over, not an end).
void giveBackLinks(const Tables& t, const Item& it, double& value) {
  table::WorkArea& b = t.b();
  table::WorkArea& l = t.l();
  b.setOrder(1);
  table::workAreas().select(t.links);
  l.setOrder(1);
  const bool kinds = l.fieldCount() > 4;
  const int width = l.fieldDef(1).len;
  const std::string doc = rt::padr(it.document.stringOr(""), static_cast<size_t>(width));
  std::vector<uint32_t> own;
  if (l.seek(Value(doc + rt::str(it.number, 3, 0)), false)) {
    for (; !l.eof() && rt::rtrim(l.fieldGet(1).stringOr("")) == rt::rtrim(doc) && num(l, 2) == it.number; l.skip(1)) {
      if (kinds && rt::isEmpty(l.fieldGet(5)) == it.delivery) continue;
      own.push_back(l.recNo());
    }
  }
  for (const uint32_t r : own) {
    l.goTo(r);
    if (!DB_IO(Value(t.links), DBIO_RLOCK)) continue;
    if (l.deleted()) {
      DB_IO(Value(t.links), DBIO_UNLOCK);
      continue;
    }
    const Value lot = l.fieldGet(3);
    const double q = num(l, 4);
    l.deleteRecord();
    if (t.commit) DB_IO(Value(t.links), DBIO_COMMIT);
    DB_IO(Value(t.links), DBIO_UNLOCK);
    if (!b.seek(lots::fitted(b, 1, numberOf(lot)), false)) continue;
    if (!DB_IO(Value(t.lots), DBIO_RLOCK)) continue;
    b.fieldPut(5, Value::number(rt::money::sub(num(b, 5), q), 3));
    value = rt::money::add(value, rt::money::times(q, num(b, 8)));
    if (t.commit) DB_IO(Value(t.lots), DBIO_COMMIT);
    DB_IO(Value(t.lots), DBIO_UNLOCK);
  }
  b.setOrder(3);
}

}  // namespace

std::string KOV(std::string_view text) {
  if (text.empty()) return std::string();
  return std::string(text.substr(0, text.size() - 1)) + static_cast<char>(static_cast<unsigned char>(text.back()) + 1);
}

Value invoiceLinkFilter() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args) {
    table::WorkArea* l = table::workAreas().currentArea();
    return Value(!l || l->fieldCount() < 5 || rt::isEmpty(l->fieldGet(5)));
  }, "{|| Empty(FieldGet(5))}"));
}

Value deliveryLinkFilter() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args) {
    table::WorkArea* l = table::workAreas().currentArea();
    return Value(l && l->fieldCount() >= 5 && !rt::isEmpty(l->fieldGet(5)));
  }, "{||!Empty(FieldGet(5))}"));
}

void KSZALL(const Value& warehouse, const Value& mode, Value& value, const Value& commit, const Value& itemData, Value& uncovered,
            const Value& chosen) {
  VAB_PROC("KSZALL");
  auto& areas = table::workAreas();
  const int here = areas.current();
  const lots::DeletedHidden hidden;
  const Item it = readItem(itemData);
  double v = 0, open = 0;
  const double m = mode.numberOr(0);
  const bool sale = m > 0 && it.quantity > 0;
  const auto finish = [&] {
    value = Value::number(v, 2);
    uncovered = Value::number(open, 3);
    areas.select(here);
  };
  const Value linkDesc = lots::descriptor("kgykszl"), lotDesc = lots::descriptor("beszall");
  Tables t;
  t.commit = commit.isNil() || commit.logicalOr(true);
  if (!TableDesc::isDescriptor(linkDesc) || !TableDesc::isDescriptor(lotDesc) || rt::isEmpty(it.article) ||
      !(t.links = lots::selectLots(linkDesc, 1)) || !(t.lots = lots::selectLots(lotDesc, 3))) {
    if (sale) open = it.quantity;
    finish();
    return;
  }
  const double wh = warehouse.numberOr(0);
  const std::string whText = lots::warehouseText(warehouse);
  const std::string artText = lots::articleText(t.b(), it.article);

  if (m <= 0) {
    giveBackLinks(t, it, v);
  } else if (sale && chosen.isArray() && !chosen.asArray()->items.empty()) {
    open = sellChosen(t, it, chosen, v);
  } else if (sale) {
    open = sell(t, it, whText + artText, wh, v);
  } else if (it.quantity < 0) {
    open = giveBackReturn(t, it, whText, artText, wh, v);
  }
  finish();
}

VAB_REGISTER(stock_lot_allocation) {
  rt::registerFunction("KSZALL", [](rt::Args a) {
    Value value, uncovered;
    KSZALL(a[1], a[2], value, a[4], a[5], uncovered, a[7]);
    if (a.count() >= 3) a.ref(3) = value;
    if (a.count() >= 6) a.ref(6) = uncovered;
    return Value();
  }, 0, 7);
  rt::registerFunction("KOV", [](rt::Args a) { return Value(KOV(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab::stock
