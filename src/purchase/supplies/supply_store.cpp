// Storing and deleting an incoming supply as one document.
//
// A save holds the supply header table's append lock (which every supply save and the stock
// rebuild of a key take too) and then every record lock its posting needs: the articles, the
// supplier-order items it fulfils and the stock rows it adds to. Only with all of them held does
// the document write unit draw the number and write the items (each followed by its posting)
// and the header. What each item takes of the marked order rows is settled before anything is
// written and stored in its memo, so a save finished at the next start links exactly what the
// interrupted one would have.
//
// A delete holds the same header lock, the header, the items, the order items named in their
// memos and the stock rows; under a change journal it reverses each item (order items, stock,
// lots) and deletes it, and only then marks the header deleted. A delete cut short is finished at
// the next start: the order items through the journal's link records, the stock of the supply's
// keys made again from the documents once its items are gone.
#include "purchase/supplies/supply_store.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/arrays.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "master/articles/article_values.h"
#include "purchase/supplies/posting.h"
#include "purchase/supplies/store_detail.h"
#include "purchase/supplies/supply_state.h"
#include "sales/helpers/unit_posting.h"
#include "docstore/write_unit.h"
#include "stock/maintenance/key_restock.h"
#include "stock/posting/stock_update.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

constexpr const char* kSaveKind = "BSZMENTES";
constexpr const char* kDeleteKind = "BSZTORLES";

using rt::at;

std::string pick3(const char* hu, const char* de, const char* en) {
  const int lang = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return lang == 2 ? de : lang == 3 ? en : hu;
}
using vab::say;

using store_detail::openArea;

// Selects again, when the scope ends, the work area that was current when it began.
struct SelectBack {
  int area = table::workAreas().current();
  ~SelectBack() {
    if (area > 0) table::workAreas().select(area);
  }
  SelectBack() = default;
  SelectBack(const SelectBack&) = delete;
  SelectBack& operator=(const SelectBack&) = delete;
};

// The record locks a save or a delete takes before it writes anything, held until it is done.
// Each is tried as the access layer tries a lock and then asked about with its question; the
// clerk's "no" gives up the lot.
class HeldRecords {
 public:
  HeldRecords() = default;
  HeldRecords(const HeldRecords&) = delete;
  HeldRecords& operator=(const HeldRecords&) = delete;
  ~HeldRecords() { release(); }

  bool take(const char* table, int area, uint32_t rec) {
    table::WorkArea* w = table::workAreas().area(area);
    if (!w || rec == 0) return true;
    for (const auto& [a, r] : held_)
      if (a == area && r == rec) return true;
    const Value desc = rt::publics::get(table);
    if (!util::waitForLock([&] { return w->dbrlock(rec); }, {1000, 100, true, TableDesc::isDescriptor(desc) ? desc : Value(area)}))
      return false;
    held_.emplace_back(area, rec);
    return true;
  }
  // The header table's append lock, asked about as an append is.
  bool takeHeader(const char* table, int area) {
    table::WorkArea* w = table::workAreas().area(area);
    if (!w) return false;
    while (!w->lockHeader()) {
      const std::string a = rt::upper(DB_ERROR(rt::publics::get(table), DBIO_APPEND));
      if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) return false;
    }
    header_ = w;
    return true;
  }
  void release() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
      if (table::WorkArea* w = table::workAreas().area(it->first)) w->dbrunlock(it->second);
    held_.clear();
    if (header_) header_->unlockHeader();
    header_ = nullptr;
  }

 private:
  std::vector<std::pair<int, uint32_t>> held_;
  table::WorkArea* header_ = nullptr;
};

// The stock row of a warehouse and article, 0 when there is none yet (KESZALL appends it under
// the stock table's append lock).
uint32_t stockRow(int raktar, const Value& warehouse, const Value& article) {
  if (raktar == 0 || warehouse.numberOr(0) <= 0 || rt::isEmpty(article)) return 0;
  table::WorkArea* s = table::workAreas().area(raktar);
  table::AreaScope scope(raktar);
  s->setOrder(1);
  return s->seek(db::RAKKULCS(warehouse, article), false) && !s->deleted() ? s->recNo() : 0;
}

// The article record of a code, 0 when none; whether it is kept in stock.
uint32_t articleRecord(int agtor, const Value& article, bool* inStock = nullptr, Value* vat = nullptr) {
  if (agtor == 0) return 0;
  table::WorkArea* a = table::workAreas().area(agtor);
  table::AreaScope scope(agtor);
  a->setOrder(1);
  if (!a->seek(article, false) || a->deleted()) return 0;
  if (inStock) *inStock = !articles::stockHandlingOff(*a);
  if (vat) *vat = a->fieldGet(6);
  return a->recNo();
}

ItemPosting postingOf(const Value& extra, int direction) {
  ItemPosting p;
  p.direction = direction;
  p.currency = at(extra, 1);
  p.warehouse = at(extra, 2);
  p.rate = at(extra, 3).numberOr(0) == 0 ? 1 : at(extra, 3).numberOr(1);
  p.supplier = at(extra, 4);
  p.deliveryDate = at(extra, 5);
  return p;
}

// The save's step after each item it writes: the item's posting.
void postLine(const docstore::WriteUnit& u, int line) {
  const stock::LinkWrites links = sales::unitLinks(u, line);
  ItemPosting p = postingOf(u.extra, 1);
  p.links = &links;
  postItem(p);
}
// The same for an item whose posting a stopped save may have written in part: the order items
// exactly once through the journal, the stock of its key made again from the documents.
void repairLine(const docstore::WriteUnit& u, int line) {
  const stock::LinkWrites links = sales::unitLinks(u, line);
  ItemPosting p = postingOf(u.extra, 1);
  p.links = &links;
  p.remakeStock = true;
  postItem(p);
}

// The delete's writes: every live item of the supply reversed and deleted, then its header
// marked deleted. `repair`: a stopped delete finished, its stock keys made again afterwards.
bool reverseAndMark(const docstore::ChangeUnit& cu, bool repair) {
  table::WorkAreas& areas = table::workAreas();
  const int items = openArea("bsztet", 1);
  const int head = openArea("bszfej", 1);
  if (!items || !head) return false;
  const docstore::WriteUnit view = docstore::changeUnitLinks(cu);
  bool ok = true;
  const Value& before = cu.before;
  const size_t n = before.isArray() ? before.asArray()->size() : 0;
  for (size_t i = 1; i <= n; ++i) {
    const Value item = at(before, i);
    const uint32_t rec = static_cast<uint32_t>(at(item, 1).numberOr(0));
    areas.select(items);
    table::WorkArea* w = areas.currentArea();
    w->goTo(rec);
    if (w->eof() || w->deleted() || !docstore::sameDocumentNumber(w->fieldGet(1), cu.number)) continue;
    stock::LinkWrites links = sales::unitLinks(view, static_cast<int>(rec));
    links.remake = nullptr;
    ItemPosting p = postingOf(cu.extra, -1);
    p.links = view.journalFd >= 0 ? &links : nullptr;
    p.remakeStock = repair;
    ok = postItem(p) && ok;
  }
  if (repair)
    for (size_t i = 1; i <= n; ++i) stock::restockKey(at(at(before, i), 2), at(at(before, i), 3));
  if (!ok) return false;
  areas.select(head);
  table::WorkArea* h = areas.currentArea();
  const uint32_t headerRec = static_cast<uint32_t>(at(cu.extra, 6).numberOr(0));
  rt::ShowDeletedScope see(true);
  h->goTo(headerRec);
  if (h->eof() || h->deleted() || !docstore::sameDocumentNumber(h->fieldGet(2), cu.number)) return true;
  const bool held = h->isLocked(headerRec);
  if (!held && !DB_IO(Value(head), DBIO_RLOCK)) return false;
  h->goTo(headerRec);
  h->deleteRecord();
  DB_IO(Value(head), DBIO_COMMIT);
  if (!held) h->dbrunlock(headerRec);
  return true;
}

bool repairDelete(const docstore::ChangeUnit& cu) { return reverseAndMark(cu, true); }

// Finishes what stopped saves and deletes of supplies left.
int finishBroken() { return docstore::writeUnitsFinish(kSaveKind) + docstore::changeUnitsFinish(kDeleteKind); }

std::string lotRoutineMissing(const char* name) {
  return pick3("A tételek tételnyilvántartása (", "Die Chargenverwaltung (", "Lot keeping (") + std::string(name) +
         pick3(") nem érhető el,|a beszállítás nem került mentésre !", ") ist nicht verfügbar,|die Lieferung wird nicht gespeichert !",
               ") is not available,|the supply is not saved !");
}

}  // namespace

int finishBrokenSupplies() { return finishBroken(); }

SupplyOutcome storeSupply(NewSupply& supply, rt::Value& number) {
  table::WorkAreas& areas = table::workAreas();
  const SelectBack restore;
  finishBroken();
  if (!supply.lines.isArray() || supply.lines.asArray()->size() == 0 || !supply.header.isArray()) {
    say(pick3("A beszállításnak nincs tétele, nem került mentésre !", "Die Lieferung hat keine Positionen, sie wird nicht gespeichert !",
              "The supply has no items, it is not saved !"));
    return SupplyOutcome::Refused;
  }
  const int head = openArea("bszfej", 1);
  const int items = openArea("bsztet", 1);
  const int agtor = openArea("agtor", 1);
  const int orders = openArea("srendtet", 2);
  const int raktar = openArea("raktar", 1);
  if (!head || !items) return SupplyOutcome::Refused;
  table::WorkArea* it = areas.area(items);
  const int fieldCount = it->fieldCount();
  const int posWarehouse = it->fieldPos("BTRAKTAR");
  const Value currency = supply.currency;
  const double rate = supply.rate.isNil() || supply.rate.numberOr(0) == 0 ? 1 : supply.rate.numberOr(1);

  // The items as they are stored: net unit prices, their warehouse, what they take of the rows.
  std::vector<Value> lines;
  std::vector<std::pair<Value, double>> wanted;
  for (const Value& l : supply.lines.asArray()->items) {
    std::vector<Value> v(static_cast<size_t>(fieldCount));
    if (l.isArray())
      for (size_t f = 0; f < l.asArray()->size() && f < v.size(); ++f) v[f] = l.asArray()->items[f];
    v[0] = Value();
    Value vat;
    articleRecord(agtor, v[2], nullptr, &vat);
    if (supply.gross) v[4] = Value::number(netOfGross(v[4].numberOr(0), vat, currency), 2);
    // An item without a warehouse of its own goes to the supply's.
    if (posWarehouse > 0 && v[static_cast<size_t>(posWarehouse - 1)].numberOr(0) == 0) v[static_cast<size_t>(posWarehouse - 1)] = supply.warehouse;
    wanted.emplace_back(v[2], v[3].numberOr(0));
    lines.push_back(Value::array(std::move(v)));
  }
  // Lots are booked for goods kept in stock: without the lot routine such a supply is not stored.
  if (lotsKept() && !rt::functionExists("BSZHFELDE")) {
    bool needsLots = false;
    for (const Value& l : lines) {
      bool inStock = true;
      articleRecord(agtor, at(l, 3), &inStock);
      needsLots = needsLots || (inStock && at(l, 5).numberOr(0) >= 0);
    }
    if (needsLots) {
      say(lotRoutineMissing("BSZHFELDE"));
      return SupplyOutcome::Refused;
    }
  }
  SupplyEntryState rows = supplyEntryState();
  if (rows.aSzRendTet.isArray()) rows.aSzRendTet = Value(rt::aclone(*rows.aSzRendTet.asArray()));
  std::vector<uint32_t> orderRecs;
  if (supply.useOrderRows && orders) {
    const std::vector<RowTakes> takes = takeOrderRows(rows, wanted);
    table::WorkArea* o = areas.area(orders);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string memo;
      for (const auto& [row, q] : takes[i]) {
        const uint32_t rec = static_cast<uint32_t>(at(rows.aSzRendRec, row).numberOr(0));
        o->goTo(rec);
        if (o->eof() || o->deleted()) continue;
        memo += fulfilmentLine(o->fieldGet(1), o->fieldGet(2), q);
        orderRecs.push_back(rec);
      }
      if (!memo.empty()) lines[i].asArray()->items[6] = Value(memo);
    }
  }

  HeldRecords held;
  if (!held.takeHeader("bszfej", head)) {
    say(pick3("A beszállítás állomány foglalt, a beszállítás nem került mentésre !",
              "Die Lieferungsdatei ist belegt, die Lieferung wird nicht gespeichert !", "The supply table is busy, the supply is not saved !"));
    return SupplyOutcome::Abandoned;
  }

  // Every record the posting writes, locked before the number is drawn.
  bool all = true;
  for (size_t i = 0; all && i < lines.size(); ++i) {
    const Value& l = lines[i];
    bool inStock = true;
    const uint32_t art = articleRecord(agtor, at(l, 3), &inStock);
    all = held.take("agtor", agtor, art);
    const Value warehouse = posWarehouse > 0 ? at(l, static_cast<size_t>(posWarehouse)) : supply.warehouse;
    if (all && inStock && at(l, 5).numberOr(0) >= 0 && !stock::stockPostingOff())
      all = held.take("raktar", raktar, stockRow(raktar, warehouse, at(l, 3)));
  }
  for (size_t i = 0; all && i < orderRecs.size(); ++i) all = held.take("srendtet", orders, orderRecs[i]);
  if (!all) {
    held.release();
    say(pick3("Lefogott adatrekord, a beszállítás nem került mentésre !", "Besetzter Datensatz, die Lieferung wird nicht gespeichert !",
              "A record is held elsewhere, the supply is not saved !"));
    return SupplyOutcome::Abandoned;
  }

  docstore::WriteUnit u;
  u.kind = kSaveKind;
  u.headerTable = "bszfej";
  u.lineTable = "bsztet";
  u.headerNumberField = 2;
  std::vector<Value> header = supply.header.asArray()->items;
  header.resize(static_cast<size_t>(std::max<int>(areas.area(head)->fieldCount(), static_cast<int>(header.size()))));
  header[1] = Value();
  const Value date = header.size() >= 4 ? header[3] : Value();
  u.numberDate = date.isDate() && !date.asDate().empty() ? date : Value();
  u.header = Value::array(std::move(header));
  u.lines = Value::array(std::move(lines));
  u.extra = Value::array({currency, supply.warehouse, Value::number(rate), supply.supplier, date});
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  held.release();
  switch (outcome) {
    case docstore::WriteOutcome::Written:
      number = u.number;
      // The rows' rests are what the stored items left of them.
      supplyEntryState().aSzRendTet = rows.aSzRendTet;
      return SupplyOutcome::Written;
    case docstore::WriteOutcome::Left:
      number = u.number;
      supplyEntryState().aSzRendTet = rows.aSzRendTet;
      say(pick3("A beszállítás mentése nem fejeződött be !|A program a következő indításkor befejezi.",
                "Die Lieferung ist nicht ganz gespeichert !|Das Programm beendet es beim nächsten Start.",
                "The supply is not saved in full !|The program finishes it at its next start."));
      return SupplyOutcome::Left;
    case docstore::WriteOutcome::NoNumber:
      say(pick3("A beszállítás sorszáma nem kérhető, a beszállítás nem került mentésre !",
                "Die Nummer ist nicht verfügbar, die Lieferung wird nicht gespeichert !",
                "No number could be drawn, the supply is not saved !"));
      return SupplyOutcome::Abandoned;
    default:
      say(pick3("A beszállítás nem került mentésre !", "Die Lieferung wird nicht gespeichert !", "The supply is not saved !"));
      return SupplyOutcome::Refused;
  }
}

SupplyOutcome deleteSupply(const rt::Value& number) {
  table::WorkAreas& areas = table::workAreas();
  const SelectBack restore;
  finishBroken();
  const int head = openArea("bszfej", 1);
  const int items = openArea("bsztet", 1);
  const int orders = openArea("srendtet", 2);
  const int raktar = openArea("raktar", 1);
  const int agtor = openArea("agtor", 1);
  if (!head || !items) return SupplyOutcome::Refused;
  table::WorkArea* h = areas.area(head);
  table::WorkArea* w = areas.area(items);
  {
    table::AreaScope scope(head);
    h->setOrder(1);
    if (!h->seek(number, false) || h->deleted()) {
      say(pick3("Nemlétező beszállítás !", "Die Lieferung existiert nicht !", "No such supply !"));
      return SupplyOutcome::Refused;
    }
  }
  const uint32_t headerRec = h->recNo();
  const Value currency = h->fieldGet(6);
  const Value warehouse = h->fieldGet(1);
  const Value rate = h->fieldGet(7);
  const bool credit = rt::upper(rt::ltrim(h->fieldGet(3).stringOr(""))).rfind(rt::upper("Visszáru"), 0) == 0;
  if (lotsKept()) {
    if (!rt::functionExists("BSZSTORNOOK")) {
      say(pick3("A tételek tételnyilvántartása (", "Die Chargenverwaltung (", "Lot keeping (") + std::string("BSZSTORNOOK") +
          pick3(") nem érhető el,|a beszállítás nem törölhető !", ") ist nicht verfügbar,|die Lieferung kann nicht gelöscht werden !",
                ") is not available,|the supply cannot be deleted !"));
      return SupplyOutcome::Refused;
    }
    // It asks about the supply of the form's values: the header's, element 2 the number.
    std::vector<Value> values;
    for (int f = 1; f <= h->fieldCount(); ++f) values.push_back(h->fieldGet(f));
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array(std::move(values)));
    const bool may = rt::callFunction("BSZSTORNOOK", {Value(credit)}).logicalOr(false);
    if (!may) return SupplyOutcome::Refused;
  }

  HeldRecords held;
  bool all = held.takeHeader("bszfej", head) && held.take("bszfej", head, headerRec);
  std::vector<Value> before;
  std::vector<uint32_t> recs;
  if (all) {
    rt::ShowDeletedScope see(true);
    table::AreaScope scope(items);
    w->setOrder(1);
    for (bool f = w->seek(number, false); f && !w->eof() && docstore::sameDocumentNumber(w->fieldGet(1), number); w->skip(1))
      if (!w->deleted()) recs.push_back(w->recNo());
  }
  const bool numericOrders = orders && areas.area(orders)->fieldDef(1).type == 'N';
  const int posWarehouse = w->fieldPos("BTRAKTAR");
  for (size_t i = 0; all && i < recs.size(); ++i) {
    w->goTo(recs[i]);
    all = held.take("bsztet", items, recs[i]);
    if (!all) break;
    w->goTo(recs[i]);
    const Value article = w->fieldGet(3);
    const Value into = posWarehouse > 0 ? w->fieldGet(posWarehouse) : warehouse;
    const double price = w->fieldGet(5).numberOr(0);
    const std::string memo = w->fieldGet(7).stringOr("");
    before.push_back(Value::array({Value(static_cast<long long>(recs[i])), into, article}));
    bool inStock = true;
    articleRecord(agtor, article, &inStock);
    if (inStock && price >= 0 && !stock::stockPostingOff()) all = held.take("raktar", raktar, stockRow(raktar, into, article));
    if (orders)
      for (const Fulfilment& f : readFulfilment(memo, numericOrders)) {
        if (!all) break;
        table::WorkArea* o = areas.area(orders);
        table::AreaScope scope(orders);
        o->setOrder(2);
        if (o->seek(rt::callFunction("IND_KIF", {f.order, Value(f.item)}), false) && !o->deleted()) all = held.take("srendtet", orders, o->recNo());
      }
  }
  if (!all) {
    held.release();
    say(pick3("Lefogott adatrekord, nem törölhető !", "Besetzter Datensatz, nicht löschbar !", "A record is held elsewhere, it cannot be deleted !"));
    return SupplyOutcome::Abandoned;
  }
  docstore::ChangeUnit cu;
  cu.kind = kDeleteKind;
  cu.headerTable = "bszfej";
  cu.lineTable = "bsztet";
  cu.number = number;
  cu.before = Value::array(std::move(before));
  cu.extra = Value::array({currency, warehouse, rate, Value(), Value(), Value(static_cast<long long>(headerRec))});
  const bool journalled = docstore::changeUnitBegin(cu);
  if (!journalled) {
    held.release();
    say(pick3("A törlés naplója nem írható, a beszállítás nem törölhető !", "Das Journal kann nicht geschrieben werden, nicht löschbar !",
              "The journal cannot be written, the supply is not deleted !"));
    return SupplyOutcome::Refused;
  }
  const bool ok = docstore::changeUnitWrite(cu, [&] { return reverseAndMark(cu, false); });
  held.release();
  if (!ok) {
    say(pick3("A beszállítás törlése nem fejeződött be !|A program a következő indításkor befejezi.",
              "Das Löschen ist nicht beendet !|Das Programm beendet es beim nächsten Start.",
              "The deletion is not finished !|The program finishes it at its next start."));
    return SupplyOutcome::Left;
  }
  rt::publics::set("lTorolt", true);
  return SupplyOutcome::Written;
}

VAB_REGISTER(purchase_supplies_store) {
  docstore::registerWriteUnitLineStep(kSaveKind, postLine);
  docstore::registerWriteUnitLineRepair(kSaveKind, repairLine);
  docstore::registerChangeUnitRepair(kDeleteKind, repairDelete);
  // The program's start finishes what a stopped save or delete left.
  rt::registerFunction("BSZBEFEJEZ", [](rt::Args) { return rt::Value(finishBrokenSupplies()); }, 0, 0);
}

}  // namespace vab::purchase::supplies
