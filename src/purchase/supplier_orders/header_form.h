// The supplier order and request-for-quotation header form (SRENDFKARB): enters, changes, deletes
// and shows one header of srendfej/srendtet or srendfja/srendtta, draws the number at save
// through the document write unit, hands over to the item maintenance and offers the print.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SRENDFKARB(nRendSzam, nKod, lAj): true when stored (modes 1, 2 accepted), deleted (3) or
// found (4).
bool SRENDFKARB(const rt::Value& nRendSzam, int nKod, const rt::Value& lAj);
// SRENDFEJFELV(lAj): new headers one after the other until a form stores nothing.
void SRENDFEJFELV(const rt::Value& lAj);
// SRSZAMIR(aGet): shows aGet[2] in the open form's first display-only entry; always true.
bool SRSZAMIR(const rt::Value& aGet);

// The form's field list as SRENDFKARB builds it for the current work area (the header table):
// the base entries, the optional fields the table has, RIFOPEZI's removals and the number last.
// `aFieldVez1` receives the delivery-address entries (BUSUT), else stays empty.
struct HeaderFields {
  rt::Value aFieldVez;
  rt::Value aFieldVez1;
  rt::Value positions;  // parallel to aFieldVez: NIL, the number's {2 - N, 53} last
  int nFejSorKorr = 0;
};
HeaderFields buildHeaderFields(int nKod);
// After the values are read: FOFADO's removal of the seventh entry, then the positions and
// nFejSorKorr.
void layoutHeaderFields(HeaderFields& f);

}  // namespace vab::purchase::supplier_orders
