// The page head of the bilingual export installation (RIZEVAZIT): a Hungarian-German head on
// blank paper with the buyer on the left, the seller and the document data in a right-hand
// column, a bilingual title, and the two-row column heading of the item lines between two rules.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales {

class PageHeaderState;

// SZFEJEXPORT(oState): the export layout of the header record current in `header`; reads
// nMASzlatip (1 or 2 picks the heading rows, any other value prints none). K_POS comes back
// multiplied by 1.33, and condensed print stays on for the item lines.
void SZFEJEXPORT(const PageHeaderState& s, table::WorkArea& header);

// The title of the document: delivery note, special invoice, advance invoice or invoice.
std::string exportTitle(bool delivery, bool special, bool advance);

}  // namespace vab::sales
