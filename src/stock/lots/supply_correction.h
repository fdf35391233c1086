// Repairs of incoming supplies that were taken in from forwarded movement files: the movement
// lines of the issuing vouchers copied once into FORGJAV (FKIMASOL), and the items of those
// supplies, with their purchase lots, priced anew from the copied lines, each change logged in
// "Bszdoku" (BSZATERT). FORGJAV holds outside data: a file that does not open or lacks the
// voucher fields is named and nothing changes.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock::lots {

// The descriptor of FORGJAV made from the movement table's: its own file, every index named
// with "J" in place of the underscore (FORG_BIA: FORGJBIA). NIL when there is no movement table.
rt::Value correctionTableDescriptor();

// FKIMASOL(): copies every voucher of FORG not yet in FORGJAV, whole. The number of lines copied.
int FKIMASOL();
// BSZATERT(): the correction run. The number of items corrected; -1 when it could not start
// (the reason was shown, nothing changed).
int BSZATERT();

// The log file of the last correction run, in the data directory.
std::string correctionLogPath();

}  // namespace vab::stock::lots
