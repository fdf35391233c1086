// The checks of a movement and an order that stored form texts call: the stock handling of the
// article, the warehouse right of the user, and the site's own warehouse.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::ledger {

// Stock handling switched off for the article in aGet[6]: says so and answers true.
bool KESZLKI();
// The site or warehouse code is allowed to this user (the "LI " installation ties a user below
// level 9 to nRogzRakt); a refusal is said unless `quiet`.
bool ILLSZEMELYELL(const rt::Value& code, const rt::Value& quiet);
// This site's warehouse (RAKTKOD.TXT in the data directory), 0 = all; kept for the run.
double TP_K_RAK();

}  // namespace vab::ledger
