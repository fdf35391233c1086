// The purchase-price history in bulk: prices collected from the incoming supplies delivered
// after the closing date, and deletion of the prices up to a date, which moves the closing date
// forward. The closing date is kept in "BSZARZAR.TXT" in the data directory as "yyyy.mm.dd".
#pragma once

#include "platform/rt/dates.h"

namespace vab::prices {

// The closing date: the file's date, else today minus 365 days.
rt::Date BSZARVEG();
// One purchase price per article, supplier and delivery date of the supplies after the closing
// date; a key already in the table is left alone.
void BSZARFELD();
// Asks the date, deletes the prices dated up to it, packs the table (only when no one else has
// it open) and makes the date the closing date unless that would move it back.
void BSZARTORL();

}  // namespace vab::prices
