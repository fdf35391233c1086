#include "sales/conversions/converted_invoice.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/due_date.h"
#include "sales/invoices/order_link.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Date;
using rt::Value;

Date SFIZHATSZAM(Date date, const Value& mode) {
  const int back = table::workAreas().current();
  Date due = FIZHATSZAM(date, mode);
  if (doc::startsWith(mode, "AGR") && util::logicalIfExists("SUTU", {}, false)) due = agrDueDate(date);
  table::workAreas().select(back);
  return due;
}

namespace {

std::string linkKey(const std::string& note, double line) { return note + rt::str(line, 3); }

std::string fieldText(table::WorkArea* w, int n) { return w->fieldGet(n).stringOr(""); }

// One "I" link of a note line moved to invoice line j. The note's link is locked first (a link
// another station holds stays where it is); the invoice's link is written and committed before
// the note's link goes. A link the invoice line already carries (a run stopped between the two
// writes) is not written twice.
void moveLink(const Value& desc, table::WorkArea* w, uint32_t recno, const Value& invoice, int j) {
  w->goTo(recno);
  if (w->eof() || w->deleted() || !DB_IO(desc, DBIO_RLOCK)) return;
  const Value lot = w->fieldGet(3);
  const Value qty = w->fieldGet(4);
  const std::string newKey = linkKey(invoice.stringOr(""), j);
  bool present = false;
  for (bool f = w->seek(Value(newKey), false); f && !w->eof() && fieldText(w, 1) + rt::str(w->fieldGet(2).numberOr(0), 3) == newKey;
       w->skip()) {
    if (!w->deleted() && rt::isEmpty(w->fieldGet(5)) && w->fieldGet(3).numberOr(0) == lot.numberOr(0)) present = true;
  }
  uint32_t added = 0;
  if (!present) {
    // The append takes the record lock over to the new record.
    if (!DB_IO(desc, DBIO_APPEND)) return;
    added = w->recNo();
    w->fieldPut(1, invoice);
    w->fieldPut(2, Value(j));
    w->fieldPut(3, lot);
    w->fieldPut(4, qty);
    DB_IO(desc, DBIO_COMMIT);
  }
  w->goTo(recno);
  if (w->dbrlock(recno)) {
    w->deleteRecord();
  } else if (added) {
    // The note's link was taken meanwhile: the new one goes, the note keeps its link.
    w->goTo(added);
    w->deleteRecord();
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
}

}  // namespace

void EGZARADMIN(const Value& notes, const Value& lines, const Value& invoice) {
  const Value desc = doc::descriptor("kgykszl");
  if (!TableDesc::isDescriptor(desc) || !lines.isArray()) return;
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<Value> numbers;
  if (notes.isArray()) numbers = notes.asArray()->items;
  else numbers.push_back(notes);
  const auto& collected = lines.asArray()->items;
  for (const Value& number : numbers) {
    for (size_t j = 0; j < collected.size(); ++j) {
      const Value& line = collected[j];
      if (!line.isArray() || line.asArray()->items.size() < 2) continue;
      if (line.asArray()->items[0].stringOr("") != number.stringOr("")) continue;
      const std::string key = linkKey(number.stringOr(""), line.asArray()->items[1].numberOr(0));
      std::vector<uint32_t> links;
      for (bool f = w->seek(Value(key), false); f && !w->eof() && fieldText(w, 1) + rt::str(w->fieldGet(2).numberOr(0), 3) == key;
           w->skip()) {
        if (!w->deleted() && fieldText(w, 5) == "I") links.push_back(w->recNo());
      }
      for (uint32_t r : links) moveLink(desc, w, r, invoice, static_cast<int>(j + 1));
    }
  }
  DB_IO(desc, DBIO_COMMIT);
  DBREST(save);
}

double BRUTTO_SZ(double qty, double price, double discount, double headDiscount) {
  const Value agtor = doc::descriptor("agtor");
  double vat = 0;
  if (TableDesc::isDescriptor(agtor)) {
    const int area = table::workAreas().areaOf(TableDesc(agtor).alias());
    if (table::WorkArea* a = area ? table::workAreas().area(area) : nullptr)
      vat = rt::val(rt::alltrim(a->fieldGet("AAFA").stringOr(""))).value;
  }
  const double unit = rt::roundHalfAway(rt::money::percentOff(price, discount), 1);
  const double net = rt::roundHalfAway(rt::money::times(qty, unit), 1);
  double gross = rt::money::add(net, rt::roundHalfAway(rt::money::percentOf(net, vat), 0));
  if (headDiscount != 0) gross = rt::money::percentOff(gross, headDiscount);
  return gross;
}

VAB_REGISTER(sales_converted_invoice) {
  rt::registerFunction("SFIZHATSZAM", [](rt::Args a) {
    return Value(SFIZHATSZAM(a[1].isDate() ? a[1].asDate() : Date(), a[2]));
  }, 0, 2);
  rt::registerFunction("EGZARADMIN", [](rt::Args a) { EGZARADMIN(a[1], a[2], a[3]); return Value(); }, 3, 3);
  rt::registerFunction("BRUTTO_SZ", [](rt::Args a) {
    return Value(BRUTTO_SZ(a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(0), a[4].numberOr(0)), 1);
  }, 3, 4);
}

}  // namespace vab::sales
