// One invoice from the delivery notes marked in the delivery-note list: every marked note is
// locked and its status read before anything is written, the header comes from the first marked
// note, the lines from all of them (merged or sorted where the installation says so), the lot
// links follow the lines, and the notes are set to invoiced. The invoice is written as one unit
// (a journal in the data directory), so a stopped run is finished by the next one.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZSZAMLAGEN(@aSzallito): the marked list, entries {number, record number}; the current
// szallfej record is the note under the cursor. The list is compacted, and emptied after an
// invoice.
void SZSZAMLAGEN(rt::Value& marked);

// SZSZLAKESZ(cNumber, lSzamla): the header check of the new invoice, the current szlafej
// record, under its record lock; accepted, it is saved with status 2.
void SZSZLAKESZ(const rt::Value& number, const rt::Value& lSzamla);

}  // namespace vab::sales
