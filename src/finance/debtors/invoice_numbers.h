// The sequence check of the sales invoice numbers of a period (SZSZAMELL): the headers of
// `szlafej` in invoice-number order whose performance date lies in the period, or whose number
// begins with the year of the period's first day, written as runs of consecutive numbers to the
// report "SZLASZAM" + year + ".TXT" in the data directory, with the numbers of the deleted
// headers under "Törölt:".
//
// A run's line is its first number as the header stores it (the full field), "-" and its last
// number as a plain number; lines end in CR LF but the last. Deleted headers take part in the
// sequence test like the others (a gap before a deleted number starts a new run) and are also
// listed. The year is the four-digit year of the first day whatever the date format; without a
// first day, the year of the last one names the file and no number is taken by its prefix. The
// report is written through a temporary file put in place of the old one, so a reader never sees
// half a report, and the end message names the file.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// The report's bytes (invoice numbers in the table's code page 852, the heading in code page
// 1250) from the headers of `szlafej`, current from its first record in order 1 to its end;
// `visited` is told of every record read.
std::string invoiceNumberReport(const rt::Date& from, const rt::Date& to, const std::function<void()>& visited = {});
// "SZLASZAM" + the period's year + ".TXT".
std::string invoiceNumberFileName(const rt::Date& from, const rt::Date& to);
// The menu entry: asks the period, writes the report, names it at the end.
void SZSZAMELL();

}  // namespace vab::finance::debtors
