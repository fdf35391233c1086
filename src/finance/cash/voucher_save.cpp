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

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

using detail::at;
void putAt(const Value& a, int n, const Value& v) {
  if (a.isArray() && n >= 1 && static_cast<size_t>(n) <= a.asArray()->size()) a.asArray()->items[static_cast<size_t>(n - 1)] = v;
}
void say(const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }
bool yes(const Value& answer, const char* letters = "IJY") {
  const std::string a = answer.stringOr("");
  return !a.empty() && std::string(letters).find(a[0]) != std::string::npos;
}
bool blank(const Value& v) { return rt::isEmpty(v); }
Value pub(const char* name) { return rt::publics::get(name); }

// ---- the closing register's lock: held from the closing check until the header is in ----

struct CashsaveClosingLock {
  int area = 0;
  bool held = false;
};
// The window's own: another window's save holds or lets go of its lock, not this one's.
CashsaveClosingLock& closingLock() {
  static rt::PerTask<CashsaveClosingLock> locks;
  return locks.mine();
}

// The closings lock the register first and then read the vouchers: a save takes the register's
// lock before the header table's append lock, never the other way round. `tries` of 50 ms.
bool holdClosingRegister(int tries = 200) {
  if (closingLock().held) return true;
  const Value desc = pub("pnaplo");
  if (!TableDesc::isDescriptor(desc)) return true;  // no register: nothing is closed
  CurrentAreaBack back;
  Value area;
  if (!DBSELECT(desc, Value(false), Value(1), Value(), &area)) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  // The closings hold it while they total and append; a save waits for them a while.
  if (!util::waitForLock([&] { return w->flock(); }, {tries * 50, 50, false, Value(w->number()), DBIO_FLOCK})) return false;
  closingLock() = {w->number(), true};
  return true;
}
void releaseClosingRegister() {
  if (!closingLock().held) return;
  if (table::WorkArea* w = table::workAreas().area(closingLock().area)) w->unlockAll();
  closingLock() = {};
}

// What the unit's steps need, in its `extra`: {desk, invoices, amounts, direction, kind "B"/"K"}.
// `traceAlias`: the header's alias when a new voucher's change trace is to be written (element 6
// {alias, recording user}, written by the finishing step).
Value extraOf(const VoucherWindow& w, const std::string& traceAlias = {}) {
  Value invoices = Value::array(), amounts = Value::array();
  if (w.nJel == 1 && w.lAtad && w.aAtad.isArray()) {
    const Value inv = at(w.aAtad, 5), amt = at(w.aAtad, 4);
    if (inv.isArray() && !inv.asArray()->items.empty()) {
      invoices = inv;
      amounts = amt.isArray() ? amt : Value::array();
    }
  }
  Value trace;
  if (w.nJel == 1 && !traceAlias.empty()) trace = Value::array({Value(traceAlias), rt::publics::get("nRogz")});
  return Value::array({w.nPenztar, invoices, amounts, Value(w.cIrany), Value(w.cBeKi), trace});
}

// The closing check of a unit: the voucher (its date, or its number in a voucher-range register)
// after the desk's last closing, under the register's lock.
bool closingCheck(const docstore::WriteUnit& u) {
  // A fresh save holds the register already; a unit finished at a later start tries for a
  // moment only (it holds the header table's lock, which a running closing may wait for) and is
  // taken back when a closing runs: it is then in no closing, and not stored.
  if (!holdClosingRegister(20)) {
    say("A pénztárzárási napló más munkahelyen zárolt, a bizonylat most nem menthető !");
    return false;
  }
  const Value form = Value::array({u.number, at(u.header, 2), at(u.header, 3)});
  Value closing;
  if (closedFor(at(u.extra, 1), form, &closing)) {
    releaseClosingRegister();
    say(closedPeriodText(closing));
    return false;
  }
  return true;
}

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

// The new voucher's change trace, written once: a run that stopped inside the finishing step
// may have written it already (then it is found and not written again). The recording user is
// the saving station's, also when another station finishes the unit.
void traceNew(const docstore::WriteUnit& u) {
  const Value t = at(u.extra, 6);
  if (!t.isArray() || !TRACEKELL()) return;
  const std::string alias = at(t, 1).stringOr("");
  const std::string number(rt::ltrim(DATATOSTR(u.number)));
  if (u.finishBegun && traceWritten(alias, u.headerRecord, number)) return;
  const Value own = rt::publics::get("nRogz");
  const bool other = !rt::valuesEqual(own, at(t, 2), true);
  if (other) rt::publics::set("nRogz", at(t, 2));
  GTRACE(Value::array({Value(alias), Value(static_cast<int>(u.headerRecord)), Value(number)}), Value(1));
  if (other) rt::publics::set("nRogz", own);
}

bool finishLinks(const docstore::WriteUnit& u) {
  releaseClosingRegister();
  traceNew(u);
  const Value invoices = at(u.extra, 2), amounts = at(u.extra, 3);
  if (!invoices.isArray() || invoices.asArray()->items.empty()) return true;
  if (!rt::functionExists("KAPOCS") || !rt::functionExists("SZKESZALL")) return false;
  const std::string dir = at(u.extra, 4).stringOr("+");
  std::vector<Value> had = SZAMVISZLIST(u.number, dir, 1, "P");
  for (size_t i = 1; i <= invoices.asArray()->size(); ++i) {
    const Value inv = invoices.asArray()->at(i);
    bool linked = false;
    for (const Value& h : had) linked = linked || docstore::sameDocumentNumber(h, inv);
    if (linked) continue;
    const Value amount = at(amounts, static_cast<int>(i));
    // A link not written leaves the unit for the next start (the links written stay, and are
    // not written again): the voucher is not told saved.
    if (!callIfExists("KAPOCS", {Value(dir), Value::array({inv}), u.number, Value::array({amount}), Value(1), Value("P")}).logicalOr(false))
      return false;
  }
  callIfExists("SZKESZALL", {invoices, Value(dir)});
  return true;
}

// The header's values by PTARFEJ field number for a new voucher.
Value headerValues(VoucherWindow& w, table::WorkArea& h) {
  const int n = h.fieldCount();
  std::vector<Value> v(static_cast<size_t>(n));
  for (int i = 1; i <= 12 && i <= n; ++i) v[static_cast<size_t>(i - 1)] = at(w.aGet, i);
  v[0] = Value();  // the unit's number
  if (n >= 13 && h.fieldDef(13).type == 'D') v[12] = Value(rt::clock::today());
  const Value rogz = util::varValue("nRogz");
  if (n >= 14 && !blank(rogz)) v[13] = rogz;
  if (n >= 15 && !blank(w.nPenztar)) v[14] = w.nPenztar;
  // The hand-over's legal title, in the field's own type (a numeric field takes its digits).
  // A title the field cannot hold (too wide) is left out rather than refusing the voucher for it.
  if (n >= kLinkCode && !w.cSzlaKod.empty()) {
    const table::FieldDef f = h.fieldDef(kLinkCode);
    std::vector<Value> only(static_cast<size_t>(kLinkCode));
    only.back() = f.type == 'C' ? Value(w.cSzlaKod) : Value::number(rt::val(w.cSzlaKod).value, f.dec);
    if (docstore::recordMisfit(h, Value::array(only), kLinkCode, "").empty()) v[kLinkCode - 1] = only.back();
  }
  if (n >= 17 && !w.cDev.empty()) v[16] = Value(w.cDev);
  if (n >= 18 && w.cDev != "HUF" && !blank(at(w.aGet, 18))) v[17] = at(w.aGet, 18);
  return Value::array(std::move(v));
}

// A currency voucher of a table that keeps the desk's currency stock.
bool keepsStock(const VoucherWindow& w) { return w.cDev != "HUF" && !w.cDev.empty() && w.nDKeszlPos > 0; }

// The currency's stock walks wait while this save reckons and stores its voucher's stock, so that
// two stations' vouchers add up. False, said, when another station keeps holding it.
bool holdStock(const VoucherWindow& w, std::optional<closing::CurrencyWalkHold>& hold, int area) {
  if (!keepsStock(w)) return true;
  hold.emplace(w.cDev, area);
  if (hold->held()) return true;
  say("A devizakészlet számítása más munkahelyen folyik, a bizonylat most nem menthető !");
  return false;
}

// The desk's currency stock after this voucher, into the PTDKESZL pair of the values. A new
// voucher is reckoned before it is appended: every voucher there is walked (one more than the
// record count). A changed one: the stock before it, and the voucher as it now stands.
void stockAfter(VoucherWindow& w, std::vector<Value>& v) {
  if (!keepsStock(w)) return;
  const Value stock = w.nJel == 1
                          ? util::callOrSay("PTDEVKESZL", {Value(w.cDev), Value(w.nJel), Value(w.nDKeszlPos), Value(1)},
                                            "A devizakészlet számítása (PTDEVKESZL)")
                          : closing::stockBefore(w.cDev, w.nDKeszlPos).value();
  const double amount = at(stock, 1).numberOr(0), forint = at(stock, 2).numberOr(0);
  const double sign = at(w.aGet, kKind).stringOr("") == "B" ? 1 : -1;
  const double footA = at(w.aGet, totalElem()).numberOr(0), footF = at(w.aGet, forintTotalElem()).numberOr(0);
  const size_t p = static_cast<size_t>(w.nDKeszlPos - 1);
  if (p + 1 < v.size()) {
    v[p] = Value::number(rt::money::add(amount, sign * footA), 2);
    v[p + 1] = Value::number(rt::money::add(forint, sign * footF), 2);
  }
}

void optionalFields(VoucherWindow& w, std::vector<Value>& v) {
  auto set = [&](int pos, bool onlyFilled) {
    if (pos <= 0 || static_cast<size_t>(pos) > v.size()) return;
    const Value e = at(w.aGet, pos);
    if (onlyFilled && blank(e)) return;
    v[static_cast<size_t>(pos - 1)] = e;
  };
  set(w.nAzonPos, false);
  set(w.nUzlagPos, false);
  set(w.nAfaKatPos, true);
}

// The signatories of the saved voucher kept for the next one.
void keepSignatories(const Value& aGet) {
  if (!writeSignatories(aGet)) say("A \"PTARSZEM.TXT\" nem írható, az aláírók nem maradnak meg a következő bizonylathoz.");
}

// The form values as the read began (the trace compares with them), the window's own.
Value& originalValues() {
  static rt::PerTask<Value> values;
  return values.mine();
}

// ---- a stored voucher's modification as one change ----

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

bool saveNew(VoucherWindow& w) {
  const Value head = pub("ptarfej");
  table::WorkArea* h = currentOrOpened(head, 1);
  if (!h) return false;
  // A voucher that pays invoices needs the settlement routines: refused before anything is written.
  if (extraOf(w).asArray()->at(2).asArray()->size() > 0 && !linkRoutinesPresent()) return false;
  const ItemLayout l = windowLayout();
  const std::string series = util::varValue("cTphKod").stringOr("");
  const bool separate = pub("lTobbPenzt").logicalOr(false) || BEKIKULON();
  if (w.lAzonEves && separate && series.empty()) {
    say(seriesRefusedText(w.nPenztar));
    return false;
  }
  putAt(w.aGet, kAmount, Value::number(callIfExists("PTETOSSZ").numberOr(0), 2));
  docstore::WriteUnit u;
  u.kind = kCashVoucherKind;
  u.headerTable = "ptarfej";
  u.lineTable = "ptartet";
  u.numberDate = at(w.aGet, kDate);
  if (w.lAzonEves && separate) {
    u.siteNumbering = true;
    u.numberDateField = kDate;
    u.numberOrder = 1;
  }
  std::optional<closing::CurrencyWalkHold> stockHold;
  if (!holdStock(w, stockHold, h->number())) return false;
  table::workAreas().select(h->number());
  Value values = headerValues(w, *h);
  stockAfter(w, values.asArray()->items);
  optionalFields(w, values.asArray()->items);
  u.header = values;
  u.lines = itemLines(w.aGet, l);
  // More items than the item number holds (said by itemLines): refused before anything is written.
  if (u.lines.isNil()) return false;
  u.extra = extraOf(w, TRACEKELL() ? h->alias() : std::string());
  u.undoOnRefusal = true;
  docstore::WriteOutcome outcome = docstore::WriteOutcome::Refused;
  // A year-less number is the next running key: looked at, and refused by the unit when another
  // station stored or holds it in between, then looked at again.
  const bool counterTable = util::varValue("lKulcsDbf").logicalOr(false);
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (!w.lAzonEves) {
      u.number = UJKULCS(head, counterTable);
      if (u.number.isNil()) break;
    }
    if (!holdClosingRegister()) {
      say("A pénztárzárási napló más munkahelyen zárolt, a bizonylat most nem menthető !");
      return false;
    }
    outcome = docstore::writeUnitWrite(u);
    releaseClosingRegister();
    if (outcome != docstore::WriteOutcome::Refused || w.lAzonEves || counterTable) break;
    // Refused: by its closing check (said, nothing to try again), or its number was taken.
    if (h = currentOrOpened(head, 1); !h || docstore::sameDocumentNumber(UJKULCS(head, false), u.number)) break;
  }
  h = currentOrOpened(head, 1);
  if (outcome != docstore::WriteOutcome::Written) {
    if (outcome == docstore::WriteOutcome::Left)
      say("A pénztárbizonylat írása félbemaradt, a következő indításkor befejeződik !");
    else if (outcome == docstore::WriteOutcome::NoNumber || u.number.isNil())
      say("A pénztárbizonylat száma nem képezhető, a bizonylat nem került mentésre !");
    return false;
  }
  putAt(w.aGet, kNumber, u.number);
  callIfExists("PSZSZAMIR", {w.aGet});
  keepSignatories(w.aGet);
  if (h) {
    h->goTo(u.headerRecord);
    // Held until the window closes, as a loaded voucher's record is.
    if (h->dbrlock(u.headerRecord)) {
      w.locked = true;
      w.lockedRecord = static_cast<int>(u.headerRecord);
    }
  }
  return true;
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

}  // namespace

std::string signatoryText(const std::vector<double>& codes) {
  std::string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i) out += "\r\n";
    const double c = std::trunc(codes[i]);
    out += rt::padl(rt::fixedText(c, 0), c >= 100 || c <= -10 ? 3 : 2);
  }
  return out;
}

bool writeSignatories(const Value& aGet) {
  std::vector<double> codes;
  for (int n = kIssuer; n <= kCashier; ++n) codes.push_back(at(aGet, n).numberOr(0));
  return rt::writeFileReplacing(rt::resolveTaskPath("PTARSZEM.TXT"), signatoryText(codes));
}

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

bool saveVoucher(VoucherWindow& w, const Value& original) {
  originalValues() = original;
  const bool ok = w.nJel == 1 ? saveNew(w) : saveChanged(w);
  originalValues() = Value();
  return ok;
}

namespace {

// The push buttons under the form, left to right (the F6 button the fourth).
void makeButtons(VoucherWindow& w, bool rounding) {
  if (!w.aPButton.isArray()) w.aPButton = Value::array();
  auto& buttons = w.aPButton.asArray()->items;
  double x = callIfExists("DEF_FONTWIDTH").numberOr(8);
  const double step = w.buttonStep > 0 ? w.buttonStep : x * 13.5;
  auto add = [&](const Value& b) {
    buttons.push_back(b);
    x += step;
  };
  const Value pos = Value::array({Value::number(x), Value(0)});
  add(callIfExists("PBGENR", {Value(12), Value(1048580), Value(27), w.oWin, Value::array({Value::number(x), Value(0)}),
                              callIfExists("R_TOOL", {Value(2)})}));
  add(callIfExists("PBGENR", {Value(11), Value(1048580), Value(65570), w.oWin, Value::array({Value::number(x), Value(0)}),
                              callIfExists("R_TOOL", {Value(3)})}));
  add(callIfExists("BUTTONGEN", {w.oWin, Value(13), rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("F1POST"); }),
                                 Value::array({Value::number(x), Value(0)}), callIfExists("R_TOOL", {Value(4)})}));
  const Value f6 = callIfExists("BUTTONGEN1", {w.oWin, Value("F6:ÁFA tétel gen."),
                                               rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("POST_F6"); }),
                                               Value::array({Value::number(x), Value(0)}), Value(), Value(true)});
  add(f6);
  if (F6PBKAPCSOL() && f6.isObject()) f6.asObject()->callMethod("disable", {});
  if (rounding) {
    const std::string word = w.language == 2 ? "Runden" : w.language == 3 ? "Round" : "Kerekítés";
    add(callIfExists("BUTTONGEN1", {w.oWin, Value("F7:" + word),
                                    rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("POST_F7"); }),
                                    Value::array({Value::number(x), Value(0)}), Value(), Value(true)}));
  }
  (void)pos;
}

// Modes 1 and 2: the buttons, the read, and on acceptance the save and its questions.
bool entryStep(VoucherWindow& w) {
  const std::string firstDev = w.aAtad.isArray() && at(w.aAtad, 6).isString() ? at(w.aAtad, 6).asString() : std::string();
  const bool rounding = PTFT(Value(w.cDev)) && KELLKEREK5() && !w.lAtad;
  makeButtons(w, rounding);
  Value exitKeys = Value::array();
  if (rounding) {
    callIfExists("SETGETKEY", {Value(7), exitKeys});
    // The read ends on the keys given as numbers: F7 (and its button's posted key) among them.
    exitKeys.asArray()->items.push_back(Value(65654));
  }
  const Value original = Value::array(w.aGet.asArray()->items);
  int key = 27;
  while (true) {
    key = static_cast<int>(callIfExists("READMODALR", {util::varValue("GetList"), exitKeys, Value(true), Value(), w.aPButton}).numberOr(27));
    if (key == 27) break;
    if (key == 65654 && rounding) {
      Value done(false);
      callIfExists("PBKEREKIT", {done});
      continue;
    }
    if (key == 3) break;
  }
  callIfExists("HELPCLOSE");
  w.endKey = key;
  (void)firstDev;
  if (key != 3) return false;
  w.lMentve = saveVoucher(w, original);
  afterSave(w, w.lMentve);
  return w.lMentve;
}

bool deleteStep(VoucherWindow& w) {
  w.lMentve = deleteVoucher(w);
  return w.lMentve;
}

}  // namespace

void afterSave(VoucherWindow& w, bool saved) {
  // A voucher not stored is not offered: the form's number may be another station's voucher.
  if (!saved) return;
  if (w.lNyomtat &&
      yes(callIfExists("RMESSAGEBOX", {Value(), Value("Nyomtatás !"), Value("Bizonylat nyomtatás indítható ?"), Value(), Value("IN")}))) {
    util::callOrSay("PTARBNY", {at(w.aGet, kNumber)}, "A pénztárbizonylat nyomtatása (PTARBNY)");
  }
  if (LRULAMUZ() && util::logicalIfExists("VANKULDES", {}, false) &&
      yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Továbbítás a workmanagerbe indítható ?"), Value(), Value("IN")}), "I")) {
    callIfExists("PBizNyomRulaPdf", {at(w.aGet, kNumber)});
  }
}

// ---- a voucher's deletion as one change ----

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

VAB_REGISTER(finance_cash_save) {
  setWindowHook(Hook::Entry, entryStep);
  setWindowHook(Hook::Delete, deleteStep);
  docstore::registerWriteUnitHeaderCheck(kCashVoucherKind, closingCheck);
  docstore::registerWriteUnitFinish(kCashVoucherKind, finishLinks);
  docstore::registerChangeUnitRepair(kCashChangeKind, repairChange);
  docstore::registerChangeUnitRepair(kCashDeleteKind, repairDelete);
  rt::registerFunction("PTRACEKEPZ", [](rt::Args a) {
    const Value aGet = util::varValue("aGet");
    table::WorkArea* cur = table::workAreas().currentArea();
    Value original;
    if (a[1].isArray()) original = a[1];
    return PTRACEKEPZ(aGet, original, static_cast<int>(a[2].numberOr(1)), cur ? static_cast<int>(cur->recNo()) : 0,
                      cur ? cur->alias() : std::string());
  }, 0, 2);
  rt::registerFunction("PTDEVIR", [](rt::Args a) { return Value(PTDEVIR(util::varValue("aGet"), windowLayout(), a[1], a[2])); }, 0, 2);
}

}  // namespace vab::finance::cash
