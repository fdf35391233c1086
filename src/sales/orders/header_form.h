// The order and offer header form (RENDFKARB): records, changes, deletes and shows the header
// of a customer order (rendfej/rendtet) or of an offer (rendfeja/rendteta), draws the number at
// save through the document write unit, hands over to the item entry, stores the document's
// total, asks the follow-up and print questions and gives the work area back.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::orders {

// The write-unit kind of a new order or offer header (no lines: the item entry writes them).
inline constexpr const char* kOrderHeaderKind = "RENDFEJ";
// The change kind around the item entry: its repair makes the header's stored total exact from
// the items after a kill.
inline constexpr const char* kOrderTotalKind = "RENDFEJOSSZ";
// The change kind of a deletion: its repair finishes it (header and every item marked).
inline constexpr const char* kOrderDeleteKind = "RENDTORL";

// RENDFKARB(number, nJel, lAj).
bool RENDFKARB(const rt::Value& number, int nJel, bool lAj);

// The form's field list and positions, as the standard installation builds them.
struct OrderHeaderForm {
  rt::Value fields;     // GetFieldSpec entries in form order
  rt::Value positions;  // parallel: NIL the next row, {r, c} r rows after the last first-column row
  int fejPlusSor = 0;   // sFejPlusSor
};

struct OrderHeaderCtx {
  int nJel = 1;
  bool lAj = false;
  rt::Value header;       // the header descriptor (DB_FEJ)
  bool lHiDatum = true;   // field 8 holds a date
  bool currencyStored = false, agentStored = false;  // fields 15 and 17 of the record are filled
};

// Steps 7 and 9 of the building: the standard list with the optional fields, then the number
// (display only) unless RIGEP; the variants' stages run in between. The current work area is
// the header table.
OrderHeaderForm buildOrderHeaderForm(const OrderHeaderCtx& ctx);
// The positions of the side fields and of the number; sets fejPlusSor.
void layoutOrderHeaderForm(OrderHeaderForm& form);

// The provisional number for the year of `date` into aGet[2] (never reserved); the current work
// area is the header table.
bool provisionalNumber(const rt::Value& aGet, const rt::Value& date);

}  // namespace vab::sales::orders
