// Two small helpers of the document headers: the exchange-rate fill of the header form, and
// whether an invoice or delivery-note table was opened before a customer-order table.
#pragma once

namespace vab::sales {

// DSZSETK(): puts the rate of the header's currency at its date into an empty rate entry
// (through DEVARFSET); a rate already there is never replaced. Always true.
bool DSZSETK();
// ELOBBVAN(nAreas): scanning work areas 1..nAreas, an "SZLA"/"SZAL" table comes before any
// "REND" table.
bool ELOBBVAN(int areas);

}  // namespace vab::sales
