// Upkeep of whole tables and of one browsed record: restoring a deleted row under the browse
// cursor, the one-off conversions that append fields to the invoice header and the article
// table, and the clean-up of stock rows that hold nothing.
#pragma once

#include <functional>

#include "platform/rt/value.h"

namespace vab::sales {

// Restores the deleted current record of the browsed table after a yes/no question, under its
// record lock; nothing changes when the answer is no or the lock cannot be had.
void RVISSZA(const rt::Value& table);
// Append missing fields; running again does nothing. The two article conversions end the
// program after a message, so that it starts again on the new structure.
void SZFEJENGCONV();
void AGMESZCONV();
void TTAGCONV();
// Removes the stock rows with neither opening quantity nor opening value nor any movement, and
// packs the table. It needs the table to itself: while another window or workstation has it
// open nothing is removed and the user is told.
void RAKTSET();

namespace table_upkeep_detail {
// How the program ends after a conversion (tests stand in; empty puts the real end back).
void setProgramEnd(std::function<void()> end);
}  // namespace table_upkeep_detail

}  // namespace vab::sales
