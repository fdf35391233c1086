#include "app/menu/proclog.h"

#include <atomic>

#include "app/start/program.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;

// 0 not asked yet, 1 no log table, 2 logging.
std::atomic<int> gState{0};

Value descriptor() {
  return makeDescriptor(TableHead{"FELDNAPL", "Feldolgozás napló", false, Value("DBFNTX")},
                        Value::array({Value("Felhaszn"), Value("Dátum"), Value("Kezd.Idő"), Value("Bef.idő"),
                                      Value("Feldolgozás")}),
                        Value::array({Value("Felhaszn"), Value("Dátum"), Value("Kezd.Idő"), Value("Bef.idő"),
                                      Value("Feldolgozás")}));
}

std::string timeNow() { return rt::clock::timeString().substr(0, 8); }

}  // namespace

std::string ZT_U_NEV() {
  Value name;
  if (rt::findVar("cRogzNev", name) && name.isString() && !rt::isEmpty(name)) return name.asString();
  return NNETWHOAMI();
}

Value FLDNAPLOZ(const Value& entry, const Value& note) {
  if (gState.load() == 0) {
    rt::publics::set("FeldNapl", descriptor());
    gState = VANDBFILE("FELDNAPL") ? 2 : 1;
  }
  if (gState.load() != 2 || rt::isEmpty(entry)) return entry;
  if (!entry.isString() && !entry.isNumeric()) return entry;
  const Value log = rt::publics::get("FeldNapl");
  table::WorkAreas& areas = table::workAreas();
  const int previous = areas.current();
  Value result = entry;
  Value area;
  if (DBSELECT(log, Value(false), Value(1), Value(), &area)) {
    table::WorkArea* w = areas.currentArea();
    if (entry.isString()) {
      if (DB_IO(log, DBIO_APPEND) && (w = areas.currentArea())) {
        w->fieldPut(1, Value(std::string(rt::rtrim(ZT_U_NEV())) + "/" + PROGNEV()));
        w->fieldPut(2, Value(rt::clock::today()));
        w->fieldPut(3, Value(timeNow()));
        w->fieldPut(5, entry);
        result = Value(static_cast<double>(w->recNo()), 0);
        DB_IO(log, DBIO_COMMIT);
        DB_IO(log, DBIO_UNLOCK);
      }
      DB_IO(log, DBIO_CLOSE);
    } else if (w && w->alias().rfind("FELDNAPL", 0) == 0) {
      const double rec = entry.asNumber();
      const bool isRecord = rec >= 1 && rec <= w->lastRec();
      if (isRecord) w->goTo(static_cast<uint32_t>(rec));
      if (!isRecord) {
        DB_IO(log, DBIO_CLOSE);
      } else if (rt::isEmpty(note)) {
        if (DB_IO(log, DBIO_RLOCK)) {
          w->fieldPut(4, Value(timeNow()));
          DB_IO(log, DBIO_COMMIT);
        }
        DB_IO(log, DBIO_UNLOCK);
        DB_IO(log, DBIO_CLOSE);
      } else if (note.isString() && w->fieldCount() > 5) {
        const std::string notes(rt::rtrim(w->fieldGet(6).stringOr("")));
        if (notes.find(note.asString()) == std::string::npos) {
          if (DB_IO(log, DBIO_RLOCK)) {
            w->fieldPut(6, Value(notes.empty() ? note.asString() : notes + ";" + note.asString()));
            DB_IO(log, DBIO_COMMIT);
          }
          DB_IO(log, DBIO_UNLOCK);
          DB_IO(log, DBIO_CLOSE);
        }
      }
    }
  }
  areas.select(previous);
  return result;
}

namespace proclog_detail {
void reset() { gState = 0; }
}  // namespace proclog_detail

VAB_REGISTER(menu_proclog) {
  rt::registerFunction("FLDNAPLOZ", [](rt::Args a) { return FLDNAPLOZ(a[1], a[2]); }, 0, 2);
  rt::registerFunction("ZT_U_NEV", [](rt::Args) { return Value(ZT_U_NEV()); }, 0, 0);
}

}  // namespace vab
