// Two maintenance runs of the menu: the settlement prices of the articles set from their latest
// incoming items, with the stock revalued at them (ELSZARAKT), and the article codes written into
// a price-change file that names articles only by text (ARVFELD).
#pragma once

#include <string>

namespace vab::purchase::supplies {

// The text of a price-change row as it is matched against the article names.
std::string priceChangeText(const std::string& text);

// ELSZARAKT: false when its tables could not be had (nothing changed).
bool ELSZARAKT();
// ARVFELD: false when the file is missing or cannot be had (nothing changed).
bool ARVFELD();

}  // namespace vab::purchase::supplies
