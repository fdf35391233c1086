#include "sales/conversions/stock_delivery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_common.h"
#include "sales/helpers/unit_posting.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "sales/invoices/totals.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kKind = "ZTZALLGEN";

using rt::at;

// The number a line of the marker file begins with; 0 when it begins with none.
double leadingNumber(const std::string& line) {
  const std::string t(rt::alltrim(line));
  size_t used = 0;
  const double v = rt::parseNumber(t, &used);
  return used > 0 ? v : 0;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool yes(const char* question) {
  return rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("")) == "I";
}

// Each line's stock posting, exactly once: the write unit records it done after it is written,
// and hands a line stopped half way to the repair, which makes its stock key again.
StoredLinePosting posting(const docstore::WriteUnit& u, int i) {
  StoredLinePosting how;
  how.warehouse = at(u.extra, 1);
  how.unit = &u;
  how.line = i;
  return how;
}
void postLine(const docstore::WriteUnit& u, int i) { postStoredLine(u.number, posting(u, i)); }
void repairLine(const docstore::WriteUnit& u, int i) { repairStoredLine(u.number, posting(u, i)); }

// The current stock of a warehouse and article: opening plus increase minus decrease.
double stockOf(const Value& warehouse, const Value& article) {
  const Value raktar = doc::descriptor("raktar");
  if (!DBSELECT(raktar, Value(false), Value(2))) return 0;
  table::WorkArea* r = table::workAreas().currentArea();
  const Value key = article.isString() ? Value(rt::padr(article.asString(), static_cast<size_t>(r->fieldDef(2).len))) : article;
  for (bool f = r->seek(key, false); f && !r->eof() && rt::rtrim(r->fieldGet(2).stringOr("")) == rt::rtrim(article.stringOr("")); r->skip(1))
    if (!r->deleted() && r->fieldGet(1).numberOr(-1) == warehouse.numberOr(-2))
      return rt::money::sub(rt::money::add(r->fieldGet(3).numberOr(0), r->fieldGet(6).numberOr(0)), r->fieldGet(8).numberOr(0));
  return 0;
}

// Before anything of the note is written, holding the note table's append lock: its lines must
// still be the warehouse's stock. A station that delivered the stock meanwhile has changed it, and
// the same stock is never delivered twice; a run finished after a stop counts its own lines that
// were posted (marked by the posting) as still there.
bool stockUnchanged(const docstore::WriteUnit& u) {
  std::vector<std::pair<Value, double>> posted;
  const Value lineDesc = doc::descriptor("szalltet");
  if (DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* l = table::workAreas().currentArea();
    const int mark = l->fieldPos("CFAJTA");
    Value key = u.number;
    if (key.isString()) key = Value(rt::padr(rt::rtrim(key.asString()), static_cast<size_t>(l->fieldDef(1).len)));
    for (bool f = l->seek(key, false); f && !l->eof() && docstore::sameDocumentNumber(l->fieldGet(1), u.number); l->skip(1))
      if (!l->deleted() && mark > 0 && rt::rtrim(l->fieldGet(mark).stringOr("")) == "1")
        posted.emplace_back(l->fieldGet(3), l->fieldGet(4).numberOr(0));
  }
  const Value warehouse = at(u.extra, 1);
  for (const Value& line : u.lines.asArray()->items) {
    const Value article = at(line, 3);
    double now = stockOf(warehouse, article);
    for (const auto& [a, q] : posted)
      if (rt::rtrim(a.stringOr("")) == rt::rtrim(article.stringOr(""))) now = rt::money::add(now, q);
    if (!rt::money::same(now, at(line, 4).numberOr(0))) return false;
  }
  return true;
}

// After the header: the note's value from its lines, written into the header (the same on a
// second run).
bool finishNote(const docstore::WriteUnit& u) {
  const Value head = doc::descriptor("szallfej");
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(u.number, false) || !DB_IO(head, DBIO_RLOCK)) return false;
  TotalsCall call;
  call.number = u.number;
  call.force = true;
  call.rewrite = true;
  const double total = SZLAOSSZ(call);
  table::workAreas().select(table::workAreas().areaOf(w->alias()));
  w->fieldPut(12, Value(std::fabs(total), 2));
  DB_IO(head, DBIO_COMMIT);
  DB_IO(head, DBIO_UNLOCK);
  return true;
}

}  // namespace

void ZTZALLGEN() {
  VAB_PROC("ZTZALLGEN");
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    int area;
    ~Back() {
      if (area > 0) table::workAreas().select(area);
    }
  } goBack{back};
  // A note that a stopped run left is finished first, with each of its lines posted once.
  docstore::writeUnitsFinish(kKind);

  const std::string spec = FILEPATH("SZALSPEC.TXT");
  const Value head = doc::descriptor("szallfej");
  const Value lineDesc = doc::descriptor("szalltet");
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array());
  scope.declare("DB_File", head);
  scope.declare("DB_TFile", lineDesc);
  if (!yes("A szállítólevél generálás indítható ?")) return;
  if (spec.empty()) {
    conv::say("A SZALSPEC.TXT állomány nem elérhető !");
    return;
  }
  std::string bytes;
  rt::readFile(rt::resolveTaskPath(spec), bytes);
  const std::vector<std::string> text = lines(bytes);
  const double warehouseNo = text.size() >= 1 && leadingNumber(text[0]) > 0 ? leadingNumber(text[0]) : 0;
  const double partnerNo = text.size() >= 2 && leadingNumber(text[1]) > 0 ? leadingNumber(text[1]) : 0;
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lineDesc)) {
    conv::deliveryNotesNotKept();
    return;
  }

  const Value agtor = doc::descriptor("agtor");
  const Value raktar = doc::descriptor("raktar");
  int pricePos = 0;
  if (DBSELECT(agtor, Value(false), Value(1))) pricePos = areas.currentArea()->fieldPos("AAR1");
  if (!DBSELECT(head, Value(false), Value(1))) return;
  const int headerFields = areas.currentArea()->fieldCount();
  if (!DBSELECT(lineDesc, Value(false), Value(1))) return;
  const int lineFields = areas.currentArea()->fieldCount();
  const int storePos = areas.currentArea()->fieldPos("STRAKTAR");
  // The most lines a note can number: the line-number field's width.
  size_t mostLines = 0;
  {
    const table::FieldDef numberField = areas.currentArea()->fieldDef(2);
    mostLines = 1;
    for (int i = 0; i < numberField.len && mostLines < 1000000; ++i) mostLines *= 10;
    --mostLines;
  }

  // The candidates, read once: the stock records of the warehouse holding stock, of articles
  // whose stock is kept. The lines are exactly these, so their sum is the note's.
  struct Candidate {
    Value article;
    double qty;
  };
  std::vector<Candidate> found;
  std::vector<double> quantities;
  if (warehouseNo > 0 && DBSELECT(raktar, Value(false), Value(2))) {
    table::WorkArea* r = areas.currentArea();
    const int stockArea = areas.current();
    for (r->goTop(); !r->eof(); r->skip(1)) {
      if (r->deleted() || r->fieldGet(1).numberOr(-1) != warehouseNo) continue;
      const double qty = rt::money::sub(rt::money::add(r->fieldGet(3).numberOr(0), r->fieldGet(6).numberOr(0)), r->fieldGet(8).numberOr(0));
      if (rt::money::compare(qty, 0) <= 0) continue;
      const Value article = r->fieldGet(2);
      const bool kept = !articles::stockHandlingOff(lookup::KODKIF(agtor, article, Value(18), Value(false)));
      areas.select(stockArea);
      if (!kept) continue;
      found.push_back({article, qty});
      quantities.push_back(qty);
    }
  }
  if (found.empty() || rt::money::compare(rt::money::sum(quantities), 1) < 0) {
    conv::say("Nincs raktárkészlet, szállító nem állítható elő !");
    return;
  }

  // A note numbers its lines in the line-number field's width: more stock lines than that go
  // on consecutive notes, each full but the last.
  const rt::Date today = rt::clock::today();
  std::vector<Value> hv(static_cast<size_t>(headerFields));
  const auto setHead = [&](size_t field, const Value& v) {
    if (field >= 1 && field <= hv.size()) hv[field - 1] = v;
  };
  setHead(2, Value(today));
  setHead(3, Value(today));  // the note is dated the day it is made
  if (partnerNo > 0) {
    setHead(5, Value::number(partnerNo));
    setHead(6, Value::number(partnerNo));
  }
  setHead(23, Value::number(warehouseNo));
  aGet = Value::array(hv);

  std::vector<Value> made;
  const auto madeText = [&made] {
    std::string t;
    for (const Value& n : made) t += (t.empty() ? "" : ", ") + std::string(rt::alltrim(DATATOSTR(n)));
    return t;
  };
  for (size_t from = 0; from < found.size(); from += mostLines) {
    const size_t to = std::min(found.size(), from + mostLines);
    std::vector<Value> lv;
    for (size_t i = from; i < to; ++i) {
      const Candidate& c = found[i];
      std::vector<Value> l(static_cast<size_t>(lineFields));
      const Value price = pricePos > 0 ? lookup::KODKIF(agtor, c.article, Value(pricePos), Value(false)) : Value();
      l[2] = c.article;
      l[3] = Value(c.qty, 2);
      l[4] = Value(price.numberOr(0), 2);
      // The line's own warehouse is the one the stock posting books it from.
      if (storePos > 0) l[static_cast<size_t>(storePos - 1)] = Value::number(warehouseNo);
      // CFAJTA ("1", the article master) is set by the stock posting, which marks the line posted.
      lv.push_back(Value::array(std::move(l)));
    }

    docstore::WriteUnit u;
    u.kind = kKind;
    u.headerTable = "szallfej";
    u.lineTable = "szalltet";
    u.numberDate = Value(today);
    u.header = Value::array(hv);
    u.lines = Value::array(std::move(lv));
    u.extra = Value::array({Value::number(warehouseNo)});
    u.undoOnRefusal = true;
    const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
    aGet.asArray()->items[0] = u.number;
    // The notes written before a failure stay: the clerk is told which they are.
    const std::string before = made.empty() ? std::string() : "|Elkészült szállítók: " + madeText();
    if (outcome == docstore::WriteOutcome::Left) {
      conv::say("A szállító írása félbemaradt, a következő indításkor befejeződik !" + before);
      return;
    }
    if (outcome == docstore::WriteOutcome::Refused) {
      conv::say("A raktárkészlet közben megváltozott, a szállító nem készült el !" + before);
      return;
    }
    if (outcome != docstore::WriteOutcome::Written) {
      conv::say("A szállító állomány nem bővíthető !" + before);
      return;
    }
    made.push_back(u.number);
  }
  if (made.size() > 1)
    conv::say("A raktár " + std::to_string(found.size()) + " készletes tétele " + std::to_string(made.size()) +
              " szállítóra került (egy szállítón legfeljebb " + std::to_string(mostLines) + " tétel): " + madeText());
  if (!yes("A szállító nyomtatás indítható ?")) return;
  for (const Value& number : made) {
    if (!DBSELECT(head, Value(false), Value(1)) || !areas.currentArea()->seek(number, false)) continue;
    aGet.asArray()->items[0] = number;
    util::callOrSay("SZ2NYOM", {Value(), Value(true)}, "A szállító nyomtatása");
  }
}

VAB_REGISTER(sales_conversions_stock_delivery) {
  rt::registerEntryPoint("ZTZALLGEN", [](rt::Args) { ZTZALLGEN(); return Value(); }, 0, 0);
  docstore::registerWriteUnitHeaderCheck(kKind, stockUnchanged);
  docstore::registerWriteUnitLineStep(kKind, postLine);
  docstore::registerWriteUnitLineRepair(kKind, repairLine);
  docstore::registerWriteUnitFinish(kKind, finishNote);
}

}  // namespace vab::sales
