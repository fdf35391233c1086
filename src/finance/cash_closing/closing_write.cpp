// One closing record written under the register's file lock: the desk's last closing read again,
// the period totalled again, the record appended and committed, the lock let go last.
#include <unistd.h>

#include "db/access/access.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/closing_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using namespace detail;

namespace {

// Tries of 50 ms for the register's file lock: a voucher save holds it for its closing check.
constexpr int kLockTries = 200;

}  // namespace

ClosingWrite writeClosing(const ClosingRecord& rec, ClosingTotals* written, uint32_t* record) {
  const Value desc = rt::publics::get("pnaplo");
  if (!TableDesc::isDescriptor(desc)) {
    say("A pénztárnapló nem nyitható meg, a zárás nem könyvelhető !");
    return ClosingWrite::Failed;
  }
  CurrentAreaBack back;
  Value area;
  if (!DBSELECT(desc, Value(false), Value(1), Value(), &area)) return ClosingWrite::Failed;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!w) return ClosingWrite::Failed;
  const bool held = util::waitForLock([&] { return w->flock(); }, {kLockTries * 50, 50, false, Value(w->number()), DBIO_FLOCK});
  if (!held) {
    say("A pénztárnaplót más munkahely zárolja, a zárás most nem könyvelhető !");
    return ClosingWrite::Busy;
  }
  struct Unlock {
    table::WorkArea* w;
    ~Unlock() { w->unlockAll(); }
  } unlock{w};
  // The desk's last closing again: another closing or a deletion since the form changes it.
  const LastClosing now = lastClosingOf(rec.desk);
  if (now.record != rec.seenRecord || !rt::money::same(now.balance, rec.seenBalance)) {
    say("A pénztár zárásai más munkahelyen időközben megváltoztak,|a zárás nem könyvelhető !");
    return ClosingWrite::Changed;
  }
  const double opening = now.record ? now.balance : 0;
  const ClosingTotals t = rec.byNumber ? PZARS(rec.from, rec.to, rec.desk) : PZAR(rec.from, rec.to, rec.desk);
  table::workAreas().select(w->number());
  if (!w->append()) {
    say("A pénztárnaplóba nem írható új zárás !");
    return ClosingWrite::Failed;
  }
  // The bounds in the register's own type: dates, or voucher numbers as its fields hold them.
  w->fieldPut(1, rec.byNumber ? keyFor(*w, rec.from) : rec.from);
  w->fieldPut(2, rec.byNumber ? keyFor(*w, rec.to) : rec.to);
  w->fieldPut(3, Value::number(opening, 2));
  w->fieldPut(4, Value::number(t.receipts, 2));
  w->fieldPut(5, Value::number(t.expenses, 2));
  w->fieldPut(6, Value::number(rt::money::add(opening, t.net), 2));
  if (severalDesks()) {
    w->fieldPut(7, Value::number(rec.desk.numberOr(0), 0));
    w->fieldPut(8, Value(rec.currency));
  }
  w->commit();
  if (written) *written = t;
  if (record) *record = w->recNo();
  return ClosingWrite::Written;
}

}  // namespace vab::finance::closing
