#include "sales/helpers/journal.h"

#include <memory>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

Value journal() { return util::varValue("naplo"); }

}  // namespace

rt::Date NAPLUTDAT() {
  Value save;
  DeletedHidden hidden;
  rt::Date last;
  if (TableDesc::isDescriptor(journal()) && DBSET(journal(), save, Value(1))) {
    if (table::WorkArea* a = table::workAreas().currentArea()) {
      a->goBottom();
      if (!a->eof() && a->fieldCount() >= 2) {
        const Value d = a->fieldGet(2);
        if (d.isDate()) last = d.asDate();
      }
    }
    DBREST(save);
  }
  return last;
}

void NAPLZAR() {
  VAB_PROC("NAPLZAR");
  auto day = std::make_shared<Value>(Value(rt::clock::today()));
  DeletedHidden hidden;
  if (!TableDesc::isDescriptor(journal()) || !DBSELECT(journal(), Value(false), Value(1))) return;
  const rt::Date lastClosed = NAPLUTDAT();
  const rt::Date lower = lastClosed.empty() ? rt::Date() : lastClosed + 1;
  const Value spec = Value::array({Value(2), Value(2), Value(9), Value(44), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value("Zárás"), callIfExists("WMG", {Value("KJ")})})});
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  // After the last closing, and never in the future: a later day would close the books on days
  // not yet lived.
  const Value valid(rt::CodeBlock::fromFunction(
      [day, lower](rt::Args) {
        if (!day->isDate() || day->asDate().empty()) return Value(false);
        const rt::Date d = day->asDate();
        return Value((lower.empty() || d >= lower) && d <= rt::clock::today());
      },
      "{|| dIg >= dTol .AND. dIg <= Date()}"));
  const Value bind(rt::CodeBlock::fromFunction([day](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *day = b[1];
    return *day;
  }));
  const std::string head = "Dátumhatárok " + (lower.empty() ? std::string() : rt::dtoc(lower));
  while (rt::functionExists("READMODALR")) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(head)});
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(25), Value("  - ")});
    getList.asArray()->items.push_back(
        callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(29), Value(), valid, bind, Value("dIg")}));
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27) break;
    if (key != 3 || !rt::evalBlock(valid).logicalOr(false)) continue;
    const std::string answer =
        rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A zárás könyvelhető ?"), Value(), Value("IN")}).stringOr(""));
    if (answer.empty() || std::string("IYJ").find(answer[0]) == std::string::npos) continue;
    if (DB_IO(journal(), DBIO_APPEND)) {
      if (table::WorkArea* a = table::workAreas().area(table::workAreas().areaOf(TableDesc(journal()).alias())))
        a->fieldPut(2, *day);
      DB_IO(journal(), DBIO_UNLOCK);
    }
    break;
  }
  callIfExists("ABLAKZAR");
}

void NAPLO_LST() {
  Value save;
  DeletedHidden hidden;
  const Value desc = journal();
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(1))) return;
  if (table::WorkArea* a = table::workAreas().currentArea()) a->goTop();
  const Value colour(rt::CodeBlock::fromFunction([](rt::Args) {
    const table::WorkArea* a = table::workAreas().currentArea();
    const bool gone = a && a->deleted();
    return Value::array({Value(gone ? 1 : 3), Value(gone ? 2 : 4)});
  }, "{||IIF(Deleted(),{1,2},{3,4})}"));
  const Value window = Value::array({Value(4), Value(20), Value(20), Value(57), Value(), Value(true), Value(1), Value(1)});
  callIfExists("KODBROWSE", {desc, window,
                             Value::array({Value(TableDesc(desc).title()), callIfExists("WMG", {Value("K")})}),
                             Value::array({Value(1), Value(2)}), Value(), Value(), Value(), Value::array({colour, colour}), Value(),
                             Value(), Value(), Value(), Value(), Value::array({Value(false), Value(false)})});
  DBREST(save);
}

VAB_REGISTER(sales_journal) {
  using rt::Args;
  rt::registerFunction("NAPLUTDAT", [](Args) { return Value(NAPLUTDAT()); }, 0, 0);
  rt::registerEntryPoint("NAPLZAR", [](Args) { NAPLZAR(); return Value(); }, 0, 0);
  rt::registerEntryPoint("NAPLO_LST", [](Args) { NAPLO_LST(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
