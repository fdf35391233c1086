#include "stock/posting/line_posting.h"

#include <cmath>
#include <string>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "master/articles/article_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_unit.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

// A line's settlement prices 2 and 3 (fields of the settlement-price layout).
constexpr const char* kLinePrices[] = {"ELSZAMAR2", "ELSZAMAR3"};

double num(table::WorkArea& wa, int pos) { return pos > 0 ? wa.fieldGet(pos).numberOr(0) : 0; }

bool sameArticle(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
  return a.numberOr(0) == b.numberOr(0);
}

void tell(const std::string& text) {
  rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(text), Value(""), Value("")});
}

// Article fields 13 (settlement price) and 18 (stock handling) of the line's article.
struct ArticleFacts {
  double price = 0;
  bool noStock = false;  // stock handling switched off for the article
};
ArticleFacts articleFacts(const Value& article) {
  ArticleFacts f;
  Value save;
  if (DBSET(rt::publics::get("agtor"), save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa->seek(article, false) && !wa->deleted()) {
      f.price = num(*wa, 13);
      f.noStock = articles::stockHandlingOff(wa->fieldGet(18));
    }
  }
  DBREST(save);
  return f;
}

// Locks the record of an order line and adds to its delivered quantity: through the document's
// journal when the posting is its line step.
void addDelivered(int area, uint32_t recno, double quantity, const LinkWrites* links) {
  table::WorkArea* wa = table::workAreas().area(area);
  if (!wa || recno == 0) return;
  table::AreaScope scope(area);
  const int pos = wa->fieldPos("RTSZME");
  if (links && links->add) {
    if (pos > 0) links->add(area, recno, pos, quantity);
    return;
  }
  wa->goTo(recno);
  if (wa->eof()) return;
  if (!DB_IO(Value(area), DBIO_RLOCK)) return;
  // A stopped document's change of this order line is settled before this one comes after it.
  util::callIfExists("IRASKAPCSRENDEZ", {Value(area), Value::number(static_cast<double>(recno))});
  wa->goTo(recno);
  if (pos > 0) wa->fieldPut(pos, Value::number(num(*wa, pos) + quantity));
  DB_IO(Value(area), DBIO_COMMIT);
  DB_IO(Value(area), DBIO_UNLOCK);
}

Value rowAt(const Value& rows, size_t i) { return rows.asArray()->at(static_cast<int64_t>(i)); }
Value elementOf(const Value& row, int n) {
  return row.isArray() && n >= 1 && static_cast<size_t>(n) <= row.asArray()->size() ? row.asArray()->at(n) : Value();
}

}  // namespace

LinkResult BIZATMOZG(const Value& target, const Value& source, const Value& article, double quantity, const Value& price, bool keepSign,
                     const LinkWrites* links) {
  VAB_PROC("BIZATMOZG");
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  std::string day = rt::dtoc(rt::clock::today());
  std::erase(day, '.');
  const std::string voucher = "N" + std::to_string(static_cast<int>(target.numberOr(0)) % 10) + day;
  const Value forg = rt::publics::get("forg");
  if (!keepSign) quantity = std::fabs(quantity);
  bool written = false;
  bool had = false;
  // The movement table's append lock, held from the seek until both stock postings are in (as
  // a movement save holds it), so a stock key made again meanwhile counts all of it or none.
  table::WorkArea* held = nullptr;
  if (DBSELECT(forg, Value(false), Value(6))) {
    table::WorkArea* wa = areas.currentArea();
    const int area = areas.current();
    const int width = wa->fieldDef(9).len;
    const Value key(rt::padr(voucher, static_cast<size_t>(width)));
    // The day's movement of the article out of the source warehouse, or none.
    const auto find = [&] {
      for (wa->seek(key, false); wa->found() && !wa->eof() && wa->fieldGet(9).stringOr("") == key.asString(); wa->skip(1))
        if (!wa->deleted() && sameArticle(wa->fieldGet(6), article) && wa->fieldGet(3).numberOr(0) == source.numberOr(0)) return true;
      return false;
    };
    // The values beside the quantity, written with it.
    const auto stamp = [&] {
      if (!rt::isEmpty(price) && !price.isNil()) wa->fieldPut(8, price);
      if (wa->fieldPos("FROGZDAT") > 0) {
        wa->fieldPut("FROGZDAT", Value(rt::clock::today()));
        wa->fieldPut("FROGZKOD", Value::number(rt::publics::get("nRogz").numberOr(0)));
      }
    };
    // Sought again and appended under the header lock, so that two workstations make one
    // movement of the day, and numbered there, so that they never take one number.
    bool headerHeld = false;
    while (!(headerHeld = wa->lockHeader()) &&
           !yes(rt::callFunction("RMESSAGEBOX", {Value(), Value(byLanguage({"A forgalom állomány bővítés sikertelen !", "Erweiterung des Umsatzes unerfolgreich !",
                                                                            "Goods traffic expansion unsuccessful !"})),
                                                 Value(R_MSGEN(source, article)), Value(""), Value("IN")})))
      ;
    if (headerHeld) {
      held = wa;
      if (find()) {
        const uint32_t rec = wa->recNo();
        if (links && links->add) {
          // The quantity exactly once; the values beside it after.
          const LinkResult r = links->add(area, rec, 7, quantity);
          had = r == LinkResult::Had;
          areas.select(area);
          wa->goTo(rec);
          if (r == LinkResult::Added && DB_IO(forg, DBIO_RLOCK)) {
            stamp();
            DB_IO(forg, DBIO_COMMIT);
            DB_IO(forg, DBIO_UNLOCK);
          }
          written = r == LinkResult::Added;
        } else if (DB_IO(forg, DBIO_RLOCK)) {
          // A stopped document's change of this movement is settled before this one follows it.
          util::callIfExists("IRASKAPCSRENDEZ", {Value(area), Value::number(static_cast<double>(rec))});
          wa->goTo(rec);
          wa->fieldPut(7, Value::number(quantity + num(*wa, 7)));
          stamp();
          DB_IO(forg, DBIO_COMMIT);
          DB_IO(forg, DBIO_UNLOCK);
          written = true;
        }
      } else {
        // Numbered as the movement saves number, past what their journals hold; appended with
        // all its values in one write.
        const Value number = Value::number(drawMovementNumber(*wa));
        const LinkResult r = number.numberOr(0) == 0 ? LinkResult::Failed
                             : links && links->appending ? links->appending(area, number)
                                                         : LinkResult::Added;
        areas.select(area);
        had = r == LinkResult::Had;
        if (r == LinkResult::Added && DB_IO(forg, DBIO_APPEND)) {
          wa->fieldPut(1, number);
          wa->fieldPut(2, Value(1));
          wa->fieldPut(3, source);
          wa->fieldPut(4, target);
          wa->fieldPut(5, Value(rt::clock::today()));
          wa->fieldPut(6, article);
          wa->fieldPut(7, Value::number(quantity));
          wa->fieldPut(9, Value(voucher));
          stamp();
          DB_IO(forg, DBIO_COMMIT);
          DB_IO(forg, DBIO_UNLOCK);
          if (links && links->appended) links->appended(area);
          areas.select(area);
          written = true;
        }
      }
    }
  }
  const auto release = [&] {
    if (held) held->unlockHeader();
    held = nullptr;
  };
  if (had) {
    release();
    areas.select(here);
    return LinkResult::Had;
  }
  if (!written) {
    release();  // not while the clerk reads
    tell(byLanguage({"Az átvezetés mozgása nem rögzíthető, a készlet nem változott !|Áru: ",
                     "Die Umbuchung kann nicht gespeichert werden, der Bestand bleibt unverändert !|Artikel: ",
                     "The transfer movement cannot be recorded, stock is unchanged !|Article: "}) +
         std::string(rt::rtrim(DATATOSTR(article))));
  } else {
    PostingContext ctx;
    StockMove out;
    out.warehouse = source;
    out.article = article;
    out.quantity = quantity;
    out.price = price.numberOr(0);
    out.in = false;
    KESZALL(out, ctx);
    StockMove in = out;
    in.warehouse = target;
    in.quantity = quantity;
    in.price = price.numberOr(0);
    in.in = true;
    KESZALL(in, ctx);
  }
  release();
  areas.select(here);
  return written ? LinkResult::Added : LinkResult::Failed;
}

bool BIZATMOZG(const Value& target, const Value& source, const Value& article, double quantity, const Value& price, bool keepSign) {
  return BIZATMOZG(target, source, article, quantity, price, keepSign, nullptr) == LinkResult::Added;
}

bool lineDrawsOnLots() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->eof() || !rt::publics::get("lEgzaktAr").logicalOr(false) || !rt::functionExists("KSZALL")) return false;
  const int lines = table::workAreas().current();
  const bool stockKept = !articleFacts(wa->fieldGet("CIKKSZAM")).noStock;
  table::workAreas().select(lines);
  return stockKept && num(*wa, wa->fieldPos("ELEGYSAR")) >= 0;
}

double allocateLineLots(const Value& warehouse, int direction, const Value& chosen) {
  table::WorkAreas& areas = table::workAreas();
  const int lines = areas.current();
  table::WorkArea* wa = areas.currentArea();
  if (!wa || !rt::functionExists("KSZALL")) return 0;
  const Value linesArea(lines);
  std::vector<Value> args{warehouse, Value(direction), Value(), Value(), Value(), Value(0)};
  const bool production = util::logicalIfExists("LVOSEFEZ", {}, false) && util::logicalIfExists("VANTERMSZAM", {}, false) &&
                          !chosen.isNil() && !rt::isEmpty(chosen);
  if (production) args.push_back(chosen);
  if (direction > 0) {
    // A line posted again after a stopped run (the document's unit finishing it) first gives
    // back what it took before, so its lots are drawn on once.
    std::vector<Value> back{warehouse, Value(-1), Value(0)};
    rt::callFunction("KSZALL", rt::Args(std::span<Value>(back)));
    areas.select(lines);
  }
  rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
  areas.select(lines);
  if (production) util::callIfExists("TERMSZAMSAV", {chosen, Value(wa->fieldPos("SZTERMSZAM"))});
  const double cost = args[2].numberOr(0);
  if (cost != 0 && DB_IO(linesArea, DBIO_RLOCK)) {
    const double q = num(*wa, wa->fieldPos("ELMENNY"));
    wa->fieldPut("ELSZAMAR", Value::number(q != 0 ? std::fabs(cost / q) : 0));
    DB_IO(linesArea, DBIO_COMMIT);
    DB_IO(linesArea, DBIO_UNLOCK);
  }
  return args[5].numberOr(0);
}

std::vector<int> KESZLETMOD(const LinePosting& p) {
  VAB_PROC("KESZLETMOD");
  std::vector<int> notPosted;
  std::vector<std::pair<int, double>> uncovered;  // item, quantity no lot covered
  table::WorkAreas& areas = table::workAreas();
  const int lines = areas.current();
  table::WorkArea* wa = areas.currentArea();
  if (!wa) return notPosted;
  const uint32_t back = wa->recNo();
  const bool sutu = util::logicalIfExists("SUTU_UJAR", {}, false);
  const bool returnsVariant = util::logicalIfExists("FOLITPEK", {}, false);
  const bool delivery = rt::upper(wa->alias()).starts_with("SZALL");
  const bool exact = rt::publics::get("lEgzaktAr").logicalOr(false);
  Value prices = Value::array({Value::number(0), Value::number(0)});

  int orderLines = 0;
  {
    Value area;
    const Value rendtet = rt::publics::get("rendtet");
    if (TableDesc::isDescriptor(rendtet) && DBSELECT(rendtet, Value(false), Value(2), Value(), &area))
      orderLines = static_cast<int>(area.numberOr(0));
  }
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  areas.select(lines);
  wa->goTo(p.firstRecord);

  const int posStraktar = wa->fieldPos("STRAKTAR");
  const int posRendszm = wa->fieldPos("RENDSZM");
  const int posRendtetsz = wa->fieldPos("RENDTETSZ");
  const bool linked = !wa->eof() && posRendszm > 0 && DATATOSTR(wa->fieldGet(posRendszm)).size() == 10;
  Value orderNumber = p.orderNumber;
  Value warehouse = p.warehouse;
  const Value linesArea(lines);
  const bool anyPicked = p.picked && p.picked->rows.isArray() && p.picked->rows.asArray()->size() > 0;
  // Stock keys whose returns movement an earlier run of the step wrote (and may have half
  // posted): made again from the documents once the lines are posted.
  std::vector<std::pair<Value, Value>> remake;

  for (; !wa->eof() && sameArticle(wa->fieldGet(1), p.document); wa->skip(1)) {
    if (wa->deleted()) continue;
    const int item = static_cast<int>(wa->fieldGet("TETSZ").numberOr(0));
    // Through the access layer's own question: a line given up there is named at the end.
    if (!DB_IO(linesArea, DBIO_RLOCK)) {
      notPosted.push_back(item);
      continue;
    }
    const Value article = wa->fieldGet("CIKKSZAM");
    const ArticleFacts facts = articleFacts(article);
    if (p.direction > 0) {
      if (!sutu) {
        wa->fieldPut("ELSZAMAR", Value::number(facts.price));
      } else if (const int pos2 = wa->fieldPos(kLinePrices[0]); pos2 > 0 && rt::isEmpty(wa->fieldGet(pos2))) {
        const Value lineWarehouse = posStraktar > 0 ? wa->fieldGet(posStraktar) : warehouse;
        wa->fieldPut("ELSZAMAR", Value::number(SUTUELSZAR(lineWarehouse, article, prices)));
        wa->fieldPut(pos2, prices.asArray()->at(1));
        if (const int pos3 = wa->fieldPos(kLinePrices[1]); pos3 > 0) wa->fieldPut(pos3, prices.asArray()->at(2));
      }
      wa->fieldPut("CFAJTA", Value("1"));
      if (returnsVariant && delivery && p.creditNote) {
        if (num(*wa, wa->fieldPos("ELMENNY")) > 0) wa->fieldPut("ELMENNY", Value::number(-num(*wa, wa->fieldPos("ELMENNY"))));
        if (BIZATMOZG(Value(3), Value(1), article, num(*wa, wa->fieldPos("ELMENNY")), wa->fieldGet("ELSZAMAR"), false, p.links) ==
            LinkResult::Had)
          remake.emplace_back(Value(3), article), remake.emplace_back(Value(1), article);
        areas.select(lines);
      }
      // A line that already carries its order link (a changed document's kept line) delivered it
      // again before this posting: it takes no picked row.
      const bool carriesLink = !linked && posRendtetsz > 0 && !rt::isEmpty(wa->fieldGet(posRendtetsz));
      if (anyPicked && !carriesLink) {
        const double qty = num(*wa, wa->fieldPos("ELMENNY"));
        const Value& rows = p.picked->rows;
        for (size_t i = 1; i <= rows.asArray()->size(); ++i) {
          const Value row = rowAt(rows, i);
          bool match = false;
          if (!linked) {
            match = sameArticle(elementOf(row, p.picked->articlePos), article) &&
                    rt::parseNumber(elementOf(row, 5).stringOr("0")) > 0;
          } else {
            match = util::logicalIfExists("SZLATETPOS", {row, Value(item)}, false);
          }
          if (!match) continue;
          if (!linked) {
            if (posRendtetsz > 0) wa->fieldPut(posRendtetsz, elementOf(row, 8));
            // What is left to deliver never goes below 0: the order line takes the whole delivery.
            const double left = std::max(0.0, rt::parseNumber(elementOf(row, 5).stringOr("0")) - qty);
            row.asArray()->at(5) = Value(rt::str(left, 10, 2));
          } else {
            wa->fieldPut(posRendszm, elementOf(row, 1));
            wa->fieldPut(posRendszm + 1, elementOf(row, 10));
          }
          const Value rec = p.picked->recnos.isArray() && i <= p.picked->recnos.asArray()->size() ? p.picked->recnos.asArray()->at(static_cast<int64_t>(i)) : Value();
          addDelivered(orderLines, static_cast<uint32_t>(rec.numberOr(0)), qty, p.links);
          break;
        }
      }
    } else {
      if (linked) orderNumber = wa->fieldGet(posRendszm);
      LinkWrites own;
      const LinkWrites* links = p.links;
      if (p.takeBackLinks) links = &(own = p.takeBackLinks(wa->recNo()));
      if (p.direction < 0 && !rt::isEmpty(orderNumber) && orderLines > 0 && posRendtetsz > 0) {
        table::WorkArea* ol = areas.area(orderLines);
        const Value key = rt::callFunction("IND_KIF", {orderNumber, wa->fieldGet(posRendtetsz)});
        if (ol->seek(key, false)) addDelivered(orderLines, ol->recNo(), -num(*wa, wa->fieldPos("ELMENNY")), links);
      }
      if (returnsVariant && delivery && p.creditNote) {
        if (BIZATMOZG(Value(3), Value(1), article, num(*wa, wa->fieldPos("ELMENNY")), Value::number(0), true, links) == LinkResult::Had)
          remake.emplace_back(Value(3), article), remake.emplace_back(Value(1), article);
        areas.select(lines);
      }
      if (p.afterTakeBack == TakenBackLines::Delete) wa->deleteRecord();
    }
    DB_IO(linesArea, DBIO_COMMIT);
    DB_IO(linesArea, DBIO_UNLOCK);
    if (posStraktar > 0) warehouse = wa->fieldGet(posStraktar);

    const double unitPrice = num(*wa, wa->fieldPos("ELEGYSAR"));
    if (unitPrice >= 0 && p.direction != 0 && !facts.noStock) {
      if (exact && rt::functionExists("KSZALL")) {
        const Value chosen = p.productionNumbers.isArray() && item >= 1 &&
                                     static_cast<size_t>(item) <= p.productionNumbers.asArray()->size()
                                 ? p.productionNumbers.asArray()->at(item)
                                 : Value();
        if (const double open = allocateLineLots(warehouse, p.direction, chosen); open > 0) uncovered.emplace_back(item, open);
      }
      StockMove m;
      m.warehouse = warehouse;
      m.article = article;
      m.quantity = num(*wa, wa->fieldPos("ELMENNY"));
      // A credit note's lines carry negative quantities: at the settlement price as it stands
      // its goods come back into stock at what its lots gave back (a negated price would take
      // that value out of the stock while the goods come in).
      m.price = num(*wa, wa->fieldPos("ELSZAMAR"));
      m.in = false;
      m.factor = p.direction > 0 ? 1 : -1;
      PostingContext ctx;
      ctx.sourceArea = lines;
      if (!KESZALL(m, ctx)) notPosted.push_back(item);
      areas.select(lines);
    }
  }

  hideDeleted = hid;
  for (const auto& [store, article] : remake) {
    if (p.links && p.links->remake) p.links->remake(store, article);
    else util::callIfExists("KESZLKULCSREG", {store, article});
    areas.select(lines);
  }
  for (const int a : areas.usedAreas())
    if (table::WorkArea* t = areas.area(a); t && !t->readOnly()) t->commit();
  areas.select(lines);
  wa->goTo(back);
  if (!uncovered.empty()) {
    std::string items;
    for (const auto& [i, q] : uncovered) items += (items.empty() ? "" : ", ") + std::to_string(i) + ": " + rt::fixedText(q, 3);
    tell(byLanguage({"Beszerzési tétellel nem fedezett mennyiség, tétel: ", "Nicht durch Lieferposten gedeckte Menge, Position: ",
                     "Quantity not covered by supply lots, item: "}) + items);
  }
  if (!notPosted.empty()) {
    std::string items;
    for (const int i : notPosted) items += (items.empty() ? "" : ", ") + std::to_string(i);
    tell(byLanguage({"Készletre nem vezetett tételek: ", "Nicht gebuchte Positionen: ", "Items not posted to stock: "}) + items +
         byLanguage({"|Futtassa le a készletregenerálást !", "|Bitte Bestände neukalkulieren !", "|Please run the stock rebuild !"}));
  }
  return notPosted;
}

void redeliverLinkedLines(const Value& document, uint32_t firstRecord, const Value& orderNumber,
                          const std::function<LinkWrites(uint32_t line)>& links) {
  table::WorkAreas& areas = table::workAreas();
  const int lines = areas.current();
  table::WorkArea* wa = areas.currentArea();
  if (!wa || firstRecord == 0) return;
  const int posRendszm = wa->fieldPos("RENDSZM");
  const int posRendtetsz = wa->fieldPos("RENDTETSZ");
  if (posRendtetsz <= 0) return;
  int orderLines = 0;
  {
    Value area;
    const Value rendtet = rt::publics::get("rendtet");
    if (TableDesc::isDescriptor(rendtet) && DBSELECT(rendtet, Value(false), Value(2), Value(), &area))
      orderLines = static_cast<int>(area.numberOr(0));
  }
  areas.select(lines);
  if (orderLines <= 0) return;
  const uint32_t back = wa->recNo();
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  wa->goTo(firstRecord);
  const bool linked = !wa->eof() && posRendszm > 0 && DATATOSTR(wa->fieldGet(posRendszm)).size() == 10;
  for (; !wa->eof() && sameArticle(wa->fieldGet(1), document); wa->skip(1)) {
    if (wa->deleted() || rt::isEmpty(wa->fieldGet(posRendtetsz))) continue;
    const Value order = linked ? wa->fieldGet(posRendszm) : orderNumber;
    if (rt::isEmpty(order)) continue;
    const double qty = num(*wa, wa->fieldPos("ELMENNY"));
    const uint32_t line = wa->recNo();
    table::WorkArea* ol = areas.area(orderLines);
    const Value key = rt::callFunction("IND_KIF", {order, wa->fieldGet(posRendtetsz)});
    if (ol->seek(key, false)) {
      const LinkWrites w = links ? links(line) : LinkWrites{};
      addDelivered(orderLines, ol->recNo(), qty, links ? &w : nullptr);
    }
    areas.select(lines);
    wa->goTo(line);
  }
  hideDeleted = hid;
  areas.area(orderLines)->commit();
  areas.select(lines);
  wa->goTo(back);
}

namespace {
std::function<LinkWrites(uint32_t)>& takeBackLinks() {
  static rt::PerTask<std::function<LinkWrites(uint32_t)>> links;  // set by the window's own editor
  return links.mine();
}
}  // namespace

void setTakeBackLinks(std::function<LinkWrites(uint32_t line)> links) { takeBackLinks() = std::move(links); }

std::vector<int> postEditorLines(LinePosting p) {
  p.creditNote = util::varValue("lJovair").logicalOr(false);
  PickedOrders picked{util::varValue("aRendTet"), util::varValue("aRendRec"),
                      static_cast<int>(util::varValue("nCikkSzPos").numberOr(0))};
  p.picked = &picked;
  if (p.direction < 0) p.takeBackLinks = takeBackLinks();
  return KESZLETMOD(p);
}

rt::Seam<std::vector<int>(LinePosting)>& editorLinePosting() {
  static rt::Seam<std::vector<int>(LinePosting)> seam(postEditorLines);
  return seam;
}

VAB_REGISTER(line_posting) {
  rt::registerFunction(
      "BIZATMOZG",
      [](Args a) {
        BIZATMOZG(a[1], a[2], a[3], a[4].numberOr(0), a[5], !a[6].isNil() && a[6].logicalOr(true));
        return Value();
      },
      4, 6);
  // KESZLETMOD(document, direction, first line record, order number, warehouse, keep lines,
  // ignored, production numbers), as the document editors post (postEditorLines).
  rt::registerFunction(
      "KESZLETMOD",
      [](Args a) {
        LinePosting p;
        p.document = a[1];
        p.direction = static_cast<int>(a[2].numberOr(0));
        p.firstRecord = static_cast<uint32_t>(a[3].numberOr(0));
        p.orderNumber = a[4];
        p.warehouse = a[5];
        p.afterTakeBack = a[6].isNil() ? TakenBackLines::Delete : TakenBackLines::Keep;
        p.productionNumbers = a[8];
        postEditorLines(p);
        return Value();
      },
      3, 8);
}

}  // namespace vab::stock

