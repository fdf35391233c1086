// The cash voucher list (PTAR_LST) over the voucher headers PTARFEJ, in the list mode nKod:
// 2 modify, 3 delete, 4 view (each opens the voucher window in its mode), 5 the vouchers to be
// coded to ledger accounts ("Kontírozandó bizonylatok"), 6 the vouchers with their linked
// invoices. Reached from the "Pénzügy" menu and through PTAR_MOD.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// The list in mode `nKod` (2..6; any other mode opens nothing). The column changes of mode 5 and
// of the job-number column are made on the list's own copy of the task's column set, so a second
// list, or a second window, still sees the set as it was.
void PTAR_LST(const rt::Value& nKod);

// The record test of the uncoded-voucher selection: the current PTARFEJ record against the
// criteria {{desk, ...}, {date from, date to}}. An empty date-to is set to date-from in the
// criteria themselves; a date-to without a date-from puts no limit on the date.
bool PBKKELL(const rt::Value& aFelt);

// The print set-up of cash vouchers: the copies of one voucher ("PBIZDB_P.TXT") and the vouchers
// on one page ("PBIZDB_L.TXT"), asked again and again until Esc.
void PTARBNYSET();

// The linked-invoice column of mode 6 for a voucher: the first linked invoice number followed by
// "+" when there are more, by a blank when it is the only one; 11 blanks when there is none.
std::string linkedInvoiceText(const rt::Value& number, const rt::Value& kind);

}  // namespace vab::finance::closing
