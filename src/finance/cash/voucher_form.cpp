// The cash voucher form: the list panel with its captions, and in the entry modes the header
// and footer entry fields around the item grid; in the other modes the read-only panel.
#include "finance/cash/voucher_window.h"

namespace vab::finance::cash {

void buildVoucherForm(VoucherWindow& w) {
  if (WindowStep grid = windowHook(Hook::ItemGrid); grid && w.nJel <= 2) grid(w);
}

}  // namespace vab::finance::cash
