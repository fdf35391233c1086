// The head office's merge of a branch's cash vouchers (headers, items) and of the links between
// sales invoices and cash vouchers. A voucher already held centrally keeps its data; its items
// are written over only when something other than the two ledger accounts changed, so accounts
// the head office coded itself survive; links are matched one by one by their content.
#pragma once

#include <vector>

#include "exchange/branch/import_frame.h"
#include "platform/rt/value.h"

namespace vab::branch {

// The cash block runs (and the lot sections inside it): the head office keeps cash vouchers, the
// run is not restricted, the branch sent its voucher headers and FESEMUZI is off.
bool cashBlockApplies(const ImportFrame& frame);

// The rule for a received voucher header: appended when missing (its cash-desk code from the
// voucher number where the installation asks for it), else only its deleted flag follows.
void mergeVoucherHeader(RecordContext& ctx, bool deskCodeFromNumber);

// The items of the received vouchers against the central ones (the central PTARTET and the
// received one open, the received on its first record). A new voucher's items take the job
// number from the voucher number when `jobFromNumber`.
bool mergeVoucherItems(ImportFrame& frame, table::WorkArea& central, table::WorkArea& received, bool jobFromNumber);

// The received invoice-voucher links against the central ones (both open, the received on its
// first record).
bool mergeVoucherLinks(ImportFrame& frame, table::WorkArea& central, table::WorkArea& received);

}  // namespace vab::branch
