// The page header of a goods-movement voucher: title, the issuing firm's block and the voucher
// numbers, on the first page the addresses, the receiver and an optional header text, on every
// page the remark, the movement row and the item headings (80 columns, or 90 in one installation).
// Positions count from the caller's PRIVATE print origin K_ROW / K_POS; the current work area is
// the movement table standing on a line of the voucher.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// FFEJNYOM(@nLap, xKulcs, lKeverek, lAr, lBrutto90, lNoHeaderText): raises the page counter and
// prints the header of that page; the print row is left on the rule under the item headings.
void FFEJNYOM(rt::Value& page, const rt::Value& key = {}, const rt::Value& mixing = {}, const rt::Value& prices = {},
              const rt::Value& gross = {}, const rt::Value& noHeaderText = {});

}  // namespace vab::stock
