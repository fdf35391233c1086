// The settings of the run that marker files give: the EUR rate of foreign invoices and the local
// work drive.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// The EUR rate of foreign invoices (SZKDEVSZ.TXT, else asked); kept for the run.
double SZEURSZORZ();
// SZLOKWRK.TXT on the path list; when true the work drive (RVAB, else "V") goes into `drive`.
bool LOCALWORK(rt::Value& drive);

}  // namespace vab::ledger
