// The browses of the online invoice report: the whole report log (OSSZLALST, a menu item), the
// log rows of one invoice (OSBEJELLST1, from the processing screen) and the technical users
// (OSUGYINTLST, a menu item). The exchange token, the technical password and the two keys are
// shown masked; the technical-user form takes new secrets and stores them scrambled.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::tax {

void OSSZLALST();
// `row`: the processing screen's row, its first element the invoice number.
void OSBEJELLST1(const rt::Value& row);
void OSUGYINTLST();
// The technical-user row form of the browse: `mode` 1 a new row, 2 the current row.
void OSUGYINTKARB(int mode);

// The columns of a log browse: fields 1 to 8, the station key (9) when the log has it; the
// result column masks the token of a token row.
rt::Value logColumns(int fieldCount);

// Said when a screen of the report is opened where its tables are not installed.
void notInstalled();

namespace log_browses_detail {
// Forgets the validator switch decided at the first opening of the log browse (tests only).
void reset();
}  // namespace log_browses_detail

}  // namespace vab::tax
