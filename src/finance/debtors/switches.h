// Switches and small look-ups of the finance lists: the edition, business lines, advance
// invoices, the job-number hook, the caption of the cash items' VAT filter and the date of a cash
// voucher. All registered under their names; none changes data.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// PBTELJ(nVoucher): the date of the cash voucher (field 3 of the voucher header table), looked up
// by its number; the empty date for a voucher the table does not hold (or no table).
rt::Date PBTELJ(const rt::Value& voucher);
// VANUZLETAG(lFile): the business-line descriptor `uzletag` exists, or (lFile set) "KIRLISTA.TXT"
// is found along the data path.
bool VANUZLETAG(const rt::Value& file = {});
// VABPRG(): the program code begins with "VAB" (always, in this program).
bool VABPRG();
// CAFATINSZOV(): the caption of the VAT-items filter of the cash item query, in the language.
std::string CAFATINSZOV();
// VANELOLEGCIKK(): "ELOLEG.TXT" is found and holds more than blanks; the first answer is kept for
// the run, for every thread.
bool VANELOLEGCIKK();
// MSZMEZOKELL_(): the installation hook MSZMEZOKELL exists and answers true; false without it.
bool MSZMEZOKELL_();
// ELOLEGLEHETTOBB(): the firm name begins with "KADITEZIT" or "UPO", or "ELOLTOBB.TXT" is found;
// kept for the run.
bool ELOLEGLEHETTOBB();

namespace switches_detail {
// Forgets the kept answers (tests only: a run keeps them to its end).
void reset();
}  // namespace switches_detail

}  // namespace vab::finance::debtors
