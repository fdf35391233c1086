#include "reports/evaluations/supply_report.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;
using lookup::common::block;
using lookup::common::check;

namespace {

using util::arr;
using util::item;
using util::sizeOf;
using util::textOf;
table::WorkArea* current() { return table::workAreas().currentArea(); }
bool deletedHere() {
  table::WorkArea* w = current();
  return w && !w->eof() && w->deleted();
}

std::mutex gStatusMutex;
int gStatus = -1;  // not asked yet

// The supplier code's check: the partner picker in order 2, the name shown.
Value supplierCheck() {
  const bool zafat = db::switchOn("ZAFATLINE");
  return check([zafat] {
    const Value d = varValue("partner");
    if (!TableDesc::isDescriptor(d)) return true;
    Value columns = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
    if (zafat) {
      const Value nameAndAddress = arr({Value("Név és cím"), block([] { return callIfExists("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}"), Value("C")});
      columns = arr({Value(1), nameAndAddress, Value(8), Value(7), Value(5)});
    }
    return util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(true), Value(2), columns, Value(2)}, true);
  }, zafat ? "{||KODELLEDIT(partner,.F.,.T.,.T.,2,{1,{'Név és cím',{||NEVCIMKIFP()},'C'},8,7,5},2)}"
           : "{||KODELLEDIT(partner,.F.,.T.,.T.,2,{1,2,3,4,5,6,7},2)}");
}

Value stornoRow() {
  return arr({Value("Stornó (I/N)"), block([] { return Value(deletedHere() ? "I" : "N"); }, "{||IIF(Deleted(),'I','N')}"), Value("C")});
}

Value netColumn(const char* title, bool inCurrency) {
  return arr({Value(title),
              block([inCurrency] { return Value::number(BSZNETTO(inCurrency), 2); }, inCurrency ? "{||BSZNETTO(.T.)}" : "{||BSZNETTO()}"),
              Value("N")});
}

}  // namespace

double BSZNETTO(bool inCurrency) {
  table::WorkArea* header = current();
  if (!header || header->eof() || !TableDesc::isDescriptor(varValue("bsztet"))) return 0;
  const Value key = header->fieldGet(2);
  const double rate = header->fieldGet(7).numberOr(0);
  const int headerNo = header->number();
  const CurrentAreaBack back;
  Value area;
  if (!DBSELECT(varValue("bsztet"), Value(false), Value(), Value(), &area)) return 0;
  table::WorkArea* lines = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!lines) return 0;
  const int order = lines->order();
  const uint32_t rec = lines->recNo();
  lines->setOrder(1);
  double sum = 0;
  const int decimals = rate == 1 ? 0 : 2;
  if (lines->seek(key, false)) {
    for (; !lines->eof() && rt::valuesEqual(lines->fieldGet(1), key, true); lines->skip(1)) {
      if (lines->deleted()) continue;
      double v = rt::money::times(lines->fieldGet(4).numberOr(0), lines->fieldGet(5).numberOr(0));
      if (!inCurrency) v = rt::money::times(v, rate);
      sum = rt::money::add(sum, rt::roundHalfAway(v, decimals));
    }
  }
  lines->setOrder(order);
  lines->goTo(rec);
  table::workAreas().select(headerNo);
  return rt::roundHalfAway(sum, 2);
}

bool SZALLSTATUSIS() {
  std::lock_guard lock(gStatusMutex);
  if (gStatus < 0) gStatus = VANFILE("SZALSTAT.TXT") ? 1 : 0;
  return gStatus == 1;
}

namespace detail {
void forgetDeliveryStatus() {
  std::lock_guard lock(gStatusMutex);
  gStatus = -1;
}
}  // namespace detail

Value BSZ_KIMF2() {
  VAB_PROC("BSZ_KIMF2");
  const Value desc = varValue("bszfej");
  const Value fields = arr({Value(4), Value(3), Value(1), Value(2), Value(5), stornoRow(), Value(6), Value(10)});
  const Value letters = check([] { return GLELL(Value(" IN")); }, "{||GLELL(\" IN\")}");
  const Value options = arr({arr({Value(true)}), arr({Value(), Value(), Value("@!")}), arr({Value(true)}), arr({Value(true)}),
                             arr({Value(), supplierCheck()}), arr({Value(), letters, Value("!")}),
                             arr({Value(), doclists::currencyCheck(), Value("@!")}), Value()});
  const std::string title = varValue("lHun").logicalOr(true) ? "Kimutatás a beszállítókról" : "Rechungstitelselektion";
  Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  if (varValue("lEv2000").logicalOr(false)) {
    window.asArray()->at(2) = Value(14);
    window.asArray()->at(4) = Value(64);
  }
  const Criteria asked = askCriteria(desc, window, title, fields, options, 12, 35, "A leválogatás");
  return arr({asked.values.isArray() ? asked.values : arr({}), fields, Value(title), Value(asked.heading)});
}

void BSZ_KIMF() {
  VAB_PROC("BSZ_KIMF");
  const Value desc = varValue("bszfej");
  if (!TableDesc::isDescriptor(desc)) return;
  const CurrentAreaBack callerArea;
  // Deleted (storno) records shown for the time of the report, the window's own setting back
  // however it ends.
  const rt::ShowDeletedScope shown(true);
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  Value area;
  if (!DBSELECT(desc, Value(false), Value(1), Value(), &area)) return;
  const int headerNo = static_cast<int>(area.numberOr(0));
  table::WorkArea* header = table::workAreas().area(headerNo);
  if (!header) return;
  header->goTop();
  // The remark's heading is wider in this window for the run; the title is each pass's.
  const DescView view(desc);
  if (rt::Array* heads = view.headings(); heads && heads->size() >= 10 && heads->at(10).isString())
    heads->at(10) = Value(rt::padr(heads->at(10).asString(), 25));
  const Value colour = block([] { return lookup::common::colourPair(deletedHere()); }, "{||IIF(Deleted(),{1,2},{3,4})}");

  for (;;) {
    const Value asked = BSZ_KIMF2();
    if (Value* p = rt::varRef("aSor")) *p = asked;
    const Value values = item(asked, 1);
    if (sizeOf(values) == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    if (Value* p = rt::varRef("aFelt")) *p = values;
    const Value fields = item(asked, 2);
    const std::string heading = textOf(item(asked, 3)) + textOf(item(asked, 4));
    const std::string root = doclists::nameRootNow();
    table::workAreas().select(headerNo);

    std::vector<Value> columns{Value(2), Value(3), arr({varValue("partner"), Value(5), Value(3)}), Value(4), Value(1)};
    std::vector<Value> sums;
    if (db::switchOn("LVOZOVE") && header->fieldCount() > 11) {
      for (int f : {12, 13, 14}) {
        columns.emplace_back(f);
        sums.emplace_back(f);
      }
    } else {
      columns.emplace_back(6);
      columns.emplace_back(7);
      columns.push_back(netColumn("Nettó érték;HUF", false));
      sums.push_back(columns.back());
      columns.push_back(netColumn("Nettó érték;Dev.", true));
      sums.push_back(columns.back());
      columns.emplace_back(10);
    }

    std::vector<Value> sortArgs{varValue("aSor"), Value(static_cast<int>(sizeOf(values))), arr({Value("  "), Value("  "), Value("  ")})};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    if (Value* p = rt::varRef("aSor")) *p = order;
    callIfExists("ABLAKZAR");

    view.setTitle(heading);
    doclists::PassTable pass;
    table::workAreas().select(headerNo);
    pass.q = doclists::runQuery(order, values, root, fields, headerNo);
    table::workAreas().select(headerNo);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
    } else {
      const Value enter = doclists::viewAction("BSZKARB", 2);
      const Value maxRow = callIfExists("RMAXROW");
      const Value window = arr({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
      const std::string help = WMG("K") + "," + LMG(3);
      util::callOrSay("KODBROWSE", {view.value(), window, arr({Value(heading), Value(help)}), arr(columns), arr(sums), Value(), Value(),
                                    arr({colour}), Value(false), Value(), Value(), enter, pass.q.area, Value()},
                      "A lista böngészése");
    }
    table::workAreas().select(headerNo);
  }
}

VAB_REGISTER(evaluations_supply_report) {
  rt::registerEntryPoint("BSZ_KIMF", [](Args) { BSZ_KIMF(); return Value(); }, 0, 0);
  rt::registerFunction("BSZ_KIMF2", [](Args) { return BSZ_KIMF2(); }, 0, 0);
  // Not pure: the lines are read through their own work area, opened when it is not.
  rt::registerFunction("BSZNETTO", [](Args a) { return Value::number(BSZNETTO(a[1].logicalOr(false)), 2); }, 0, 1);
  rt::registerFunction("SZALLSTATUSIS", [](Args) { return Value(SZALLSTATUSIS()); }, 0, 0);
}

}  // namespace vab::evaluations
