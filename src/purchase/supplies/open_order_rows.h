// The supplier of a new incoming supply: its check, forints for a domestic supplier, and the
// open items of its supplier orders collected into the entry's rows (supply_state.h), which the
// item entry offers for choice and the posting links to.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// VALID of the supplier field: the partner code must exist (its name is shown). Unless the
// field is left with Esc, a domestic supplier gets "HUF" and rate 1 (not when the form is being
// accepted with PgDn) and, once per header form and never for a credit note, the open items of
// the supplier's orders are collected and their notice shown.
bool SZALLELL(const rt::Value& aGet);
// Whether the partner is domestic: its country code PORSZ begins with "H  " or "HU", or is
// empty; every partner is domestic when the partner table has no PORSZ.
bool PARTBELF(const rt::Value& partnerCode);
// Collects the open items of the supplier's open orders into the entry's rows.
void collectOpenOrderRows(const rt::Value& supplier);

}  // namespace vab::purchase::supplies
