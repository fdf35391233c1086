// Small values of the current article record that lists, pickers and the article form ask for
// row by row: the gross sale price, the stock-limit test and its one-letter class, and the
// article's stock-handling switch.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::articles {

// The stock-handling field (AKESZLKEZ, one character) read as the switch it holds: "0" or blank
// means the article's stock is managed; "1", "9" (any leading number above 0) or "N" switch it off.
bool stockHandlingOff(const rt::Value& field);
bool stockHandlingOff(table::WorkArea& wa);

// BRAR(nField): the gross value of the net price in field nField of the current article,
// rounded half away from zero to tenths and returned with two decimals.
double BRAR(int field);
// KSZELL(): false when the article's stock at the current site is at or below its minimum.
bool KSZELL();
// KSZELLSEL(): "3" not tested, "2" above the minimum, "1" at or below it.
std::string KSZELLSEL();

}  // namespace vab::articles
