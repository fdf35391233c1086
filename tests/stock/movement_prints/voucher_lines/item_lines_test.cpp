// The item lines of a movement voucher in text printing: the rows and columns of an item, the
// quantity forms, the item number past 99, the price columns, the lines left out, the remark and
// serial rows, and the running sums the totals print.
#include "voucher_lines_fixture.h"

namespace vab::testing {
namespace {

class VlItemLines : public VlVoucherTest {};

TEST_F(VlItemLines, Probe) {
  move(1, "A", 12, 100);
  move(1, "B", 12.5, 10);
  stock::VoucherRun run = runFor(1);
  settle(run);
  for (const auto& r : printItems(run)) std::cout << "[" << r << "]\n";
}

}  // namespace
}  // namespace vab::testing
