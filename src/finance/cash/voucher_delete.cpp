#include "finance/cash/voucher_save.h"

#include <cmath>
#include <memory>
#include <optional>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/cash/desks.h"
#include "finance/cash/item_visit.h"
#include "finance/cash/links.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash_closing/currency_stock.h"
#include "finance/tables/money.h"
#include "finance/tables/record_keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

#include "finance/cash/voucher_parts.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

using namespace voucher_parts;

namespace {

// Makes the writes of a deletion, each so that making it again changes nothing: the items
// deleted, the header record deleted with its posting mark, the invoices' links removed and
// their settled state made again, the currency stock of the later vouchers made again. extra:
// {header record, item ops, link direction, invoices, their amounts, LKIGI receipt, currency,
// stock field, posting-mark field}. The item records it locks are named in `locked`.
bool deleteWrites(const docstore::ChangeUnit& u, std::vector<uint32_t>& locked) {
  CurrentAreaBack back;
  const Value head = pub("ptarfej");
  table::WorkArea* h = currentOrOpened(head, 1);
  const uint32_t rec = static_cast<uint32_t>(at(u.extra, 1).numberOr(0));
  if (!h || rec == 0 || rec > h->lastRec()) return false;
  if (!applyItemOps(at(u.extra, 2), locked)) {
    say("A pénztárbizonylat tételei nem törölhetők !");
    return false;
  }
  h = currentOrOpened(head, 1);
  if (!h) return false;
  table::workAreas().select(h->number());
  {
    rt::ShowDeletedScope show(true);
    h->goTo(rec);
    if (!h->deleted()) {
      const bool held = h->isLocked(rec);
      if (!held && !h->dbrlock(rec)) return false;
      h->deleteRecord();
      const int felad = static_cast<int>(at(u.extra, 9).numberOr(0));
      if (felad > 0 && !blank(h->fieldGet(felad))) h->fieldPut(felad, Value("T"));
      const bool written = DB_IO(Value(h->number()), DBIO_COMMIT);
      if (!held) h->dbrunlock(rec);
      if (!written) {
        say("A pénztárbizonylat törlése nem írható !");
        return false;
      }
    }
  }
  const Value inv = at(u.extra, 4);
  const std::string dir = at(u.extra, 3).stringOr("+");
  if (inv.isArray() && !inv.asArray()->items.empty()) {
    if (at(u.extra, 6).logicalOr(false)) callIfExists("ITKeszSet", {inv, at(u.extra, 5), Value(true)});
    if (!callIfExists("KAPOCS", {Value(dir), Value(), u.number, Value(), Value(3), Value("P")}).logicalOr(false)) {
      say("A bizonylat számlakapcsolatai nem törölhetők teljesen !");
      return false;
    }
    callIfExists("SZKESZALL", {inv, Value(dir)});
  }
  if (const Value cur = at(u.extra, 7); cur.isString() && at(u.extra, 8).numberOr(0) > 0)
    callIfExists("PTDEVKUJRA", {cur, at(u.extra, 8), Value(true)});
  return true;
}

bool repairDelete(const docstore::ChangeUnit& u) {
  std::vector<uint32_t> locked;
  const bool ok = deleteWrites(u, locked);
  releaseItemLocks(locked);
  return ok;
}

}  // namespace

bool deleteVoucher(VoucherWindow& w) {
  // The deletion question answers with a logical.
  const Value sure = callIfExists("MMG", {Value(1)});
  if (!(sure.logicalOr(false) || yes(sure))) return false;
  const Value head = pub("ptarfej");
  table::WorkArea* h = currentOrOpened(head, 1);
  if (!h || !w.locked) return false;
  const Value number = at(w.aGet, kNumber);
  // The links are removed with the voucher: without the settlement routines nothing is deleted.
  if (!linkRoutinesPresent()) return false;
  if (!holdClosingRegister()) {
    say("A pénztárzárási napló más munkahelyen zárolt, a bizonylat most nem törölhető !");
    return false;
  }
  struct Release {
    ~Release() { releaseClosingRegister(); }
  } release;
  {
    Value closing;
    if (closedFor(w.nPenztar, Value::array({number, Value(), at(w.aGet, kDate)}), &closing)) {
      say(closedPeriodText(closing));
      return false;
    }
  }
  // Every item locked before anything goes (a refusal changes nothing and is said).
  std::vector<uint32_t> locked;
  struct ItemLocks {
    std::vector<uint32_t>& locked;
    ~ItemLocks() { releaseItemLocks(locked); }
  } itemLocks{locked};
  std::vector<Value> ops;
  {
    ItemTableVisit visit("ptartet", 1);
    table::WorkArea* t = visit.w();
    if (!t) {
      say("A pénztárbizonylat tételei nem törölhetők: a tételtábla nem nyitható meg !");
      return false;
    }
    std::vector<uint32_t> recs;
    if (t->seek(number, false))
      for (; !t->eof() && docstore::sameDocumentNumber(t->fieldGet(1), number); t->skip(1)) recs.push_back(t->recNo());
    for (const uint32_t r : recs) {
      bool got = t->isLocked(r);
      for (int i = 0; i < 11 && !got; ++i) {
        got = t->dbrlock(r);
        if (!got) rt::taskSleep(100);
      }
      if (!got) {
        say("A pénztárbizonylat tételeit más munkahely használja,|a tételek nem törölhetők !");
        return false;
      }
      locked.push_back(r);
      ops.push_back(Value::array({Value(static_cast<long long>(r)), Value(), Value(true)}));
    }
  }
  std::string dir = w.cIrany;
  std::vector<Value> list = SZAMVISZLIST(number, dir, 1, "P");
  if (list.empty()) {
    const std::string other = dir == "-" ? "+" : "-";
    list = SZAMVISZLIST(number, other, 1, "P");
    if (!list.empty()) dir = other;
  }
  const bool lkigi = !list.empty() && w.cBeKi == "B" && util::logicalIfExists("LKIGI", {}, false);
  // Its journal before the first write: a station stopped part way is finished by the next
  // start of the window on any station, the voucher gone with its items and links.
  docstore::ChangeUnit cu;
  cu.kind = kCashDeleteKind;
  cu.headerTable = "ptarfej";
  cu.lineTable = "ptartet";
  cu.number = number;
  cu.before = Value::array();
  cu.extra = Value::array({Value(static_cast<long long>(w.lockedRecord)), Value::array(std::move(ops)), Value(dir), Value::array(list),
                           lkigi ? Value::array(SZAMVISZLIST(number, dir, 2, "P")) : Value(), Value(lkigi),
                           !w.lFt && w.nDKeszlPos > 0 ? Value(w.cDev) : Value(), Value(w.nDKeszlPos), Value(w.nFeladPos)});
  if (!docstore::changeUnitBegin(cu)) {
    say("A törlés naplója nem írható, a bizonylat nem került törlésre !");
    return false;
  }
  if (!docstore::changeUnitWrite(cu, [&] { return deleteWrites(cu, locked); })) {
    say("A pénztárbizonylat törlése félbemaradt, a következő indításkor befejeződik !");
    return false;
  }
  table::workAreas().select(h->number());
  return true;
}

VAB_REGISTER(finance_cash_delete) {
  docstore::registerChangeUnitRepair(kCashDeleteKind, repairDelete);
}

}  // namespace vab::finance::cash
