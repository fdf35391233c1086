#include <filesystem>

#include "db/access/access.h"
#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/cost_lines.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::num;
using reads::text;
using util::callIfExists;
using namespace save_detail;

namespace {


// Makes the writes a change names: the record's fields, or its deletion with its links and
// lines, then the settled states and the currency stock. Each can be made twice.
bool applyChange(const docstore::ChangeUnit& u) {
  CurrentAreaBack back;
  const Value head = rt::publics::get("bankbiz");
  table::WorkArea* w = TableDesc::isDescriptor(head) ? currentOrOpened(head, 1) : nullptr;
  const uint32_t rec = static_cast<uint32_t>(num(at(u.extra, 2)));
  if (!w || rec == 0 || rec > w->lastRec()) return false;
  const char op = text(at(u.extra, 1)).empty() ? 'M' : text(at(u.extra, 1))[0];
  const Value after = at(u.extra, 3);
  const std::string dir = text(at(u.extra, 4));
  const Value invoices = at(u.extra, 5);
  const Value stock = at(u.extra, 6);
  const bool held = w->isLocked(rec);
  w->goTo(rec);
  if (!held && !w->dbrlock(rec)) return false;
  if (after.isArray()) {
    const auto& v = after.asArray()->items;
    for (int f = 1; f <= w->fieldCount() && static_cast<size_t>(f) <= v.size(); ++f)
      if (!v[static_cast<size_t>(f - 1)].isNil()) w->fieldPut(f, v[static_cast<size_t>(f - 1)]);
  }
  if (op == 'D' && !w->deleted()) w->deleteRecord();
  w->commit();
  if (!held) w->dbrunlock(rec);
  if (op == 'D') {
    if (invoices.isArray() && !invoices.asArray()->items.empty()) {
      callIfExists("KAPOCS", {Value(dir), Value(), u.number, Value(), Value(3)});
      callIfExists("SZKESZALL", {invoices, Value(dir)});
    }
    deleteGeneratedLines(u.number);
  } else if (invoices.isArray() && !invoices.asArray()->items.empty()) {
    callIfExists("SZKESZALL", {invoices, Value(dir)});
  }
  if (stock.isArray() && rt::functionExists("BBDEVKUJRA")) {
    if ((w = currentOrOpened(head, 1))) {
      w->goTo(rec);
      const bool had = w->isLocked(rec);
      callIfExists("BBDEVKUJRA", {at(stock, 1), at(stock, 2), Value(op == 'D')});
      if ((w = currentOrOpened(head, 1)) && !had && w->isLocked(rec)) w->dbrunlock(rec);
    }
  }
  return true;
}

struct Registered {
  Registered() { docstore::registerChangeUnitRepair(kBankChangeKind, applyChange); }
};
const Registered kRegistered;

bool isShortKind(const std::string& kind) {
  const std::string k(rt::rtrim(kind));
  return k.size() >= 3 && k.substr(k.size() - 3) == "NBM";
}

// The invoices linked to the document on either side, with the side's direction.
Value linkedInvoices(const Value& serial, std::string& dir) {
  for (const char* d : {"+", "-"}) {
    std::vector<Value> inv = SZAMVISZLIST(serial, d, 1, "B");
    if (!inv.empty()) {
      dir = d;
      return Value::array(std::move(inv));
    }
  }
  return Value::array();
}

// KAPOCS's check: false, said, when the document has any bank link.
bool linkCheck(const Value& kind, const Value& serial, const Value& amount) {
  if (rt::functionExists("KAPOCS")) return callIfExists("KAPOCS", {kind, Value(), serial, amount, Value(2)}).logicalOr(true);
  std::string dir;
  if (linkedInvoices(serial, dir).asArray()->items.empty()) return true;
  say("A bizonylat számlához kapcsolódik,|csak törölni lehet !");
  return false;
}

}  // namespace

namespace save_detail {

bool changeRecord(uint32_t record, const Value& serial, char op, const Value& after, const std::string& direction,
                  const Value& invoices, const Value& stock) {
  const Value head = rt::publics::get("bankbiz");
  table::WorkArea* w = currentOrOpened(head, 1);
  if (!w) return false;
  w->goTo(record);
  docstore::ChangeUnit cu;
  cu.kind = kBankChangeKind;
  cu.headerTable = "bankbiz";
  cu.lineTable = "bankbiz";
  cu.number = serial;
  std::vector<Value> before;
  for (int f = 1; f <= w->fieldCount(); ++f) before.push_back(w->fieldGet(f));
  cu.before = Value::array(std::move(before));
  cu.extra = Value::array({Value(std::string(1, op)), Value::number(record), after, Value(direction),
                           invoices.isArray() ? invoices : Value::array(), stock});
  if (!docstore::changeUnitBegin(cu)) {
    say("A bankbizonylat módosítása nem kezdhető el (a napló nem írható) !");
    return false;
  }
  if (!docstore::changeUnitWrite(cu, [&] { return applyChange(cu); })) {
    say("A bankbizonylat írása félbemaradt, a következő indításkor befejeződik !");
    return false;
  }
  return true;
}

int keptStockField(table::WorkArea& w) {
  const int keszl = stockField(w);
  const Value statement = w.fieldGet(fieldOf(w, 2));
  if (keszl > 0 && statement.numberOr(0) != 0 && callIfExists("KESZETNEM", {statement}).logicalOr(false)) return 0;
  return keszl;
}

void restock(const Value& account, int mode, int keszl) {
  util::callOrSay("BBDEVKESZL", {account, Value(mode), Value(keszl)}, "A devizakészlet számítása (BBDEVKESZL)");
  util::callOrSay("BBDEVKUJRA", {account, Value(keszl)}, "A devizakészlet újraszámítása (BBDEVKUJRA)");
}

table::WorkArea* documentArea(DocumentInput& in) {
  const Value head = rt::publics::get("bankbiz");
  table::WorkArea* w = TableDesc::isDescriptor(head) ? currentOrOpened(head, 1) : nullptr;
  if (w) {
    const int f1 = fieldOf(*w, 1);
    if (in.record > 0 && in.record <= w->lastRec()) {
      w->goTo(in.record);
      if (!w->deleted() && docstore::sameDocumentNumber(w->fieldGet(f1), in.serial)) return w;
    }
    if (w->seek(in.serial, false) && !w->deleted()) {
      in.record = w->recNo();
      return w;
    }
  }
  say("Nemlétező bankbizonylat");
  return nullptr;
}

Value statementField(double statement, int field) {
  if (statement <= 0 || !TableDesc::isDescriptor(rt::publics::get("kivonat"))) return {};
  TableVisit visit("kivonat", 1);
  table::WorkArea* k = visit.w();
  if (!k || !k->seek(Value::number(statement), false) || k->deleted() || field > k->fieldCount()) return {};
  return k->fieldGet(field);
}

bool statementClosed(double statement) { return statementField(statement, 8).logicalOr(false); }

}  // namespace save_detail

bool saveChangedDocument(DocumentInput& in) {
  finishStoppedSaves();
  table::WorkArea* w = documentArea(in);
  if (!w) return false;
  const uint32_t rec = in.record;
  const bool held = w->isLocked(rec);
  if (!held && !w->dbrlock(rec)) {
    say("A bankbizonylatot más munkahelyen használják, most nem módosítható !");
    return false;
  }
  struct Release {
    table::WorkArea* w;
    uint32_t rec;
    bool own;
    ~Release() {
      if (own) {
        table::WorkArea* a = currentOrOpened(rt::publics::get("bankbiz"), 1);
        if (a) a->dbrunlock(rec);
      }
    }
  } release{w, rec, !held};
  in.locked = held;
  const std::string kind = text(at(in.values, 3));
  const bool shortForm = isShortKind(kind);
  const std::string cur = accountCurrency(at(in.values, 12));
  const bool currency = !shortForm && (!rt::isEmpty(at(in.values, 23)) || !cur.empty());
  const int keszl = keptStockField(*w);
  const Value serial = w->fieldGet(fieldOf(*w, 1));
  // A linked document's amount or partner stays as linked.
  const bool changed = !rt::valuesEqual(at(in.values, 15), w->fieldGet(fieldOf(*w, 15)), true) ||
                       !rt::valuesEqual(at(in.values, 6), w->fieldGet(fieldOf(*w, 6)), true);
  if (in.mode == 2 && changed && (currency || shortForm || !in.amountFromSelection) &&
      !linkCheck(at(in.values, 3), serial, currency ? at(in.values, 24) : at(in.values, 15)))
    return false;
  // The record as it is to stand: the form's values (written back in mode 2 only).
  Value after = Value::array(std::vector<Value>(static_cast<size_t>(w->fieldCount())));
  if (in.mode == 2) {
    for (size_t p = 1; p <= in.values.asArray()->size(); ++p)
      if (const int f = fieldOf(*w, static_cast<int>(p)); f > 0) setAt(after, f, in.values.asArray()->at(p));
  }
  if (in.transferOrder && !shortForm) {
    if (const int f = fieldOf(*w, 17); f > 0) setAt(after, f, Value::number(0, 0));
    const std::string prn = "UT" + std::string(rt::ltrim(DATATOSTR(serial))) + ".PRN";
    if (const std::string path = FILEPATH(prn); !path.empty()) {
      std::error_code ec;
      std::filesystem::remove(realPath(path), ec);
    }
  }
  // A handed-over document changed since: "M" (an installation that cannot tell counts it
  // changed).
  const int markPos = markField(*w);
  if ((in.mode == 2 || (shortForm && in.mode > 1)) && markPos > 0 && !rt::isEmpty(w->fieldGet(markPos))) {
    const bool differs = !rt::functionExists("FBizValt") ||
                         callIfExists("FBizValt", {serial, rt::publics::get("bankbiz")}).logicalOr(true);
    if (differs) setAt(after, markPos, Value("M"));
  }
  std::string dir;
  const Value invoices = in.mode == 2 ? linkedInvoices(serial, dir) : Value::array();
  if (!changeRecord(rec, serial, 'M', after, dir, invoices, Value())) return false;
  in.serial = serial;
  if (!shortForm && currency && !cur.empty() && keszl > 0) {
    w = currentOrOpened(rt::publics::get("bankbiz"), 1);
    if (w) {
      w->goTo(rec);
      restock(at(in.values, 12), in.mode, keszl);
    }
  }
  if (!shortForm && currency) {
    if ((w = currentOrOpened(rt::publics::get("bankbiz"), 1))) w->goTo(rec);
    BANKKTGGEN(in.mode == 5 ? in.side : std::string(), "BBBNKKTG.TXT", keszl, in.mode, in.values);
  }
  if ((w = currentOrOpened(rt::publics::get("bankbiz"), 1))) {
    w->goTo(rec);
    if (held && !w->isLocked(rec)) w->dbrlock(rec);
  }
  return true;
}

}  // namespace vab::finance::bank
