// Two one-off repairs of the central cash vouchers, run by the branch import of one installation
// before it merges the branch's vouchers: the cash-desk code of every header that has none, and
// the job number of every item that has none (but those on accounts beginning with "46"), both
// taken from the fifth character of the voucher number, as the import gives them to the vouchers
// it brings in.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::branch {

// The cash-desk digit of a voucher number: its fifth character as text (a numeric number written
// at its field width), "" when it has none.
std::string deskDigit(const rt::Value& voucherNumber);

// MPTKODJAV: on the current work area (the central PTARFEJ) from its current record to the end;
// writes the marker "PTKODJAV.TXT" ("Kesz") into the data directory when done.
void MPTKODJAV();
// MPTTEMAJAV(nPos): on the current work area (the central PTARTET) from its current record to the
// end; `position` is that of PTTEMASZAM, 0 (nothing written) when the table has none.
void MPTTEMAJAV(int position);

}  // namespace vab::branch
