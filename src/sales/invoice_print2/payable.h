// The payable block of a layout-2 invoice or delivery note, after the VAT breakdown and totals:
// the grand total and the amount payable in cash (rounded to 0 or 5), the advance invoices the
// document refers to split over its VAT codes with what remains to pay, the invoice's final
// amount and the amount in words, a foreign document's exchange rate and forint words, and the
// printed totals written back into the document header with the amount payable.
#pragma once

namespace vab::sales {

class PrintRun2;

// SZ2FIZNYOM(run): prints the block (only when amounts are printed) and writes the totals back
// (always); leaves nFizetendo set and, after an advance split, nElolegOssz the amount deducted,
// nNetto and nAfaOssz what remains payable and the VAT sums what is left of each code.
void printPayable2(PrintRun2& run);

}  // namespace vab::sales
