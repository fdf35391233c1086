// The totals of a closing period and the searches of the closings: the desk's last closing, its
// last closed voucher number, the desk's highest number and whether a number exists. Voucher
// numbers are taken in the type the voucher table holds them (numbers, or text in key order).
#include <string>

#include "db/access/access.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/closing_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace detail {

bool severalDesks() { return rt::publics::get("lTobbPenzt").logicalOr(false); }

Value effectiveDesk(const Value& desk) { return severalDesks() ? Value::number(desk.numberOr(0)) : Value(0); }

bool deskMatches(table::WorkArea& w, const Value& desk) {
  const double d = desk.numberOr(0);
  if (d == 0 || !severalDesks()) return true;
  return w.fieldGet(15).numberOr(-1) == d;
}

Value keyFor(table::WorkArea& w, const Value& number) {
  const table::FieldDef f = w.fieldDef(1);
  if (f.type == 'C') {
    std::string s;
    if (number.isNumeric()) s = rt::str(number.asNumber(), f.len);
    else s = number.stringOr("");
    return Value(rt::padr(s, static_cast<size_t>(f.len)));
  }
  if (number.isString()) return Value::number(rt::parseNumber(std::string(rt::alltrim(number.asString()))), 0);
  return Value::number(number.numberOr(0), 0);
}

int compareNumbers(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) {
    std::string x = a.isString() ? std::string(rt::rtrim(a.asString())) : rt::fixedText(a.numberOr(0), 0);
    std::string y = b.isString() ? std::string(rt::rtrim(b.asString())) : rt::fixedText(b.numberOr(0), 0);
    const size_t n = std::max(x.size(), y.size());
    x = rt::padr(x, n);
    y = rt::padr(y, n);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const double x = a.numberOr(0), y = b.numberOr(0);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool emptyNumber(const Value& v) {
  if (v.isNil()) return true;
  if (v.isString()) return rt::alltrim(v.asString()).empty();
  if (v.isNumeric()) return v.asNumber() == 0;
  return rt::isEmpty(v);
}

std::string numberText(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  return rt::fixedText(v.numberOr(0), 0);
}

using vab::say;

using vab::yes;

using vab::askYes;

}  // namespace detail

using namespace detail;

namespace {

void take(ClosingTotals& t, table::WorkArea& w) {
  const double amount = w.fieldGet(6).numberOr(0);
  if (w.fieldGet(2).stringOr("") == "B") {
    t.receipts = rt::money::add(t.receipts, amount);
    t.net = rt::money::add(t.net, amount);
  } else {
    t.expenses = rt::money::add(t.expenses, amount);
    t.net = rt::money::sub(t.net, amount);
  }
}

}  // namespace

ClosingTotals PZAR(const Value& from, const Value& to, const Value& desk) {
  ClosingTotals t;
  if (!from.isDate() || !to.isDate()) return t;
  TableVisit visit("ptarfej", 2);
  table::WorkArea* w = visit.w();
  if (!w) return t;
  w->seek(from, true);
  for (; !w->eof(); w->skip(1)) {
    const Value day = w->fieldGet(3);
    if (day.isDate() && to.asDate() < day.asDate()) break;
    if (w->deleted() || !deskMatches(*w, desk)) continue;
    take(t, *w);
  }
  return t;
}

ClosingTotals PZARS(const Value& first, const Value& last, const Value& desk) {
  ClosingTotals t;
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w || emptyNumber(last)) return t;
  if (emptyNumber(first)) w->goTop();
  else w->seek(keyFor(*w, first), true);
  for (; !w->eof(); w->skip(1)) {
    if (compareNumbers(w->fieldGet(1), last) > 0) break;
    if (w->deleted() || !deskMatches(*w, desk)) continue;
    take(t, *w);
  }
  return t;
}

LastClosing lastClosingOf(const Value& desk) {
  LastClosing lc;
  DeletedHidden hidden;
  TableVisit visit("pnaplo", 1);
  table::WorkArea* w = visit.w();
  if (!w) return lc;
  const double d = effectiveDesk(desk).numberOr(0);
  if (d != 0) {
    w->seek(Value::number(d + 1, 0), true);
    if (w->eof()) w->goBottom();
    else w->skip(-1);
    if (w->eof() || w->bof() || w->fieldGet(7).numberOr(-1) != d) return lc;
  } else {
    w->goBottom();
    if (w->eof()) return lc;
  }
  lc.record = w->recNo();
  lc.bound = w->fieldGet(2);
  lc.balance = w->fieldGet(6).numberOr(0);
  return lc;
}

Value PZUTAZON(const Value& desk, Value* opening) {
  const LastClosing lc = lastClosingOf(desk);
  if (lc.record) {
    if (opening) *opening = Value::number(lc.balance, 2);
    return lc.bound;
  }
  DeletedHidden hidden;
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w) return Value(0);
  const bool text = w->fieldDef(1).type == 'C';
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted() || !deskMatches(*w, desk)) continue;
    // Text numbers are not stepped: the range starts at the desk's first voucher.
    if (text) return Value(std::string());
    return Value::number(w->fieldGet(1).numberOr(0) - 1, 0);
  }
  return text ? Value(std::string()) : Value(0);
}

Value rangeStart(const Value& desk, const Value& lastClosed) {
  if (lastClosed.isNumeric()) return Value::number(lastClosed.asNumber() + 1, 0);
  DeletedHidden hidden;
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w) return {};
  if (emptyNumber(lastClosed)) w->goTop();
  else w->seek(keyFor(*w, lastClosed), true);
  for (; !w->eof(); w->skip(1)) {
    if (w->deleted() || !deskMatches(*w, desk)) continue;
    if (!emptyNumber(lastClosed) && compareNumbers(w->fieldGet(1), lastClosed) <= 0) continue;
    return w->fieldGet(1);
  }
  return {};
}

Value PBKERES(const Value& desk) {
  DeletedHidden hidden;
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w) return {};
  for (w->goBottom(); !w->eof() && !w->bof(); w->skip(-1)) {
    if (w->deleted() || !deskMatches(*w, desk)) continue;
    return w->fieldGet(1);
  }
  return {};
}

bool PBVAN(const Value& number, const Value& desk, Value* proposed) {
  bool found = false;
  {
    DeletedHidden hidden;
    TableVisit visit("ptarfej", 1);
    table::WorkArea* w = visit.w();
    if (w && !emptyNumber(number)) found = w->seek(keyFor(*w, number), false) && !w->eof() && !w->deleted();
  }
  if (found) return true;
  const Value highest = PBKERES(desk);
  if (proposed && !highest.isNil()) *proposed = highest;
  say("A " + numberText(number) + " számú  bizonylat nem létezik !");
  return false;
}

char registerKind() {
  const Value desc = rt::publics::get("pnaplo");
  if (!TableDesc::isDescriptor(desc)) return 0;
  TableVisit visit("pnaplo", 1);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < 2) return 0;
  const char t = w->fieldDef(1).type;
  return t == 'D' ? 'D' : t == 'C' ? 'C' : 'N';
}

}  // namespace vab::finance::closing
