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

// The change trace rows of the voucher (alias, record, number) of any kind.
int traceRows(const std::string& alias, uint32_t record, const Value& numberValue) {
  if (!rt::publics::exists("tranzf")) return 0;
  TableVisit visit("tranzf", 3);
  table::WorkArea* t = visit.w();
  if (!t) return 0;
  const int file = t->fieldPos("TRFILE"), rec = t->fieldPos("TRREKORD"), key = t->fieldPos("TRKULCS");
  if (file <= 0 || rec <= 0 || key <= 0) return 0;
  const std::string number(rt::ltrim(DATATOSTR(numberValue)));
  const std::string want = rt::padr(alias, static_cast<size_t>(t->fieldDef(file).len)) +
                           rt::padr(number, static_cast<size_t>(t->fieldDef(key).len));
  int n = 0;
  if (!t->seek(Value(want), false)) return 0;
  for (; !t->eof(); t->skip(1)) {
    if (t->fieldGet(file).stringOr("") + t->fieldGet(key).stringOr("") != want) break;
    if (!t->deleted() && t->fieldGet(rec).numberOr(0) == record) ++n;
  }
  return n;
}

// Makes the writes of a modification, each so that making it again changes nothing: the header's
// values, the items' ops, the currency stock made again from the vouchers, and the change trace
// unless a trace row beyond those counted at its start is there. extra: {header record, header
// values, item ops, {currency, stock field} or NIL, trace entry or NIL, trace rows before, user}.
// The records it locks beyond those the caller holds are named in `locked`.
bool applyChange(const docstore::ChangeUnit& u, std::vector<uint32_t>& locked) {
  CurrentAreaBack back;
  const Value head = pub("ptarfej");
  table::WorkArea* h = currentOrOpened(head, 1);
  const uint32_t rec = static_cast<uint32_t>(at(u.extra, 1).numberOr(0));
  const Value values = at(u.extra, 2);
  if (!h || rec == 0 || !values.isArray() || rec > h->lastRec()) return false;
  const bool held = h->isLocked(rec);
  if (!held && !h->dbrlock(rec)) return false;
  struct HeaderLock {
    table::WorkArea* h;
    uint32_t rec;
    bool own;
    ~HeaderLock() {
      if (own) h->dbrunlock(rec);
    }
  } headerLock{h, rec, !held};
  table::workAreas().select(h->number());
  h->goTo(rec);
  const auto& v = values.asArray()->items;
  for (int i = 1; i <= h->fieldCount() && static_cast<size_t>(i) <= v.size(); ++i) h->fieldPut(i, v[static_cast<size_t>(i - 1)]);
  if (!DB_IO(Value(h->number()), DBIO_COMMIT)) {
    say("A pénztárbizonylat fejadatai nem írhatók !");
    return false;
  }
  if (!applyItemOps(at(u.extra, 3), locked)) {
    say("A pénztárbizonylat tételei nem írhatók !");
    return false;
  }
  if (const Value stock = at(u.extra, 4); stock.isArray()) {
    callIfExists("PTDEVKUJRA", {at(stock, 1), at(stock, 2)});
    table::workAreas().select(h->number());
    h->goTo(rec);
  }
  const Value trace = at(u.extra, 5);
  if (trace.isArray() && traceRows(at(trace, 1).stringOr(""), rec, u.number) <= at(u.extra, 6).numberOr(0)) {
    // The modifying station's user, also when another station finishes the change.
    const Value own = rt::publics::get("nRogz");
    const bool other = !rt::valuesEqual(own, at(u.extra, 7), true);
    if (other) rt::publics::set("nRogz", at(u.extra, 7));
    table::workAreas().select(h->number());
    h->goTo(rec);
    GTRACE(trace, Value(2));
    if (other) rt::publics::set("nRogz", own);
  }
  return true;
}

bool repairChange(const docstore::ChangeUnit& u) {
  std::vector<uint32_t> locked;
  const bool ok = applyChange(u, locked);
  releaseItemLocks(locked);
  return ok;
}

}  // namespace

namespace voucher_parts {

// The finishing step: the new voucher's change trace, then one link per handed-over invoice (an invoice already linked to this voucher
// by an earlier run is not linked again), then the invoices' settled state.
// The new voucher's trace row ("F", its alias, record and number) is there already.
bool traceWritten(const std::string& alias, uint32_t record, const std::string& number) {
  if (!rt::publics::exists("tranzf")) return false;
  TableVisit visit("tranzf", 3);
  table::WorkArea* t = visit.w();
  if (!t) return false;
  const int file = t->fieldPos("TRFILE"), rec = t->fieldPos("TRREKORD"), key = t->fieldPos("TRKULCS"),
            kind = t->fieldPos("TRJELL");
  if (file <= 0 || rec <= 0 || key <= 0 || kind <= 0) return false;
  const std::string want = rt::padr(alias, static_cast<size_t>(t->fieldDef(file).len)) +
                           rt::padr(number, static_cast<size_t>(t->fieldDef(key).len));
  if (!t->seek(Value(want), false)) return false;
  for (; !t->eof(); t->skip(1)) {
    const std::string here = t->fieldGet(file).stringOr("") + t->fieldGet(key).stringOr("");
    if (here != want) break;
    if (!t->deleted() && t->fieldGet(rec).numberOr(0) == record && t->fieldGet(kind).stringOr("") == "F") return true;
  }
  return false;
}

bool saveChanged(VoucherWindow& w) {
  const Value head = pub("ptarfej");
  table::WorkArea* h = currentOrOpened(head, 1);
  if (!h || !w.locked) return false;
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  const ItemLayout l = windowLayout();
  const double total = callIfExists("PTETOSSZ").numberOr(0);
  putAt(w.aGet, kAmount, Value::number(total, 2));
  const bool amountChanged = !rt::money::same(h->fieldGet(kAmount).numberOr(0), total);
  const bool partnerChanged = h->fieldGet(kPartner).numberOr(0) != at(w.aGet, kPartner).numberOr(0);
  if (amountChanged || partnerChanged) {
    if (!rt::functionExists("KAPOCS")) {
      util::callOrSay("KAPOCS", {}, "A számlakapcsolat vizsgálata (KAPOCS)");
      return false;
    }
    const bool free = callIfExists("KAPOCS", {Value(w.cIrany), Value(), at(w.aGet, kNumber), Value(), Value(2), Value("P")}).logicalOr(false);
    table::workAreas().select(h->number());
    h->goTo(static_cast<uint32_t>(w.lockedRecord));
    if (!free) return false;
  }
  // The closing check again: the voucher's new date may fall into a closed period.
  if (!holdClosingRegister()) {
    say("A pénztárzárási napló más munkahelyen zárolt, a bizonylat most nem menthető !");
    return false;
  }
  struct Release {
    ~Release() { releaseClosingRegister(); }
  } release;
  table::workAreas().select(h->number());
  Value closing;
  if (closedFor(w.nPenztar, Value::array({at(w.aGet, 1), Value(), at(w.aGet, 3)}), &closing)) {
    say(closedPeriodText(closing));
    return false;
  }
  // Every item of the voucher held, and every new item's record appended, before the header is
  // written: one used elsewhere leaves the voucher as it was. The item writer keeps them to its
  // last write; the table is kept open (and its locks held) until then.
  auto items = std::make_unique<TableVisit>("ptartet", 1);
  if (!items->w()) {
    say("A pénztárbizonylat tételei nem írhatók: a tételtábla nem nyitható meg !");
    return false;
  }
  ItemRecords taken;
  if (!takeItemRecords(w.aGet, l, taken)) return false;
  table::workAreas().select(h->number());
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  std::vector<Value> v(static_cast<size_t>(h->fieldCount()));
  for (int i = 1; i <= h->fieldCount(); ++i) v[static_cast<size_t>(i - 1)] = h->fieldGet(i);
  for (int i = 1; i <= 12 && i <= h->fieldCount(); ++i)
    if (const Value e = at(w.aGet, i); !e.isNil()) v[static_cast<size_t>(i - 1)] = e;
  if (h->fieldCount() >= 13 && h->fieldDef(13).type == 'D' && blank(v[12])) v[12] = Value(rt::clock::today());
  if (h->fieldCount() >= 15 && !blank(w.nPenztar)) v[14] = w.nPenztar;
  if (h->fieldCount() >= 17 && !w.cDev.empty()) v[16] = Value(w.cDev);
  if (h->fieldCount() >= 18 && w.cDev != "HUF" && !blank(at(w.aGet, 18))) v[17] = at(w.aGet, 18);
  std::optional<closing::CurrencyWalkHold> stockHold;
  if (!holdStock(w, stockHold, h->number())) {
    dropItemRecords(taken);
    return false;
  }
  table::workAreas().select(h->number());
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  stockAfter(w, v);
  optionalFields(w, v);
  table::workAreas().select(h->number());
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  // What the modification writes, as one change: the header, the items, the currency stock made
  // again, and the change trace, in its journal before the first write.
  const bool restock = w.cDev != "HUF" && !w.cDev.empty() && w.nDKeszlPos > 0 &&
                       (at(w.aGet, kRate).numberOr(0) != w.savedRate.numberOr(0) || !rt::money::same(w.savedTotal.numberOr(0), total));
  Value trace;
  if (TRACEKELL()) trace = PTRACEKEPZ(w.aGet, originalValues(), w.nJel, w.lockedRecord, h->alias());
  if (w.nFeladPos > 0 && static_cast<size_t>(w.nFeladPos) <= v.size() && !blank(v[static_cast<size_t>(w.nFeladPos - 1)]) &&
      util::logicalIfExists("FBizValt", {at(w.aGet, kNumber), head}, false))
    v[static_cast<size_t>(w.nFeladPos - 1)] = Value("M");
  table::workAreas().select(h->number());
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  docstore::ChangeUnit change;
  change.kind = kCashChangeKind;
  change.headerTable = "ptarfej";
  change.lineTable = "ptartet";
  change.number = at(w.aGet, kNumber);
  change.before = Value::array();
  change.extra = Value::array({Value(w.lockedRecord), Value::array(std::move(v)), itemChangeOps(w.aGet, l, taken),
                               restock ? Value::array({Value(w.cDev), Value(w.nDKeszlPos)}) : Value(), trace,
                               Value(trace.isArray() ? traceRows(h->alias(), static_cast<uint32_t>(w.lockedRecord),
                                                                 at(w.aGet, kNumber))
                                                     : 0),
                               rt::publics::get("nRogz")});
  if (!docstore::changeUnitBegin(change)) {
    dropItemRecords(taken);
    say("A módosítás naplója nem írható, a pénztárbizonylat nem került mentésre !");
    return false;
  }
  std::vector<uint32_t> locked;
  const bool ok = docstore::changeUnitWrite(change, [&] { return applyChange(change, locked); });
  releaseItemLocks(locked);
  releaseItemRecords(taken);
  table::workAreas().select(h->number());
  h->goTo(static_cast<uint32_t>(w.lockedRecord));
  if (!ok) say("A pénztárbizonylat módosítása félbemaradt, a következő indításkor befejeződik !");
  return ok;
}

}  // namespace voucher_parts

Value PTRACEKEPZ(const Value& aGet, const Value& original, int nJel, int headerRecord, const std::string& alias) {
  std::string number = DATATOSTR(at(aGet, 1));
  number = std::string(rt::ltrim(number));
  std::vector<Value> entry{Value(alias), Value(headerRecord), Value(number)};
  if (nJel != 2) return Value::array(std::move(entry));
  for (int p = 1; p <= 18; ++p)
    if (!rt::valuesEqual(at(aGet, p), at(original, p), true)) entry.push_back(Value::array({Value(p), at(original, p), at(aGet, p)}));
  // Each item row element under its own PTARTET field: the five standard columns, then the job
  // number (field 8) and the customs tariff and weight (the table's last two fields).
  const ItemLayout l = windowLayout();
  static const int kStandard[] = {3, 4, 7, 5, 6};
  for (int r = 1; r <= l.rows; ++r) {
    for (int off = 0; off < l.rovatDb; ++off) {
      int field = 0;
      if (off < 5) field = kStandard[off];
      else if (l.pfAdo && off == l.tariffOffset()) field = l.tariffField();
      else if (l.pfAdo && off == l.weightOffset()) field = l.weightField();
      else if (off == 5) field = 8;
      if (field == 0) continue;
      const int p = l.rowStart(r) + off;
      if (!rt::valuesEqual(at(aGet, p), at(original, p), true))
        entry.push_back(Value::array({Value(field), at(original, p), at(aGet, p), Value("PTARTET")}));
    }
  }
  if (entry.size() == 3) return {};
  return Value::array(std::move(entry));
}

VAB_REGISTER(finance_cash_change) {
  docstore::registerChangeUnitRepair(kCashChangeKind, repairChange);
  rt::registerFunction("PTRACEKEPZ", [](rt::Args a) {
    const Value aGet = util::varValue("aGet");
    table::WorkArea* cur = table::workAreas().currentArea();
    Value original;
    if (a[1].isArray()) original = a[1];
    return PTRACEKEPZ(aGet, original, static_cast<int>(a[2].numberOr(1)), cur ? static_cast<int>(cur->recNo()) : 0,
                      cur ? cur->alias() : std::string());
  }, 0, 2);
}

}  // namespace vab::finance::cash
