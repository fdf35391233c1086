#include "stock/lots/ledger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Value;
namespace pub = rt::publics;

namespace lots {

std::string warehouseText(const Value& warehouse) { return db::RAKSTR(Value::number(warehouse.numberOr(0))).stringOr(""); }

std::string articleText(table::WorkArea& lots, const Value& article) {
  if (article.isNumeric()) return rt::transform(article, pub::get("P_ASZAM_").stringOr(""));
  // A code handed over trimmed still finds its keys: they hold the code at the field's width.
  const int width = lots.fieldDef(3).len;
  const std::string text = article.stringOr("");
  return static_cast<int>(rt::utf8Length(text)) < width ? rt::padr(text, static_cast<size_t>(width)) : text;
}

bool sameArticle(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return numberOf(a) == numberOf(b);
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

double numberOf(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::val(v.asString()).value;
  return 0;
}

Value fitted(table::WorkArea& w, int pos, double n) {
  const table::FieldDef f = w.fieldDef(pos);
  if (f.type == 'C') return Value(rt::str(n, f.len, 0));
  return Value::number(n);
}

Value descriptor(const char* name) {
  Value v;
  if (rt::findVar(name, v) && TableDesc::isDescriptor(v)) return v;
  return pub::get(name);
}

int selectLots(const Value& desc, int order) {
  auto& areas = table::workAreas();
  if (const int a = areas.areaOf(TableDesc(desc).alias()); a > 0) {
    areas.select(a);
    if (order <= areas.area(a)->orderCount()) areas.area(a)->setOrder(order);
    return a;
  }
  Value area;
  if (!DBSELECT(desc, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

bool femir() { return pub::get("lFemir").logicalOr(false); }


namespace {
std::string quantityText(const Value& warehouse, const Value& article, double quantity) {
  return "|Raktár: " + std::string(rt::alltrim(rt::str(warehouse.numberOr(0), 10, 0))) + "  Áru: " +
         std::string(rt::alltrim(article.isNumeric() ? rt::str(article.asNumber(), 14, 0) : article.stringOr(""))) +
         "  Mennyiség: " + rt::fixedText(quantity, 3);
}
void tell(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(""), Value("")}); }
}  // namespace

void remakeUsed() {
  VAB_PROC("BSZKMREMAKE");
  const Value linkDesc = descriptor("kgykszl"), lotDesc = descriptor("beszall");
  if (!TableDesc::isDescriptor(linkDesc) || !TableDesc::isDescriptor(lotDesc)) return;
  auto& areas = table::workAreas();
  const int here = areas.current();
  const DeletedHidden hidden;
  std::map<double, double> linked;
  if (const int la = selectLots(linkDesc, 0)) {
    table::WorkArea& l = *areas.area(la);
    for (l.goTop(); !l.eof(); l.skip(1)) {
      double& sum = linked[numberOf(l.fieldGet(3))];
      sum = rt::money::add(sum, l.fieldGet(4).numberOr(0));
    }
    l.setOrder(1);
  }
  if (const int a = selectLots(lotDesc, 0)) {
    table::WorkArea& b = *areas.area(a);
    for (b.goTop(); !b.eof(); b.skip(1)) {
      if (numberOf(b.fieldGet(6)) == kUncoveredReturn) continue;
      const auto it = linked.find(numberOf(b.fieldGet(1)));
      const double want = it == linked.end() ? 0 : rt::roundHalfAway(it->second, 3);
      if (rt::money::same(b.fieldGet(5).numberOr(0), want)) continue;
      if (!DB_IO(Value(a), DBIO_RLOCK)) continue;
      b.fieldPut(5, Value::number(want, 3));
      DB_IO(Value(a), DBIO_COMMIT);
      DB_IO(Value(a), DBIO_UNLOCK);
    }
    b.setOrder(1);
  }
  areas.select(here);
}

void sayUnrecorded(const Value& warehouse, const Value& article, double quantity) {
  tell("A beszerzési tételekre nem vezetett mennyiség !" + quantityText(warehouse, article, quantity));
}

void sayUncovered(const Value& warehouse, const Value& article, double quantity) {
  tell("Beszerzési tétellel nem fedezett mennyiség !" + quantityText(warehouse, article, quantity));
}

}  // namespace lots

namespace {

using lots::numberOf;
using lots::sameArticle;

double num(table::WorkArea& w, int pos) { return w.fieldGet(pos).numberOr(0); }
bool samePrice(double a, double b) { return rt::money::compare(std::fabs(rt::money::sub(a, b)), 0.005) < 0; }
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// What the current source row gives the lot.
struct Source {
  Value article, price, number, sale;
  double item = 0;
  rt::Date date;
  bool saleGross = false;
};

Source readSource(const Value& article, const Value& price, const Value& number) {
  Source s{article, price, number, Value(), 0, rt::Date(), false};
  table::WorkArea* row = table::workAreas().currentArea();
  if (!row || row->eof()) return s;
  const std::string alias = rt::upper(row->alias());
  if (startsWith(alias, "BSZ")) {
    s.article = row->fieldGet(3);
    s.price = row->fieldGet(5);
    s.number = row->fieldGet(1);
    s.item = num(*row, 2);
    const Value head = pub::get("bszfej");
    if (TableDesc::isDescriptor(head)) {
      auto& areas = table::workAreas();
      if (table::WorkArea* h = areas.area(areas.areaOf(TableDesc(head).alias())); h && !h->eof()) {
        const Value d = h->fieldGet(4);
        if (d.isDate()) s.date = d.asDate();
      }
    }
    if (const int p = row->fieldPos("BTELADAR"); p > 0) s.sale = row->fieldGet(p), s.saleGross = true;
  } else if (startsWith(alias, "FORG")) {
    if (rt::isEmpty(s.article)) s.article = row->fieldGet(6);
    if (rt::isEmpty(s.price)) s.price = row->fieldGet(8);
    if (rt::isEmpty(s.number)) s.number = row->fieldGet(1);
    if (const Value d = row->fieldGet(5); d.isDate()) s.date = d.asDate();
    // Field 12 is the sale price only where the movements keep one (elsewhere the entry date).
    if (row->fieldCount() >= 12 && row->fieldDef(12).type == 'N') s.sale = row->fieldGet(12);
  } else if (startsWith(alias, "LELTAR")) {
    s.article = row->fieldGet(2);
    s.price = row->fieldGet(5);
    s.number = Value::number(lots::kOpeningSource);
    s.sale = row->fieldGet(4);
    s.saleGross = true;
  } else if (rt::isEmpty(number) && row->fieldCount() >= 5) {
    // A stock record's opening stock; a caller that names its document keeps its own values.
    s.article = row->fieldGet(2);
    const double q = num(*row, 3);
    s.price = Value::number(q != 0 ? num(*row, 4) / q : 0);
    s.number = Value::number(lots::kOpeningSource);
    if (const Value d = row->fieldGet(5); d.isDate() && !d.asDate().empty()) s.date = d.asDate() - 1;
  }
  return s;
}

// The source number in the form the lot table stores it.
Value storedSource(table::WorkArea& b, const Value& number) {
  const table::FieldDef f = b.fieldDef(6);
  if (f.type != 'C') return Value::number(numberOf(number));
  if (number.isString()) return Value(rt::padr(rt::alltrim(number.asString()), static_cast<size_t>(f.len)));
  return Value(rt::str(numberOf(number), f.len, 0));
}

bool sameSource(table::WorkArea& b, const Value& stored, double item) {
  const Value here = b.fieldGet(6);
  const bool same = here.isNumeric() ? numberOf(here) == numberOf(stored) : rt::rtrim(here.stringOr("")) == rt::rtrim(stored.stringOr(""));
  return same && num(b, 7) == item;
}

// The article as the order of an article's lots over all warehouses begins with it.
std::string warehouseArticleless(table::WorkArea& b, const Value& article) {
  if (article.isNumeric()) return rt::str(article.asNumber(), b.fieldDef(3).len, 0);
  return lots::articleText(b, article);
}

// The lot fields of one posted source.
struct LotValues {
  Value warehouse, article, stored, sale;
  double item = 0, quantity = 0, price = 0;
  rt::Date date;
  Value dispo;
};

void putLot(table::WorkArea& b, const LotValues& v) {
  b.fieldPut(2, v.warehouse);
  b.fieldPut(3, v.article);
  b.fieldPut(4, Value::number(v.quantity, 3));
  b.fieldPut(6, v.stored);
  b.fieldPut(7, Value::number(v.item));
  if (!rt::isEmpty(v.sale))
    if (const int p = b.fieldPos("BSZTELADAR"); p > 0) b.fieldPut(p, v.sale);
  b.fieldPut(8, Value::number(v.price, 2));
  b.fieldPut(11, Value(v.date.dtos()));
  if (!v.dispo.isNil()) b.fieldPut(9, v.dispo);
}

// A new lot of the values; false when no number could be drawn or no record appended.
bool appendLot(int area, const LotValues& v, bool commit) {
  const Value number = BESZALLAZ(v.warehouse);
  if (numberOf(number) == 0) return false;
  table::WorkArea& b = *table::workAreas().area(area);
  if (!DB_IO(Value(area), DBIO_APPEND)) return false;
  b.fieldPut(1, lots::fitted(b, 1, numberOf(number)));
  putLot(b, v);
  if (commit) DB_IO(Value(area), DBIO_COMMIT);
  DB_IO(Value(area), DBIO_UNLOCK);
  return true;
}

}  // namespace

Value BESZALLAZ(const Value& warehouse) {
  VAB_PROC("BESZALLAZ");
  const double w = warehouse.numberOr(0);
  std::string suffix;
  if (firmBegins(lots::kPerWarehouseNumbering) && numberOf(pub::get("nTphKod")) == 1 && w >= 1 && w <= 5)
    suffix = rt::str(w, 1, 0);
  const bool numeric = pub::get("lNum_Azon").logicalOr(true);
  const Value drawn = UJSORSZ(Value("BESZALL" + suffix), Value(1), Value(), Value(true), Value(false), Value::number(w),
                              Value(numeric ? "N" : "C"));
  double n = numberOf(drawn);
  if (n == 0) return Value::number(0);  // the clerk gave up the counter's lock
  if (!suffix.empty()) n += w * 10000000;
  return Value::number(n);
}

double BSZHFELDE(const Value& warehouse, const Value& mode, const Value& quantity, const Value& multiplier, const Value& commit,
                 const Value& price, const Value& article, const Value& source, const Value& productionList) {
  VAB_PROC("BSZHFELDE");
  const bool doCommit = commit.isNil() || commit.logicalOr(true);
  const Source s = readSource(article, price, source);
  const Value desc = lots::descriptor("beszall");
  // What a post or a supplier return asked for comes back when there is nowhere to record it.
  const double asked = mode.numberOr(0) > 0 ? std::fabs(quantity.numberOr(0)) : 0;
  if (!TableDesc::isDescriptor(desc) || rt::isEmpty(s.article)) return asked;

  Value sale = s.sale;
  if (lots::femir() && s.saleGross && !rt::isEmpty(sale)) {
    const double vat = rt::val(lookup::KODKIF(pub::get("agtor"), s.article, Value(6), Value(false)).stringOr("0")).value;
    sale = Value::number(rt::money::quotient(rt::money::times(sale.numberOr(0), 100), rt::money::add(100, vat), 2));
  }
  const rt::Date date = s.date.empty() ? rt::Date::fromYmd(1998, 1, 1) : s.date;
  const double purchase = numberOf(s.price);
  const double rate = multiplier.numberOr(0);
  const double wh = warehouse.numberOr(0);
  double q = quantity.numberOr(0);
  const double m = mode.numberOr(0);

  Value save, areaV;
  if (!DBSET(desc, save, Value(2), &areaV)) {
    DBREST(save);
    return asked;
  }
  const int area = static_cast<int>(areaV.numberOr(0));
  table::WorkArea& b = *table::workAreas().area(area);
  const lots::DeletedHidden hidden;
  const Value stored = storedSource(b, s.number);
  const bool numericIds = pub::get("lNum_Azon").logicalOr(true);
  const Value key = db::BSZT(numericIds ? Value::number(numberOf(s.number)) : stored, Value::number(s.item));
  const bool opening = numberOf(s.number) == lots::kOpeningSource;
  double unrecorded = 0;

  const auto done = [&] {
    table::workAreas().select(area);
    DBREST(save);
    return unrecorded;
  };

  if (m > 0 && q > 0) {
    // The lot of the source: in this warehouse only.
    uint32_t found = 0;
    if (!opening) {
      if (b.seek(key, false)) {
        for (; !b.eof() && sameSource(b, stored, s.item); b.skip(1))
          if (num(b, 2) == wh) {
            found = b.recNo();
            break;
          }
      }
    } else {
      b.setOrder(4);
      const Value seekText(warehouseArticleless(b, s.article));
      b.seek(seekText, true);
      for (; !b.eof() && sameArticle(b.fieldGet(3), s.article); b.skip(1)) {
        if (b.deleted() || num(b, 2) != wh || numberOf(b.fieldGet(6)) != lots::kOpeningSource) continue;
        if (lots::femir() && b.fieldPos("BSZTELADAR") > 0 && !samePrice(b.fieldGet("BSZTELADAR").numberOr(0), sale.numberOr(0))) continue;
        found = b.recNo();
        break;
      }
      b.setOrder(2);
    }
    LotValues v{Value::number(wh), s.article, stored, sale, s.item, q, rate != 0 ? rt::money::times(purchase, rate) : purchase, date, Value()};
    std::vector<std::pair<double, Value>> pieces;
    if (util::logicalIfExists("VANTERMSZAM", {}, false) && productionList.isArray()) {
      for (const Value& pair : productionList.asArray()->items)
        if (pair.isArray() && pair.asArray()->size() >= 2) pieces.emplace_back(pair.asArray()->items[0].numberOr(0), pair.asArray()->items[1]);
    }
    const Value noProductionNumber;
    if (pieces.empty()) pieces.emplace_back(q, noProductionNumber);
    for (size_t i = 0; i < pieces.size(); ++i) {
      v.quantity = pieces[i].first;
      v.dispo = pieces[i].second;
      if (i == 0 && found != 0) {
        b.goTo(found);
        if (!DB_IO(Value(area), DBIO_RLOCK)) {
          unrecorded = rt::money::add(unrecorded, v.quantity);
          continue;
        }
        // Read again under the lock: the used quantity may have grown meanwhile.
        const double used = num(b, 5);
        if (opening) v.quantity = rt::money::add(v.quantity, num(b, 4));
        if (rt::money::compare(v.quantity, used) < 0) {
          unrecorded = rt::money::add(unrecorded, rt::money::sub(used, v.quantity));
          v.quantity = used;
        }
        putLot(b, v);
        if (doCommit) DB_IO(Value(area), DBIO_COMMIT);
        DB_IO(Value(area), DBIO_UNLOCK);
      } else if (!appendLot(area, v, doCommit)) {
        unrecorded = rt::money::add(unrecorded, v.quantity);
      }
    }
    return done();
  }

  if (m > 0) {
    // A return to the supplier: the open lots lose what they have free, oldest first.
    q = -q;
    b.setOrder(3);
    std::vector<uint32_t> open;
    if (b.seek(Value(lots::warehouseText(warehouse) + lots::articleText(b, s.article) + "1"), true)) {
      for (; !b.eof() && num(b, 2) == wh && sameArticle(b.fieldGet(3), s.article); b.skip(1)) {
        if (lots::femir()) {
          const int p = b.fieldPos("BSZTELADAR");
          if (!samePrice(num(b, 8), purchase) || (p > 0 && rt::money::compare(std::fabs(rt::money::sub(num(b, p), sale.numberOr(0))), 0.2) >= 0)) continue;
        }
        open.push_back(b.recNo());
      }
    }
    // The records as found: a lot that closes moves in this order, so it is not walked on from.
    for (const uint32_t r : open) {
      if (rt::money::compare(q, 0) <= 0) break;
      b.goTo(r);
      if (!DB_IO(Value(area), DBIO_RLOCK)) continue;
      // On the decimals: a lot of 0.3 with 0.1 used has the whole 0.2 of a return free.
      const double free = rt::money::sub(num(b, 4), num(b, 5));
      const double take = rt::money::compare(free, q) <= 0 ? free : q;
      if (rt::money::compare(take, 0) > 0 && !b.deleted()) {
        b.fieldPut(4, Value::number(rt::money::sub(num(b, 4), take), 3));
        if (doCommit) DB_IO(Value(area), DBIO_COMMIT);
        q = rt::money::sub(q, take);
      }
      DB_IO(Value(area), DBIO_UNLOCK);
    }
    unrecorded = rt::money::compare(q, 0) > 0 ? q : 0;
    return done();
  }

  // The source reversed: its unused lots in this warehouse go; used ones stay.
  std::vector<uint32_t> unused;
  if (b.seek(key, false))
    for (; !b.eof() && sameSource(b, stored, s.item); b.skip(1))
      if (num(b, 2) == wh && num(b, 5) == 0) unused.push_back(b.recNo());
  for (const uint32_t r : unused) {
    b.goTo(r);
    if (!DB_IO(Value(area), DBIO_RLOCK)) continue;
    if (!b.deleted() && num(b, 5) == 0) {
      b.deleteRecord();
      if (doCommit) DB_IO(Value(area), DBIO_COMMIT);
    }
    DB_IO(Value(area), DBIO_UNLOCK);
  }
  return done();
}

double SZABADARU(const Value& warehouse, const Value& article, Value& need, Value& list, const Value& reserve, const Value& price,
                 Value* salePrice) {
  VAB_PROC("SZABADARU");
  list = Value::array();
  const Value desc = lots::descriptor("beszall");
  if (!TableDesc::isDescriptor(desc)) return 0;
  Value save, areaV;
  if (!DBSET(desc, save, Value(3), &areaV)) {
    DBREST(save);
    return 0;
  }
  const int area = static_cast<int>(areaV.numberOr(0));
  table::WorkArea& b = *table::workAreas().area(area);
  const double wh = warehouse.numberOr(0);
  const bool reserving = !rt::isEmpty(reserve);
  double total = 0;
  if (b.seek(Value(lots::warehouseText(warehouse) + lots::articleText(b, article) + "1"), true)) {
    for (; !b.eof() && num(b, 2) == wh && sameArticle(b.fieldGet(3), article); b.skip(1)) {
      if (b.deleted()) continue;
      if (lots::femir() && !samePrice(num(b, 8), price.numberOr(0))) continue;
      double q = rt::money::sub(num(b, 4), num(b, 5));
      if (rt::money::compare(q, 0) <= 0) continue;
      if (lots::femir() && salePrice)
        if (const int p = b.fieldPos("BSZTELADAR"); p > 0) *salePrice = b.fieldGet(p);
      if (reserving) {
        if (rt::money::compare(need.numberOr(0), q) < 0) q = need.numberOr(0);
        need = Value::number(rt::money::sub(need.numberOr(0), q));
      }
      total = rt::money::add(total, q);
      list.asArray()->items.push_back(Value::array({b.fieldGet(1), Value::number(b.recNo()), Value::number(q, 3)}));
    }
  }
  table::workAreas().select(area);
  DBREST(save);
  return total;
}

VAB_REGISTER(stock_lot_ledger) {
  rt::registerFunction("BESZALLAZ", [](rt::Args a) { return BESZALLAZ(a[1]); }, 0, 1);
  rt::registerFunction("BSZHFELDE", [](rt::Args a) {
    return Value::number(BSZHFELDE(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]), 3);
  }, 0, 9);
  rt::registerFunction("SZABADARU", [](rt::Args a) {
    Value need = a[3], list, sale = a[7];
    const double r = SZABADARU(a[1], a[2], need, list, a[5], a[6], &sale);
    if (a.count() >= 3) a.ref(3) = need;
    if (a.count() >= 4) a.ref(4) = list;
    if (a.count() >= 7) a.ref(7) = sale;
    return Value::number(r, 3);
  }, 0, 7);
}

}  // namespace vab::stock
