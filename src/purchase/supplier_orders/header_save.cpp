#include "purchase/supplier_orders/header_save.h"

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/header_save.h"
#include "ui/form/form_values.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using util::callIfExists;
using sales::orders::addLock;
namespace doc = sales::doc;

namespace {

std::function<void(const std::string&, int)>& deleteHook() {
  static std::function<void(const std::string&, int)> h;
  return h;
}
void hook(const std::string& step, int n) {
  if (deleteHook()) deleteHook()(step, n);
}

Value aGetVar() { return util::varValue("aGet"); }
void message(const std::string& text, const Value& title = {}) { callIfExists("RMESSAGEBOX", {Value(), title, Value(text)}); }

const char* tableName(bool lAj, bool items) { return items ? (lAj ? "srendtta" : "srendtet") : (lAj ? "srendfja" : "srendfej"); }

// Deleted records seen while a scope lives.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
  SeeDeleted(const SeeDeleted&) = delete;
  SeeDeleted& operator=(const SeeDeleted&) = delete;
};

Value itemKey(table::WorkArea& w, const Value& number) {
  return number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(w.fieldDef(1).len))) : number;
}

// The header's values by field number as the form's entries hold them (a memo's full text).
void collect(std::vector<Value>& values, const Value& fields, const Value& aGet) {
  if (!fields.isArray()) return;
  const Value remarks = remarkArray();
  for (const Value& s : fields.asArray()->items) {
    const FieldRef r = fieldRefOf(s);
    if (r.kind != FieldRef::Kind::Own || r.field < 1 || static_cast<size_t>(r.field) > values.size()) continue;
    const Value slot = elem(aGet, static_cast<size_t>(r.slot));
    const Value remark = elem(remarks, static_cast<size_t>(r.slot));
    values[static_cast<size_t>(r.field - 1)] =
        remark.isNil() ? slot : remark.isLogical() ? Value(!(slot.isString() && slot.asString() == "N")) : remark;
  }
}

// The header and every live item of the number marked deleted, each item under its own lock.
bool markDeleted(const Value& head, const Value& items, const Value& number, uint32_t headerRec) {
  bool ok = true;
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  {
    table::WorkArea* h = table::workAreas().currentArea();
    SeeDeleted see;
    if (headerRec >= 1 && headerRec <= h->lastRec()) {
      h->goTo(headerRec);
      if (!h->deleted() && docstore::sameDocumentNumber(h->fieldGet(2), number)) {
        const bool held = h->isLocked(headerRec);
        if (held || addLock(*h, headerRec)) {
          hook("header", 0);
          h->deleteRecord();
          DB_IO(head, DBIO_COMMIT);
          if (!held) h->dbrunlock(headerRec);
        } else {
          ok = false;
        }
      }
    }
  }
  int n = 0;
  for (const uint32_t rec : liveItems(items, number)) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    const bool held = w->isLocked(rec);
    if (!held && !addLock(*w, rec)) {
      ok = false;
      continue;
    }
    hook("item", ++n);
    w->deleteRecord();
    DB_IO(items, DBIO_COMMIT);
    if (!held) w->dbrunlock(rec);
  }
  return ok;
}

// A deletion whose station stopped part way is finished: the header and the rest of the items.
bool repairDelete(const docstore::ChangeUnit& u) {
  const Value head = rt::publics::get(u.headerTable), items = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(items)) return false;
  return markDeleted(head, items, u.number, static_cast<uint32_t>(doc::get(u.extra, 1).numberOr(0)));
}

}  // namespace

namespace header_save_detail {
void setDeleteHook(std::function<void(const std::string&, int)> h) { deleteHook() = std::move(h); }
}  // namespace header_save_detail

std::vector<uint32_t> liveItems(const Value& items, const Value& number) {
  std::vector<uint32_t> recs;
  if (!DBSELECT(items, Value(false), Value(1))) return recs;
  table::WorkArea* w = table::workAreas().currentArea();
  for (bool f = w->seek(itemKey(*w, number), false); f && !w->eof() && docstore::sameDocumentNumber(w->fieldGet(1), number); w->skip(1))
    if (!w->deleted()) recs.push_back(w->recNo());
  return recs;
}

bool storeNewHeader(const HeaderSave& s, bool& locked) {
  const Value aGet = aGetVar();
  table::workAreas().select(s.area);
  table::WorkArea* w = table::workAreas().currentArea();
  docstore::WriteUnit u;
  u.kind = kSupplierHeaderKind;
  u.headerTable = tableName(s.lAj, false);
  u.lineTable = tableName(s.lAj, true);
  u.headerNumberField = 2;
  // The deadline's year picks the counter, as the provisional number did.
  const Value deadline = doc::get(aGet, 7);
  u.numberDate = deadline.isDate() && !deadline.asDate().empty() ? deadline : Value(rt::clock::today());
  std::vector<Value> values(static_cast<size_t>(w->fieldCount()));
  collect(values, s.fields, aGet);
  if (s.addressAccepted) collect(values, s.addressFields, aGet);
  values[1] = Value();
  u.header = Value::array(std::move(values));
  u.lines = Value::array();
  u.undoOnRefusal = true;
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  table::workAreas().select(s.area);
  w = table::workAreas().currentArea();
  if (outcome != docstore::WriteOutcome::Written) {
    const Value title(lookup::HMG(1));
    if (outcome == docstore::WriteOutcome::Left)
      message(doc::pick3("A rendelés írása félbemaradt, a következő indításkor befejeződik !",
                         "Das Speichern wurde unterbrochen, es wird beim nächsten Start beendet !",
                         "Saving was interrupted, it is finished at the next start !"),
              title);
    else if (s.lAj)
      message(doc::pick3("Az ajánlatkérés nem került mentésre !", "Das Angebot wurde nicht gespeichert !", "The offer was not saved !"), title);
    else
      message(doc::pick3("A rendelés nem került mentésre !", "Die Bestellung wurde nicht gespeichert !", "The order was not saved !"), title);
    return false;
  }
  aGet.asArray()->items[1] = u.number;
  w->goTo(u.headerRecord);
  // Held to the end of the call, as the header of a change is.
  locked = DB_IO(s.header, DBIO_RLOCK);
  return true;
}

bool storeChangedHeader(const HeaderSave& s) {
  table::workAreas().select(s.area);
  table::WorkArea* w = table::workAreas().currentArea();
  w->fieldPut(2, doc::get(aGetVar(), 2));
  callIfExists("AGETFELD", {s.fields, Value(2)});
  if (s.addressAccepted) callIfExists("AGETFELD", {s.addressFields, Value(2)});
  DB_IO(s.header, DBIO_COMMIT);
  return true;
}

bool deleteOrder(const HeaderSave& s, const Value& number) {
  table::workAreas().select(s.area);
  const uint32_t headerRec = table::workAreas().currentArea()->recNo();
  // Every item locked before anything goes: one held elsewhere leaves the order whole.
  const std::vector<uint32_t> recs = liveItems(s.items, number);
  table::WorkArea* iw = table::workAreas().currentArea();
  const int itemsArea = table::workAreas().current();
  std::vector<uint32_t> taken;
  const bool all = sales::orders::lockEach(*iw, recs, taken);
  const auto release = [&] {
    table::workAreas().select(itemsArea);
    for (const uint32_t rec : taken) table::workAreas().currentArea()->dbrunlock(rec);
    DB_IO(s.items, DBIO_CLOSE);
    table::workAreas().select(s.area);
  };
  if (!all) {
    release();
    message(rt::publics::get("lHun").logicalOr(true) ? "Lefogott adatrekord, nem törölhető !" : "Besetzte Datenrecord !", Value(lookup::HMG(1)));
    return false;
  }
  docstore::ChangeUnit cu;
  cu.kind = kSupplierDeleteKind;
  cu.headerTable = tableName(s.lAj, false);
  cu.lineTable = tableName(s.lAj, true);
  cu.number = number;
  cu.before = Value::array();
  cu.extra = Value::array({Value(static_cast<long long>(headerRec))});
  const bool journalled = docstore::changeUnitBegin(cu);
  const auto writes = [&] { return markDeleted(s.header, s.items, number, headerRec); };
  const bool ok = journalled ? docstore::changeUnitWrite(cu, writes) : writes();
  if (!ok && journalled) docstore::changeUnitsFinish(kSupplierDeleteKind);
  release();
  rt::publics::set("lTorolt", true);
  return true;
}

VAB_REGISTER(purchase_supplier_header_save) { docstore::registerChangeUnitRepair(kSupplierDeleteKind, repairDelete); }

}  // namespace vab::purchase::supplier_orders
