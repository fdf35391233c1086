// The small routines of the supplier order prints: the open items of one order for the list of
// the supplier's unfulfilled items, and the switches that shape the letter: compressed item
// rows, own or maker's article numbers, the rows kept free at the page foot and the height of
// the form picture.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// STETGYUJT(@aItems): appends {order number, order date, requested delivery date, item number,
// article, open quantity} for each live item of the order the selected header record names
// whose delivered quantity is below the ordered one. The caller's work areas come back as found.
void STETGYUJT(rt::Value& items);

// The supplier rows' compression: "SRPSURIT.TXT" on the data path or a "SULAVA" firm, never in
// the FOFADO installation; worked out once per task. It is installed as the letter's switch
// (setSupplierRowsCompressed), which the letter and the page head ask; the registry's
// LTETELSURU stays the invoice lines' switch, which reads another marker file.
bool compressedSupplierRows();

// GYARTOCIKKSZ: asks whether the document shows the maker's article numbers ("G") or the own
// ones ("S", or the box left).
bool GYARTOCIKKSZ();

// RVLAPCS: rows kept free at each page foot, 4 unless "RVLAPCS.TXT" holds 1..19.
int RVLAPCS();
// RVBMPSOR: rows of the form picture under the head row, 55 unless "RVBMPSor.TXT" holds 41..69.
int RVBMPSOR();

namespace print_switches_detail {
// Forgets the current task's kept switches (tests).
void reset();
}  // namespace print_switches_detail

}  // namespace vab::purchase::supplier_orders
