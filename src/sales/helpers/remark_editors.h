// Two small record editors on the generated entry forms: the remark of a document line, and one
// record of the terms-and-conditions code table with the check of its code field.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// Edits the remark of the current document line in `mode` (1 new, 2 change, 3 and above view).
// `lineDesc`: the line table's descriptor; without one, the descriptor named after the current
// work area's alias. Delivery-note lines ("SZAL…") always use `szalltet`.
void SZMEGJE(const rt::Value& mode, const rt::Value& lineDesc = {});

// Edits the current record of the terms-and-conditions table (appends one in mode 1).
void SZERZKARB(const rt::Value& unused, const rt::Value& mode);

// The code field's check: in mode 1 the code must be new to the table (a message says so); in
// other modes the stored code stays, the field snapping back to it.
bool SZELL(const rt::Value& stored, const rt::Value& mode);

}  // namespace vab::sales
