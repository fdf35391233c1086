// TISZTIT: the stock rows that hold nothing (opening, increases and decreases each below 0.01
// in quantity and value together) are removed, after the clerk has seen their count. The rows
// are marked in one copy of the table and the table is then packed, each step replacing the file
// in one rename: a stopped run leaves it whole, and the next run finishes it.
#include <cmath>
#include <set>
#include <string>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

using vab::say;

bool holdsNothing(table::WorkArea& a) {
  auto pair = [&](int q, int v) {
    return rt::money::compare(rt::money::add(std::fabs(a.fieldGet(q).numberOr(0)), std::fabs(a.fieldGet(v).numberOr(0))), 0.01) < 0;
  };
  return pair(3, 4) && pair(6, 7) && pair(8, 9);
}

}  // namespace

void TISZTIT() {
  const Value raktar = util::varValue("raktar");
  if (!TableDesc::isDescriptor(raktar)) return;
  RunTables held;
  if (!held.takeTable(raktar)) return;
  std::set<uint32_t> empty;
  if (!DBSELECT(raktar, Value(true), Value(0))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  for (uint32_t r = 1; a && r <= a->lastRec(); ++r) {
    a->goTo(r);
    if (!a->deleted() && holdsNothing(*a)) empty.insert(r);
  }
  const std::string question = std::to_string(empty.size()) +
                               " üres készletsor törlése következik (nyitó, növekedés és csökkenés 0.01 alatt).|Indítható ?";
  if (rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("")) != "I") return;
  util::callIfExists("MOZIZ", {Value("E"), Value("Raktár állomány tisztítása")});
  try {
    if (!empty.empty()) {
      const ConvertFill mark = [&](ConvertRecord& r, std::string&) {
        if (empty.count(r.recNo())) r.setDeleted(true);
        return true;
      };
      if (!rewriteTable(raktar, mark)) {
        util::callIfExists("MOZIZ", {Value("U")});
        return;
      }
    }
    FIZTORLOT(raktar);
  } catch (const rt::RuntimeError& e) {
    util::callIfExists("MOZIZ", {Value("U")});
    say("A készlet tisztítása nem készült el: " + e.info().description);
    return;
  }
  util::callIfExists("MOZIZ", {Value("U")});
  say(std::to_string(empty.size()) + " üres készletsor törölve.");
}

VAB_REGISTER(tools_stock_cleanup) {
  rt::registerEntryPoint("TISZTIT", [](Args) {
    TISZTIT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::tools
