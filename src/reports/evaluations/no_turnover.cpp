// The partners without turnover. The criteria window is laid out on the invoice headers, so that
// the period is the invoice date and county and agent are the customer's; after it the rows are
// turned to the partner table and the period becomes the argument of the turnover test, which
// reads each partner's headers through the customer-code index.
#include "reports/evaluations/no_turnover.h"

#include <cmath>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_common.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::evaluations {

using doclists::item_detail::arr;
using doclists::item_detail::item;
using doclists::item_detail::sizeOf;
using rt::Args;
using rt::Value;
using util::callIfExists;
namespace pub = rt::publics;

namespace {

const char* const kTitle = "Nulla forgalmú cégek kimutatása";

bool inPeriod(const Value& date, const Value& period) {
  const Value from = item(period, 1), to = item(period, 2);
  if (rt::isEmpty(from)) return true;
  if (!date.isDate() || !from.isDate()) return false;
  if (rt::isEmpty(to)) return date.asDate() == from.asDate();
  if (!to.isDate()) return false;
  return !(date.asDate() < from.asDate()) && !(to.asDate() < date.asDate());
}

// The absolute values of the partner's headers in the period, in one header area.
double headerTurnover(int areaNo, const Value& partner, const Value& period, bool pendingOnly) {
  table::WorkArea* wa = table::workAreas().area(areaNo);
  if (!wa) return 0;
  table::workAreas().select(areaNo);
  double sum = 0;
  if (!wa->seek(partner)) return 0;
  for (; !wa->eof() && rt::valuesEqual(wa->fieldGet(5), partner, true); wa->skip(1)) {
    if (wa->deleted() || !inPeriod(wa->fieldGet(2), period)) continue;
    if (pendingOnly && wa->fieldGet(13).numberOr(0) >= 8) continue;
    sum += std::fabs(wa->fieldGet(12).numberOr(0));
  }
  return sum;
}

Value codeCheck(const char* table, bool showName) {
  const std::string t(table);
  return lookup::common::check([t, showName] {
    const Value d = util::varValue(t);
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(true), Value(true), showName ? Value(true) : Value()}, true);
  }, "{||KODELLEDIT(" + t + (showName ? ",.T.,.T.,.T.)}" : ",.T.,.T.)}"));
}

}  // namespace

std::string VOLTFORG(const Value& partner, const Value& period, int invoiceArea, int deliveryArea) {
  const CurrentAreaBack back;
  double turnover = headerTurnover(invoiceArea, partner, period, false);
  turnover += headerTurnover(deliveryArea, partner, period, true);
  // Compared on the fillér: 0.1 made of several amounts is still 0.1.
  return rt::roundHalfAway(turnover, 2) > 0.1 ? "2" : "1";
}

void NULLAFORG() {
  VAB_PROC("NULLAFORG");
  const Value invoices = pub::get("szlafej");
  const Value notes = pub::get("szallfej");
  const Value partner = pub::get("partner");
  if (!TableDesc::isDescriptor(invoices) || !TableDesc::isDescriptor(partner)) return;
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  int deliveryArea = 0;
  if (TableDesc::isDescriptor(notes) && DBSELECT(notes, Value(false), Value(3))) deliveryArea = table::workAreas().current();
  if (!DBSELECT(invoices, Value(false), Value(3))) return;
  const int invoiceArea = table::workAreas().current();

  auto town = [] {
    table::WorkArea* wa = table::workAreas().currentArea();
    const Value v = callIfExists("PSZHELYSEG", {wa ? wa->fieldGet(1) : Value()});
    return v.isString() ? v : Value(std::string(15, ' '));
  };
  Value fields = arr({Value(2), arr({partner, Value(5), Value(5)}), arr({partner, Value(5), Value(14)}),
                      arr({Value("Helység"), lookup::common::block(town, "{||PSZHELYSEG(FieldGet(1))}"), Value("C")})});
  const Value options = arr({doclists::lineSpec(true), doclists::lineSpec(false, codeCheck("megye", true), Value("@!")),
                             doclists::lineSpec(false, codeCheck("uzlkoto", false), Value("@!")), Value()});
  const Value window = arr({Value(2), Value(2), Value(8), Value(54), Value(), Value(true), Value(3), Value(1)});
  std::vector<Value> args{Value(0), invoices, window, Value(kTitle), fields, options, Value(13), Value(25), Value(), Value(), Value("")};
  const Value rows = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", Args(std::span<Value>(args))) : Value();
  if (sizeOf(rows) == 0) {
    callIfExists("ABLAKZAR");
    return;
  }
  rt::assignVar("aFelt", rows);
  const std::string text = args[10].stringOr("");
  const Value order = doclists::askSortOrder(static_cast<int>(sizeOf(rows)));
  rt::assignVar("aSor", order);
  callIfExists("ABLAKZAR");

  const Value period = doclists::item_detail::copyOf(item(rows, 1));
  auto& f = fields.asArray()->items;
  auto& r = rows.asArray()->items;
  f[0] = arr({Value(""), lookup::common::block([period, invoiceArea, deliveryArea] {
                table::WorkArea* wa = table::workAreas().currentArea();
                return Value(VOLTFORG(wa ? wa->fieldGet(1) : Value(), period, invoiceArea, deliveryArea));
              }, "{||VOLTFORG(FieldGet(1),aIdoszak,nSzlaArea,nSzallArea)}"), Value("C")});
  r[0] = arr({Value("1"), Value("1")});
  f[1] = Value(5);
  f[2] = Value(14);

  if (!DBSELECT(partner, Value(false), Value(1))) return;
  const int partnerNo = table::workAreas().current();
  // The "S" mark excludes partners where field 27 is a text; a table whose field 27 holds a
  // number has no such mark (comparing it with a letter would stop the query).
  if (const table::WorkArea* p = table::workAreas().currentArea(); p->fieldCount() >= 27 && p->structure()[26].type == 'C') {
    f.emplace_back(27);
    r.push_back(arr({Value("S"), Value(" "), Value(), Value("!")}));
  }
  doclists::PassTable pass;
  pass.q = doclists::runQuery(order, rows, doclists::nameRootNow(), fields, partnerNo);
  table::workAreas().select(partnerNo);
  if (pass.q.empty()) return;  // no partner: no word either
  const DescView view(partner);
  const std::string heading = std::string(kTitle) + text;
  view.setTitle(heading);
  const Value enter = lookup::common::block([] {
    table::WorkArea* wa = table::workAreas().currentArea();
    return util::callOrSay("PARTKARB", {wa ? wa->fieldGet(1) : Value(), Value(4)}, "A partner megtekintése");
  }, "{||PARTKARB(FieldGet(1),4)}");
  const Value columns = arr({Value(1), Value(2), Value(4), Value(5), Value(6), Value(14), Value(13)});
  const Value browseWindow = arr({Value(3), Value(10), Value(20), Value(75), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("KODBROWSE", {view.value(), browseWindow, arr({Value(heading), Value(WMG("KS"))}), columns, Value(), Value(), Value(),
                                Value(), Value(false), Value(), Value(), enter, pass.q.area, callIfExists("MFILL", {columns})},
                  "A lista böngészése");
}

VAB_REGISTER(evaluations_no_turnover) {
  rt::registerEntryPoint("NULLAFORG", [](Args) { NULLAFORG(); return Value(); }, 0, 0);
  rt::registerFunction("VOLTFORG", [](Args a) {
    return Value(VOLTFORG(a[1], a[2], static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[4].numberOr(0))));
  }, 0, 4);
}

}  // namespace vab::evaluations
