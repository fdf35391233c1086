// The report processing screen: which sales invoices fall under the online reporting duty and
// what the report log says of each ("Küldendő ", "Újraküld.", "Beküldött", "2x bejel.").
// OSFELADELL runs from the menu and from the log browse (F3) with no argument, and at program
// exit with true, when it shows the list only while something is unsent and then runs the
// background task's exit pass. "OSKezdRn.txt" in the data directory keeps where the scans start:
// line 1 the first invoice record ever listed, line 2 where the next exit-time scan starts.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tax {

void OSFELADELL(const rt::Value& atExit = {});

// F9: every row "2x bejel." with queued record numbers gets those log rows' results made
// "DONE." (still a successful report to every prefix test) and becomes "Beküldött".
void OSDUPLTORL(const rt::Value& rows, const rt::Value& browse);

// The status column's {foreground, background}.
rt::Value OSSZLACOLOR(const std::string& status);

// F7: the technical annulment of the row's invoice, after the rights check, the clerk's yes
// (the question names the invoice and proposes No) and the annulment form (code and reason).
void annulFromList(const rt::Value& row);

}  // namespace vab::tax
