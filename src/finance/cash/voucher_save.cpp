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
#include "finance/tables/form_helpers.h"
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

namespace voucher_parts {

// ---- the closing register's lock: held from the closing check until the header is in ----

namespace {
struct CashsaveClosingLock {
  int area = 0;
  bool held = false;
};
// The window's own: another window's save holds or lets go of its lock, not this one's.
CashsaveClosingLock& closingLock() {
  static rt::PerTask<CashsaveClosingLock> locks;
  return locks.mine();
}
}  // namespace

}  // namespace voucher_parts

using namespace voucher_parts;

namespace {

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

// The signatories of the saved voucher kept for the next one.
void keepSignatories(const Value& aGet) {
  if (!writeSignatories(aGet)) say("A \"PTARSZEM.TXT\" nem írható, az aláírók nem maradnak meg a következő bizonylathoz.");
}

}  // namespace

namespace voucher_parts {

// The closings lock the register first and then read the vouchers: a save takes the register's
// lock before the header table's append lock, never the other way round. `tries` of 50 ms.
bool holdClosingRegister(int tries) {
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
Value extraOf(const VoucherWindow& w, const std::string& traceAlias) {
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
  PSZSZAMIR(w.aGet);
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

}  // namespace voucher_parts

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

VAB_REGISTER(finance_cash_save) {
  docstore::registerWriteUnitHeaderCheck(kCashVoucherKind, closingCheck);
  docstore::registerWriteUnitFinish(kCashVoucherKind, finishLinks);
}

}  // namespace vab::finance::cash
