#include "sales/lines/cash_sale/sale_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <sstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "stock/lots/ledger.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"

namespace vab::sales::cash_sale {

using rt::Value;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKind = "SZARUROGZ";

using rt::at;

// ---- the tables ---------------------------------------------------------------------------

// A value as a field of the table takes it, converted to the field's type.
Value asField(const table::FieldDef& f, const Value& v) {
  if (f.type == 'N' && v.isString()) return Value::number(rt::val(v.asString()).value);
  if (f.type == 'C' && v.isNumeric()) return Value(std::string(rt::ltrim(rt::str(v.asNumber(), 20, v.asNumeric().decimals))));
  return v;
}

// The lot allocation of the current line record: the purchase value of the quantity allocated.
// A step taken again after a stopped run first gives back what the line took before, so the
// line's lots are drawn on once; what no lot covers is told.
Value allocateLots(const Value& warehouse) {
  const int lines = table::workAreas().current();
  std::vector<Value> back{warehouse, Value(-1), Value(0)};
  rt::callFunction("KSZALL", rt::Args(std::span<Value>(back)));
  table::workAreas().select(lines);
  std::vector<Value> args{warehouse, Value(1), Value(0), Value(), Value(), Value(0)};
  rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
  table::workAreas().select(lines);
  if (args[5].numberOr(0) > 0) {
    table::WorkArea* t = table::workAreas().currentArea();
    stock::lots::sayUncovered(warehouse, t ? t->fieldGet(3) : Value(), args[5].numberOr(0));
  }
  return args[2];
}

// extra of a sale: {warehouse, exact prices, per line {stock kept, settlement price}}.
// After each line: its lots (exact prices) and its stock posting; the line is current.
void postLine(const docstore::WriteUnit& u, int i) {
  const Value plan = at(at(u.extra, 3), static_cast<size_t>(i));
  if (!at(plan, 1).logicalOr(false)) return;
  auto& areas = table::workAreas();
  const int lines = areas.current();
  table::WorkArea* t = areas.currentArea();
  const Value tet = rt::publics::get(u.lineTable);
  const Value warehouse = at(u.extra, 1);
  const Value line = at(u.lines, static_cast<size_t>(i));
  const double qty = at(line, 4).numberOr(0);
  double settlement = at(plan, 2).numberOr(0);
  if (at(u.extra, 2).logicalOr(false)) {
    const Value value = allocateLots(warehouse);
    areas.select(lines);
    if (!rt::isEmpty(value) && qty != 0) {
      settlement = rt::money::quotient(value.numberOr(0), qty, 2);
      if (DB_IO(tet, DBIO_RLOCK)) {
        t->fieldPut(8, Value::number(settlement, 2));
        DB_IO(tet, DBIO_COMMIT);
        DB_IO(tet, DBIO_UNLOCK);
      }
    }
  }
  stock::StockMove move;
  move.warehouse = warehouse;
  move.article = at(line, 3);
  move.quantity = qty;
  move.price = settlement;
  move.in = false;
  stock::PostingContext ctx;
  ctx.sourceArea = lines;
  stock::KESZALL(move, ctx);
  areas.select(lines);
}

// A line whose posting a stopped save may have left half written: its stock key made again
// from the documents.
void repairLine(const docstore::WriteUnit& u, int i) {
  if (!at(at(at(u.extra, 3), static_cast<size_t>(i)), 1).logicalOr(false)) return;
  util::callIfExists("KESZLKULCSREG", {at(u.extra, 1), at(at(u.lines, static_cast<size_t>(i)), 3)});
}

// After the header: the invoice total from its stored lines, into the header.
bool writeTotal(const docstore::WriteUnit& u) {
  auto& areas = table::workAreas();
  const Value fej = rt::publics::get(u.headerTable);
  if (!DBSELECT(rt::publics::get(u.lineTable), Value(false), Value(1))) return false;
  TotalsCall call;
  call.number = u.number;
  call.force = true;
  call.rewrite = true;
  const double sum = SZLAOSSZ(call);
  Value area;
  if (!DBSELECT(fej, Value(false), Value(1), Value(), &area)) return false;
  table::WorkArea* h = areas.area(static_cast<int>(area.numberOr(0)));
  h->goTo(u.headerRecord);
  if (!DB_IO(fej, DBIO_RLOCK)) return false;
  h->fieldPut(12, Value::number(sum, 2));
  DB_IO(fej, DBIO_COMMIT);
  DB_IO(fej, DBIO_UNLOCK);
  return true;
}

// The total the header holds.
double headerTotal(const docstore::WriteUnit& u) {
  Value area;
  if (!DBSELECT(rt::publics::get(u.headerTable), Value(false), Value(1), Value(), &area)) return 0;
  table::WorkArea* h = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  h->goTo(u.headerRecord);
  return h->fieldGet(12).numberOr(0);
}

}  // namespace

docstore::WriteOutcome storeSale(SaleDocument& doc, double* total) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    table::WorkAreas& areas;
    int area;
    ~Back() { areas.select(area); }
  } restore{areas, back};
  const Value fej = rt::publics::get("szlafej");
  const Value tet = rt::publics::get("szlatet");
  Value headArea, lineArea;
  if (!DBSELECT(tet, Value(false), Value(1), Value(), &lineArea)) return docstore::WriteOutcome::Refused;
  table::WorkArea* t = areas.currentArea();
  const int sztafa = t->fieldPos("SZTAFA");
  const int strakt = t->fieldPos("STRAKTAR");
  std::vector<Value> lines, plans;
  for (const SaleLine& l : doc.lines) {
    std::vector<Value> v(static_cast<size_t>(t->fieldCount()));
    const auto set = [&](int field, const Value& value) {
      if (field >= 1 && field <= t->fieldCount()) v[static_cast<size_t>(field - 1)] = asField(t->fieldDef(field), value);
    };
    set(2, Value(l.item));
    set(3, l.article);
    set(4, l.quantity);
    set(5, l.price);
    if (!rt::isEmpty(l.discount)) set(6, l.discount);
    set(7, Value("1"));
    set(8, Value::number(l.settlement));
    if (sztafa > 0) set(sztafa, l.vatCode);
    // The line names the warehouse its stock left, so a stock rebuild counts it where it went.
    if (strakt > 0 && l.stockKept) set(strakt, doc.warehouse);
    lines.push_back(Value::array(std::move(v)));
    plans.push_back(Value::array({Value(l.stockKept), Value::number(l.settlement)}));
  }
  if (!DBSELECT(fej, Value(false), Value(1), Value(), &headArea)) return docstore::WriteOutcome::Refused;
  table::WorkArea* h = areas.currentArea();
  std::vector<Value> head(static_cast<size_t>(h->fieldCount()));
  for (const auto& [n, v] : doc.header)
    if (n >= 2 && n <= h->fieldCount()) head[static_cast<size_t>(n - 1)] = asField(h->fieldDef(n), v);
  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "szlafej";
  u.lineTable = "szlatet";
  u.number = doc.number.isNil() || rt::isEmpty(doc.number) ? Value() : doc.number;
  for (const auto& [n, v] : doc.header)
    if (n == 2) u.numberDate = v;
  u.header = Value::array(std::move(head));
  u.lines = Value::array(std::move(lines));
  u.extra = Value::array({doc.warehouse, Value(doc.exactPrices), Value::array(std::move(plans))});
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  doc.number = u.number;
  if (outcome == docstore::WriteOutcome::Written && total) *total = headerTotal(u);
  return outcome;
}

int finishBrokenSales() { return docstore::writeUnitsFinish(kKind); }

VAB_REGISTER(sales_cash_sale_save) {
  docstore::registerWriteUnitLineStep(kKind, postLine);
  docstore::registerWriteUnitLineRepair(kKind, repairLine);
  docstore::registerWriteUnitFinish(kKind, writeTotal);
}

}  // namespace vab::sales::cash_sale
