// The totals of one incoming supply summed from its stored items (net, VAT, gross and the value
// at settlement price), the footers of the item browses, and the check of the total's sign
// before a new supply is accepted.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// [1] net, [2] VAT, [3] gross, [4] at settlement price.
struct SupplyTotals {
  double net = 0, vat = 0, gross = 0, settlement = 0;
  rt::Value asArray() const;
};

// The totals of supply `number` over the current work area: from its first record in mode 1
// (the entry's work copy holds one supply), else from the seek of the number. Items marked
// deleted count nothing. The work area stays on its record and order.
SupplyTotals BBSZLAOSSZ(const rt::Value& number, const rt::Value& nJel = {});
// The footer text of a sum column: 1 the net (sums the current record's supply again and keeps
// it for the other footers of the same refresh), 2 the VAT or, with a multiplier, the net in
// forints, 3 the gross, any other kind the value at settlement price.
std::string BTETSUMSTR(const rt::Value& kind, const rt::Value& multiplier, const rt::Value& column);
// OSSZELL of the supply item entry, this module's own (the registered name is the invoice
// lines' check): true when the net total of the current record's supply has the wrong sign: a credit note must
// be negative; an ordinary supply must not be negative, nor below 0.1 under exact settlement
// prices.
bool OSSZELL(const rt::Value& nJel);

}  // namespace vab::purchase::supplies
