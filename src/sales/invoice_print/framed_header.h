// The page head of the framed installation (LSULAVA): printed whole on blank paper, with the
// firm's logo, a large title with the document number, the payer and buyer, a block of labelled
// seller and document data, and the framed column heading of the item lines. The page count,
// copy caption, payer name and bank-account choice come from the common steps of the header.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales {

class PageHeaderState;

// SZFEJKERET(oState): the framed layout of the header record current in `header`. K_POS comes
// back multiplied by 1.33 (the condensed grid of the item lines), and condensed print stays on.
// On a text printer its texts go out in row order, so the head stays on one sheet.
void SZFEJKERET(const PageHeaderState& s, table::WorkArea& header);

// The installation's own bank account printed first on a domestic document: the first line of
// "SZLABANK.TXT" found on the data path list, "" when there is none (the line is left out).
std::string fixedBankAccount();

// The column heading of the item lines, ending in the value word and the currency suffix
// (" Érték Ft" for forints, "Érték EUR" for euros).
std::string framedHeading(const std::string& currencySuffix);

}  // namespace vab::sales
