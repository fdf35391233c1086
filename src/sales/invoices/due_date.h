// The due date of a document header from its payment mode (calendar days, or bank days corrected
// by the exceptional-days table), and the total check the line entry runs on closing a document.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// FIZHATGEN(aGet, xFromDate): fills the due date (header value 4); always true.
bool FIZHATGEN(const rt::Value& aGet, const rt::Value& fromDate = {});
// FIZHATSZAM(dDate, cMode): the due date of a payment mode from a date.
rt::Date FIZHATSZAM(rt::Date date, const rt::Value& mode);
// The due date of the SUTU installation's "AGR" modes: the 10th of the month that the first of
// the date's month plus 70 days falls in. Empty date in, empty date out.
rt::Date agrDueDate(rt::Date date);
// OSSZELL(@nTotal): recomputes the current document's net total; true when it is wrong for the
// kind of document.
bool OSSZELL(rt::Value& total);

namespace due_date_detail {
void reset();  // forgets the cached SZAMLDAT.TXT answer (tests)
}

}  // namespace vab::sales
