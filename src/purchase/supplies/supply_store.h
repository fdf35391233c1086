// Storing and deleting an incoming supply as one document: its number, header, items and what
// the items post (settlement and purchase prices, selling prices, the supplier orders' delivered
// quantities, stock and lots) are written whole or not at all, beside other stations and after a
// kill. Every record lock the save or delete needs is taken first, through DB_IO with the user's
// abandon; abandoned, nothing is changed.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

enum class SupplyOutcome {
  Written,    // stored (or deleted) whole, posted once
  Abandoned,  // a lock was not got and the user gave up: nothing changed
  Refused,    // a check refused it (a lot routine missing, a lot drawn on): nothing changed, said
  Left,       // stopped part way: finished from its journal at the next start
};

struct NewSupply {
  rt::Value header;  // BSZFEJ values by field number; the number (field 2) is drawn by the store
  rt::Value lines;   // BSZTET values by field number, in entry order; empty items already left out
  // Posting arguments 4 to 7: currency text, warehouse, rate (NIL counts as 1), supplier code.
  rt::Value currency, warehouse, rate, supplier;
  bool gross = false;          // unit prices entered gross (lBrutto)
  bool useOrderRows = true;    // the entry's marked open order rows fulfil the items; the import: false
};

// Draws the next number of the supply counter for the delivery date (header field 4), stores the
// header and the items and posts them. The number drawn is left in `number`.
SupplyOutcome storeSupply(NewSupply& supply, rt::Value& number);
// Reverses the posting of a stored supply, deletes its items and then marks its header deleted.
SupplyOutcome deleteSupply(const rt::Value& number);
// Finishes the saves and deletes of supplies that stopped part way (a workstation killed), each
// item and its posting once; both calls above do it first. The number finished.
int finishBrokenSupplies();

}  // namespace vab::purchase::supplies
