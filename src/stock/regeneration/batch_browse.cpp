#include "stock/regeneration/batch_browse.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF9 = -8;

using rt::call;

// Whether the batch under the cursor is taken by any sale: its used quantity or a link to it.
bool batchInUse() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->eof()) return false;
  if (wa->fieldGet(5).numberOr(0) != 0) return true;
  const Value links = rt::publics::get("kgykszl");
  if (!TableDesc::isDescriptor(links)) return false;
  const Value batch = wa->fieldGet(1);
  Value save;
  bool used = false;
  if (DBSET(links, save, Value(2))) used = table::workAreas().currentArea()->seek(batch, false);
  DBREST(save);
  return used;
}

}  // namespace

void BESZJLIST() {
  VAB_PROC("BESZJLIST");
  const Value beszall = rt::publics::get("beszall");
  // The batches are described only where the installation keeps exact purchase costs.
  if (!TableDesc::isDescriptor(beszall)) {
    call("RMESSAGEBOX", {Value(), Value(), Value("A beszállítás adminisztráció (BESZALL, EGZAKTAR.TXT)|ebben a telepítésben nincs.")});
    return;
  }
  if (!DBSELECT(beszall, Value(false), Value(2))) return;
  // A batch that a sale took from keeps its links and costs right: it is never deleted by hand.
  const Value oldF9 = call("SETKEY_R", {Value(kF9), block([beszall] {
    if (batchInUse()) {
      call("RMESSAGEBOX", {Value(), Value(), Value("A tételből már felhasználás történt, nem törölhető !")});
      return Value();
    }
    return call("RTOROL", {beszall});
  }, "{||RTOROL(beszall)}")});
  std::vector<Value> columns;
  for (int f = 1; f <= 9; ++f) columns.emplace_back(f);
  std::vector<Value> edit;
  for (int f = 1; f <= 9; ++f) edit.emplace_back(false);
  const Value win = Value::array({Value(0), Value(0), call("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)});
  call("KODBROWSE", {beszall, win, Value::array({Value(TableDesc(beszall).title()), Value(call("WMG", {Value("K")}).stringOr("") + ",F9:Töröl")}),
                     Value::array(std::move(columns)), Value::array({Value(4), Value(5)}), Value(), Value(), Value(), Value(false), Value(),
                     Value(), Value(), Value(), Value::array(std::move(edit))});
  call("SETKEY_R", {Value(kF9), oldF9});
}

VAB_REGISTER(stock_batch_browse) { rt::registerEntryPoint("BESZJLIST", [](Args) { BESZJLIST(); return Value(); }, 0, 0); }

}  // namespace vab::stock
