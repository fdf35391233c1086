// The register of expected items: planned receipts ("B") and expenses ("K") entered by hand
// beside the documents of trade, kept in the table `varhato` (field 1 identifier, 2 direction,
// 3 expected date, 4 partner code as text, 5 amount in forints, 6 title code of `vpjc`, 7 ledger
// account where `fokszm` exists, 8 note, 9-10 currency and its amount under LVOGAP).
//
// VARHKARB is the form of one item in a mode (1 new, 2 modify, 3 delete, 4 view); VARHFELV enters
// new items one after the other; VARHLST browses the register for modifying, deleting or
// viewing; VARHLEV is its selective list with criteria and a sort order.
//
// A new item's identifier is the largest identifier plus one, worked out when the form is
// confirmed while the table's append lock is held, so two workstations entering items at the
// same time store two identifiers (the form shows the number as it stood when it opened). Items
// are never removed: deletion marks the record; a deleted item can be viewed, never changed.
// Where the installation keeps no register (no VARHATO or no VPJC file) every entry says so.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// The form of the item `id` (field 1) in `mode`; true when the item was saved (modes 1, 2) or
// deleted (mode 3). Mode 1 ignores `id`.
bool VARHKARB(const rt::Value& id, int mode);
// New items until a form is left without saving.
void VARHFELV();
// The register browse in mode 2, 3 or 4; Enter opens the current row's item in that mode.
void VARHLST(int mode);
// The selective list of the register: criteria, sort order, the browse of what matched (Enter:
// the item for viewing), again until the criteria are left with Esc.
void VARHLEV();
// The criteria of the selective list: {criteria (empty after Esc), field list, title, criteria
// header text}. The criteria window stays open.
rt::Value VARHLEV2(const rt::Value& first);

// The form's field list (GetFieldSpec records) as the installation has it: fields 1-6 and 8,
// 7 after 6 where "fokszm" exists, 9 and 10 after 5 under LVOGAP.
rt::Value expectedItemFields();
// The field list of the selective list: 1-6 and 8, with 7 at position 7 where "fokszm" exists.
rt::Value expectedItemListFields();
// Whether the register can be used here; tells the user why not when it cannot.
bool expectedItemsKept();

}  // namespace vab::finance::debtors
