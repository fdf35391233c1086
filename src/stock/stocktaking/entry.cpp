#include "stock/stocktaking/entry.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/lookup.h"
#include "stock/stocktaking/selection.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

// One row of the form: {field, WHEN, VALID, picture, code explanation, -, display only, -, -,
// mask}. Only the serial number is shown without an entry: the form proposes it, the clerk types
// the article and the quantity.
Value spec(int field, Value valid, Value picture, Value expl, Value mask) {
  std::vector<Value> s(10);
  s[0] = Value(field);
  s[2] = std::move(valid);
  s[3] = std::move(picture);
  s[4] = std::move(expl);
  if (field == 1) s[6] = Value(1);
  s[9] = std::move(mask);
  return Value::array(std::move(s));
}

// The VALID of the article field, as the installation wants it.
Value articleCheck(const Value& nRaktar) {
  if (util::logicalIfExists("LMEPOV", {}, false))
    return check([] { return util::logicalIfExists("VCIKKSZAML", {Value(true)}, false); }, "{||VCIKKSZAML(.T.)}");
  if (!rt::isEmpty(var("cVKodGetPic"))) {
    return check([nRaktar] {
      const Value agtor = var("agtor");
      const Value picker = block([agtor, nRaktar] { return callIfExists("CIKKEDIT", {agtor, nRaktar, Value(), Value(true)}); },
                                 "{||CIKKEDIT(agtor,nRaktar,,.T.)}");
      return util::logicalIfExists("AGKODELL", {agtor, picker, Value(), Value(), Value(true)}, false);
    }, "{||AGKODELL(agtor,{||CIKKEDIT(agtor,nRaktar,,.T.)},,,.T.)}");
  }
  return check([] {
    const Value columns = Value::array({Value(1), Value(2), Value(3), Value(4)});
    return util::logicalIfExists("KODELLEDIT", {var("agtor"), Value(false), Value(false), Value(true), callIfExists("AGLSTSOR"), columns},
                                 false);
  }, "{||KODELLEDIT(agtor,.F.,.F.,.T.,AGLSTSOR(),{1,2,3,4})}");
}

Value aGetAt(size_t n) {
  const Value get = var("aGet");
  return get.isArray() && get.asArray()->size() >= n ? get.asArray()->at(n) : Value();
}

}  // namespace

bool LELTFELV(const Value& nMode, const Value& nRaktar) {
  VAB_PROC("LELTFELV");
  const int mode = static_cast<int>(nMode.numberOr(1));
  const Value lines = countLines();
  table::WorkArea* wa = current();
  if (!TableDesc::isDescriptor(lines) || !wa) return false;
  const int area = wa->number();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(wa->fieldCount()))));
  scope.declare("nRaktar", nRaktar);
  const Value quantityOk = check([] {
    const Value q = aGetAt(3);
    return q.isNumeric() && q.asNumber() >= 0;
  }, "{||aGet[3]>=0}");
  const Value fields = Value::array({spec(1, Value(), Value(), Value(), Value()),
                                     spec(2, articleCheck(nRaktar), var("P_ASZAM_"), Value::array({var("agtor"), Value(2)}),
                                          var("cVKodGetPic")),
                                     spec(3, quantityOk, Value(), Value(), Value())});
  bool held = false;
  if (mode == 2) {
    if (!DB_IO(Value(area), DBIO_RLOCK)) return false;
    held = true;
  }
  callIfExists("AGETGEN", {lines, fields, Value(mode)});
  if (mode == 1) {
    Value get = var("aGet");
    if (get.isArray() && get.asArray()->size() >= 1)
      get.asArray()->at(1) = Value::number(static_cast<double>(table::workAreas().area(area)->lastRec()) + 1);
  }
  const Value words = var("KarbAkcio");
  const std::string action = words.isArray() && words.asArray()->size() >= static_cast<size_t>(mode)
                                 ? words.asArray()->at(static_cast<size_t>(mode)).stringOr("")
                                 : "";
  const std::string title = TableDesc(lines).title() + " " + action;
  const Value window = Value::array({Value(2), Value(2), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)});
  const int key = static_cast<int>(
      callIfExists("AGETINP", {lines, window, Value(title), fields, Value(mode), Value(), Value(true)}).numberOr(27));
  table::workAreas().select(area);
  bool result = false;
  if (key == 3) {
    if (mode == 1) held = DB_IO(Value(area), DBIO_APPEND);
    if (held) {
      callIfExists("AGETFELD", {fields, Value(mode)});
      DB_IO(Value(area), DBIO_COMMIT);
      result = true;
    }
  }
  if (!result) callIfExists("AGETMEGJR");
  if (held) DB_IO(Value(area), DBIO_UNLOCK);
  callIfExists("ABLAKZAR");
  const Value browse = callIfExists("GETKBROWS");
  if (browse.isObject()) form::callObj(browse, "RefreshCurrent");
  table::workAreas().select(area);
  return result;
}

void LELTAR() {
  VAB_PROC("LELTAR");
  // Without a chosen count nothing is entered: never into the base table.
  if (!LELTARSET()) return;
  const Value lines = countLines();
  if (TableDesc::isDescriptor(lines) && DBSELECT(lines, Value(false), Value(1))) {
    const Value warehouse(LELTRAKGET(Value(selectedLinesFile())));
    while (LELTFELV(Value(1), warehouse)) {
    }
  }
  LELTARRESET();
}

VAB_REGISTER(stock_count_entry) {
  rt::registerEntryPoint("LELTAR", [](Args) {
    LELTAR();
    return Value();
  }, 0, 0);
  rt::registerFunction("LELTFELV", [](Args a) { return Value(LELTFELV(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::stock::count
