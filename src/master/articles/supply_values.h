// Stock and last-supply values of the current article record, for the columns of article lists.
#pragma once

#include <string>

namespace vab::articles {

// "1" when the article's stock is managed and its quantity at this site is not 0, else "2".
std::string KESZLVAN();
// The rate of the last supply's document (0 without a supply or its header).
double BSZUTDEV();
// The quantity of the last supply line (0 without one).
double BSZUTME();
// Quantity x unit price x rate of the last supply line, to 2 decimals (0 without one).
double BSZUTERT();
// The stock at this site x last purchase price x last supply's rate; 0 when that rate is 0.
double BSZKESZLERT();

}  // namespace vab::articles
