// The totals block of a layout-1 invoice or delivery note: the net total, the header discount or
// surcharge, the rounded total, the VAT breakdown by VAT code, the grand total and, for cash
// payments in forints, the amount payable rounded to 5. One of four forms is printed: forint
// single column, forint three columns (net, VAT, gross), the summary of the RIZEVAZIT
// installation, and foreign currency. The totals stay on the job for the payable block and the
// closing block.
#pragma once

#include <string>

#include "sales/invoice_print/print_job.h"

namespace vab::sales {

// SZOSSZNYOM(job): prints the totals after the last item line and leaves Ossz (gross), nNetto
// (net), nAfaOssz, nFtOssz and the rounded rate sums on the job.
void SZOSSZNYOM(PrintJob& job);

// The VAT percent of a code: its numeric value, 0 for a letter code.
double ratePercent(const std::string& code);

// Rounds the net of every rate to `decimals`: with a discount each net is reduced by it; without
// one the rounded nets are made to add up to nNetto, the remainder going to the rate whose net
// lost most by the rounding (the earlier on a tie), or, when no net lost anything, to the largest
// net. The VAT of every rate is then computed again from its rounded net.
void roundRates(PrintJob& job, int decimals);

// Sorts the rate list by VAT code text (" 0" before " 5" before "27", digits before letters); the
// net and VAT of each rate move with it.
void sortRates(PrintJob& job);

// The amount payable in cash rounded to 0 or 5 (a forint document whose payment mode is paid in
// cash, while the finance tables round to 5); false when it is not rounded or already round.
bool cashPayable(const PrintJob& job, double amount, double& payable);
// The same for the header in work area `headerArea` (its payment mode, field 10) at the exchange
// rate `rate` (0 for a forint document; a foreign one is never rounded).
bool cashPayable(int headerArea, double rate, double amount, double& payable);

// The caption of rate i in the three-column breakdown (forint) or the foreign-currency one, which
// the payable block prints again in front of the rate's remaining amounts.
std::string rateCaption(const PrintJob& job, size_t i);
// The same for a VAT code of a forint or a foreign-currency document in a language (1 to 4).
std::string rateCaption(const std::string& code, bool forint, int language);

}  // namespace vab::sales
