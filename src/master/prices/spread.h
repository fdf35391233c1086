// A total spread over its parts: every part (the net of one VAT code) rounded, and what the total
// has left over the rounded parts given to one of them, so that the parts add up to the total.
// Everything is told exactly on the decimals (rt::money), never on raw doubles, so two parts that
// lost the same by their rounding are equal and the earlier one wins.
#pragma once

#include <cstddef>
#include <vector>

namespace vab::prices {

// Who takes the rest when no part lost anything by its rounding (a total rounded to tens).
enum class RestWithoutLoss { First, Largest, Nobody };

// Rounds every part to `decimals` and adds total - (sum of the rounded parts) to the part that
// lost most by its rounding: scanned in order from a maximum of 0, a part is taken only when it
// lost strictly more. Returns the index of the part that took the rest, parts.size() when there
// was no rest or nobody took it.
size_t roundAndSpread(std::vector<double>& parts, int decimals, double total, RestWithoutLoss none);

}  // namespace vab::prices
