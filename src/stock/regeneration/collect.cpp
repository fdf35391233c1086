#include "stock/regeneration/collect.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/lists/work_name.h"
#include "stock/regeneration/uncovered_sales.h"
#include "util/value_text.h"

namespace vab::stock::regen {

using rt::Value;
using util::callIfExists;

namespace {

bool before(const Value& date, const Value& start) {
  const rt::Date d = date.isDate() ? date.asDate() : rt::Date();
  const rt::Date s = start.isDate() ? start.asDate() : rt::Date();
  return d.julian() < s.julian();
}

// A record of a header table found by its key; nullptr when there is none.
table::WorkArea* header(int areaNo, const Value& key) {
  table::WorkArea* h = area(areaNo);
  if (!h || !h->seek(key, false)) return nullptr;
  return h;
}

// Writes one field of the line under the cursor under its record lock.
void writeField(int areaNo, int field, const Value& v) {
  const Value a(areaNo);
  DB_IO(a, DBIO_RLOCK);
  area(areaNo)->fieldPut(field, v);
  DB_IO(a, DBIO_UNLOCK);
}

// Appends a work row; false when the table did not take it (the line is left out of the replay).
bool appendRow(Run& run, const Value& article, const Value& date, const char* kind, uint32_t recno, double warehouse, double qty,
               const std::string& document) {
  const int here = table::workAreas().current();
  const bool ok = DB_IO(Value(run.work), DBIO_APPEND);
  if (ok) {
    table::WorkArea& w = *area(run.work);
    w.fieldPut(1, article);
    w.fieldPut(2, date);
    w.fieldPut(3, Value(kind));
    w.fieldPut(4, Value::number(static_cast<double>(recno)));
    w.fieldPut(5, Value::number(warehouse));
    w.fieldPut(6, Value::number(qty, 3));
    w.fieldPut(7, Value(std::string(rt::utf8Left(document, 10))));
  }
  table::workAreas().select(here);
  return ok;
}

struct Pass {
  int lines = 0;
  bool single = false;
};

// Opens a source for a pass: all lines from the top, or those of the run's article from its
// first one (order 2, by article). 0 when the table is not there.
int openSource(Run& run, const Value& desc) {
  const int n = selectTable(desc, false, run.single ? 2 : 1);
  if (n == 0) return 0;
  table::WorkArea& w = *area(n);
  if (run.single) {
    w.seek(run.nCikkszam, true);
  } else {
    w.goTop();
  }
  return n;
}

bool inArticle(Run& run, table::WorkArea& w, int field) { return !run.single || sameArticle(w.fieldGet(field), run.nCikkszam); }

std::string title(Run& run, const char* hu, const char* other) {
  return pub("lHun").logicalOr(true) ? std::string(hu) + run.sectionSuffix : std::string(other);
}

void supplies(Run& run) {
  const int headArea = selectTable(pub("bszfej"), false, 1);
  const int n = openSource(run, pub("bsztet"));
  if (n == 0 || headArea == 0) return;
  table::workAreas().select(n);
  table::WorkArea& l = *area(n);
  const int lineWarehouse = l.fieldPos("BTRAKTAR");
  Progress p(title(run, "Beszállítások", "Zulieferungen"), n, l.lastRec(), run.countLabel);
  for (; !l.eof() && inArticle(run, l, 3); l.skip(1), p.tick()) {
    if (l.deleted() || rt::isEmpty(l.fieldGet(3))) continue;
    const ArticleInfo art = articleInfo(run, l.fieldGet(3));
    if (!keepsStock(art.handling)) continue;
    table::WorkArea* h = header(headArea, l.fieldGet(1));
    double warehouse = h ? h->fieldGet(1).numberOr(0) : 0;
    // A line without a warehouse of its own takes its document's.
    if (lineWarehouse > 0 && l.fieldGet(lineWarehouse).numberOr(0) > 0) warehouse = l.fieldGet(lineWarehouse).numberOr(0);
    const Value date = h ? h->fieldGet(4) : Value(rt::Date());
    const double rate = h ? h->fieldGet(7).numberOr(0) : 0;
    const Value article = l.fieldGet(3);
    if (!countsFromOpening(run, warehouse, article, date)) continue;
    const double qty = l.fieldGet(4).numberOr(0);
    const double unit = l.fieldGet(5).numberOr(0);
    table::workAreas().select(n);
    if (rt::isEmpty(l.fieldGet(6))) {
      writeField(n, 6, Value::number(run.exact ? rt::money::times(unit, rate) : art.settlementPrice.numberOr(0), 2));
    }
    if (before(date, run.dDatTol)) {
      Value price = l.fieldGet(6);
      if (unit >= 0) {
        postStock(Value::number(warehouse), article, Value::number(qty, 3), price, "+");
        table::workAreas().select(n);
        if (run.exact) {
          // A lot the item could not make whole goes to the error list beside the uncovered sales.
          const Value missed =
              callIfExists("BSZHFELDE", {Value::number(warehouse), Value(1), Value::number(qty, 3), Value::number(rate, 5), Value(false)});
          table::workAreas().select(n);
          if (missed.numberOr(0) > 0) HIBADOK(missed);
        }
      } else {
        postStock(Value::number(warehouse), article, Value(0), price, "+");
      }
    } else {
      appendRow(run, article, date, qty > 0 ? "B" : "V", l.recNo(), warehouse, qty, DATATOSTR(l.fieldGet(1)));
    }
    table::workAreas().select(n);
  }
}

void movements(Run& run) {
  const int n = openSource(run, pub("forg"));
  if (n == 0) return;
  table::WorkArea& f = *area(n);
  Progress p(title(run, "Egyéb mozgások", "Sonstige Warenumsatz"), n, f.lastRec(), run.countLabel);
  for (; !f.eof() && inArticle(run, f, 6); f.skip(1), p.tick()) {
    if (f.deleted()) {
      run.deletedSeen = true;
      continue;
    }
    if (!keepsStock(articleInfo(run, f.fieldGet(6)).handling)) continue;
    table::workAreas().select(n);
    const Value date = f.fieldGet(5), article = f.fieldGet(6), number = f.fieldGet(1);
    const double qty = f.fieldGet(7).numberOr(0);
    double out = f.fieldGet(3).numberOr(0), in = f.fieldGet(4).numberOr(0);
    // Each side counts from its own stock record's opening date on (the replay checks again).
    if (out != 0 && !countsFromOpening(run, out, article, date)) out = 0;
    if (in != 0 && !countsFromOpening(run, in, article, date)) in = 0;
    if (out == 0 && in == 0) continue;
    if (before(date, run.dDatTol)) {
      if (out != 0) {
        Value price = f.fieldGet(8);
        const double was = price.numberOr(0);
        postStock(Value::number(out), article, Value::number(qty, 3), price, "-", number);
        table::workAreas().select(n);
        if (price.isNumeric() && price.asNumber() != was) writeField(n, 8, price);
      }
      if (in != 0) {
        Value price = f.fieldGet(8);
        postStock(Value::number(in), article, Value::number(qty, 3), price, "+", number);
      }
    } else if (out != 0 && in != 0) {
      appendRow(run, article, date, "E", f.recNo(), 0, qty, DATATOSTR(number));
    } else if (in != 0) {
      appendRow(run, article, date, "C", f.recNo(), in, qty, DATATOSTR(number));
    } else {
      appendRow(run, article, date, "L", f.recNo(), 0, qty, DATATOSTR(number));
    }
    table::workAreas().select(n);
  }
}

void sales(Run& run, bool deliveryNotes) {
  const int headArea = selectTable(pub(deliveryNotes ? "szallfej" : "szlafej"), false, 1);
  const int n = openSource(run, pub(deliveryNotes ? "szalltet" : "szlatet"));
  if (n == 0 || headArea == 0) return;
  table::workAreas().select(n);
  table::WorkArea& l = *area(n);
  const int lineWarehouse = l.fieldPos("STRAKTAR");
  Progress p(deliveryNotes ? title(run, "Szállítók", "Auslieferungen") : title(run, "Kiszállítások", "Auslieferungen"), n, l.lastRec(),
             run.countLabel);
  for (; !l.eof() && inArticle(run, l, 3); l.skip(1), p.tick()) {
    LineFacts facts;
    facts.source = deliveryNotes ? LineSource::DeliveryNote : LineSource::Invoice;
    facts.deleted = l.deleted();
    facts.kind = l.fieldGet(7).stringOr("");
    facts.noArticle = rt::isEmpty(l.fieldGet(3));
    facts.unitPrice = l.fieldGet(5).numberOr(0);
    if (!lineMovesStock(facts)) continue;
    if (!keepsStock(articleInfo(run, l.fieldGet(3)).handling)) continue;
    table::WorkArea* h = header(headArea, l.fieldGet(1));
    table::workAreas().select(n);
    double warehouse = h ? h->fieldGet(23).numberOr(0) : 0;
    // A line without a warehouse of its own takes its document's.
    if (lineWarehouse > 0 && l.fieldGet(lineWarehouse).numberOr(0) > 0) warehouse = l.fieldGet(lineWarehouse).numberOr(0);
    if (warehouse <= 0) continue;
    const Value date = h ? h->fieldGet(2) : Value(rt::Date());
    const Value article = l.fieldGet(3);
    facts.headerFound = h != nullptr;
    facts.state = h ? h->fieldGet(13) : Value();
    facts.day = date.isDate() ? date.asDate() : rt::Date();
    facts.opening = openingOf(run.opening, Value::number(warehouse), article);
    if (!lineMovesStock(facts)) continue;
    const double qty = l.fieldGet(4).numberOr(0);
    if (before(date, run.dDatTol)) {
      double cost = 0;
      if (run.exact) {
        cost = allocateSale(Value::number(warehouse), qty);
        writeField(n, 8, Value::number(cost, 2));
      }
      Value price = Value::number(cost, 2);
      postStock(Value::number(warehouse), article, Value::number(qty, 3), price, "-");
    } else {
      appendRow(run, article, date, deliveryNotes ? "S" : "K", l.recNo(), warehouse, qty, DATATOSTR(l.fieldGet(1)));
    }
    table::workAreas().select(n);
  }
}

}  // namespace

bool keepsStock(const Value& handling) {
  if (handling.isNumeric()) return handling.asNumber() == 0;
  if (handling.isString()) {
    const std::string_view t = rt::alltrim(handling.asString());
    return t.empty() || t == "0";
  }
  return rt::isEmpty(handling);
}

ArticleInfo articleInfo(Run& run, const Value& article) {
  table::WorkArea* a = area(run.agtor);
  if (!a) return {};
  if (a->eof() || !sameArticle(a->fieldGet(1), article)) {
    if (!a->seek(article, false)) return {};
  }
  return {a->fieldGet(18), a->fieldGet(13)};
}

Value postStock(const Value& warehouse, const Value& article, const Value& quantity, Value& price, const char* direction,
                const Value& document) {
  std::vector<Value> args{warehouse, article, quantity, price, Value(direction), Value("u"), Value(), Value(false),
                          Value(), Value(), Value(), Value(), document};
  if (document.isNil()) args.resize(8);
  const Value r = rt::callFunction("KESZALL", rt::Args(std::span<Value>(args)));
  price = args[3];
  return r;
}

double allocateSale(const Value& warehouse, double quantity) {
  std::vector<Value> args{warehouse, Value(1), Value(0), Value(false), Value(), Value(0)};
  rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
  const Value uncovered = args[5];
  if (!rt::isEmpty(uncovered)) HIBADOK(uncovered);
  if (quantity == 0) return 0;
  return std::fabs(rt::money::quotient(args[2].numberOr(0), quantity, 2));
}

bool createWorkTable(Run& run) {
  const Value sample = pub("A_KULCS");
  run.numericArticle = sample.isNumeric();
  const int articleWidth = run.numericArticle ? static_cast<int>(rt::utf8Length(pub("P_ASZAM_").stringOr("9999999999")))
                                              : std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(std::string(14, ' ')))));
  bool lineWarehouse = false;
  if (const int s = selectTable(pub("szlatet"), false, 1)) lineWarehouse = area(s)->fieldPos("STRAKTAR") > 0;
  const std::vector<table::FieldDef> fields{{"W1", run.numericArticle ? 'N' : 'C', articleWidth, 0},
                                            {"W2", 'D', 8, 0},
                                            {"W3", 'C', 1, 0},
                                            {"W4", 'N', 8, 0},
                                            {"W5", 'N', lineWarehouse ? 3 : 2, 0},
                                            {"W6", 'N', 12, 3},
                                            {"W7", 'C', 10, 0}};
  const std::string key = run.numericArticle ? "Str(W1)+DtoS(W2)+W3+W7" : "W1+DtoS(W2)+W3+W7";
  std::string dir = rt::workDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  auto& areas = table::workAreas();
  try {
    std::string digits = rt::clock::timeString();
    std::erase(digits, ':');
    WDBNEVELL(dir + "WS", digits);
    const std::string id = "WS" + digits;
    run.workFile = dir + id;
    if (Value* v = rt::varRef("cID")) *v = Value(id);
    if (Value* v = rt::varRef("DbNev")) *v = Value("'" + id + "'");
    table::createTable(run.workFile + ".DBF", fields, table::Engine::DbfNtx);
    run.work = areas.use({run.workFile + ".DBF", "", false, false, table::Engine::DbfNtx});
    if (run.work == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "REGEN", "Open error", {Value(id)}));
    table::WorkArea::IndexCreate ic;
    ic.bagPath = run.workFile + ".NTX";
    ic.keyText = key;
    areas.area(run.work)->createIndex(ic);
    areas.area(run.work)->setOrder(1);
    run.workDesc = makeDescriptor(TableHead{id, "", false, {}},
                                  Value::array({Value("Cikk"), Value("Datum"), Value("Trans"), Value("Rekno")}),
                                  Value::array({Value("Cikk"), Value("Datum"), Value("Trans"), Value("Rekno")}),
                                  {IndexSpec{id, key, Value("")}});
  } catch (const rt::RuntimeError&) {
    dropWorkTable(run);
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return false;
  }
  return true;
}

void dropWorkTable(Run& run) {
  if (run.work && area(run.work)) table::workAreas().close(run.work);
  run.work = 0;
  if (run.workFile.empty()) return;
  std::error_code ec;
  std::filesystem::remove(run.workFile + ".DBF", ec);
  std::filesystem::remove(run.workFile + ".NTX", ec);
  run.workFile.clear();
}

void collectLines(Run& run) {
  supplies(run);
  movements(run);
  sales(run, false);
  if (pub("lSzallVan").logicalOr(false)) sales(run, true);
}

}  // namespace vab::stock::regen
