#include "stock/posting/stock_update.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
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
#include "stock/forms/stock_common.h"
#include "stock/lots/ledger.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

// The stock record's three settlement prices (fields of the settlement-price layout).
constexpr const char* kRecordPrices[] = {"RELSZAR1", "RELSZAR2", "RELSZAR3"};

std::mutex switchMutex;
std::optional<bool> switchOff;
std::atomic<unsigned long> generation{0};

// The questions of one step of the update; each title in the three languages.
struct Questions {
  Tri reindex, busy, append;
};

const Questions kStockQuestions{
    {"Ujraindexelés szükséges !", "Neubildung von Indexe nötig !", "Rebuilding indexes required !"},
    {"Raktár adat foglalt !", "Bestandsrekord ist momentan benutzt !", "Record is in use !"},
    {"Raktárállomány bővítés sikertelen !", "Bestandserweiterung unerfolgreich !", "Stocks expansion unsuccessful !"}};
const Questions kCopyQuestions{
    {"Újraindexelés szükséges !", "Neubildung von Indexe nötig !", "Rebuilding indexes required !"},
    {"Raktár adatrekord foglalt !", "Bestandsrekord ist momentan benutzt !", "Record is in use !"},
    {"Raktárállomány bővítés sikertelen !", "Bestandserweiterung unerfolgreich !", "Stocks expansion unsuccessful !"}};

bool ask(const Tri& title, const Value& warehouse, const Value& article) {
  return yes(rt::callFunction("RMESSAGEBOX", {Value(), Value(byLanguage(title)), Value(R_MSGEN(warehouse, article)), Value(""),
                                              Value("IN")}));
}

bool sameArticle(const Value& stored, const Value& article) {
  if (stored.isString() || article.isString()) return rt::rtrim(stored.stringOr("")) == rt::rtrim(article.stringOr(""));
  return stored.numberOr(0) == article.numberOr(0);
}

// Where one movement lands: the table, its order and key, and what the record must hold.
struct Target {
  Value desc;
  int order = 1;
  Value key;
  Value warehouse, article;
  bool byPartner = false;  // the storage warehouse: the record is the partner's
  Value partner;
  const Questions* questions = &kStockQuestions;
};

bool holds(table::WorkArea& wa, const Target& t) {
  if (wa.fieldGet(1).numberOr(0) != t.warehouse.numberOr(0) || !sameArticle(wa.fieldGet(2), t.article)) return false;
  if (!t.byPartner) return true;
  const int pos = wa.fieldPos("RAPSZAM");
  return pos > 0 && wa.fieldGet(pos).numberOr(0) == t.partner.numberOr(0);
}

enum class Got { Existing, Appended, GivenUp };

// Rebuilds the table's indexes under its file lock; false when the clerk gave that up.
bool rebuildIndexes(const Target& t) {
  for (;;) {
    if (DB_IO(t.desc, DBIO_FLOCK)) {
      DBOPENIND(t.desc, Value(t.order), Value(true));
      DB_IO(t.desc, DBIO_UNLOCK);
      return true;
    }
    if (ask(t.questions->reindex, t.warehouse, t.article)) return false;
  }
}

// Makes the target's record current and holds it: locked when it exists (its fields read after
// the lock was granted), appended with its key fields when it does not. The key is sought again
// under the header lock before an append, so that two workstations never both append it: the
// one that comes second updates the record the first made. A record found under the key that
// belongs to another warehouse or article means a damaged index: the indexes are rebuilt and the
// key sought again; a mismatching record is never changed.
Got holdRecord(table::WorkArea& wa, const Target& t) {
  bool rebuilt = false;
  for (;;) {
    wa.seek(t.key, false);
    if (wa.found() && !wa.deleted()) {
      if (!holds(wa, t)) {
        if (rebuilt || !rebuildIndexes(t)) return Got::GivenUp;
        rebuilt = true;
        wa.setOrder(t.order);
        continue;
      }
      if (DB_IO(t.desc, DBIO_RLOCK)) {
        if (!wa.deleted() && holds(wa, t)) return Got::Existing;
        DB_IO(t.desc, DBIO_UNLOCK);  // deleted or changed meanwhile: look again
        continue;
      }
      if (ask(t.questions->busy, t.warehouse, t.article)) return Got::GivenUp;
      continue;
    }
    if (!wa.lockHeader()) {
      if (ask(t.questions->append, t.warehouse, t.article)) return Got::GivenUp;
      continue;
    }
    wa.seek(t.key, false);
    if (wa.found() && !wa.deleted()) {  // a peer made it meanwhile
      wa.unlockHeader();
      continue;
    }
    if (!DB_IO(t.desc, DBIO_APPEND)) {
      wa.unlockHeader();
      if (ask(t.questions->append, t.warehouse, t.article)) return Got::GivenUp;
      continue;
    }
    wa.fieldPut(1, t.warehouse);
    wa.fieldPut(2, t.article);
    if (t.byPartner) wa.fieldPut("RAPSZAM", t.partner);
    // The key goes into the index before the header lock is given back; the record stays locked
    // and is committed with the posting.
    wa.flushRecord();
    wa.unlockHeader();
    return Got::Appended;
  }
}

double num(table::WorkArea& wa, int pos) { return pos > 0 ? wa.fieldGet(pos).numberOr(0) : 0; }
void add(table::WorkArea& wa, int pos, double delta) {
  if (pos > 0) wa.fieldPut(pos, Value::number(rt::money::add(wa.fieldGet(pos).numberOr(0), delta)));
}
void add(table::WorkArea& wa, const char* name, double delta) { add(wa, wa.fieldPos(name), delta); }

// The quantity and value changes of the data model, on fields 6 to 9.
void applyTurnover(table::WorkArea& wa, bool appended, bool in, bool ordinary, double q, double v) {
  if (appended) {
    if (in) {
      wa.fieldPut(6, Value::number(q));
      wa.fieldPut(7, Value::number(v));
    } else {
      wa.fieldPut(8, Value::number(q));
      wa.fieldPut(9, Value::number(v));
    }
    return;
  }
  if (in && ordinary) add(wa, 6, q), add(wa, 7, v);
  else if (in) add(wa, 8, -q), add(wa, 9, -v);
  else if (ordinary) add(wa, 8, q), add(wa, 9, v);
  else add(wa, 6, -q), add(wa, 7, -v);
}

// The field that the turnover would not fit into, written as applyTurnover writes it onto the
// record as it stands (`appended`: a record of the key alone), or 0 when all fit. A posting whose
// quantity or value does not fit is refused before anything is written: the stock record never
// keeps a quantity without its value.
int turnoverMisfit(table::WorkArea& wa, bool appended, bool in, bool ordinary, double q, double v,
                   const std::vector<std::pair<int, double>>& extra = {}) {
  std::vector<std::pair<int, double>> writes;
  const auto now = [&](int pos) { return appended ? 0.0 : num(wa, pos); };
  if (appended) writes = in ? decltype(writes){{6, q}, {7, v}} : decltype(writes){{8, q}, {9, v}};
  else if (in && ordinary) writes = {{6, rt::money::add(now(6), q)}, {7, rt::money::add(now(7), v)}};
  else if (in) writes = {{8, rt::money::sub(now(8), q)}, {9, rt::money::sub(now(9), v)}};
  else if (ordinary) writes = {{8, rt::money::add(now(8), q)}, {9, rt::money::add(now(9), v)}};
  else writes = {{6, rt::money::sub(now(6), q)}, {7, rt::money::sub(now(7), v)}};
  for (const auto& [pos, delta] : extra)
    if (pos > 0) writes.emplace_back(pos, rt::money::add(now(pos), delta));
  const auto defs = wa.structure();
  for (const auto& [pos, value] : writes)
    if (pos >= 1 && static_cast<size_t>(pos) <= defs.size() && !table::numberFits(value, defs[static_cast<size_t>(pos - 1)]))
      return pos;
  return 0;
}

void sayMisfit(table::WorkArea& wa, int pos, const Value& warehouse, const Value& article) {
  const std::string where(rt::ltrim(rt::str(warehouse.numberOr(0), 10, 0)));
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(byLanguage({"Raktár:", "Lager:", "Warehouse:"}) + where +
                                                             byLanguage({", áru:", ", Artikel:", ", article:"}) +
                                                             std::string(rt::ltrim(DATATOSTR(article))) + "|" + wa.fieldName(pos) +
                                                             byLanguage({": az érték nem fér el, a tétel nem könyvelhető !",
                                                                         ": der Wert passt nicht, die Position wird nicht gebucht !",
                                                                         ": the value does not fit, the line is not posted !"}))});
}

bool isEmptyArticle(const Value& article) { return article.isNil() || rt::isEmpty(article); }

std::string aliasOf(int area) {
  table::WorkArea* wa = area > 0 ? table::workAreas().area(area) : nullptr;
  return wa ? rt::upper(wa->alias()) : std::string();
}

}  // namespace

bool stockPostingOff() {
  std::lock_guard<std::mutex> lock(switchMutex);
  if (!switchOff) switchOff = VANFILE("KESZLETN.TXT");
  return *switchOff;
}

unsigned long postingGeneration() { return generation.load(); }

namespace posting_detail {
void forgetSwitch() {
  std::lock_guard<std::mutex> lock(switchMutex);
  switchOff.reset();
}
}  // namespace posting_detail

std::string R_MSGEN(const Value& warehouse, const Value& article) {
  const std::string where(rt::ltrim(rt::str(warehouse.numberOr(0), 10, 0)));
  const std::string what(rt::ltrim(DATATOSTR(article)));
  return byLanguage({"Raktár:", "Lager:", "Warehouse:"}) + where + byLanguage({", áru:", ", Artikel:", ", article:"}) + what +
         byLanguage({"|adat-karbantartási hiba !|Léptesse ki a raktárállomány használóit !|Megtörtént ?",
                     "|Datenpflegefehler !|Lassen Sie die Benutzer des Lagerbestands austreten !|Erledigt ?",
                     "|data maintenance error !|Let the users of the stock log out !|Done ?"});
}

double SUTUELSZAR(const Value& warehouse, const Value& article, const Value& prices) {
  VAB_PROC("SUTUELSZAR");
  double result = 0;
  double p2 = 0, p3 = 0;
  Value save;
  if (DBSET(rt::publics::get("raktar"), save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa->seek(db::RAKKULCS(warehouse, article), false)) {
      result = num(*wa, wa->fieldPos(kRecordPrices[0]));
      p2 = num(*wa, wa->fieldPos(kRecordPrices[1]));
      p3 = num(*wa, wa->fieldPos(kRecordPrices[2]));
    }
  }
  DBREST(save);
  if (prices.isArray()) {
    rt::Array& a = *prices.asArray();
    if (a.size() >= 1) a.at(1) = Value::number(p2);
    if (a.size() >= 2) a.at(2) = Value::number(p3);
  }
  return result;
}

bool KESZALL(StockMove& m, const PostingContext& ctx) {
  VAB_PROC("KESZALL");
  table::WorkAreas& areas = table::workAreas();
  const std::string source = aliasOf(ctx.sourceArea);
  const bool movementContext = source.starts_with("FORG");
  const bool sutu = util::logicalIfExists("SUTU_UJAR", {}, false);
  if (m.warehouse.numberOr(0) == 0 || isEmptyArticle(m.article)) return true;
  if (stockPostingOff()) return true;

  const double q = rt::money::times(m.quantity, m.factor);
  m.quantity = q;
  double v = rt::money::times(q, m.price);
  double w2 = 0, w3 = 0;
  Value femirPrice;
  table::WorkArea* src = ctx.sourceArea > 0 ? areas.area(ctx.sourceArea) : nullptr;
  const auto fromSource = [&](const char* p1, const char* p2, const char* p3) {
    if (!src) return;
    v = rt::money::times(q, num(*src, src->fieldPos(p1)));
    w2 = rt::money::times(q, num(*src, src->fieldPos(p2)));
    w3 = rt::money::times(q, num(*src, src->fieldPos(p3)));
  };
  if (rt::publics::get("lFemir").logicalOr(false) && movementContext && src && src->fieldCount() >= 12) femirPrice = src->fieldGet(12);
  if (sutu && ctx.rebuild) {
    if (source.starts_with("SZLATET") || source.starts_with("SZALLTET")) fromSource("ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3");
    else if (source.starts_with("BSZTET")) fromSource("BEELSZAR", "BEELSZAR2", "BEELSZAR3");
    else if (movementContext) fromSource("FAR", "FAR2", "FAR3");
  } else if (sutu && movementContext && !m.ordinary) {
    fromSource("FAR", "FAR2", "FAR3");
  }

  Value save, stockArea;
  const Value raktar = rt::publics::get("raktar");
  if (!DBSET(raktar, save, Value(1), &stockArea)) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = areas.currentArea();
  const int orderBefore = wa->order();
  Target t;
  t.desc = raktar;
  t.warehouse = m.warehouse;
  t.article = m.article;
  t.key = db::RAKKULCS(m.warehouse, m.article);
  const double store = storageWarehouse();
  if (store != 0 && store == m.warehouse.numberOr(0) && wa->orderCount() >= 4) {
    t.order = 4;
    t.byPartner = true;
    t.partner = m.partner;
    t.key = db::RAKKULCSP(m.partner, m.article);
  }
  const auto restore = [&] {
    areas.select(static_cast<int>(stockArea.numberOr(0)));
    if (table::WorkArea* s = areas.currentArea(); s && s->order() != orderBefore) s->setOrder(orderBefore);
    DBREST(save);
  };
  // The key seek runs on the stock key's own order only: on any other it would miss the record
  // and a second one would be appended for the key.
  const TableDesc stockDesc(raktar);
  if (t.order > wa->orderCount() || t.order > stockDesc.indexCount() ||
      rt::upper(std::string(rt::alltrim(wa->orderKey(t.order)))) != rt::upper(std::string(rt::alltrim(stockDesc.index(t.order).key)))) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value((t.order <= stockDesc.indexCount() ? stockDesc.index(t.order).name : stockDesc.file()) +
                                                              " indexe hibás a " + stockDesc.title() + " állománynak!|Azonnal indexelje újra!")});
    restore();
    return false;
  }
  wa->setOrder(t.order);

  // What the record would come to, judged before it is held or made.
  {
    const bool there = wa->seek(t.key, false) && !wa->deleted();
    if (const int bad = turnoverMisfit(*wa, !there, m.in, m.ordinary, q, v)) {
      sayMisfit(*wa, bad, m.warehouse, m.article);
      restore();
      return false;
    }
  }
  // The record first: a posting given up leaves the purchase batches alone.
  const Got got = holdRecord(*wa, t);
  if (got == Got::GivenUp) {
    restore();
    return false;
  }
  const uint32_t held = wa->recNo();

  // The purchase batches (exact-price mode, a source document given).
  const char* batchRoutine = m.in == m.ordinary ? "BSZHFELDE" : "KSZALL";
  if (rt::publics::get("lEgzaktAr").logicalOr(false) && !rt::isEmpty(m.sourceDoc) && rt::functionExists(batchRoutine)) {
    const Value batchSource = Value::array({m.article, Value::number(q), m.sourceDoc, femirPrice});
    std::vector<Value> args;
    // What the lots could not cover or take in is told, never passed over.
    double missed = 0;
    if (!m.in) {
      if (m.ordinary) {
        args = {m.warehouse, Value(1), Value::number(v), Value(m.commit), batchSource, Value(0), m.batches};
        rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
        v = args[2].numberOr(0);
        if (args[5].numberOr(0) > 0) lots::sayUncovered(m.warehouse, m.article, args[5].numberOr(0));
      } else {
        if (ctx.sourceArea > 0) areas.select(ctx.sourceArea);
        args = {m.warehouse, Value(-1), Value::number(q), Value(), Value(), Value::number(m.price), m.article, m.sourceDoc, m.batches};
        missed = rt::callFunction("BSZHFELDE", rt::Args(std::span<Value>(args))).numberOr(0);
      }
      m.price = q != 0 ? v / q : 0;
    } else if (m.ordinary) {
      if (ctx.sourceArea > 0) areas.select(ctx.sourceArea);
      args = {m.warehouse, Value(1), Value::number(q), Value(), Value(), Value::number(m.price), m.article, m.sourceDoc, m.batches};
      missed = rt::callFunction("BSZHFELDE", rt::Args(std::span<Value>(args))).numberOr(0);
    } else {
      args = {m.warehouse, Value(-1), Value::number(v), Value(m.commit), batchSource};
      rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
      v = args[2].numberOr(0);
    }
    if (missed > 0) lots::sayUnrecorded(m.warehouse, m.article, missed);
    areas.select(static_cast<int>(stockArea.numberOr(0)));
    wa = areas.currentArea();
    if (wa->recNo() != held) wa->goTo(held);
  }

  if (sutu && !ctx.rebuild && got == Got::Existing) {
    v = rt::money::times(q, num(*wa, wa->fieldPos(kRecordPrices[0])));
    w2 = rt::money::times(q, num(*wa, wa->fieldPos(kRecordPrices[1])));
    w3 = rt::money::times(q, num(*wa, wa->fieldPos(kRecordPrices[2])));
  }
  {
    // Again under the lock, with the value as the batches and prices left it.
    std::vector<std::pair<int, double>> extra;
    if (sutu && got == Got::Existing) {
      const double s = m.ordinary ? 1 : -1;
      extra = {{wa->fieldPos(m.in == m.ordinary ? "RNOVEKE2" : "RCSOKKE2"), s * w2},
               {wa->fieldPos(m.in == m.ordinary ? "RNOVEKE3" : "RCSOKKE3"), s * w3}};
    }
    if (const int bad = turnoverMisfit(*wa, got == Got::Appended, m.in, m.ordinary, q, v, extra)) {
      DB_IO(raktar, DBIO_UNLOCK);
      sayMisfit(*wa, bad, m.warehouse, m.article);
      restore();
      return false;
    }
  }
  applyTurnover(*wa, got == Got::Appended, m.in, m.ordinary, q, v);
  if (sutu && got == Got::Existing) {
    // A take-back lowers the fields that the posting it undoes raised, at every price.
    const double s = m.ordinary ? 1 : -1;
    add(*wa, m.in == m.ordinary ? "RNOVEKE2" : "RCSOKKE2", s * w2);
    add(*wa, m.in == m.ordinary ? "RNOVEKE3" : "RCSOKKE3", s * w3);
  }
  if (m.commit) DB_IO(raktar, DBIO_COMMIT);
  DB_IO(raktar, DBIO_UNLOCK);
  ++generation;

  if (m.consume) {
    restore();
    util::callIfExists("ANYAGOZ", {m.warehouse, m.article, Value::number(q), Value::number(m.price), Value(m.in ? "+" : "-"),
                                   Value(m.ordinary ? "u" : "m"), Value::number(m.factor), Value(m.commit), m.moveCode,
                                   m.consumeDate});
    return true;
  }
  restore();
  return true;
}

bool KESZALLM(const Value& copy, const Value& warehouse, const Value& article, double quantity, double price, bool in,
              bool ordinary, double factor) {
  VAB_PROC("KESZALLM");
  if (warehouse.numberOr(0) == 0 || isEmptyArticle(article)) return true;
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* caller = areas.currentArea();
  const uint32_t rec = caller ? caller->recNo() : 0;
  const int order = caller ? caller->order() : 0;
  const double q = rt::money::times(quantity, factor);
  const double v = rt::money::times(q, price);
  bool ok = false;
  if (DBSELECT(copy, Value(false), Value(1))) {
    table::WorkArea* wa = areas.currentArea();
    Target t;
    t.desc = copy;
    t.warehouse = warehouse;
    t.article = article;
    t.key = db::RAKKULCS(warehouse, article);
    t.questions = &kCopyQuestions;
    const Got got = holdRecord(*wa, t);
    if (got != Got::GivenUp) {
      applyTurnover(*wa, got == Got::Appended, in, ordinary, q, v);
      DB_IO(copy, DBIO_COMMIT);
      DB_IO(copy, DBIO_UNLOCK);
      ok = true;
    }
  }
  if (here > 0) {
    areas.select(here);
    if (table::WorkArea* c = areas.currentArea()) {
      if (c->order() != order) c->setOrder(order);
      if (c->recNo() != rec) c->goTo(rec);
    }
  }
  return ok;
}

PostingContext postingContextHere() {
  PostingContext ctx;
  ctx.sourceArea = table::workAreas().current();
  ctx.rebuild = util::varValue("lKeszReg").logicalOr(false);
  return ctx;
}

rt::Seam<bool(StockMove&, const PostingContext&)>& stockPosting() {
  static rt::Seam<bool(StockMove&, const PostingContext&)> seam(KESZALL);
  return seam;
}

VAB_REGISTER(stock_update) {
  // KESZALL(warehouse, article, quantity, @price, direction, kind, factor, commit, consume,
  // movement code, date, partner, source document, batches): the source line is the caller's
  // current record, and lKeszReg tells a stock rebuild.
  rt::registerFunction(
      "KESZALL",
      [](Args a) {
        StockMove m;
        m.warehouse = a[1];
        m.article = a[2];
        m.quantity = a[3].numberOr(0);
        m.price = a[4].numberOr(0);
        m.in = a[5].stringOr("") == "+";
        m.ordinary = a[6].stringOr("") == "u";
        m.factor = a[7].isNil() ? 1 : a[7].numberOr(1);
        m.commit = a[8].logicalOr(true);
        m.consume = a[9].logicalOr(false);
        m.moveCode = a[10];
        m.consumeDate = a[11];
        m.partner = a[12];
        m.sourceDoc = a[13];
        m.batches = a[14];
        const bool ok = KESZALL(m, postingContextHere());
        if (a.count() >= 4) a.ref(4) = Value::number(m.price);
        return Value(ok);
      },
      5, 14);
  rt::registerFunction(
      "KESZALLM",
      [](Args a) {
        return Value(KESZALLM(util::varValue("raktarm"), a[1], a[2], a[3].numberOr(0), a[4].numberOr(0), a[5].stringOr("") == "+",
                              a[6].stringOr("") == "u", a[7].isNil() ? 1 : a[7].numberOr(1)));
      },
      6, 7);
  rt::registerFunction("R_MSGEN", [](Args a) { return Value(R_MSGEN(a[1], a[2])); }, 2, 2);
  rt::registerFunction("SUTUELSZAR", [](Args a) { return Value::number(SUTUELSZAR(a[1], a[2], a[3])); }, 2, 3);
}

}  // namespace vab::stock
