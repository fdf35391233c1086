// The delivery-round summary (TJNYOM): every article with stock in one warehouse, under the
// header text of the chosen delivery round ("TERIT_N<number>.TXT"), on the list printer or in a
// graphic job of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock {

// The round files of the data directory, by their number (ascending): {number, file name}.
std::vector<std::pair<int, std::string>> deliveryRoundFiles();

void TJNYOM();
// The page header: raises the page number and prints the round's header file when it exists.
void TJFEJNYOM(int& page, const std::string& roundFile);

}  // namespace vab::stock
