#include "util/deleted_records.h"

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

void FIZTORLO(const Value& tableDesc) {
  auto& areas = table::workAreas();
  const int previous = areas.current();
  DB_IO(tableDesc, DBIO_CLOSE);
  Value area;
  if (DBSELECT(tableDesc, Value(true), Value(1), Value(), &area)) {
    const Value spec = Value::array({Value(10), Value(9), Value(15), Value(68), Value(), Value(true), Value(3), Value(1)});
    const bool window = rt::functionExists("ABLAKNYIT");
    if (window) {
      rt::callFunction("ABLAKNYIT", {spec, Value(), Value(), Value(true), Value(21)});
      util::callIfExists("ABLAKCENTER", {Value(1), Value("Az állományban kijelölt rekordok fizikai törlése folyik.")});
      util::callIfExists("ABLAKCENTER", {Value(2), Value("Kis türelmet...")});
    }
    if (table::WorkArea* wa = areas.area(static_cast<int>(area.numberOr(0)))) {
      // Written beside the table and renamed into its place: a crash leaves one whole table.
      // The records keep their order of entry.
      wa->setOrder(0);
      PACKKEPT(tableDesc, *wa);
    }
    DB_IO(tableDesc, DBIO_CLOSE);
    if (window) util::callIfExists("ABLAKZAR");
  }
  areas.select(previous);
}

bool VANHELY() { return true; }

VAB_REGISTER(deleted_records) {
  rt::registerFunction("FIZTORLO", [](rt::Args a) { FIZTORLO(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VANHELY", [](rt::Args) { return Value(VANHELY()); }, 0, 0);
}

}  // namespace vab
