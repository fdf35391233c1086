// The item coding form KKIEG_KARB and the VAT item generation PAFAGEN.
//
// What the form saves is a change of the stored voucher, written under its change journal (kind
// "PTARKONT"): the journal names every item write (a record rewritten or deleted, an item
// appended under its number) and the header's "M" mark before the first of them, and a writer
// stopped part way is made whole from it at the next start of the form: each write is made so
// that doing it again changes nothing. The VAT item and the lowered split item are one change:
// both are written, or neither.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/vat_items.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/voucher_coding.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kCodingKind = "PTARKONT";
constexpr int kAccepted = 3;

using vab::say;
using vab::yes;
using rt::text;
bool blank(const Value& v) { return v.isNil() || (v.isString() && rt::alltrim(v.asString()).empty()); }

Value pub(const char* name) { return rt::publics::get(name); }

// Element n of the form values (NIL beyond them).
Value getAt(int n) {
  Value* a = rt::varRef("aGet");
  if (!a || !a->isArray() || n < 1 || static_cast<int>(a->asArray()->size()) < n) return Value();
  return a->asArray()->at(static_cast<size_t>(n));
}
void putAt(int n, const Value& v) {
  Value* a = rt::varRef("aGet");
  if (!a || !a->isArray() || n < 1) return;
  auto& items = a->asArray()->items;
  if (static_cast<int>(items.size()) < n) items.resize(static_cast<size_t>(n));
  items[static_cast<size_t>(n - 1)] = v;
}

// ---- the change and its repair -------------------------------------------------------------

// One item write of a change: {record (0: appended), item number, values by field (NIL kept),
// deleted}.
Value itemOp(uint32_t record, double item, std::vector<Value> values, bool deleted) {
  return Value::array({Value::number(record, 0), Value::number(item, 0), Value::array(std::move(values)), Value(deleted)});
}
const Value& opPart(const Value& op, size_t n) { return op.asArray()->at(n); }

// The item `item` of voucher `number` that is not deleted (deleted ones looked at too): its
// record, 0 when there is none.
uint32_t findItem(table::WorkArea& t, const Value& number, double item) {
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = false;
  uint32_t found = 0;
  for (bool f = t.seek(number, false); f && !t.eof() && docstore::sameDocumentNumber(t.fieldGet(1), number); t.skip(1))
    if (!t.deleted() && t.fieldGet(2).numberOr(0) == item) {
      found = t.recNo();
      break;
    }
  hide = was;
  return found;
}

// The header record of voucher `number` (0 when not found).
uint32_t headerRecordOf(table::WorkArea& h, const Value& number) {
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = false;
  const int order = h.order();
  if (order != 1) h.setOrder(1);
  uint32_t found = 0;
  if (h.seek(number, false) && !h.eof() && docstore::sameDocumentNumber(h.fieldGet(1), number)) found = h.recNo();
  if (order != 1) h.setOrder(order);
  hide = was;
  return found;
}

// Makes the writes the change names, each so that making it again changes nothing. The item
// records it takes (beyond those the caller holds) are released by the caller's unlock of the
// item table. False when a record could not be had: the journal stays for the next start.
bool applyChange(const docstore::ChangeUnit& u) {
  table::WorkArea* t = currentOrOpened(pub("ptartet"), 1);
  if (!t) return false;
  if (t->order() != 1) t->setOrder(1);
  const auto& ops = u.extra.asArray()->at(1).asArray()->items;
  for (const Value& op : ops) {
    table::workAreas().select(t->number());
    uint32_t record = static_cast<uint32_t>(opPart(op, 1).numberOr(0));
    const double item = opPart(op, 2).numberOr(0);
    if (record == 0) {
      // An appended item is known by its number: appended once.
      record = findItem(*t, u.number, item);
      if (record == 0) {
        if (!t->append()) return false;
        record = t->recNo();
        t->fieldPut(1, u.number);
        t->fieldPut(2, Value::number(item, 0));
      }
    }
    t->goTo(record);
    if (!t->dbrlock(record)) return false;
    t->goTo(record);
    const auto& values = opPart(op, 3).asArray()->items;
    for (size_t f = 0; f < values.size() && static_cast<int>(f) < t->fieldCount(); ++f)
      if (!values[f].isNil()) t->fieldPut(static_cast<int>(f) + 1, values[f]);
    if (opPart(op, 4).logicalOr(false) && !t->deleted()) t->deleteRecord();
    else if (!opPart(op, 4).logicalOr(false) && t->deleted()) t->recall();
    t->commit();
  }
  // The header's "M": the voucher's items differ from what was posted.
  if (u.extra.asArray()->at(2).logicalOr(false)) {
    table::WorkArea* h = currentOrOpened(pub("ptarfej"), 1);
    if (!h) return false;
    const int mark = h->fieldPos("PTFELJEL");
    const uint32_t rec = headerRecordOf(*h, u.number);
    if (mark > 0 && rec > 0) {
      h->goTo(rec);
      if (!blank(h->fieldGet(mark)) && text(h->fieldGet(mark)) != "M") {
        // A lock the caller holds (the voucher's window, the numbering) stays held.
        const bool held = h->isLocked(rec);
        if (!held && !h->dbrlock(rec)) return false;
        h->goTo(rec);
        h->fieldPut(mark, Value("M"));
        h->commit();
        if (!held) h->dbrunlock(rec);
      }
    }
  }
  return true;
}

bool repairChange(const docstore::ChangeUnit& u) {
  CurrentAreaBack back;
  // The locks the repair takes go again; those this task held before stay.
  std::vector<uint32_t> held;
  if (table::WorkArea* t = currentOrOpened(pub("ptartet"), 1)) held = t->lockList();
  const bool ok = applyChange(u);
  if (table::WorkArea* t = currentOrOpened(pub("ptartet"), 1))
    for (uint32_t r : t->lockList())
      if (std::find(held.begin(), held.end(), r) == held.end()) t->dbrunlock(r);
  return ok;
}

// ---- the form --------------------------------------------------------------------------------

// The wide item-number variant: the current record's item number is wider than one digit.
bool wideItemNumber(table::WorkArea& t) {
  const int len = t.fieldCount() >= 2 ? t.fieldDef(2).len : 1;
  return len > 1;
}

Value codeText(const char* table, const Value& field) {
  const Value d = pub(table);
  return TableDesc::isDescriptor(d) ? Value::array({d, field}) : Value();
}

Value fieldSpecs(table::WorkArea& t, const ItemFormArgs& a) {
  using lookup::common::check;
  const bool wide = wideItemNumber(t);
  const bool posting = util::varValue("lFelad").logicalOr(false);
  const Value plainTitle = wide ? Value() : Value(1);
  const Value plainAmount = wide || !a.manyItems.isNil() ? Value() : Value(1);
  const Value nameField = util::varValue("nFSzMezo").isNumeric() ? util::varValue("nFSzMezo") : Value(2);
  std::vector<Value> f;
  f.push_back(Value::array({Value(3), Value(), check([] {
                              if (!cash::V_KPJC(true, true)) return false;
                              Value* g = rt::varRef("aGet");
                              return g ? cash::KPJBEIR1(*g) : true;
                            }, "{||V_KPJC(.T.,.T.).and.KPJBEIR1(3)}"),
                            Value(), codeText("kpjc", Value(2)), Value(), plainTitle}));
  f.push_back(Value::array({Value(4), Value(), check([posting] { return FSZELL(posting, true); }, "{||FSZELL(lFelad,.T.)}"),
                            Value(), codeText("foksz", nameField)}));
  if (util::varValue("lKett").logicalOr(false) && t.fieldCount() >= 7)
    f.push_back(Value::array({Value(7), check([] {
                                Value* g = rt::varRef("aGet");
                                return g ? cash::PMASODL(*g, 4, true) : false;
                              }, "{||PMASODL(4,.T.)}"),
                              check([posting] {
                                if (!FSZELL(posting, true)) return false;
                                Value* g = rt::varRef("aGet");
                                return g ? cash::OTOSE(*g, Value(4)) : true;
                              }, "{||FSZELL(lFelad,.T.).and.OTOSE(4)}"),
                              Value(), codeText("foksz", nameField)}));
  if (wide) {
    // The amount checked against the voucher amount on the text (again when the form is saved).
    const Value number = a.number;
    const bool noAmount = a.amount.isNil();
    const double voucher = a.amount.numberOr(0);
    const double stored = a.mode == 1 ? 0 : t.fieldGet(6).numberOr(0);
    f.push_back(Value::array({Value(5), Value(), check([=] {
                                // Without a voucher amount (the uncoded-items list) there is
                                // nothing to compare with: the text passes.
                                if (noAmount) return true;
                                return KONTSUMEL(number, voucher, 1, getAt(6).numberOr(0), stored);
                              }, "{||KONTSUMEL(nSorsz,nOsszeg,1,aGet[6],PTTOSSZEG)}")}));
  } else {
    f.push_back(Value::array({Value(5)}));
  }
  f.push_back(Value::array({Value(6), Value(), Value(), Value(), Value(), Value(), plainAmount}));
  return Value::array(std::move(f));
}

// The voucher counts as posted: NAPDELL1 on its date and its 20th field.
bool postedVoucher(const Value& number) {
  table::WorkArea* h = nullptr;
  Value date, mark;
  {
    CurrentAreaBack back;
    h = currentOrOpened(pub("ptarfej"), 1);
    if (!h) return false;
    AreaPlaceBack place(*h);
    const uint32_t rec = headerRecordOf(*h, number);
    if (rec == 0) return false;
    h->goTo(rec);
    date = h->fieldGet(3);
    if (h->fieldCount() >= 20) mark = h->fieldGet(20);
  }
  return util::logicalIfExists("NAPDELL1", {date, mark}, false);
}

// The many-items limit: the highest item number the field holds and a voucher has.
double itemLimit(table::WorkArea& t) {
  const int len = t.fieldCount() >= 2 ? t.fieldDef(2).len : 1;
  double field = 1;
  for (int i = 0; i < len && i < 15; ++i) field *= 10;
  return std::min(field - 1, static_cast<double>(cash::P_TET_DB()));
}

struct Header {
  table::WorkArea* area = nullptr;
  uint32_t record = 0;
  int markPos = 0;
  bool locked = false;
  bool held = false;  // held by the caller already: left held
  ~Header() {
    if (area && locked && !held) area->dbrunlock(record);
  }
};

// The voucher's header record locked: new item numbers are taken and appended under it.
bool lockHeader(Header& hd, const Value& number) {
  CurrentAreaBack back;
  hd.area = currentOrOpened(pub("ptarfej"), 1);
  if (!hd.area) return false;
  AreaPlaceBack place(*hd.area);
  hd.record = headerRecordOf(*hd.area, number);
  hd.markPos = hd.area->fieldPos("PTFELJEL");
  if (hd.record == 0) return false;
  hd.held = hd.area->isLocked(hd.record);
  if (!hd.locked) hd.locked = util::waitForLock([&] { return hd.area->dbrlock(hd.record); }, {1000, 100, false, Value(hd.area->number())});
  return hd.locked;
}

bool headerPosted(Header& hd) {
  if (!hd.area || hd.markPos <= 0 || hd.record == 0) return false;
  CurrentAreaBack back;
  AreaPlaceBack place(*hd.area);
  hd.area->goTo(hd.record);
  return !blank(hd.area->fieldGet(hd.markPos));
}

// The split of PAFAGEN handed to the form: the item to lower to `base`, locked by the caller.
struct SplitItem {
  uint32_t record = 0;
  double item = 0;
  double base = 0;
};

bool itemForm(const ItemFormArgs& a, const SplitItem* split, uint32_t* savedRecord);

}  // namespace

bool KKIEG_KARB(const ItemFormArgs& a, uint32_t* savedRecord) { return itemForm(a, nullptr, savedRecord); }

namespace {

bool itemForm(const ItemFormArgs& a, const SplitItem* split, uint32_t* savedRecord) {
  if (a.mode < 1 || a.mode > 3) return false;
  const Value items = pub("ptartet");
  if (!TableDesc::isDescriptor(items)) {
    say("A pénztárbizonylat tételei ebben a telepítésben nincsenek meg !");
    return false;
  }
  // A change a stopped station left is made whole first.
  docstore::changeUnitsFinish(kCodingKind);
  Value save, area;
  if (!DBSET(items, save, Value(1), &area)) {
    DBREST(save);
    return false;
  }
  table::WorkArea* t = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!t) {
    DBREST(save);
    return false;
  }
  const uint32_t startRecord = t->recNo();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(t->fieldCount()))));
  // The caller's pending entry list comes back on every way out.
  const Value getList = util::varValue("GetList");
  scope.declare("GetList", Value::array());
  bool itemLocked = false;
  bool result = false;
  uint32_t written = 0;
  Header hd;
  struct Leave {
    table::WorkArea* t;
    const bool& locked;
    uint32_t record;
    const Value& save;
    ~Leave() {
      table::workAreas().select(t->number());
      if (locked) t->dbrunlock(record);
      DBREST(save);
    }
  } leave{t, itemLocked, startRecord, save};

  if (a.mode == 1) {
    putAt(1, a.number);
    putAt(2, Value::number(PTSZUJT(a.number), 0));
  } else {
    if (t->eof() || !docstore::sameDocumentNumber(t->fieldGet(1), a.number)) return false;
    if (postedVoucher(a.number)) {
      table::workAreas().select(t->number());
      if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(),
                                            Value("Az adott bizonylat feladása már megtörtént !|A kontírozást ennek ellenére javítja ?"),
                                            Value(), Value("IN")})))
        return false;
    }
    table::workAreas().select(t->number());
    t->goTo(startRecord);
    if (!DB_IO(Value(t->number()), DBIO_RLOCK)) return false;
    itemLocked = true;
    t->goTo(startRecord);
  }
  const Value fields = fieldSpecs(*t, a);
  table::workAreas().select(t->number());
  callIfExists("AGETGEN", {items, fields, Value(a.mode), Value(40)});
  if (a.mode == 1) {
    putAt(1, a.number);
    putAt(2, Value::number(PTSZUJT(a.number), 0));
    if (!blank(a.account)) {
      putAt(4, a.account);
      putAt(5, a.text);
      // What is still missing to the voucher amount, unless an amount is given.
      double rest = rt::money::sub(a.amount.numberOr(0), PBTTOBBI(a.number));
      if (a.itemAmount.isNumeric()) rest = a.itemAmount.numberOr(0);
      putAt(6, Value::number(rest, 2));
      if (!a.title.isNil()) putAt(3, a.title);
      if (t->fieldCount() >= 7) putAt(7, Value(std::string(static_cast<size_t>(t->fieldDef(7).len), ' ')));
    }
  } else {
    putAt(1, a.number);
    putAt(2, t->fieldGet(2));
  }
  const Value win = Value::array({Value(9), Value(7), Value(15), Value(70), Value(), Value(true), Value(3), Value(1)});
  const Value title = Value::array({Value("Kontírozás " + LMG(a.mode, Value(true))), Value("")});
  table::workAreas().select(t->number());
  const int key = static_cast<int>(
      callIfExists("AGETINP", {items, win, title, fields, Value(a.mode), Value(), Value(true)}).numberOr(27));
  table::workAreas().select(t->number());

  // What the form saves, as one change of the voucher.
  docstore::ChangeUnit change;
  change.kind = kCodingKind;
  change.headerTable = "ptarfej";
  change.lineTable = "ptartet";
  change.number = a.number;
  change.before = Value::array();
  std::vector<Value> ops;
  bool mark = false;
  bool deleting = false;
  if (a.mode != 3 && key == kAccepted) {
    std::vector<Value> values(static_cast<size_t>(t->fieldCount()));
    // The form's fields only; the job number, customs tariff and weight stay as they are.
    for (int f : {3, 4, 5, 6, 7})
      if (f <= t->fieldCount()) values[static_cast<size_t>(f - 1)] = getAt(f);
    if (!util::varValue("lKett").logicalOr(false) && !(t->fieldCount() >= 7 && !getAt(7).isNil())) values[6] = Value();
    if (a.mode == 1) {
      // The number is taken and the item appended under the header's lock.
      if (!lockHeader(hd, a.number)) {
        say("A bizonylat más munkahelyen zárolt, a tétel most nem menthető !");
        callIfExists("ABLAKZAR");
        return false;
      }
      table::workAreas().select(t->number());
      // Deleted items keep their numbers: a new item never takes one of them.
      double next = 0;
      {
        bool& hide = rt::currentTask().settings.deleted;
        const bool was = hide;
        hide = false;
        next = PTSZUJT(a.number);
        hide = was;
      }
      if (next > itemLimit(*t)) {
        say("A bizonylat tételeinek száma nem bővíthető tovább !");
        callIfExists("ABLAKZAR");
        return false;
      }
      putAt(2, Value::number(next, 0));
      values[0] = a.number;
      values[1] = Value::number(next, 0);
      // The split item first, while its lock holds (an append lets the other locks go).
      if (split) ops.push_back(itemOp(split->record, split->item, {Value(), Value(), Value(), Value(), Value(), Value::number(split->base, 2)}, false));
      ops.push_back(itemOp(0, next, values, false));
      mark = headerPosted(hd);
    } else {
      ops.push_back(itemOp(startRecord, t->fieldGet(2).numberOr(0), values, false));
      if (util::logicalIfExists("FBizValt", {a.number, items}, false)) {
        Header probe;
        probe.area = currentOrOpened(pub("ptarfej"), 1);
        if (probe.area) {
          probe.record = headerRecordOf(*probe.area, a.number);
          probe.markPos = probe.area->fieldPos("PTFELJEL");
          mark = headerPosted(probe);
        }
        table::workAreas().select(t->number());
      }
    }
  } else if (a.mode == 3) {
    callIfExists("ABLAKZAR");
    table::workAreas().select(t->number());
    // The standard delete question; its yes writes the deletion's trace entry of the item.
    t->goTo(startRecord);
    deleting = callIfExists("MMG", {Value(1)}).logicalOr(false);
    if (deleting) {
      ops.push_back(itemOp(startRecord, t->fieldGet(2).numberOr(0), {}, true));
      // The voucher's items now differ from what was posted.
      if (lockHeader(hd, a.number)) mark = headerPosted(hd);
    }
  }
  if (a.mode != 3) {
    if (key != kAccepted) callIfExists("AGETMEGJR");
    callIfExists("ABLAKZAR");
  }
  table::workAreas().select(t->number());
  if (!ops.empty()) {
    change.extra = Value::array({Value::array(std::move(ops)), Value(mark)});
    const bool journal = docstore::changeUnitBegin(change);
    if (!journal) {
      say("A módosítás naplója nem írható, a tétel nem került mentésre !");
    } else {
      result = docstore::changeUnitWrite(change, [&change] { return applyChange(change); });
      table::workAreas().select(t->number());
      if (!result) say("A tétel írása félbemaradt, a következő indításkor befejeződik !");
      if (result && a.mode == 1) written = findItem(*t, a.number, getAt(2).numberOr(0));
    }
    // The items written by the change are let go; the caller's item comes back.
    table::workAreas().select(t->number());
    if (written) t->dbrunlock(written);
    if (split) t->dbrunlock(split->record);
  }
  if (savedRecord) *savedRecord = written;
  // The thread's browse shows what was written.
  if (result) {
    const Value browse = callIfExists("GETKBROWS");
    if (browse.isObject()) {
      if (a.mode == 1) {
        const Value cargo = form::objMember(browse, "cargo");
        if (!rt::isEmpty(form::objMember(browse, "cWBFileNev")) && cargo.isArray()) {
          table::workAreas().select(t->number());
          t->goTo(written);
          callIfExists("WBADD", {cargo});
        }
        form::callObj(browse, "RefreshAll");
      } else {
        form::callObj(browse, "RefreshCurrent");
      }
    }
  }
  table::workAreas().select(t->number());
  t->goTo(startRecord);
  if (Value* g = rt::varRef("GetList")) *g = getList;
  return result;
}

}  // namespace

void PAFAGEN(const Value& number, const Value& amount) {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) return;
  AreaPlaceBack place(*t);
  const uint32_t record = t->recNo();
  const double gross = t->fieldGet(6).numberOr(0);
  const double item = t->fieldGet(2).numberOr(0);
  const auto rate = cash::chooseVatRate();
  table::workAreas().select(t->number());
  t->goTo(record);
  if (!rate) return;
  // The voucher's direction and currency decide the VAT account and the rounding.
  Value kind, currency;
  {
    CurrentAreaBack back;
    if (table::WorkArea* h = currentOrOpened(pub("ptarfej"), 1)) {
      AreaPlaceBack hp(*h);
      if (const uint32_t r = headerRecordOf(*h, number); r > 0) {
        h->goTo(r);
        kind = h->fieldGet(2);
        if (h->fieldCount() >= 17) currency = h->fieldGet(17);
      }
    }
  }
  table::workAreas().select(t->number());
  t->goTo(record);
  const std::string dev(rt::alltrim(text(currency)));
  const int decimals = dev.empty() || dev == "HUF" ? 0 : 2;
  SplitItem split{record, item, cash::vatBase(gross, rate->code, decimals)};
  const Value account = std::string(rt::alltrim(text(kind))) == "B" ? rate->receiptAccount : rate->expenseAccount;
  const std::string vatText = cash::PAFASZOVGEN(rate->code, split.base);
  // The split item is held before the VAT item is appended: both are written, or neither.
  if (!DB_IO(Value(t->number()), DBIO_RLOCK)) return;
  t->goTo(record);
  ItemFormArgs a;
  a.number = number;
  a.mode = 1;
  a.amount = amount;
  a.account = blank(account) ? Value(" ") : account;
  a.text = Value(vatText);
  a.itemAmount = Value::number(rt::money::sub(gross, split.base), 2);
  itemForm(a, &split, nullptr);
  table::workAreas().select(t->number());
  t->dbrunlock(record);
  t->goTo(record);
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshAll");
}

VAB_REGISTER(finance_closing_item_form) {
  docstore::registerChangeUnitRepair(kCodingKind, repairChange);
  rt::registerFunction("KKIEG_KARB", [](rt::Args a) {
    ItemFormArgs f;
    f.number = a[1];
    f.mode = static_cast<int>(a[2].numberOr(2));
    f.amount = a[3];
    f.account = a[4];
    f.text = a[5];
    f.itemAmount = a[6];
    f.title = a[7];
    f.manyItems = a[8];
    return Value(KKIEG_KARB(f));
  }, 2, 8);
  rt::registerFunction("PAFAGEN", [](rt::Args a) {
    PAFAGEN(a[1], a[2]);
    return Value();
  }, 2, 2);
}

}  // namespace vab::finance::closing
