// The stock of one warehouse and article made again from the stored documents, as the stock
// rebuild makes every key: the record's turnover emptied, then every line of the article that
// the rebuild counts into that warehouse posted again. A document save that stopped while one
// of its postings was being written calls it for the key of that posting, so the stock is what
// the documents give, whether that posting had reached the stock record or not.
#include "stock/maintenance/key_restock.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/maintenance/replay.h"
#include "stock/posting/stock_update.h"
#include "stock/rules/line_rule.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Value;

namespace {

// Deleted records hidden while a key is made again; the area and the setting as they were after.
struct LiveRecordsScope {
  table::WorkAreas& areas = table::workAreas();
  int area = areas.current();
  bool& flag = rt::currentTask().settings.deleted;
  bool was = flag;
  LiveRecordsScope() { flag = true; }
  LiveRecordsScope(const LiveRecordsScope&) = delete;
  LiveRecordsScope& operator=(const LiveRecordsScope&) = delete;
  ~LiveRecordsScope() {
    flag = was;
    if (area > 0) areas.select(area);
  }
};

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

bool sameCode(const Value& a, const Value& b) { return rt::rtrim(DATATOSTR(a)) == rt::rtrim(DATATOSTR(b)); }

// The work area of a table in its article order (2), 0 when the installation has no such table.
int articleOrder(const char* name) {
  const Value d = rt::publics::get(name);
  Value area;
  if (!TableDesc::isDescriptor(d) || !DBSELECT(d, Value(false), Value(2), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

// The append locks of the tables whose saves post to stock, held while a key is made again: a
// document save holds its header table's (the movements' own table's) from before its first
// line until its last posting, so a save is either wholly before the recompute (counted from
// its lines) or wholly after it (adding to it), never half. Taken in one order, each waited for
// a while; one held longer (by a save whose own repair is waiting here) is gone without, as
// before.
class PostingLocks {
 public:
  PostingLocks() {
    for (const char* name : {"szlafej", "szallfej", "bszfej", "forg"}) {
      if (!VANFILE(rt::upper(name) + ".DBF")) continue;  // an installation without such documents
      const Value d = rt::publics::get(name);
      Value area;
      if (!TableDesc::isDescriptor(d) || !DBSELECT(d, Value(false), Value(), Value(), &area)) continue;
      table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
      if (!w) continue;
      if (util::waitForLock([&] { return w->lockHeader(); }, {5000, 20, false, d, DBIO_APPEND})) held_.push_back(w);
    }
  }
  ~PostingLocks() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->unlockHeader();
  }
  PostingLocks(const PostingLocks&) = delete;
  PostingLocks& operator=(const PostingLocks&) = delete;

 private:
  std::vector<table::WorkArea*> held_;
};

}  // namespace

bool restockKey(const Value& warehouse, const Value& article) {
  VAB_PROC("KESZLKULCSREG");
  if (warehouse.numberOr(0) <= 0 || rt::isEmpty(article)) return true;
  if (storageWarehouse() != 0 && warehouse.numberOr(0) == storageWarehouse()) return true;
  table::WorkAreas& areas = table::workAreas();
  const LiveRecordsScope restore;
  const PostingLocks locks;

  const Value raktar = rt::publics::get("raktar");
  Value stockArea;
  if (!TableDesc::isDescriptor(raktar) || !DBSELECT(raktar, Value(false), Value(1), Value(), &stockArea)) return false;
  table::WorkArea* s = areas.area(static_cast<int>(stockArea.numberOr(0)));
  const bool sutu = util::logicalIfExists("SUTU_UJAR", {}, false);
  rt::Date opening;
  if (s->seek(db::RAKKULCS(warehouse, article), false)) {
    if (!DB_IO(raktar, DBIO_RLOCK)) return false;
    opening = dateOf(s->fieldGet(5));
    for (int f = 6; f <= 9; ++f) s->fieldPut(f, Value::number(0));
    if (sutu)
      for (const char* n : {"RCSOKKE2", "RCSOKKE3", "RNOVEKE2", "RNOVEKE3"})
        if (s->fieldPos(n) > 0) s->fieldPut(n, Value::number(0));
    DB_IO(raktar, DBIO_COMMIT);
    DB_IO(raktar, DBIO_UNLOCK);
  }
  // The one line rule of the stock runs, for a line whose own facts are filled in.
  const auto moves = [&](LineFacts f, const rt::Date& day) {
    f.day = day;
    f.opening = opening;
    return lineMovesStock(f);
  };
  const int agtor = articleOrder("agtor");
  if (agtor == 0) return false;
  areas.area(agtor)->setOrder(1);
  if (articleFacts(agtor, article).noStock) return true;
  bool ok = true;
  const auto post = [&](int lines, const Value& into, double qty, double price, bool in) {
    StockMove m;
    m.warehouse = into;
    m.article = article;
    m.quantity = qty;
    m.price = price;
    m.in = in;
    PostingContext ctx;
    ctx.sourceArea = lines;
    ctx.rebuild = sutu;
    ok = KESZALL(m, ctx) && ok;
    areas.select(lines);
  };

  // Incoming supplies: the line's warehouse, else the header's.
  if (const int lines = articleOrder("bsztet"), head = lines ? articleOrder("bszfej") : 0; lines && head) {
    table::WorkArea* wa = areas.area(lines);
    table::WorkArea* h = areas.area(head);
    h->setOrder(1);
    const int posWarehouse = wa->fieldPos("BTRAKTAR");
    for (bool on = wa->seek(article, false); on && !wa->eof() && sameCode(wa->fieldGet("BCIKKSZAM"), article); wa->skip(1)) {
      LineFacts f;
      f.source = LineSource::Supply;
      f.unitPrice = wa->fieldGet("BEEGYSAR").numberOr(0);
      if (f.unitPrice < 0) continue;
      const uint32_t at = wa->recNo();
      const bool found = h->seek(wa->fieldGet(1), false);
      const Value into = posWarehouse > 0 ? wa->fieldGet(posWarehouse) : found ? h->fieldGet(1) : Value(0);
      if (into.numberOr(0) != warehouse.numberOr(0) || !moves(f, found ? dateOf(h->fieldGet(4)) : rt::Date())) continue;
      post(lines, into, wa->fieldGet("BEMENNY").numberOr(0), wa->fieldGet("BEELSZAR").numberOr(0), true);
      wa->goTo(at);
    }
  }
  // Invoices and delivery notes (a delivery note while open), an invoice line into its own
  // warehouse where the lines name one, else the header's.
  for (const bool delivery : {false, true}) {
    if (delivery && !VANFILE("SZALLFEJ.DBF")) continue;
    const int lines = articleOrder(delivery ? "szalltet" : "szlatet");
    const int head = lines ? articleOrder(delivery ? "szallfej" : "szlafej") : 0;
    if (!lines || !head) continue;
    table::WorkArea* wa = areas.area(lines);
    table::WorkArea* h = areas.area(head);
    h->setOrder(1);
    const int posWarehouse = delivery ? 0 : wa->fieldPos("STRAKTAR");
    for (bool on = wa->seek(article, false); on && !wa->eof() && sameCode(wa->fieldGet("CIKKSZAM"), article); wa->skip(1)) {
      LineFacts f;
      f.source = delivery ? LineSource::DeliveryNote : LineSource::Invoice;
      f.kind = wa->fieldGet("CFAJTA").stringOr("");
      f.unitPrice = wa->fieldGet("ELEGYSAR").numberOr(0);
      const uint32_t at = wa->recNo();
      const bool found = h->seek(wa->fieldGet(1), false);
      f.headerFound = found;
      f.state = found ? h->fieldGet(13) : Value();
      const Value into = posWarehouse > 0 ? wa->fieldGet(posWarehouse) : found ? h->fieldGet(23) : Value(0);
      if (into.numberOr(0) != warehouse.numberOr(0) || !moves(f, found ? dateOf(h->fieldGet(2)) : rt::Date())) continue;
      post(lines, into, wa->fieldGet("ELMENNY").numberOr(0), wa->fieldGet("ELSZAMAR").numberOr(0), false);
      wa->goTo(at);
    }
  }
  // Other movements: out of the issuing warehouse (field 3), into the receiving one (field 4).
  if (const int lines = articleOrder("forg")) {
    table::WorkArea* wa = areas.area(lines);
    for (bool on = wa->seek(article, false); on && !wa->eof() && sameCode(wa->fieldGet(6), article); wa->skip(1)) {
      LineFacts f;
      f.source = LineSource::Movement;
      if (!moves(f, dateOf(wa->fieldGet(5)))) continue;
      const uint32_t at = wa->recNo();
      for (const int pos : {3, 4}) {
        if (wa->fieldGet(pos).numberOr(0) != warehouse.numberOr(0)) continue;
        post(lines, wa->fieldGet(pos), wa->fieldGet(7).numberOr(0), wa->fieldGet(8).numberOr(0), pos == 4);
        wa->goTo(at);
      }
    }
  }
  return ok;
}

bool restockPartnerKey(const Value& partner, const Value& article) {
  VAB_PROC("KESZLKULCSREG");
  const double store = storageWarehouse();
  if (store == 0 || rt::isEmpty(article)) return true;
  table::WorkAreas& areas = table::workAreas();
  const LiveRecordsScope restore;
  const Value raktar = rt::publics::get("raktar");
  Value stockArea;
  if (!TableDesc::isDescriptor(raktar) || !DBSELECT(raktar, Value(false), Value(1), Value(), &stockArea)) return false;
  table::WorkArea* s = areas.area(static_cast<int>(stockArea.numberOr(0)));
  if (s->orderCount() < 4 || s->fieldPos("RAPSZAM") <= 0) return true;  // no records per partner
  const int order = s->order();
  s->setOrder(4);
  const bool there = s->seek(db::RAKKULCSP(partner, article), false) && s->fieldGet("RAPSZAM").numberOr(0) == partner.numberOr(0);
  rt::Date opening;
  if (there) {
    opening = dateOf(s->fieldGet(5));
    if (!DB_IO(raktar, DBIO_RLOCK)) {
      s->setOrder(order);
      return false;
    }
    for (int f = 6; f <= 9; ++f) s->fieldPut(f, Value::number(0));
    DB_IO(raktar, DBIO_COMMIT);
    DB_IO(raktar, DBIO_UNLOCK);
  }
  s->setOrder(order);
  const int lines = articleOrder("forg");
  if (lines == 0) return false;
  table::WorkArea* wa = areas.area(lines);
  const int partnerField = wa->fieldCount() >= 11 ? 11 : 0;
  if (partnerField == 0) return true;
  bool ok = true;
  for (bool on = wa->seek(article, false); on && !wa->eof() && sameCode(wa->fieldGet(6), article); wa->skip(1)) {
    if (wa->fieldGet(partnerField).numberOr(0) != partner.numberOr(0)) continue;
    LineFacts f;
    f.source = LineSource::Movement;
    f.day = dateOf(wa->fieldGet(5));
    f.opening = opening;
    if (!lineMovesStock(f)) continue;
    const uint32_t at = wa->recNo();
    for (const int pos : {3, 4}) {
      if (wa->fieldGet(pos).numberOr(0) != store) continue;
      StockMove m;
      m.warehouse = wa->fieldGet(pos);
      m.article = article;
      m.quantity = wa->fieldGet(7).numberOr(0);
      m.price = wa->fieldGet(8).numberOr(0);
      m.in = pos == 4;
      m.partner = partner;
      PostingContext ctx;
      ctx.sourceArea = lines;
      ctx.rebuild = util::logicalIfExists("SUTU_UJAR", {}, false);
      ok = KESZALL(m, ctx) && ok;
      areas.select(lines);
      wa->goTo(at);
    }
  }
  return ok;
}

VAB_REGISTER(stock_key_restock) {
  rt::registerFunction("KESZLKULCSREG", [](rt::Args a) { return Value(restockKey(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::stock
