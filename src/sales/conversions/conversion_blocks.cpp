#include "sales/conversions/conversion_blocks.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "sales/conversions/delivery_note_list.h"
#include "sales/conversions/repeat_notes.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::sales::conv {

using rt::Value;
using namespace lookup::common;

namespace {
using rt::at;
}  // namespace

table::WorkArea* deliveryNotesArea() {
  const Value d = doc::descriptor("szallfej");
  if (!TableDesc::isDescriptor(d)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(d).alias());
  return n ? table::workAreas().area(n) : nullptr;
}

Value noteStateColour() {
  return block([] {
    table::WorkArea* w = deliveryNotesArea();
    return colourPair(w && !w->eof() && (w->deleted() || w->fieldGet(13).numberOr(0) == 9));
  }, "{||IIF(Deleted().OR.FieldGet(13)==9,{1,2},{3,4})}");
}

Value markedNoteColour(std::shared_ptr<Value> marked) {
  return block([marked] { return colourPair(KIVAL(*marked)); }, "{||IIF(KIVAL(aSzallito),{1,2},{3,4})}");
}

Value untilEndOfTable() {
  return block([] { return Value(current() && !current()->eof()); }, "{||!Eof()}");
}

Value notInvoicedYet() {
  return block([] { return Value(current() && current()->fieldGet(13).numberOr(0) < 8); }, "{||FieldGet(13)<8}");
}

Value payerOfNote() {
  return block([] { return current() ? current()->fieldGet(6) : Value(); }, "{||FieldGet(6)}");
}

Value partnerCodeCheck() {
  return block([] {
    const bool zafat = util::logicalIfExists("ZAFATLINE", {}, false);
    const Value columns =
        zafat ? Value::array({Value(1), Value::array({Value("Név és cím"), block([] { return rt::callFunction("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}"), Value("C")}),
                              Value(8), Value(7), Value(5)})
              : Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
    return Value(util::logicalIfExists("KODELLEDIT", {doc::descriptor("partner"), Value(false), Value(true), Value(true), Value(2), columns, Value(2)},
                                       true));
  }, "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aFld,2)}");
}

Value noteEditAction() {
  return block([] {
    table::WorkArea* w = deliveryNotesArea();
    const Value parked = SAVSET_();
    util::callOrSay("SZAMLAKARB", {w && !w->eof() ? w->fieldGet(1) : Value(), Value(2), Value(), Value(true)}, "A szállító módosítása");
    SAVSET_(parked);
    return Value();
  }, "{||SZAMLAKARB(FieldGet(1),2,,.T.)}");
}

size_t pickerRow(rt::Args a) {
  const double n = a[3].isNumeric() ? a[3].asNumber() : util::callIfExists("GETAVROW").numberOr(0);
  return n >= 1 ? static_cast<size_t>(n) : 0;
}

Value noteViewAction(Value rows) {
  return blockArgs([rows](rt::Args a) {
    // The picker hands over its current row; without one, the row under the cursor.
    Value row = a[1];
    if (!row.isArray()) row = at(rows, pickerRow(a));
    if (row.isArray()) SZMEGT(at(row, 2));
    return Value();
  }, "{|aRow|SZMEGT(aRow[2])}");
}

Value markRowColours(size_t rowLength, size_t columns) {
  const std::string rule = "{|x|if(TColor(" + std::to_string(rowLength) + "),{7,8},{15,8})}";
  return Value::array(std::vector<Value>(columns, Value(rule)));
}

bool noteLinesMerged() {
  return variantOn("FOLITPEK") || std::filesystem::exists(rt::resolveTaskPath("SZOSSZEV.TXT"));
}

int sameInvoiceLine(const std::vector<Value>& collected, table::WorkArea* t) {
  const std::string article = t->fieldGet(3).stringOr("");
  const double price = t->fieldGet(5).numberOr(0), discount = t->fieldGet(6).numberOr(0);
  for (size_t i = 0; i < collected.size(); ++i) {
    const Value& c = collected[i];
    if (at(c, 3).stringOr("") == article && at(c, 5).numberOr(0) == price && at(c, 6).numberOr(0) == discount) return static_cast<int>(i);
  }
  return -1;
}

int bookingItem(const std::vector<OpenOrderItem>& items, const std::string& article) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].article == article && items[i].left > 0) return static_cast<int>(i);
  return -1;
}

}  // namespace vab::sales::conv
