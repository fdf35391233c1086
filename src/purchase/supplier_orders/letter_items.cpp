#include "purchase/supplier_orders/letter_items.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/helpers/amount_width.h"
#include "sales/order_print/letter_parts.h"
#include "sales/variants/captions.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

double K() { return varNumber("K_POS"); }
void at(double r, double c, const std::string& text) { say(r, K() + c, text); }

std::string pictured(double v, const std::string& pic) { return rt::transform(Value::number(v, 2), pic); }

// The shared amount fitting, its arguments as the rows pass them: a set third argument cuts every
// trailing decimal zero, a set fourth one writes the Hungarian notation.
std::string fitted(const std::string& text, int width, const Value& force = {}, const Value& local = {}) {
  return sales::SZAMLENELL(Value(text), Value(width), force, local);
}

// A quantity as the FOFADO and earlier-items rows write it: ",-" and ".00" cut, blanks in front.
std::string bareQuantity(std::string q) {
  if (q.ends_with(",-")) q = "  " + q.substr(0, q.size() - 2);
  if (q.ends_with(".00")) q = "   " + q.substr(0, q.size() - 3);
  return q;
}

// A text between two pairs of print codes, exact placement off meanwhile on the graphic page.
void sayCoded(const SupplierLetter& l, double r, double c, const std::string& text, int on1, int on2, int off1, int off2) {
  const Value exact = l.graphic ? PRSETEXACT(Value(false)) : Value();
  if (on1) codes(on1);
  if (on2) codes(on2);
  at(r, c, text);
  if (off1) codes(off1);
  if (off2) codes(off2);
  if (l.graphic) PRSETEXACT(exact);
}

struct Item {
  double qty = 0, delivered = 0, price = 0, net = 0, rate = 0, vat = 0, discount = 0;
  std::string qtyText, unit, code, tariff, vatCode, name, nameByLetter;
};

void compressedRows(SupplierLetter& l, const Item& it, double r) {
  std::string desc = it.name + " (" + it.code;
  if (!it.tariff.empty()) desc += ":" + it.tariff;
  desc += ")";
  at(r, l.posWidth + 2, desc);
  const double ur = col() > K() + 56 || it.delivered != 0 ? r + 1 : r;
  at(ur, 56, rt::padr(it.unit, 4));
  say(ur, col() + 1, fitted(it.qtyText, l.whole ? 7 : 9, Value(l.whole), Value(1)));
  say(ur, col() + 1, fitted(pictured(it.price, l.pricePic), 9, Value(true), Value(1)));
  say(ur, col() + 1, fitted(pictured(it.net, "999,999,999.99"), 12, Value(true), Value(1)));
  say(ur, col() + 2, it.vatCode);
  say(ur, col() + 1, fitted(pictured(it.vat, "99,999,999.99"), 12, Value(true), Value(1)));
  say(ur, col(), fitted(pictured(it.net + it.vat, "999,999,999.99"), 13, Value(true), Value(1)));
}

void fofadoRow(SupplierLetter& l, const Item& it, double r, table::WorkArea& t) {
  at(r, 4, it.code);
  const std::string name(rt::rtrim(it.nameByLetter));
  const size_t len = rt::utf8Length(name);
  if (len >= 44) sayCoded(l, r, 21, name, 3, 0, 4, 0);
  else if (len >= 30) sayCoded(l, r, 21, name, 1, 3, 2, 4);
  else at(r, 21, name);
  at(r, 56, bareQuantity(fitted(it.qtyText, 9)));
  at(r, 66, std::string(rt::substr(it.unit, 1, 4)));
  at(r, 72, fitted(pictured(it.price, "9999999999.99"), 10, Value(l.local)));
  at(r, 84, l.discountPos > 0 ? rt::str(t.fieldGet(l.discountPos).numberOr(0), 3, 0) : std::string("  0"));
}

void normalRows(SupplierLetter& l, const Item& it, double r) {
  const double codeCol = l.posWidth + 1;
  at(r, codeCol, it.nameByLetter);
  const double cr = r + 1;
  const size_t codeWidth = static_cast<size_t>(std::max(0, 15 - l.posWidth - 1));
  if (l.lkatoze) {
    at(cr, codeCol, it.code);
  } else {
    if (rt::utf8Length(it.code) > codeWidth) sayCoded(l, cr, codeCol, it.code, 3, 0, 4, 0);
    else at(cr, codeCol, rt::padr(it.code, codeWidth));
    if (rt::utf8Length(it.tariff) > 6) sayCoded(l, cr, l.busut ? 14 : 16, it.tariff, 3, 0, 4, 0);
    else at(cr, 16, it.tariff);
  }
  at(cr, l.lkatoze ? 24 : 23, std::string(rt::substr(it.unit, 1, 4)));
  at(cr, 28, fitted(it.qtyText, 9));
  double ar = cr;
  const std::string price = fitted(pictured(it.price, l.pricePic), 9, Value(l.local));
  if (l.discountPos > 0 && it.discount > 0) {
    at(cr, 37, price + " ");
    const std::string pct = rt::transform(Value::number(std::fabs(it.discount), 2), l.discountPic);
    say(cr, col() + 1, "Áreng.:" + pct + (rt::utf8Length(l.discountPic) <= 3 ? " %" : "%"));
    ar = cr + 1;
  }
  at(ar, 37, price);
  at(ar, 46, fitted(pictured(it.net, "999999999.99"), 12, Value(), Value(true)));
  at(ar, 60, it.vatCode);
  at(ar, 63, fitted(pictured(it.vat, "999999999.99"), 12, Value(true)));
  at(ar, 75, fitted(pictured(it.net + it.vat, "9999999999.99"), 13, Value(), Value(true)));
  if (l.lkatoze && !it.tariff.empty()) at(row() + 1, codeCol, it.tariff);
}

}  // namespace

void printItems(SupplierLetter& l, const Value& number) {
  table::WorkArea* t = table::workAreas().area(l.itemArea);
  table::WorkArea* a = l.articleArea > 0 ? table::workAreas().area(l.articleArea) : nullptr;
  if (!t) return;
  const Value articles = rt::publics::get(l.articleTable);
  const Value units = rt::publics::get("meegys");
  const table::FieldDef qtyField = t->fieldDef(4);
  for (; !t->eof() && sameCode(t->fieldGet(1), number); t->skip()) {
    if (t->deleted() || t->fieldGet(4).numberOr(0) == 0) continue;
    const uint32_t rec = t->recNo();
    const std::string note = l.notePos > 0 ? trimmed(t->fieldGet(l.notePos)) : std::string();

    // 1. The page check: a long note counts as 20 rows.
    const double noteRows = note.empty() ? 0 : std::min<double>(20, static_cast<double>(rt::mlCount(note, 79)));
    if (row() >= l.rows - 3 - noteRows) {
      pageBreak(l);
      t->goTo(rec);
    }

    // 2. The item's values.
    Item it;
    const bool inArticles = a && !a->eof();
    const Value articleCode = t->fieldGet(3);
    it.qty = t->fieldGet(4).numberOr(0);
    it.delivered = t->fieldGet(6).numberOr(0);
    it.qtyText = rt::str(it.qty, qtyField.len, qtyField.dec);
    it.price = prices::SKEREK1AR();
    it.net = prices::SNET1AR(false, l.local);
    it.discount = l.discountPos > 0 ? t->fieldGet(l.discountPos).numberOr(0) : 0;
    const Value unitCode = inArticles ? a->fieldGet(3) : Value("");
    const Value vatStored = inArticles ? a->fieldGet(6) : Value("");
    std::string tariff = inArticles ? trimmed(a->fieldGet(5)) : std::string();
    if (inArticles && l.tariffPos > 0 && !trimmed(a->fieldGet(l.tariffPos)).empty()) tariff = trimmed(a->fieldGet(l.tariffPos));
    it.tariff = tariff;
    it.code = trimmed(articleCode);
    if (l.makerNumbers && inArticles && l.makerPos > 0 && l.lkatoze) it.code = trimmed(a->fieldGet(l.makerPos));
    if (l.domestic) {
      Value code = vatStored;
      if (rt::functionExists("AFAELL2006")) code = rt::callFunction("AFAELL2006", {code});
      it.vatCode = code.stringOr("");
    } else {
      it.vatCode = " 0";
    }
    it.rate = rt::val(it.vatCode).value;
    it.vat = rt::roundHalfAway(rt::money::percentOf(it.net, it.rate), l.decimals);
    it.unit = sales::IDKODNEV(units, Value(l.language), unitCode);
    it.name = trimmed(sales::IDKODNEV(articles, Value(l.language), articleCode));
    it.nameByLetter = sales::IDKODNEV(articles, Value(l.letter), articleCode);
    selectArea(l.itemArea);
    t->goTo(rec);

    // 3. The running number.
    ++l.running;
    const double r = row() + 1;
    at(r, 0, rt::str(l.running, l.posWidth));

    // 4. The layout.
    if (l.compressed) compressedRows(l, it, r);
    else if (l.fofado) fofadoRow(l, it, r, *t);
    else normalRows(l, it, r);

    // 5. The note lines, every non-empty one.
    if (!note.empty()) {
      for (const std::string& line : rt::memoLines(note, 79)) {
        if (trimmed(line).empty()) continue;
        at(row() + 1, l.posWidth + 1, line);
        if (row() >= l.rows - 2) pageBreak(l);
      }
      t->goTo(rec);
    }

    // 6. The VAT group.
    addToGroup(l.groups, it.vatCode, it.rate, it.net, l.decimals);
    selectArea(l.itemArea);
    t->goTo(rec);
  }
}

}  // namespace vab::purchase::supplier_orders
