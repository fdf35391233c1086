#include "stock/maintenance/replay.h"

#include <algorithm>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/articles/article_values.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/rules/line_rule.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Value;

namespace {

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

// The line rule for a line whose other facts were checked by the caller.
bool counts(const OpeningDates& opening, const Value& warehouse, const Value& article, const rt::Date& day) {
  LineFacts f;
  f.source = LineSource::Movement;
  f.day = day;
  f.opening = openingOf(opening, warehouse, article);
  return lineMovesStock(f);
}

std::string docText(table::WorkArea& wa) {
  return std::string(rt::alltrim(DATATOSTR(wa.fieldGet(1)))) + "/" + std::string(rt::alltrim(DATATOSTR(wa.fieldGet(2))));
}

}  // namespace

ArticleFacts articleFacts(int agtorArea, const Value& code) {
  ArticleFacts a;
  table::WorkArea* wa = table::workAreas().area(agtorArea);
  if (!wa || code.isNil() || rt::isEmpty(code)) return a;
  if (wa->seek(code, false) && !wa->deleted()) {
    a.noStock = articles::stockHandlingOff(wa->fieldGet(18));
    a.name = std::string(rt::rtrim(wa->fieldGet(2).stringOr("")));
    a.price = wa->fieldGet(13).numberOr(0);
  }
  return a;
}

Progress::Progress(const std::string& text, int area, uint32_t total) : step_(std::max<uint32_t>(total / 200, 3)) {
  util::callIfExists("MOZIZ", {Value("E"), Value(text), Value(area)});
}
Progress::~Progress() { util::callIfExists("MOZIZ", {Value("U")}); }
void Progress::count() {
  ++n_;
  if (n_ % step_ < 1)
    util::callIfExists("KIVDBIR", {Value(), Value(static_cast<long long>(n_)), Value(byLanguage({"feldolgozott", "bearbeitet", "processed"}))});
}

bool takeRebuildTables(RunTables& held) {
  return held.take({"raktar", "agtor"}) &&
         held.takeIfPresent({"bszfej", "bsztet", "szlafej", "szlatet", "szallfej", "szalltet", "forg"});
}

int openForRun(const char* name, int order) {
  const Value desc = rt::publics::get(name);
  Value area;
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

void replayDocuments(int agtorArea, const OpeningDates& opening, bool fillPrices, const std::function<void(const ReplayedLine&)>& post) {
  table::WorkAreas& areas = table::workAreas();
  const std::string suffix = byLanguage({" feldolgozása", " Bearbeitung", " processing"});

  // Incoming supplies.
  if (const int head = openForRun("bszfej"), lines = openForRun("bsztet"); head && lines) {
    table::WorkArea* h = areas.area(head);
    table::WorkArea* wa = areas.area(lines);
    const int posWarehouse = wa->fieldPos("BTRAKTAR");
    Progress progress(byLanguage({"Beszállítások", "Zulieferungen", "Incoming supplies"}) + suffix, lines, wa->lastRec());
    for (wa->goTop(); !wa->eof(); wa->skip(1), progress.count()) {
      if (wa->deleted() || wa->fieldGet("BEEGYSAR").numberOr(0) < 0) continue;
      const Value article = wa->fieldGet("BCIKKSZAM");
      if (articleFacts(agtorArea, article).noStock) continue;
      const bool found = h->seek(wa->fieldGet(1), false);
      const Value warehouse = posWarehouse > 0 ? wa->fieldGet(posWarehouse) : found ? h->fieldGet(1) : Value(0);
      if (!counts(opening, warehouse, article, found ? dateOf(h->fieldGet(4)) : rt::Date())) continue;
      post({lines, warehouse, article, wa->fieldGet("BEMENNY").numberOr(0), wa->fieldGet("BEELSZAR").numberOr(0), true, Value(),
            "BSZTET " + docText(*wa)});
      areas.select(lines);
    }
  }

  // Invoices and delivery notes: the line rule; a delivery note always posts to its header's
  // warehouse.
  for (const bool delivery : {false, true}) {
    if (delivery && !VANFILE("SZALLFEJ.DBF")) continue;
    const int head = openForRun(delivery ? "szallfej" : "szlafej");
    const int lines = openForRun(delivery ? "szalltet" : "szlatet");
    if (!head || !lines) continue;
    table::WorkArea* h = areas.area(head);
    table::WorkArea* wa = areas.area(lines);
    const int posWarehouse = delivery ? 0 : wa->fieldPos("STRAKTAR");
    const std::string table = delivery ? "SZALLTET " : "SZLATET ";
    Progress progress(
        byLanguage(delivery ? Tri{"Szállítók", "Lieferscheine", "Waybills"} : Tri{"Kiszállítások", "Auslieferungen", "Deliveries"}) + suffix,
        lines, wa->lastRec());
    for (wa->goTop(); !wa->eof(); wa->skip(1), progress.count()) {
      const Value article = wa->fieldGet("CIKKSZAM");
      LineFacts f;
      f.source = delivery ? LineSource::DeliveryNote : LineSource::Invoice;
      f.deleted = wa->deleted();
      f.kind = wa->fieldGet("CFAJTA").stringOr("");
      f.noArticle = rt::isEmpty(article);
      f.unitPrice = wa->fieldGet("ELEGYSAR").numberOr(0);
      if (!lineMovesStock(f)) continue;
      const ArticleFacts a = articleFacts(agtorArea, article);
      if (a.noStock) continue;
      const bool found = h->seek(wa->fieldGet(1), false);
      const Value warehouse = posWarehouse > 0 ? wa->fieldGet(posWarehouse) : found ? h->fieldGet(23) : Value(0);
      f.headerFound = found;
      f.state = found ? h->fieldGet(13) : Value();
      f.day = found ? dateOf(h->fieldGet(2)) : rt::Date();
      f.opening = openingOf(opening, warehouse, article);
      if (warehouse.numberOr(0) <= 0 || !lineMovesStock(f)) continue;
      post({lines, warehouse, article, wa->fieldGet("ELMENNY").numberOr(0), wa->fieldGet("ELSZAMAR").numberOr(0), false, Value(),
            table + docText(*wa)});
      areas.select(lines);
      // An invoice line without a settlement price gets the article's, for the runs to come.
      if (!delivery && fillPrices && wa->fieldGet("ELSZAMAR").numberOr(0) < 0.01 && a.price > 0 && DB_IO(Value(lines), DBIO_RLOCK)) {
        wa->fieldPut("ELSZAMAR", Value::number(a.price));
        DB_IO(Value(lines), DBIO_UNLOCK);
        DB_IO(Value(lines), DBIO_COMMIT);
      }
    }
  }

  // Other movements: the issue, then the receipt.
  if (const int lines = openForRun("forg")) {
    table::WorkArea* wa = areas.area(lines);
    const double store = storageWarehouse();
    Progress progress(byLanguage({"Egyéb mozgások", "Sonstige Warenumsatz", "Other goods traffic"}) + suffix, lines, wa->lastRec());
    for (wa->goTop(); !wa->eof(); wa->skip(1), progress.count()) {
      if (wa->deleted()) continue;
      const Value article = wa->fieldGet(6);
      if (articleFacts(agtorArea, article).noStock) continue;
      const rt::Date day = dateOf(wa->fieldGet(5));
      const std::string what = "FORG " + std::string(rt::alltrim(DATATOSTR(wa->fieldGet(1))));
      for (const int pos : {3, 4}) {
        const Value warehouse = wa->fieldGet(pos);
        if (warehouse.numberOr(0) == 0 || !counts(opening, warehouse, article, day)) continue;
        const Value partner = store != 0 && warehouse.numberOr(0) == store ? wa->fieldGet("FBEPART") : Value();
        post({lines, warehouse, article, wa->fieldGet(7).numberOr(0), wa->fieldGet(8).numberOr(0), pos == 4, partner, what});
        areas.select(lines);
      }
    }
  }
}

}  // namespace vab::stock
