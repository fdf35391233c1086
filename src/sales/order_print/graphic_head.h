// The head of every page of the graphic order confirmation or offer: the page change through
// the letterhead, the title and the customer on the right, the contact persons and the payer's
// tax number, on the first page the reference rows, then the rule, the line-table heading and
// the firm's logo.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// VIFEJNYOM(@nPage, nLanguage, lAj): prints the head of a page for the current header record
// (order or offer table selected and positioned by the caller). Adds 1 to `page` first. Reads
// the letter's K_ROW, K_POS, lSzallito and oPrint; leaves the print row on the last heading row.
void VIFEJNYOM(rt::Value& page, const rt::Value& language, const rt::Value& offer);

// The rectangle of the logo on the print grid by the picture's width / height.
struct LogoRect {
  double col1, row1, col2, row2;
};
LogoRect logoRect(double ratio, double kRow, double kPos);

}  // namespace vab::sales::order_print
