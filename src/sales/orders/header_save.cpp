#include "sales/orders/header_save.h"

#include <chrono>
#include <thread>

#include "db/access/access.h"
#include "docstore/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/print_counts.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "sales/helpers/partner_helpers.h"
#include "sales/order_intake/completion.h"
#include "sales/order_intake/repeat_orders.h"
#include "sales/orders/header_form.h"
#include "sales/orders/header_variants.h"
#include "sales/orders/item_entry.h"
#include "sales/orders/offer_pick.h"
#include "sales/orders/order_totals.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/lock_wait.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;

Value numberKey(table::WorkArea& w, const Value& number) {
  if (!number.isString() || w.fieldCount() < 2) return number;
  return Value(rt::padr(number.asString(), static_cast<size_t>(w.fieldDef(2).len)));
}

int totalField(table::WorkArea& w) {
  if (logicalIfExists("ZAFATLINE", {}, false)) return w.fieldCount() >= 41 ? 41 : 0;
  return w.fieldPos("ROSSZERTEK");
}

bool addLock(table::WorkArea& w, uint32_t rec) {
  return util::waitForLock([&] { return w.dbrlock(rec); }, {1000, 100, false, Value(w.number())});
}

bool lockEach(table::WorkArea& w, const std::vector<uint32_t>& recs, std::vector<uint32_t>& taken) {
  for (const uint32_t rec : recs) {
    if (!addLock(w, rec)) return false;
    taken.push_back(rec);
  }
  return true;
}

namespace {

bool on(const char* sw) { return logicalIfExists(sw, {}, false); }
Value var(const char* name) { return util::varValue(name); }
Value aGetVar() { return util::varValue("aGet"); }
void message(const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }
using vab::ask;
bool yes(const std::string& a) { return !a.empty() && std::string("IYJ").find(rt::upper(a)[0]) != std::string::npos; }

// Deleted records seen while a scope lives.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
};

// The live item records of a document, in the item table (selected, order 1).
std::vector<uint32_t> itemRecords(const Value& lines, const Value& number) {
  std::vector<uint32_t> recs;
  if (!DBSELECT(lines, Value(false), Value(1))) return recs;
  table::WorkArea* w = table::workAreas().currentArea();
  const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(w->fieldDef(1).len))) : number;
  for (bool f = w->seek(key, false); f && !w->eof() && docstore::sameDocumentNumber(w->fieldGet(1), number); w->skip(1))
    if (!w->deleted()) recs.push_back(w->recNo());
  return recs;
}

// The header's values by field number as the form's fields hold them (a memo's full text).
Value headerValues(const Value& fields, const Value& aGet, int count) {
  std::vector<Value> values(static_cast<size_t>(count));
  const Value remarks = remarkArray();
  for (const Value& s : fields.asArray()->items) {
    const FieldRef r = fieldRefOf(s);
    if (r.kind != FieldRef::Kind::Own || r.field < 1 || r.field > count) continue;
    const Value slot = elem(aGet, static_cast<size_t>(r.slot));
    const Value remark = elem(remarks, static_cast<size_t>(r.slot));
    Value v = remark.isNil() ? slot : remark.isLogical() ? Value(!(slot.isString() && slot.asString() == "N")) : remark;
    values[static_cast<size_t>(r.field - 1)] = v;
  }
  return Value::array(std::move(values));
}

// The header and every item of the number marked deleted; each item locked while it is.
bool markDeleted(const Value& head, const Value& lines, const Value& number, uint32_t headerRec) {
  bool ok = true;
  if (DBSELECT(head, Value(false), Value(1))) {
    table::WorkArea* h = table::workAreas().currentArea();
    SeeDeleted see;
    if (headerRec >= 1 && headerRec <= h->lastRec()) {
      h->goTo(headerRec);
      if (!h->deleted() && docstore::sameDocumentNumber(h->fieldGet(2), number)) {
        const bool held = h->isLocked(headerRec);
        if (held || addLock(*h, headerRec)) {
          h->deleteRecord();
          DB_IO(head, DBIO_COMMIT);
          if (!held) h->dbrunlock(headerRec);
        } else {
          ok = false;
        }
      }
    }
  } else {
    ok = false;
  }
  for (const uint32_t rec : itemRecords(lines, number)) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    const bool held = w->isLocked(rec);
    if (!held && !addLock(*w, rec)) {
      ok = false;
      continue;
    }
    w->deleteRecord();
    DB_IO(lines, DBIO_COMMIT);
    if (!held) w->dbrunlock(rec);
  }
  return ok;
}

// A deletion whose writer died part way is finished: the header and every item marked.
bool repairDelete(const docstore::ChangeUnit& u) {
  const Value head = rt::publics::get(u.headerTable), lines = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lines)) return false;
  return markDeleted(head, lines, u.number, static_cast<uint32_t>(doc::get(u.extra, 1).numberOr(0)));
}

// The stored total of a header whose item entry died part way, made again from its items.
bool repairTotal(const docstore::ChangeUnit& u) {
  const Value head = rt::publics::get(u.headerTable), lines = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lines)) return false;
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  table::WorkArea* h = table::workAreas().currentArea();
  const int field = totalField(*h);
  if (field == 0) return true;
  if (!h->seek(numberKey(*h, u.number), false) || !docstore::sameDocumentNumber(h->fieldGet(2), u.number)) return true;  // deleted meanwhile
  const uint32_t rec = h->recNo();
  rt::PrivateScope scope;
  scope.declare("nListaArOssz", Value(0));
  scope.declare("lAj", doc::get(u.extra, 1));
  scope.declare("DB_FEJ", head);
  Value currency;
  OrderTotalsCall call;
  call.number = u.number;
  call.force = call.fillListPrices = true;
  call.currency = &currency;
  const double total = orderTotals()(call);
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  h = table::workAreas().currentArea();
  h->goTo(rec);
  const bool held = h->isLocked(rec);
  if (!held && !addLock(*h, rec)) return false;
  h->fieldPut(field, Value::number(total, h->fieldDef(field).dec));
  DB_IO(head, DBIO_COMMIT);
  if (!held) h->dbrunlock(rec);
  return true;
}

const char* tableName(bool lAj, bool lines) { return lines ? (lAj ? "rendteta" : "rendtet") : (lAj ? "rendfeja" : "rendfej"); }

struct After {
  SaveCtx& c;
  Value aGet = aGetVar();

  table::WorkArea* head() {
    table::workAreas().select(c.area);
    return table::workAreas().currentArea();
  }
  Value num() { return doc::get(aGet, 2); }
  // The installation's part of a save: 1 joins values in aGet before they are written, 2
  // writes on the locked header record.
  void variants(int stage) { RFVIR(stage, c.nJel); }

  void saveNew();
  void saveChanged();
  void deleteDocument();
  void followOn();
  void printQuestion();
};

void After::saveNew() {
  table::WorkArea* w = head();
  // Under RIGEP the clerk typed the number: stored under it by the unit, which looks again
  // under the header table's lock whether a header or a save under way holds it.
  const bool typed = on("RIGEP");
  variants(1);
  docstore::WriteUnit u;
  if (typed) u.number = num();
  u.kind = kOrderHeaderKind;
  u.headerTable = tableName(c.lAj, false);
  u.lineTable = tableName(c.lAj, true);
  u.headerNumberField = 2;
  const Value deadline = doc::get(aGet, 8);
  const bool byDeadline = var("lHiDatum").logicalOr(true) && deadline.isDate() && !deadline.asDate().empty();
  u.numberDate = byDeadline ? deadline : doc::get(aGet, 3);
  u.header = headerValues(c.fields, aGet, w->fieldCount());
  u.lines = Value::array();
  u.undoOnRefusal = true;
  if (const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u); outcome != docstore::WriteOutcome::Written) {
    if (!u.refusal.empty()) message(u.refusal);
    else if (typed && outcome == docstore::WriteOutcome::Refused)
      message("A(z) " + std::string(rt::alltrim(DATATOSTR(num()))) + " számú bizonylat már létezik !|A bizonylat nem került mentésre.");
    else if (outcome == docstore::WriteOutcome::Left)
      message("A bizonylat írása félbemaradt, a következő indításkor befejeződik !");
    return;
  }
  c.released = true;
  aGet.asArray()->items[1] = u.number;
  w = head();
  w->goTo(u.headerRecord);
  // Held across the item entry and the follow-up, as the header of a change is.
  c.locked = DB_IO(c.header, DBIO_RLOCK);
  if (c.locked) {
    variants(2);
    DB_IO(c.header, DBIO_COMMIT);
  }
  c.result = true;
}

void After::saveChanged() {
  table::WorkArea* w = head();
  if (!c.locked) return;
  w->fieldPut(2, num());
  variants(1);
  callIfExists("AGETFELD", {c.fields, Value(c.nJel)});
  variants(2);
  c.released = true;
  DB_IO(c.header, DBIO_COMMIT);
  c.result = true;
}

void After::deleteDocument() {
  Value* price = rt::varRef("nJellAr");
  if (itemEntry()({num(), 3, price ? *price : Value(0), c.lAj}) == 0) return;
  table::WorkArea* h = head();
  const uint32_t headerRec = h->recNo();
  // Every item is locked before anything is deleted: one held elsewhere leaves the document whole.
  std::vector<uint32_t> recs = itemRecords(c.lines, num());
  table::WorkArea* lw = table::workAreas().currentArea();
  std::vector<uint32_t> taken;
  if (!lockEach(*lw, recs, taken)) {
    for (const uint32_t rec : taken) lw->dbrunlock(rec);
    head();
    message(doc::pick3("Lefogott adatrekord, nem törölhető !", "Besetztes Datenrekord, kann nicht gelöscht werden !",
                       "Record in use, can not be deleted !"));
    return;
  }
  docstore::ChangeUnit cu;
  cu.kind = kOrderDeleteKind;
  cu.headerTable = tableName(c.lAj, false);
  cu.lineTable = tableName(c.lAj, true);
  cu.number = num();
  cu.before = Value::array();
  cu.extra = Value::array({Value(static_cast<long long>(headerRec))});
  const bool journalled = docstore::changeUnitBegin(cu);
  const Value head0 = c.header, lines0 = c.lines, number = num();
  const auto writes = [&] { return markDeleted(head0, lines0, number, headerRec); };
  const bool ok = journalled ? docstore::changeUnitWrite(cu, writes) : writes();
  if (!ok && journalled) docstore::changeUnitsFinish(kOrderDeleteKind);
  if (DBSELECT(c.lines, Value(false), Value(1))) {
    for (const uint32_t rec : taken) table::workAreas().currentArea()->dbrunlock(rec);
    DB_IO(c.lines, DBIO_CLOSE);
  }
  head();
  c.result = true;
  rt::publics::set("lTorolt", true);
}

void After::followOn() {
  const int startMode = c.nJel;
  // The repeat of the customer's previous order (F4 of a new one): its items are copied before
  // the item entry, which then changes them.
  if (c.nJel == 1 && repeatAsked()()) {
    // The repeat reads the new header as the current record of the header table.
    head();
    order_intake::FEZORENDISM();
    c.nJel = 2;
  }
  const bool changes = c.nJel == 1 || c.nJel == 2;
  docstore::ChangeUnit cu;
  bool journalled = false;
  if (changes) {
    cu.kind = kOrderTotalKind;
    cu.headerTable = tableName(c.lAj, false);
    cu.lineTable = tableName(c.lAj, true);
    cu.number = num();
    cu.before = Value::array();
    cu.extra = Value::array({Value(c.lAj)});
    // The clerk enters the items before the total is written.
    cu.entry = true;
    journalled = docstore::changeUnitBegin(cu);
  }
  Value* price = rt::varRef("nJellAr");
  itemEntry()({num(), c.nJel, price ? *price : Value(0), c.lAj});
  table::WorkArea* w = head();
  if (c.nJel == 2 && !c.lAj) {
    const auto ready = [&] {
      FIELDPUT_R(14, Value(1));
      DB_IO(c.header, DBIO_COMMIT);
    };
    const std::string firm = rt::upper(rt::publics::get("FelhNev").stringOr(""));
    if (firm.starts_with("LUSA") && w->fieldGet(14).numberOr(0) < 2 && yes(ask("A rendelés kiszállításra|való előkészítése kész ?", "IN")))
      ready();
    if (on("BUSUTKOZP") && w->fieldGet(14).numberOr(0) < 1 && yes(ask("A rendelés felülvizsgálata megtörtént ?", "IN"))) ready();
    if (on("NOPANUZI")) ready();
  }
  if (changes) {
    const auto writes = [&] {
      table::WorkArea* h = head();
      const Value total = var("nOsszErtek");
      if (const int f = totalField(*h); f > 0 && !rt::isEmpty(total) && c.locked) {
        h->fieldPut(f, Value::number(total.numberOr(0), h->fieldDef(f).dec));
        DB_IO(c.header, DBIO_COMMIT);
      }
      return true;
    };
    if (journalled) docstore::changeUnitWrite(cu, writes);
    else writes();
  }
  RFVUTAN(startMode, num());
}

void After::printQuestion() {
  if (on("ZAFATLINE") || util::markerFileFound("RVNEMPRN.TXT")) return;
  const std::string question = callIfExists("WMG", {Value("D")}).stringOr("Nyomtatás indítható ? ");
  const bool lvozove = on("LVOZOVE");
  std::string answer;
  if (lvozove && c.nJel == 2) answer = rt::upper(ask(question, "INR", Value("Igen/Nem/Raktár számára")));
  else answer = rt::upper(ask(question, "IN"));
  if (!yes(answer) && answer != "R") return;
  if (lvozove && (c.nJel == 1 || answer == "R")) callIfExists("lVozoveR", {Value(true)});
  const int copies = std::max(1, static_cast<int>(RENDVPLD()));
  const std::string what = c.lAj ? "Az ajánlat nyomtatása" : "A rendelés nyomtatása";
  for (int k = 0; k < copies; ++k) {
    if (!rt::functionExists("LEVELP")) {
      util::callOrSay("LEVELP", {num(), Value(c.lAj)}, what);
      break;
    }
    rt::callFunction("LEVELP", {num(), Value(c.lAj)});
  }
  if (lvozove) callIfExists("lVozoveR", {Value(false)});
  if (on("LKAKUNEZI") && rt::functionExists("LEVELP")) {
    // One more copy into a PDF file: the setting is this task's own for that copy, and goes
    // back on every path when the scope ends.
    rt::PrivateScope scope;
    scope.declare("SMPdf", Value(true));
    rt::callFunction("LEVELP", {num(), Value(c.lAj)});
  }
  head();
}

}  // namespace

void afterForm(SaveCtx& c, bool accepted) {
  After a{c};
  if (c.nJel == 1 && accepted) a.saveNew();
  else if (c.nJel == 2 && accepted) a.saveChanged();
  else if (c.nJel == 3) a.deleteDocument();
  else if (c.nJel == 4) c.result = true;
  if (c.result && c.nJel <= 2) {
    // An offer this form picked counts as taken once the order is written, not at the pick.
    if (!c.lAj) AJELLMENT(a.aGet);
    if (on("LSULAVA")) PARTRDATKARB(doc::get(a.aGet, 6), doc::get(a.aGet, 3));
    if (on("BUSUT") && c.lAj) order_intake::ESEMBOV();
  }
  if (!c.released) callIfExists("AGETMEGJR");
  if (c.result && c.nJel != 3) a.followOn();
  if (c.result && (c.nJel == 1 || c.nJel == 2)) a.printQuestion();
  a.head();
}

VAB_REGISTER(sales_order_header_save) {
  docstore::registerChangeUnitRepair(kOrderTotalKind, repairTotal);
  docstore::registerChangeUnitRepair(kOrderDeleteKind, repairDelete);
}

}  // namespace vab::sales::orders
