#include "finance/bank_documents/document_save.h"

#include <cmath>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/cost_lines.h"
#include "finance/bank_posting/currency_stock.h"
#include "finance/tables/money.h"
#include "finance/tables/record_keys.h"
#include "finance/tables/switches.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using util::callIfExists;

namespace save_detail {

int fieldOf(table::WorkArea& w, int pos) { return fieldsOf(w).field(pos); }
int markField(table::WorkArea& w) { return fieldsOf(w).feljel; }
int stockField(table::WorkArea& w) {
  const BankFields m = fieldsOf(w);
  return m.keepsStock() ? m.keszl : 0;
}

Value recordValues(table::WorkArea& w, int size) {
  std::vector<Value> v(static_cast<size_t>(std::max(size, 0)));
  for (int p = 1; p <= size; ++p)
    if (const int f = fieldOf(w, p); f > 0) v[static_cast<size_t>(p - 1)] = w.fieldGet(f);
  return Value::array(std::move(v));
}

void putValues(table::WorkArea& w, const Value& values, int from, int to, bool skipEmpty) {
  if (!values.isArray()) return;
  const int n = static_cast<int>(values.asArray()->size());
  const int last = to > 0 ? std::min(to, n) : n;
  for (int p = std::max(from, 1); p <= last; ++p) {
    const Value& v = values.asArray()->items[static_cast<size_t>(p - 1)];
    if (v.isNil()) continue;
    if (skipEmpty && rt::isEmpty(v)) continue;
    if (const int f = fieldOf(w, p); f > 0) w.fieldPut(f, v);
  }
}

std::string accountCurrency(const Value& account) {
  std::string s = BANKDEVNEM(account.stringOr(""));
  if (rt::upper(std::string(rt::alltrim(s))) == "HUF") s.clear();
  return std::string(rt::alltrim(s));
}

int accountDecimals(const Value& account) {
  return DKEREK(account.stringOr(""));
}

using rt::at;
void setAt(const Value& a, int n, const Value& v) {
  if (!a.isArray() || n < 1) return;
  auto& items = a.asArray()->items;
  if (static_cast<size_t>(n) > items.size()) items.resize(static_cast<size_t>(n));
  items[static_cast<size_t>(n - 1)] = v;
}

using vab::say;

std::string directionOf(const std::string& kind, bool reversed) {
  const std::string first = kind.empty() ? std::string() : kind.substr(0, 1);
  if (!reversed) return first;
  return first == "+" ? "-" : "+";
}

}  // namespace save_detail

using namespace save_detail;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }
using rt::num;
using rt::text;

// A copy of an array value (its elements shared).
Value copyOf(const Value& a) {
  if (!a.isArray()) return Value::array();
  return Value::array(a.asArray()->items);
}

// What the finishing step needs, in the unit's `extra`: {direction, invoices, amounts, extra
// values, whether ITKeszSet follows}.
Value linkExtra(const DocumentInput& in, const std::string& direction) {
  const bool links = in.settles && in.invoices.isArray() && !in.invoices.asArray()->items.empty();
  return Value::array({Value(direction), links ? in.invoices : Value::array(), links && in.amounts.isArray() ? in.amounts : Value::array(),
                       in.extraValues, Value(links && in.fromSelection && direction == "+")});
}

// The finishing step: one link per invoice (one an earlier run linked already is not linked
// again), the invoices' settled state, then the installation routine.
bool finishLinks(const docstore::WriteUnit& u) {
  const Value invoices = at(u.extra, 2), amounts = at(u.extra, 3);
  if (!invoices.isArray() || invoices.asArray()->items.empty()) return true;
  if (!rt::functionExists("KAPOCS") || !rt::functionExists("SZKESZALL")) return false;
  const std::string dir = text(at(u.extra, 1));
  const std::vector<Value> had = SZAMVISZLIST(u.number, dir, 1, "B");
  for (size_t i = 1; i <= invoices.asArray()->size(); ++i) {
    const Value inv = invoices.asArray()->at(i);
    bool linked = false;
    for (const Value& h : had) linked = linked || docstore::sameDocumentNumber(h, inv);
    if (linked) continue;
    Value extra;
    if (const Value e = at(u.extra, 4); e.isArray()) extra = Value::array({at(e, static_cast<int>(i))});
    callIfExists("KAPOCS", {Value(dir), Value::array({inv}), u.number, Value::array({at(amounts, static_cast<int>(i))}), Value(1),
                            Value(), Value(), extra});
  }
  callIfExists("SZKESZALL", {invoices, Value(dir)});
  if (at(u.extra, 5).logicalOr(false) && !u.finishBegun) afterInvoiceLinks(invoices, amounts, false);
  return true;
}

// The currency stock of the new document, reckoned while the unit holds BANKBIZ's append lock:
// the documents before its own record are every record there (the new one is not yet in).
// extra element 6: {stock field, account, currency-amount position, direction}.
bool stockCheck(const docstore::WriteUnit& u) {
  const Value s = at(u.extra, 6);
  if (!s.isArray()) return true;
  const int field = static_cast<int>(num(at(s, 1)));
  if (field <= 0) return true;
  if (!rt::functionExists("BBDEVKESZL")) {
    util::callOrSay("BBDEVKESZL", {}, "A devizakészlet számítása (BBDEVKESZL)");
    return false;
  }
  CurrentAreaBack back;
  // It locks the record it stood on again before it returns: a lock this save did not hold.
  table::WorkArea* w = table::workAreas().currentArea();
  const uint32_t here = w ? w->recNo() : 0;
  const bool held = w && here > 0 && w->isLocked(here);
  const Value before = callIfExists("BBDEVKESZL", {at(s, 2), Value(1), at(s, 5), Value(1)});
  if (w && here > 0 && !held && w->isLocked(here)) w->dbrunlock(here);
  const double sign = text(at(s, 4)) == "+" ? 1 : -1;
  const Value& header = u.header;
  const double amount = num(at(header, static_cast<int>(num(at(s, 3)))));
  const double forint = num(at(s, 6));
  setAt(header, field, Value::number(rt::money::add(num(at(before, 1)), sign * amount), 2));
  setAt(header, field + 1, Value::number(rt::money::add(num(at(before, 2)), sign * forint), 2));
  return true;
}

struct Registered {
  Registered() {
    // The generated lines first, then the links: both are made once whatever run ends them.
    docstore::registerWriteUnitFinish(kBankDocumentKind, [](const docstore::WriteUnit& u) {
      return writeGeneratedLines(u, at(u.extra, 7)) && finishLinks(u);
    });
    docstore::registerWriteUnitHeaderCheck(kBankDocumentKind, stockCheck);
  }
};
const Registered kRegistered;

// The record's values by field number from the values by field-map position.
Value byField(table::WorkArea& w, const Value& values) {
  std::vector<Value> v(static_cast<size_t>(w.fieldCount()));
  if (values.isArray())
    for (size_t p = 1; p <= values.asArray()->size(); ++p)
      if (const int f = fieldOf(w, static_cast<int>(p)); f > 0) v[static_cast<size_t>(f - 1)] = values.asArray()->at(p);
  return Value::array(std::move(v));
}

// Writes one new BANKBIZ record of `values` (by field number) as a unit: its serial drawn
// under the append lock. The outcome; the serial in `serial`, the record in `record`.
docstore::WriteOutcome writeRecord(const Value& values, const Value& extra, Value& serial, uint32_t& record) {
  const Value head = pub("bankbiz");
  docstore::WriteUnit u;
  u.kind = kBankDocumentKind;
  u.headerTable = "bankbiz";
  u.lineTable = "bankbiz";
  u.header = values;
  u.lines = Value::array();
  u.extra = extra;
  u.undoOnRefusal = true;
  docstore::WriteOutcome outcome = docstore::WriteOutcome::Refused;
  const bool counterTable = util::varValue("lKulcsDbf").logicalOr(false);
  // The next serial is looked at and refused by the unit when another station stored or holds
  // it in between, then looked at again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    table::WorkArea* h = currentOrOpened(head, 1);
    if (!h) break;
    u.number = UJKULCS(head, counterTable);
    if (u.number.isNil()) break;
    if (!counterTable && u.number.isNumeric()) u.number = Value::number(KULCSELL(u.number.asNumber(), Value(1)), 0);
    outcome = docstore::writeUnitWrite(u);
    if (outcome != docstore::WriteOutcome::Refused || counterTable) break;
    h = currentOrOpened(head, 1);
    if (!h || !docstore::sameDocumentNumber(UJKULCS(head, false), u.number)) continue;
    break;  // refused by its check, not for its serial
  }
  serial = u.number;
  record = u.headerRecord;
  return outcome;
}

// The own accounts' table, read over and over by one save (the account's currency and decimals,
// the stock walk, the generated lines): opened once for the save when the task has it closed,
// and closed again after it, so that each reading finds it open instead of opening and closing
// it. Where the task has it open already it stays as it is.
class AccountsOpen {
 public:
  AccountsOpen() {
    const Value d = pub("sbank");
    if (!TableDesc::isDescriptor(d) || !VANDBFILE(TableDesc(d).file())) return;
    const std::string alias = TableDesc(d).alias();
    if (table::workAreas().areaOf(alias) > 0) return;
    CurrentAreaBack back;
    if (DBSELECT(d, Value(false), Value(1))) alias_ = alias;
  }
  ~AccountsOpen() {
    if (alias_.empty()) return;
    table::WorkAreas& areas = table::workAreas();
    const int n = areas.areaOf(alias_);
    if (n <= 0) return;
    const int current = areas.current();
    areas.close(n);
    if (current != n) areas.select(current);
  }
  AccountsOpen(const AccountsOpen&) = delete;
  AccountsOpen& operator=(const AccountsOpen&) = delete;

 private:
  std::string alias_;
};

}  // namespace

void printAfterEntry(const DocumentInput& in) {
  if (!in.fromSelection || in.formResult == 27) return;
  if (rt::upper(std::string(rt::rtrim(in.callerKind))) == "-INA") return;
  const std::string kind = text(at(in.values, 3));
  if (kind.size() >= 4 && kind.substr(1, 3) == "NBM") return;
  if (FILEPATH("BBIZPRNT.TXT").empty()) return;
  if (rt::functionExists("BBizPrint")) callIfExists("BBizPrint", {at(in.values, 1), Value(true)});
}

void finishStoppedSaves() { docstore::stoppedUnitsFinish(kBankDocumentKind, {kBankChangeKind}); }

bool saveNewDocument(DocumentInput& in) {
  // The stopped saves, changes and stock rewrites from one listing of the data directory: the
  // stock walk of this save (BBDEVKESZL under the append lock) takes the rewrites as finished.
  docstore::stoppedUnitsFinish(kBankDocumentKind, {kBankChangeKind, kStockRewriteKind});
  const StoppedRewritesFinished rewritesFinished;
  const AccountsOpen accounts;
  in.record = 0;
  in.roundingRecord = 0;
  in.locked = false;
  const Value head = pub("bankbiz");
  table::WorkArea* h = TableDesc::isDescriptor(head) ? currentOrOpened(head, 1) : nullptr;
  if (!h) {
    say("A bankbizonylatok táblája nem nyitható meg, a bizonylat nem került mentésre !");
    return false;
  }
  if (!in.values.isArray()) in.values = Value::array();
  const std::string direction = directionOf(!in.callerKind.empty() ? in.callerKind : text(at(in.values, 3)), in.creditNote);
  const Value links = linkExtra(in, direction);
  // A document that settles invoices needs the settlement routines: refused before the append.
  if (!at(links, 2).asArray()->items.empty()) {
    for (const char* name : {"KAPOCS", "SZKESZALL"}) {
      if (rt::functionExists(name)) continue;
      util::callOrSay(name, {}, std::string("A számlák összerendelése (") + name + ")");
      return false;
    }
  }
  // The record's own values: the form's, with the stamp and the currency defaults.
  Value rec = copyOf(in.values);
  const Value account = at(rec, 12);
  const std::string cur = accountCurrency(account);
  setAt(rec, 21, Value(rt::clock::today()));
  if (const Value rogz = util::varValue("nRogz"); !rt::isEmpty(rogz)) setAt(rec, 22, rogz);
  if (std::string(rt::alltrim(in.invoiceCurrency)).empty() && rt::isEmpty(at(rec, 23)) && !cur.empty()) {
    setAt(rec, 23, Value(cur));
    if (num(at(rec, 24)) == 0 && num(at(rec, 15)) != 0) {
      setAt(rec, 24, at(rec, 15));
      setAt(rec, 15, Value::number(0, 2));
    }
  }
  // The currency stock of an account that keeps one.
  int keszl = stockField(*h);
  // A statement whose account keeps no average keeps no stock.
  if (keszl > 0 && num(at(rec, 2)) != 0 && KESZETNEM(at(rec, 2))) keszl = 0;
  Value stock;
  if (!cur.empty() && keszl > 0 && num(at(rec, 25)) != 0) {
    const bool second = pub("lBbMasDev").logicalOr(false) && fieldOf(*h, 27) > 0 && num(at(rec, 28)) != 0;
    const double product = second ? rt::money::times(num(at(rec, 29)), num(at(rec, 28))) : rt::money::times(num(at(rec, 25)), num(at(rec, 24)));
    const double forint = rt::roundHalfAway(product, accountDecimals(account));
    setAt(rec, 15, Value::number(forint, 2));
    // BBDEVOSSZ's choice: the document's currency exactly the account's takes 24, else 28.
    const bool own = std::string(rt::rtrim(text(at(rec, 23)))) == cur;
    const int amountPos = own ? 24 : 28;
    stock = Value::array({Value(keszl), account, Value(fieldOf(*h, amountPos)), Value(text(at(rec, 3)).substr(0, 1)), Value(keszl),
                          Value::number(forint, 2)});
  }
  // The generated lines of a currency transfer are written by the unit with the document.
  std::string side = in.side;
  if (side.empty()) side = direction == "+" ? "K" : "B";
  in.side = side;
  Value extra = copyOf(links);
  setAt(extra, 6, stock);
  setAt(extra, 7, generatedLinesSpec(side, "BBBNKKTG.TXT", keszl, in.values));
  Value serial;
  uint32_t record = 0;
  const docstore::WriteOutcome outcome = writeRecord(byField(*h, rec), extra, serial, record);
  if (outcome != docstore::WriteOutcome::Written) {
    if (outcome == docstore::WriteOutcome::Left)
      say("A bankbizonylat írása félbemaradt, a következő indításkor befejeződik !");
    else if (outcome == docstore::WriteOutcome::NoNumber || serial.isNil())
      say("A bankbizonylat sorszáma nem képezhető, a bizonylat nem került mentésre !");
    return false;
  }
  setAt(in.values, 1, serial);
  in.record = record;
  h = currentOrOpened(head, 1);
  if (!h) return true;
  h->goTo(record);
  // Held until the window closes, as a loaded document's record is.
  in.locked = h->dbrlock(record);
  // The coding of the generated lines; the window keeps its document locked.
  if (!rt::isEmpty(at(extra, 7))) {
    codeGeneratedLines(side, "BBBNKKTG.TXT", serial, record);
    if ((h = currentOrOpened(head, 1))) {
      h->goTo(record);
      if (!h->isLocked(record)) in.locked = h->dbrlock(record);
    }
  }
  // The rounding difference of the invoice selection as a record of its own: the forint
  // difference only, with its own stamp.
  if (in.roundingDifference && std::fabs(*in.roundingDifference) > 0.1 + 1e-9) {
    h = currentOrOpened(head, 1);
    if (h && in.locked) {
      h->dbrunlock(record);
      in.locked = false;
    }
    if (h && TableDesc::isDescriptor(head)) {
      // The calling list's record list gets the document; the window's end adds the rounding
      // record.
      if (const Value list = util::varValue("cWBFileNev"); in.mode == 1 && !rt::isEmpty(list)) {
        h->goTo(record);
        callIfExists("WBADD", {list});
      }
      Value r = copyOf(in.values);
      for (int p : {23, 24, 25, 26, 27, 28, 29, 30, 31}) setAt(r, p, Value());
      setAt(r, 14, Value("Kerekítési eltérés"));
      const Value title = callIfExists("KERJCKERES", {Value(text(at(in.values, 3)).substr(0, 1) == "+" ? "B" : "K"),
                                                      Value::number(*in.roundingDifference, 2)});
      setAt(r, 9, at(title, 2));
      setAt(r, 15, Value::number(*in.roundingDifference, 2));
      setAt(r, 21, Value(rt::clock::today()));
      if (const Value rogz = util::varValue("nRogz"); !rt::isEmpty(rogz)) setAt(r, 22, rogz);
      Value rserial;
      uint32_t rrecord = 0;
      // No stock of its own: its stock fields stay empty whatever the form's array reaches.
      Value fields = byField(*h, r);
      if (keszl > 0) {
        setAt(fields, keszl, Value());
        setAt(fields, keszl + 1, Value());
      }
      if (writeRecord(fields, Value::array(), rserial, rrecord) == docstore::WriteOutcome::Written) {
        in.roundingRecord = rrecord;
        setAt(in.values, 1, rserial);
        if ((h = currentOrOpened(head, 1))) {
          h->goTo(rrecord);
          in.locked = h->dbrlock(rrecord);
        }
      } else {
        say("A kerekítési eltérés bizonylata nem került mentésre !");
      }
    }
  }
  if ((h = currentOrOpened(head, 1))) h->goTo(in.roundingRecord ? in.roundingRecord : record);
  printAfterEntry(in);
  return true;
}

}  // namespace vab::finance::bank
