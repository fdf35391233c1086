// Where a sold item's goods were bought: from the item's usage links to its lots, and from a lot
// made by another goods movement back through the movement's first link, until an incoming
// supply (its supplier and, for foreign-currency supplies, the value in that currency) or an
// opening-stock lot is reached. A caller that declares the PRIVATE array aAdmin gets one line
// of text per step. Nothing is written; every routine gives the caller its work area back.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::stock::cos {

// A read-only excursion into the table of a PUBLIC descriptor in an order, with records marked
// as deleted hidden: everything (work area, records, orders, SET DELETED) is put back however it
// ends. w() is null when the table is not described (no lot tracking) or cannot be opened.
class LotVisit {
 public:
  LotVisit(const char* descriptor, int order);
  ~LotVisit();
  LotVisit(const LotVisit&) = delete;
  LotVisit& operator=(const LotVisit&) = delete;
  table::WorkArea* w() const { return area_; }

 private:
  rt::Value save_;
  table::WorkArea* area_ = nullptr;
  int areaNo_ = 0;
  bool hid_ = false;
};

// `v` in the type of field `pos` of `w` (a seek key): a text read as a number, a number as text
// right-aligned in the field's width.
rt::Value asFieldType(table::WorkArea& w, int pos, const rt::Value& v);
// Two codes (articles, documents) equal: numbers by value, texts without trailing blanks.
bool sameCode(const rt::Value& a, const rt::Value& b);

// The key of the sold item's links: the document number padded to 10 and the item as Str(n, 3).
std::string soldItemKey(const rt::Value& document, const rt::Value& item);

// BESZKERES(nFilter, aCurrency, x, lSzall): the supplier of the last accepted link of the sold
// item at the current record of the current work area (fields SZAMLSZM and TETSZ); 0 when there
// is none. lSzall: links of a delivery-note item ("I"), else of an invoice item (blank). The
// first and third arguments are not read.
double BESZKERES(const rt::Value& filter, const rt::Value& currency, const rt::Value& third, bool deliveryNote);

// BESZKOD(nLot, nQty, aCurrency): the supplier of the lot's origin; 0 when it is no incoming
// supply or its header is missing (an uncovered return's lot, 22222222). A supply in "EUR" adds
// unit price x nQty to element 1, one in another foreign currency to element 2.
double BESZKOD(const rt::Value& lot, const rt::Value& quantity, const rt::Value& currency);

// BSZKERES(nMovement): the lot reached through the movement's first link (and the first links
// of the movements that made those lots): one of an incoming supply or of the opening stock;
// NIL when a link or a lot is missing or after ten movements. The lot table's area is given
// back on the record it stood on, the link table likewise.
rt::Value BSZKERES(const rt::Value& movement);

// BESZADAT(nLot): " Bevét:" and the lot's source ("/item", " nyk." for opening stock, " forg"
// for a movement).
std::string BESZADAT(const rt::Value& lot);

// DEVBESZAR(nDocument, nItem): the unit price of that incoming item in its currency, 0 when
// there is no such item.
double DEVBESZAR(const rt::Value& document, const rt::Value& item);

// BARUMOZG(nAru, cDocument, nItem, lSzall): the "Árumozgás" window of the sold item at the
// current record; nothing is shown when the walk has no line.
void BARUMOZG(const rt::Value& article, const rt::Value& document, const rt::Value& item, const rt::Value& deliveryNote);

}  // namespace vab::stock::cos
