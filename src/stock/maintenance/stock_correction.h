// The stock correction on a copy of the stock table.
#pragma once

#include <string>

namespace vab::stock {

// KLTJAV: rebuilds the turnover into the copy RAKTARM, lists the stock records whose increase or
// decrease differs from it, and sets the values at the articles' settlement prices on request.
void KLTJAV();
// REGYEZIK: "1" when the copy's record of the current stock record's warehouse and article has
// another increase or decrease in quantity, else "2".
std::string REGYEZIK();

}  // namespace vab::stock
