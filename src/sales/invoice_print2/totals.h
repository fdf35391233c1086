// The totals block of a layout-2 invoice or delivery note: the net total, the header discount or
// surcharge, the rounded total, the per-code nets rounded so that they add up to the total, the
// VAT of every code computed from its rounded net, and the VAT breakdown in the order of the code
// texts. Three forms: forint one or two rows per code, forint net/VAT/gross per code, and foreign
// currency (with the export total line). The totals stay on the run for the payable block.
#pragma once

namespace vab::sales {

class PrintRun2;

// SZ2OSSZNYOM(run): prints the totals after the item block and leaves Ossz (gross, or the export
// net), nNetto, nAfaOssz, nFtOssz, the sorted VAT rows and their rounded sums on the run.
void printTotals2(PrintRun2& run);

// Rounds every code's net to `decimals`. With a header discount each net is reduced by it; without
// one the rounded nets are made to add up to `total`: the remainder goes to the code whose net lost
// most by the rounding (the one met first on a tie), or, when no net lost anything, to the code met
// first. The VAT of every code is then computed again from its rounded net.
void roundCodes2(PrintRun2& run, int decimals, double total);

}  // namespace vab::sales
