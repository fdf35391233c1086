// Late-payment interest of an invoice header and the working-day corrections of due and payment
// dates. Read only; registered under their names.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// UNNEP(d): a public holiday (the fixed days and the moving feasts, as SPECUNNEP knows them).
bool UNNEP(rt::Date d);
// Monday to Friday and no holiday.
bool isWorkingDay(rt::Date d);
// KORRFH(d): the due date moved on to the next working day; the empty date stays empty.
rt::Date KORRFH(rt::Date d);
// KORRFIZDAT(d): the date moved back to the previous working day; the empty date stays empty.
rt::Date KORRFIZDAT(rt::Date d);
// KORRTDAT(d): the day before a settlement date, from which lateness counts; under LVOGAP moved
// back to a working day. The empty date stays empty.
rt::Date KORRTDAT(rt::Date d);
// KKAMATIS(): "KKAMATIS.TXT" is found and the user asks for the expected-interest column.
bool KKAMATIS();

// KKAMAT(lRows, lForint, lToday, lSupplier): the late-payment interest of the invoice at the
// current record of the current work area (sales header, or with lSupplier the supplier header).
// Every bank and cash payment linked to the invoice that came after the corrected due date counts;
// without links the settlement date does. lForint converts the interest of a currency invoice's
// links to forints by its multiplier (rounded to the fillér); lToday gives instead the interest to
// today on the amount still open. Returns the total, or with lRows the array of rows
// {dPaid, nDays, nAmount, nInterest, cPeriods}. The selected work area is left as it was.
rt::Value KKAMAT(const rt::Value& rows = {}, const rt::Value& forint = {}, const rt::Value& toToday = {},
                 const rt::Value& supplier = {});

}  // namespace vab::finance::debtors
