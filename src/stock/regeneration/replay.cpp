#include "stock/regeneration/replay.h"

#include <string>

#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "stock/regeneration/collect.h"
#include "stock/regeneration/cover.h"
#include "stock/regeneration/regen_common.h"
#include "stock/regeneration/reval_list.h"
#include "stock/regeneration/uncovered_sales.h"

namespace vab::stock::regen {

using rt::Value;
using util::callIfExists;

namespace {

struct Areas {
  int bsztet = 0, bszfej = 0, forg = 0, lines = 0, notes = 0;
};

void listIt(Run& run, const std::string& caption, const std::string& doc, const Value& date, double wh, const Value& before,
            double change, double price, double value, bool in) {
  if (!run.list) return;
  const double sign = in ? 1 : -1;
  listLine({caption, doc, date, wh, at(before, 1), change, at(before, 1) + sign * change, at(before, 2), price, value,
            at(before, 2) + sign * value});
}

void writeField(int areaNo, int field, const Value& v) {
  DB_IO(Value(areaNo), DBIO_RLOCK);
  area(areaNo)->fieldPut(field, v);
  DB_IO(Value(areaNo), DBIO_UNLOCK);
}

void supplyRow(Run& run, const Areas& a, table::WorkArea& w, const Value& article, double wh, const Value& date) {
  auto& areas = table::workAreas();
  std::string caption = rt::alltrim(w.fieldGet(3).stringOr("")) == "B" ? "Beszállítás" : "Be.visszáru";
  const double qty = w.fieldGet(6).numberOr(0);
  table::WorkArea* l = area(a.bsztet);
  if (!l) return;
  areas.select(a.bsztet);
  l->goTo(static_cast<uint32_t>(w.fieldGet(4).numberOr(0)));
  table::WorkArea* h = area(a.bszfej);
  const bool headFound = h && h->seek(l->fieldGet(1), false);
  areas.select(a.bsztet);
  const double cost = BEFTAR();
  const Value before = stockPair(wh, article);
  areas.select(a.bsztet);
  Value price = Value::number(cost, 2);
  if (l->fieldGet(5).numberOr(0) >= 0) {
    const double rate = headFound ? h->fieldGet(7).numberOr(0) : 0;
    writeField(a.bsztet, 6, Value::number(cost, 2));
    if (table::WorkArea* ag = area(run.agtor); ag && !ag->eof()) {
      DB_IO(Value(run.agtor), DBIO_RLOCK);
      ag->fieldPut(9, l->fieldGet(5));
      ag->fieldPut(10, headFound ? h->fieldGet(6) : Value(""));
      ag->fieldPut(11, headFound ? h->fieldGet(4) : date);
      DB_IO(Value(run.agtor), DBIO_UNLOCK);
    }
    postStock(Value::number(wh), article, Value::number(qty, 3), price, "+");
    areas.select(a.bsztet);
    if (run.exact) {
      // A lot the item could not make whole goes to the error list beside the uncovered sales.
      const Value missed = callIfExists("BSZHFELDE", {Value::number(wh), Value(1), l->fieldGet(4), Value::number(rate, 5), Value(false)});
      areas.select(a.bsztet);
      if (missed.numberOr(0) > 0) HIBADOK(missed);
    }
  } else {
    postStock(Value::number(wh), article, Value(0), price, "+");
    caption = "Be.árjóváír";
  }
  listIt(run, caption, listDocument(l->fieldGet(1), false), date, wh, before, qty, cost, qty * cost, true);
}

void movementRow(Run& run, const Areas& a, table::WorkArea& w, const Value& date) {
  auto& areas = table::workAreas();
  table::WorkArea* f = area(a.forg);
  if (!f) return;
  areas.select(a.forg);
  f->goTo(static_cast<uint32_t>(w.fieldGet(4).numberOr(0)));
  const std::string caption = callIfExists("KODKIF", {pub("mozgas"), f->fieldGet(2), Value(4)}).stringOr("");
  areas.select(a.forg);
  const Value article = f->fieldGet(6), number = f->fieldGet(1);
  const std::string doc = listDocument(number, false);
  double out = f->fieldGet(3).numberOr(0), in = f->fieldGet(4).numberOr(0);
  if (out != 0 && !countsFromOpening(run, out, article, f->fieldGet(5))) out = 0;
  if (in != 0 && !countsFromOpening(run, in, article, f->fieldGet(5))) in = 0;
  if (out != 0) {
    Value before = stockPair(out, article);
    const double qty = f->fieldGet(7).numberOr(0);
    if (run.pullForward && at(before, 1) - qty < 0) {
      BEKERES(run.work, a.bsztet, a.forg, qty - at(before, 1), run.agtor, run.list, before, a.bszfej, out);
      before = stockPair(out, article);
    }
    areas.select(a.forg);
    const double was = f->fieldGet(8).numberOr(0);
    Value price = f->fieldGet(8);
    postStock(Value::number(out), article, Value::number(qty, 3), price, "-", number);
    areas.select(a.forg);
    if (!rt::isEmpty(price) && price.numberOr(0) != was) writeField(a.forg, 8, price);
    listIt(run, caption + "-", doc, date, out, before, qty, price.numberOr(0), rt::money::times(qty, f->fieldGet(8).numberOr(0)), false);
  }
  if (in != 0) {
    const Value before = stockPair(in, article);
    areas.select(a.forg);
    const double qty = w.fieldGet(6).numberOr(0);
    Value price = f->fieldGet(8);
    postStock(Value::number(in), article, Value::number(qty, 3), price, "+", number);
    areas.select(a.forg);
    const double unit = f->fieldGet(8).numberOr(0);
    listIt(run, caption + "+", doc, date, in, before, qty, unit, qty * unit, true);
  }
}

void saleRow(Run& run, const Areas& a, table::WorkArea& w, double wh, const Value& date, bool note) {
  if (wh <= 0) return;
  auto& areas = table::workAreas();
  const int n = note ? a.notes : a.lines;
  table::WorkArea* l = area(n);
  if (!l) return;
  areas.select(n);
  l->goTo(static_cast<uint32_t>(w.fieldGet(4).numberOr(0)));
  const Value article = l->fieldGet(3);
  const double qty = l->fieldGet(4).numberOr(0);
  Value before = stockPair(wh, article);
  if (run.pullForward && qty > 0 && at(before, 1) - qty < 0) {
    BEKERES(run.work, a.bsztet, a.forg, qty - at(before, 1), run.agtor, run.list, before, a.bszfej);
    before = stockPair(wh, article);
  }
  areas.select(n);
  double cost = 0;
  if (run.exact) {
    cost = allocateSale(Value::number(wh), w.fieldGet(6).numberOr(0));
    areas.select(n);
    writeField(n, 8, Value::number(cost, 2));
  }
  Value price = Value::number(cost, 2);
  postStock(Value::number(wh), article, Value::number(qty, 3), price, "-");
  areas.select(n);
  listIt(run, note ? "Szállító   " : "Kiszállítás", listDocument(l->fieldGet(1), true), date, wh, before, qty, cost, qty * cost, false);
}

}  // namespace

bool replayRows(Run& run) {
  auto& areas = table::workAreas();
  table::WorkArea* w = area(run.work);
  if (!w) return false;
  areas.select(run.work);
  w->commit();
  w->goTop();
  if (w->eof()) return false;
  Areas a;
  a.bszfej = selectTable(pub("bszfej"), false, 1);
  a.bsztet = selectTable(pub("bsztet"), false, 1);
  a.forg = selectTable(pub("forg"), false, 1);
  a.lines = selectTable(pub("szlatet"), false, 1);
  if (pub("lSzallVan").logicalOr(false)) a.notes = selectTable(pub("szalltet"), false, 1);
  areas.select(run.work);
  Progress p("Átértékelés", run.work, w->lastRec(), run.countLabel);
  Value currentArticle = w->fieldGet(1);
  bool written = false;
  if (run.list) {
    listOpen(currentArticle);
    written = true;
  }
  while (!w->eof()) {
    const Value article = w->fieldGet(1);
    if (!sameArticle(article, currentArticle)) {
      currentArticle = article;
      if (run.list) listArticle(article);
    }
    articleInfo(run, article);
    const std::string kind(rt::alltrim(w->fieldGet(3).stringOr("")));
    const double wh = w->fieldGet(5).numberOr(0);
    const Value date = w->fieldGet(2);
    if (kind == "B" || kind == "V") {
      supplyRow(run, a, *w, article, wh, date);
    } else if (kind == "C" || kind == "E" || kind == "L") {
      movementRow(run, a, *w, date);
    } else {
      saleRow(run, a, *w, wh, date, kind != "K");
    }
    areas.select(run.work);
    std::string& device = rt::currentTask().settings.device;
    if (run.list) device = "SCREEN";
    w->skip(1);
    p.tick();
    if (run.list) device = "PRINTER";
  }
  if (run.list) listClose();
  p.close();
  return written;
}

}  // namespace vab::stock::regen
