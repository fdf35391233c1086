// Small defaults of document, partner and item screens: the warehouse proposed for a new supplier
// order, whether circular letters can be written, a narrower name column in the order-item
// browse, the heading of the completion-month column and the item rows of an invoice page.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The proposed warehouse number, NIL when there is none; worked out at the first call.
rt::Value RAKTARAJANL();
// The word-processor circular letter exists and a "WK*.doc" template lies in the data directory
// (or under cRegiDir).
bool VANWKORLEVEL();
// Narrows the name column (the third) of the thread's item browse and lays its window out again.
void SETNEVFLDLEN();
// The two-line heading of the completion year-and-month column in the program's language.
std::string TELJEVHOSZ();
// The item rows of an invoice page from "SZSORMAX.TXT", 0 without it; read at the first call.
int SZSORMAX();

namespace page_defaults_detail {
// Forgets the values kept for the run (tests).
void reset();
}  // namespace page_defaults_detail

}  // namespace vab::sales
