// The text-file transfer of a branch: each document table split by the site that issued its
// records into comma-delimited files of the TOVABBIT folder, optionally limited to a period,
// and the run that chooses what to send and records it in the transfer log.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::branch {

// One table pass: from the start key on (empty: from the first record) the records of each site
// go into "TOVABBIT/" + letter + site + date + ".TXT" (for the invoice, supply and movement
// tables while LRAZUN is on); the table's last key goes into element `slot` of `newValues`, or,
// when the passes stopped at their cap, the key of the last record they visited.
// False when a file could not be written (it has been named to the user then).
bool TOVABBIT1(const rt::Value& desc, const rt::Value& start, rt::Value* newValues, int slot);

// The record conditions of a pass, on the current record: the site character at position 3
// (5 with four-digit years) of field `pos`; for a movement, the first character of its number
// and neither warehouse one that never travels. `period` is a block or NIL.
bool CKIREND(const std::string& site, int pos, const rt::Value& period);
bool NEMBERTRAK(const std::string& site, const rt::Value& period);
// Whether a warehouse never travels with a movement (19, 29, ..., 109, ...).
bool staysHome(double warehouse);

// The current record as one line of the delimited file: texts quoted, dates yyyymmdd, numbers
// with a point, logicals T/F, memos left out; CP852 bytes, no line end.
std::string delimitedLine(table::WorkArea& area);

// "TOVABBIT/" + letter + site (two digits) + the last digit of the year + month + day + ".TXT".
std::string siteFileName(char letter, int site, const rt::Date& day);

namespace detail {
// The records a pass visits per table and site (0: the standard 100000); tests lower it.
void setVisitLimit(int records);
}  // namespace detail

// The menu function; a non-empty argument runs the full transfer with the stock pass only.
void DATAEXP_1(const rt::Value& arg = {});

}  // namespace vab::branch
