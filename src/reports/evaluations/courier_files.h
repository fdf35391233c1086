// The hand-over files of the parcel services: DHLATAD writes the chosen invoices as one line each
// under a heading ("szje" + month and day of the first invoice), MPLATAD one quoted record each
// ("Ossz" + today's yymmdd, read-only). Both are Windows-1250 text with CR LF, written to a
// temporary file that is renamed to the free name only when it is whole. CSFILENEV finds that
// free name; the delivery summary's CSV file takes it too.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// The base name followed by the first letter a..z for which no file base + letter + ".CSV"
// exists (in any letter case); empty when all 26 are taken.
std::string CSFILENEV(const std::string& base);

// The folder the CSV files go to: the data directory's "CSV" folder when there is one, else the
// data directory; with a trailing "/".
std::string csvFolder();

// Writes `bytes` to the free name of `base` (CSFILENEV) by a temporary file and a rename that
// never replaces a file another station made meanwhile; `readOnly` leaves it mode 0444. Says
// what went wrong (all names taken, a failed write) and answers the path written, or "".
std::string writeNewCsv(const std::string& base, const std::string& bytes, bool readOnly);

// The text of a DHL field: ";" would split it, so it becomes ",".
std::string dhlField(const std::string& text);
// The text of an MPL field between its quotes (a quote doubled).
std::string mplField(const std::string& text);

void DHLATAD();
void MPLATAD();

}  // namespace vab::evaluations
