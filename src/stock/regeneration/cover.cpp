#include "stock/regeneration/cover.h"

#include <algorithm>
#include <string>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "stock/regeneration/collect.h"
#include "stock/regeneration/regen_common.h"
#include "stock/regeneration/reval_list.h"

namespace vab::stock {

using regen::area;
using regen::at;
using regen::stockPair;
using rt::Args;
using rt::Value;

namespace {

void lockBoth(int a, int b) {
  DB_IO(Value(a), DBIO_RLOCK);
  DB_IO(Value(b), DBIO_RLOCK);
}
void unlockBoth(int a, int b) {
  DB_IO(Value(a), DBIO_UNLOCK);
  DB_IO(Value(b), DBIO_UNLOCK);
}

}  // namespace

double BEFTAR() {
  VAB_PROC("BEFTAR");
  table::WorkArea* line = regen::current();
  if (!line) return 0;
  const double unit = line->fieldGet(5).numberOr(0);
  auto& areas = table::workAreas();
  table::WorkArea* head = areas.area(areas.areaOf("BSZFEJ"));
  if (!head || head->eof()) return unit;
  const std::string currency = rt::upper(rt::alltrim(head->fieldGet(6).stringOr("")));
  if (currency.empty() || currency == "HUF") return unit;
  return rt::roundHalfAway(rt::money::times(unit, head->fieldGet(7).numberOr(0)), 2);
}

void BEKERES(int work, int bsztet, int forg, double missing, int agtor, bool print, const Value& stockBefore, int bszfej,
             double warehouse) {
  VAB_PROC("BEKERES");
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* w = area(work);
  if (!w || w->eof()) return;
  const uint32_t hereRec = area(here) ? area(here)->recNo() : 0;
  const uint32_t sale = w->recNo();
  const Value article = w->fieldGet(1);
  if (warehouse == 0) warehouse = w->fieldGet(5).numberOr(0);
  const bool exact = rt::publics::get("lEgzaktAr").logicalOr(false);
  Value pair = stockBefore.isArray() ? stockBefore : stockPair(warehouse, article);
  double open = missing;
  areas.select(work);
  for (w->skip(1); !w->eof() && regen::sameArticle(w->fieldGet(1), article) && open > 0; w->skip(1)) {
    const std::string kind(rt::alltrim(w->fieldGet(3).stringOr("")));
    const double left = w->fieldGet(6).numberOr(0);
    const Value date = w->fieldGet(2);
    const uint32_t recno = static_cast<uint32_t>(w->fieldGet(4).numberOr(0));
    double taken = 0;
    if ((kind == "V" || kind == "B") && w->fieldGet(5).numberOr(0) == warehouse && left > 0) {
      table::WorkArea* l = area(bsztet);
      if (!l) continue;
      areas.select(bsztet);
      l->goTo(recno);
      table::WorkArea* h = area(bszfej);
      if (h) h->seek(l->fieldGet(1), false);
      pair = stockPair(warehouse, article);
      areas.select(bsztet);
      const double price = BEFTAR();
      lockBoth(bsztet, agtor);
      // A price credit moves no goods: it covers nothing.
      if (l->fieldGet(5).numberOr(0) >= 0) {
        taken = exact ? left : std::min(open, left);
        l->fieldPut(6, Value::number(price, 2));
        if (table::WorkArea* a = area(agtor)) {
          a->fieldPut(9, l->fieldGet(5));
          if (h && !h->eof()) a->fieldPut(10, h->fieldGet(6));
          a->fieldPut(11, date);
        }
        Value p = Value::number(price, 2);
        regen::postStock(Value::number(warehouse), l->fieldGet(3), Value::number(taken, 3), p, "+");
      }
      unlockBoth(bsztet, agtor);
      if (print && taken != 0) {
        regen::ListLine line{"!! Beszáll.", regen::listDocument(l->fieldGet(1), false), date, warehouse, at(pair, 1), taken,
                             rt::money::add(at(pair, 1), taken), at(pair, 2), price, rt::money::times(taken, price),
                             rt::money::add(at(pair, 2), rt::money::times(taken, price))};
        regen::listLine(line);
      }
    } else if (kind == "C" || kind == "E") {
      table::WorkArea* f = area(forg);
      if (!f) continue;
      areas.select(forg);
      f->goTo(recno);
      const std::string kindName = util::callIfExists("KODKIF", {regen::pub("mozgas"), f->fieldGet(2), Value(4)}).stringOr("");
      areas.select(forg);
      const double in = f->fieldGet(4).numberOr(0);
      if (in == warehouse && left > 0) {
        taken = exact ? left : std::min(open, left);
        pair = stockPair(in, article);
        areas.select(forg);
        Value price = f->fieldGet(8);
        regen::postStock(Value::number(in), f->fieldGet(6), Value::number(taken, 3), price, "+", f->fieldGet(1));
        if (print) {
          const double unit = f->fieldGet(8).numberOr(0);
          const std::string name = rt::utf8Length(kindName) > 2 ? std::string(rt::utf8Left(kindName, rt::utf8Length(kindName) - 2)) : "";
          regen::ListLine line{"!!" + name + "+", regen::listDocument(f->fieldGet(1), false), date, in, at(pair, 1), taken,
                               rt::money::add(at(pair, 1), taken), at(pair, 2), unit, rt::money::times(taken, unit),
                               rt::money::add(at(pair, 2), rt::money::times(taken, unit))};
          regen::listLine(line);
        }
      }
    }
    areas.select(work);
    if (taken != 0) {
      w->fieldPut(6, Value::number(rt::money::sub(left, taken), 3));
      open = rt::money::sub(open, taken);
    }
  }
  areas.select(work);
  w->goTo(sale);
  areas.select(here);
  if (area(here) && hereRec) area(here)->goTo(hereRec);
}

VAB_REGISTER(stock_cover) {
  rt::registerFunction("BEFTAR", [](Args) { return Value::number(BEFTAR(), 2); }, 0, 0);
  rt::registerFunction("BEKERES", [](Args a) {
    BEKERES(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)), a[4].numberOr(0),
            static_cast<int>(a[5].numberOr(0)), a[6].logicalOr(false), a[7], static_cast<int>(a[8].numberOr(0)), a[9].numberOr(0));
    return Value();
  }, 8, 9);
}

}  // namespace vab::stock
