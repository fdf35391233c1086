// The copy counter of an invoice (the header field SZLAPLD) and what hangs on it: the counter
// advanced after an official print, the recording date stamped at the first one, the caption of
// a printed copy, and the reset of the counter, which the print log SZNYDOK records.
// Every routine works on the current record of the current work area, the document's header.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// NYOMPLDOK(nPldPos): one more official print, under the record lock; the counter stops at 9.
void NYOMPLDOK(const rt::Value& pos);
// The current invoice has been reported online (dated on or after the reporting start).
bool invoiceReported();
// SZDATBEIR(nNew): the first counted print stamps today into an empty recording date (field 15).
void SZDATBEIR(const rt::Value& counter);
// SZPLDSZOV(nNyTip): the caption of the copy being printed; "" for a print type other than 2, 3.
std::string SZPLDSZOV(const rt::Value& type);
// The copies are captioned original and copy ("SZPESZOV.TXT", or the LVOGAP installation).
bool EREDETIMASOLAT();
// "/" and the total of copies of "SZLAOPLD.TXT"; "" without it.
std::string SZLAOPLD();
// Copies of print type 3 are certified copies ("SZLATPLD.TXT").
bool SZLATPLD();
// The descriptor SzNyDOK of the print log; the table is made beside "SZLAFEJ.DBF" when missing.
void SZNYDFILE();
// SZNYDOK(xMode): sets the copy counter of the current invoice back to 0 (with full rights, after
// a question) and logs it; with a mode only the log row is written, its number marked "S".
void SZNYDOK(const rt::Value& mode = {});

namespace copy_captions_detail {
// Forgets the answers kept for the run (tests).
void reset();
}  // namespace copy_captions_detail

}  // namespace vab::sales
