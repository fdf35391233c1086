#include "stock/movement_prints/stock_places.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

// The article number of the stock record in hand, compared as the index compares keys.
int compareArticle(const Value& xCikk) {
  table::WorkArea* wa = current();
  if (!wa) return 0;
  const std::string here(rt::rtrim(wa->fieldGet(2).stringOr("")));
  const std::string asked(rt::rtrim(xCikk.stringOr("")));
  return here < asked ? -1 : here > asked ? 1 : 0;
}

}  // namespace

void RAKLISTM(const Value& xCikk) {
  VAB_PROC("RAKLISTM");
  const Value raktar = var("raktar");
  Value save;
  if (!TableDesc::isDescriptor(raktar) || !DBSET(raktar, save, Value(2))) return;
  table::WorkArea* wa = current();
  const Value key = xCikk.isString() && wa ? Value(rt::padr(xCikk.asString(), static_cast<size_t>(wa->fieldDef(2).len))) : xCikk;
  if (!wa || !wa->seek(key, false)) {
    say("Nincs készlete");
    DBREST(save);
    return;
  }
  const Value before = keyOf(F4);
  setKey(F4, block([] { return util::callOrSay("FORGLISTA", {fieldOfRow(1), fieldOfRow(2)}, "A forgalmi listák"); },
                   "{||FORGLISTA(FIELD(1),FIELD(2))}"));
  const Value columns = Value::array({Value(1), Value::array({var("tphely"), Value(1), Value(2)})});
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",F4:Forgalom a raktárban";
  const Value win = Value::array({Value(3), Value(10), Value(12), Value(54), Value(), Value(true), Value(3), Value(1)});
  const Value top = block([xCikk] {
    table::WorkArea* a = current();
    return Value(!a || a->bof() || compareArticle(xCikk) < 0);
  }, "{||BOF().OR.FIELD(2)<xCikk}");
  const Value bottom = block([xCikk] {
    table::WorkArea* a = current();
    return Value(!a || a->eof() || compareArticle(xCikk) > 0);
  }, "{||EOF().OR.FIELD(2)>xCikk}");
  const Value change = block([] { return Value(true); }, "{||.T.}");
  callIfExists("KODBROWSE", {raktar, win, Value::array({Value(TableDesc(raktar).title()), Value(help)}), columns, Value(), Value(),
                             Value(), Value(), Value(false), top, bottom, change, Value(),
                             Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)))});
  setKey(F4, before);
  DBREST(save);
}

VAB_REGISTER(stock_movement_prints_places) {
  rt::registerEntryPoint("RAKLISTM", [](rt::Args a) { RAKLISTM(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::stock
