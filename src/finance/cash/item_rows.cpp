// The item rows of a cash voucher: cleared, loaded from PTARTET, handed to the document write unit
// as the lines of a new voucher, written back into a stored voucher, deleted, and summed.
#include <algorithm>
#include <chrono>
#include <thread>

#include "finance/cash/item_visit.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

Value at(const Value& a, int n) { return n >= 1 ? elem(a, static_cast<size_t>(n)) : Value(); }

void setAt(const Value& a, int n, const Value& v) {
  if (!a.isArray() || n < 1) return;
  auto& items = a.asArray()->items;
  if (items.size() < static_cast<size_t>(n)) items.resize(static_cast<size_t>(n));
  items[static_cast<size_t>(n) - 1] = v;
}

using rt::text;
bool blank(const Value& v) { return rt::isEmpty(v); }

using vab::say;

// A record lock tried as the table operations try one: eleven times 0.1 s apart.
bool lockRecord(table::WorkArea& w, uint32_t rec) {
  return util::waitForLock([&] { return w.dbrlock(rec); }, {1000, 100, false, Value(w.number())});
}

int numberWidth(table::WorkArea& w) {
  return w.fieldCount() >= 2 ? std::max(1, w.fieldDef(2).len) : 1;
}

}  // namespace

int itemNumberLimit(int itemNumberWidth) {
  int limit = 1;
  for (int i = 0; i < std::max(1, itemNumberWidth) && i < 2; ++i) limit *= 10;
  return limit - 1;
}

int itemNumberWidth() {
  ItemTableVisit visit("ptartet", 1);
  table::WorkArea* w = visit.w();
  return w ? numberWidth(*w) : 1;
}

Value itemKey(const Value& number, int item) {
  const Value tip = util::varValue("cPBAzTip");
  const bool numeric = tip.isString() ? rt::upper(rt::alltrim(tip.asString())) != "C" : number.isNumeric();
  if (numeric) {
    const double n = number.numberOr(0) * 100 + item;
    if (rt::functionExists("PTIND")) return util::callIfExists("PTIND", {Value::number(n)});
    return Value(rt::str(n, 12, 0));
  }
  return Value(text(number) + rt::str(item, 2, 0));
}

// ---- clearing and loading ------------------------------------------------------------------

void GETTOR(const Value& aGet, const ItemLayout& l) {
  for (int k = 1; k <= l.rows; ++k) {
    const int b = l.rowStart(k);
    setAt(aGet, b, Value(std::string(3, ' ')));
    setAt(aGet, b + 1, Value(std::string(9, ' ')));
    setAt(aGet, b + 3, Value(std::string(35, ' ')));
    setAt(aGet, b + 4, Value::number(0, 2));
    setAt(aGet, b + 2, Value(std::string(9, ' ')));
    if (l.temaSzam && l.rovatDb > 5) {
      setAt(aGet, b + 5, Value(std::string(static_cast<size_t>(std::max(1, jobNumberWidth())), ' ')));
    }
    if (l.pfAdo && l.rovatDb >= 7) {
      setAt(aGet, b + l.tariffOffset(), Value(std::string(10, ' ')));
      setAt(aGet, b + l.weightOffset(), Value::number(0, 0));
    }
  }
}

int TETOLVASO(const Value& aGet, const ItemLayout& l, int extra) {
  table::WorkArea* caller = table::workAreas().currentArea();
  const bool headerDeleted = caller && !caller->eof() && caller->deleted();
  ItemTableVisit visit("ptartet", 1);
  table::WorkArea* w = visit.w();
  if (!w) return 0;
  rt::ShowDeletedScope show(headerDeleted);
  const int room = l.rows + std::max(0, extra);
  if (extra > 0 && aGet.isArray() && aGet.asArray()->size() < static_cast<size_t>(l.fejLen + room * l.rovatDb))
    aGet.asArray()->items.resize(static_cast<size_t>(l.fejLen + room * l.rovatDb));
  const Value number = at(aGet, 1);
  int found = 0;
  if (!w->seek(number, false)) return 0;
  const int fields = w->fieldCount();
  while (!w->eof() && docstore::sameDocumentNumber(w->fieldGet(1), number)) {
    if (found < room) {
      const int b = l.fejLen + 1 + found * l.rovatDb;
      setAt(aGet, b, w->fieldGet(3));
      setAt(aGet, b + 1, w->fieldGet(4));
      setAt(aGet, b + 3, Value(rt::padr(text(w->fieldGet(5)), 35)));
      setAt(aGet, b + 4, w->fieldGet(6));
      setAt(aGet, b + 2, w->fieldGet(7));
      if (fields > 7 && l.rovatDb > 5 && !(l.pfAdo && l.rovatDb == 7)) {
        const Value job = w->fieldGet(8);
        setAt(aGet, b + 5, job);
        const int len = static_cast<int>(rt::utf8Length(text(job)));
        if (jobNumberWidth() < len) setJobNumberWidth(len);
      }
      if (l.pfAdo && fields >= 9) {
        setAt(aGet, b + l.tariffOffset(), w->fieldGet(fields - 1));
        setAt(aGet, b + l.weightOffset(), w->fieldGet(fields));
      }
    }
    ++found;
    w->skip(1);
  }
  return found;
}

// ---- writing -------------------------------------------------------------------------------

namespace {

// The values of row k by PTARTET field number (field 1 and 2 left NIL).
Value rowRecord(const Value& aGet, const ItemLayout& l, int k, int item) {
  const int b = l.rowStart(k);
  Value rec = Value::array(std::vector<Value>(static_cast<size_t>(l.itemFields())));
  auto& f = rec.asArray()->items;
  f[1] = Value::number(item, 0);
  f[2] = at(aGet, b);
  f[3] = at(aGet, b + 1);
  f[4] = Value(rt::rtrim(text(at(aGet, b + 3))));
  f[5] = at(aGet, b + 4);
  f[6] = at(aGet, b + 2);
  if (l.temaSzam && l.itemFields() >= 8) f[7] = at(aGet, b + 5);
  if (l.pfAdo && l.itemFields() >= 9) {
    f[static_cast<size_t>(l.tariffField()) - 1] = at(aGet, b + l.tariffOffset());
    f[static_cast<size_t>(l.weightField()) - 1] = at(aGet, b + l.weightOffset());
  }
  return rec;
}

void putRecord(table::WorkArea& w, const Value& number, const Value& rec) {
  w.fieldPut(1, number);
  const auto& f = rec.asArray()->items;
  for (size_t i = 1; i < f.size() && static_cast<int>(i) < w.fieldCount(); ++i)
    if (!f[i].isNil()) w.fieldPut(static_cast<int>(i) + 1, f[i]);
}

int filledRows(const Value& aGet, const ItemLayout& l) {
  int n = 0;
  for (int k = 1; k <= l.rows; ++k)
    if (!blank(at(aGet, l.rowStart(k)))) ++n;
  return n;
}

}  // namespace

Value itemLines(const Value& aGet, const ItemLayout& l) {
  const int limit = itemNumberLimit(itemNumberWidth());
  if (filledRows(aGet, l) > limit) {
    say("A bizonylat legfeljebb " + std::to_string(limit) + " tételt tartalmazhat !");
    return Value();
  }
  Value lines = Value::array();
  int m = 0;
  for (int k = 1; k <= l.rows; ++k) {
    if (blank(at(aGet, l.rowStart(k)))) continue;
    ++m;
    lines.asArray()->items.push_back(rowRecord(aGet, l, k, m));
  }
  return lines;
}

bool takeItemRecords(const Value& aGet, const ItemLayout& l, ItemRecords& r) {
  ItemTableVisit visit("ptartet", 2);
  table::WorkArea* w = visit.w();
  if (!w) {
    say("A pénztárbizonylat tételei nem írhatók: a tételtábla nem nyitható meg !");
    return false;
  }
  r = ItemRecords{};
  const Value number = at(aGet, 1);
  if (filledRows(aGet, l) > itemNumberLimit(numberWidth(*w))) {
    say("A bizonylat legfeljebb " + std::to_string(itemNumberLimit(numberWidth(*w))) + " tételt tartalmazhat !");
    return false;
  }
  // The record of every row position; the new items' records appended first (an append lets
  // go every record lock the work area holds), then every record locked, all before the first
  // value is written. A refusal deletes the blank records of this save again.
  r.recs.assign(static_cast<size_t>(l.rows) + 1, 0);
  for (int k = 1; k <= l.rows; ++k)
    if (w->seek(itemKey(number, k), false)) r.recs[static_cast<size_t>(k)] = w->recNo();
  r.taken = true;
  for (int k = 1; k <= l.rows; ++k) {
    if (blank(at(aGet, l.rowStart(k))) || r.recs[static_cast<size_t>(k)]) continue;
    if (!w->append()) {
      dropItemRecords(r);
      say("A pénztárbizonylat tételei nem írhatók (új tétel rekord nem vehető fel) !");
      return false;
    }
    w->commit();
    r.recs[static_cast<size_t>(k)] = w->recNo();
    r.appended.push_back(w->recNo());
  }
  for (int k = 1; k <= l.rows; ++k) {
    const uint32_t rec = r.recs[static_cast<size_t>(k)];
    if (!rec) continue;
    if (!lockRecord(*w, rec)) {
      dropItemRecords(r);
      say("A pénztárbizonylat " + std::to_string(k) + ". tételét más munkahely használja,|a tételek nem írhatók !");
      return false;
    }
    r.held.push_back(rec);
  }
  return true;
}

void dropItemRecords(ItemRecords& r) {
  if (!r.taken) return;
  ItemTableVisit visit("ptartet", 2);
  if (table::WorkArea* w = visit.w()) {
    for (uint32_t a : r.appended) {
      if (std::find(r.held.begin(), r.held.end(), a) == r.held.end() && !lockRecord(*w, a)) continue;
      w->goTo(a);
      w->deleteRecord();
      w->commit();
    }
    for (uint32_t h : r.held) w->dbrunlock(h);
    for (uint32_t a : r.appended) w->dbrunlock(a);
  }
  r = ItemRecords{};
}

bool TETIRO(const Value& aGet, const ItemLayout& l, ItemRecords* taken) {
  ItemRecords own;
  if (!taken) {
    if (!takeItemRecords(aGet, l, own)) return false;
    taken = &own;
  }
  ItemRecords& r = *taken;
  ItemTableVisit visit("ptartet", 2);
  table::WorkArea* w = visit.w();
  if (!w || !r.taken) {
    dropItemRecords(r);
    say("A pénztárbizonylat tételei nem írhatók: a tételtábla nem nyitható meg !");
    return false;
  }
  const Value number = at(aGet, 1);
  int m = 0;
  for (int k = 1; k <= l.rows; ++k) {
    const uint32_t rec = r.recs[static_cast<size_t>(k)];
    if (!rec) continue;
    w->goTo(rec);
    if (!blank(at(aGet, l.rowStart(k)))) {
      ++m;
      putRecord(*w, number, rowRecord(aGet, l, k, m));
      if (w->deleted()) w->recall();
      w->commit();
    } else if (!w->deleted()) {
      w->deleteRecord();
      w->commit();
    }
  }
  for (uint32_t h : r.held) w->dbrunlock(h);
  r = ItemRecords{};
  return true;
}

Value itemChangeOps(const Value& aGet, const ItemLayout& l, const ItemRecords& r) {
  Value ops = Value::array();
  if (!r.taken) return ops;
  const Value number = at(aGet, 1);
  int m = 0;
  for (int k = 1; k <= l.rows; ++k) {
    const uint32_t rec = r.recs[static_cast<size_t>(k)];
    if (!rec) continue;
    if (!blank(at(aGet, l.rowStart(k)))) {
      ++m;
      Value values = rowRecord(aGet, l, k, m);
      values.asArray()->items[0] = number;
      ops.asArray()->items.push_back(Value::array({Value(static_cast<int>(rec)), values, Value(false)}));
    } else {
      ops.asArray()->items.push_back(Value::array({Value(static_cast<int>(rec)), Value(), Value(true)}));
    }
  }
  return ops;
}

bool applyItemOps(const Value& ops, std::vector<uint32_t>& locked) {
  if (!ops.isArray()) return false;
  ItemTableVisit visit("ptartet", 2);
  table::WorkArea* w = visit.w();
  if (!w) return false;
  for (const Value& op : ops.asArray()->items) {
    const uint32_t rec = static_cast<uint32_t>(at(op, 1).numberOr(0));
    if (rec == 0 || rec > w->lastRec()) return false;
    if (!w->isLocked(rec)) {
      if (!lockRecord(*w, rec)) return false;
      locked.push_back(rec);
    }
    w->goTo(rec);
    const Value values = at(op, 2);
    if (at(op, 3).logicalOr(false)) {
      if (w->deleted()) continue;
      w->deleteRecord();
    } else {
      if (!values.isArray()) return false;
      putRecord(*w, at(values, 1), values);
      if (w->deleted()) w->recall();
    }
    w->commit();
  }
  return true;
}

void releaseItemLocks(const std::vector<uint32_t>& records) {
  if (records.empty()) return;
  ItemTableVisit visit("ptartet", 2);
  if (table::WorkArea* w = visit.w())
    for (uint32_t r : records) w->dbrunlock(r);
}

void releaseItemRecords(ItemRecords& r) {
  if (!r.taken) return;
  std::vector<uint32_t> all = r.held;
  all.insert(all.end(), r.appended.begin(), r.appended.end());
  releaseItemLocks(all);
  r = ItemRecords{};
}

bool TETTOR(const Value& number) {
  ItemTableVisit visit("ptartet", 1);
  table::WorkArea* w = visit.w();
  if (!w) {
    say("A pénztárbizonylat tételei nem törölhetők: a tételtábla nem nyitható meg !");
    return false;
  }
  std::vector<uint32_t> recs;
  if (w->seek(number, false))
    for (; !w->eof() && docstore::sameDocumentNumber(w->fieldGet(1), number); w->skip(1)) recs.push_back(w->recNo());
  std::vector<uint32_t> held;
  for (uint32_t r : recs) {
    if (!lockRecord(*w, r)) {
      for (uint32_t h : held) w->dbrunlock(h);
      say("A pénztárbizonylat tételeit más munkahely használja,|a tételek nem törölhetők !");
      return false;
    }
    held.push_back(r);
  }
  for (uint32_t r : recs) {
    w->goTo(r);
    w->deleteRecord();
    w->commit();
  }
  for (uint32_t h : held) w->dbrunlock(h);
  return true;
}

// ---- totals --------------------------------------------------------------------------------

double PTETOSSZ(const Value& aGet, const ItemLayout& l) {
  std::vector<double> amounts;
  for (int k = 1; k <= l.rows; ++k) amounts.push_back(at(aGet, l.rowStart(k) + 4).numberOr(0));
  return rt::money::sum(amounts);
}

bool PPSUM(const Value& aGet, const ItemLayout& l) {
  const Value sum = Value::number(PTETOSSZ(aGet, l), 2);
  setAt(aGet, l.totalElem(), sum);
  entry::GETSET(Value(l.totalElem()), sum, Value(true));
  return true;
}

std::string PBTOSSZIR(const Value& aGet, int p) {
  const Value v = at(aGet, p);
  if (rt::isEmpty(v) || v.numberOr(0) == 0) return std::string(13, ' ');
  return rt::transform(Value::number(v.numberOr(0), 2), "99,999,999.99");
}

std::vector<Value> itemTraceChanges(const Value& aGet, const Value& original, const ItemLayout& l) {
  std::vector<Value> out;
  for (int k = 1; k <= l.rows; ++k) {
    const int b = l.rowStart(k);
    for (int off = 0; off < l.rovatDb; ++off) {
      int field = 0;
      switch (off) {
        case 0: field = 3; break;
        case 1: field = 4; break;
        case 2: field = 7; break;
        case 3: field = 5; break;
        case 4: field = 6; break;
        default:
          if (l.pfAdo && off == l.tariffOffset()) field = l.tariffField();
          else if (l.pfAdo && off == l.weightOffset()) field = l.weightField();
          else if (off == 5) field = 8;
      }
      if (!field) continue;
      const Value before = at(original, b + off), now = at(aGet, b + off);
      if (before.type() == now.type() && rt::valuesEqual(before, now, true)) continue;
      out.push_back(Value::array({Value(field), before, now, Value("PTARTET")}));
    }
  }
  return out;
}

}  // namespace vab::finance::cash
