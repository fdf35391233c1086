// Money compared, added and split exactly. A double is the nearest binary fraction to an amount,
// and sums and differences of doubles carry binary noise (100.3 - 100 is 0.29999999999999716,
// 5.3 - 5 is 0.29999999999999982), so no comparison, maximum or remainder is decided on raw
// doubles: each amount is taken at the decimal it stands for, as a whole number of units of the
// smallest decimal in play, and the units are compared and added as integers.
#pragma once

#include <cstdint>
#include <span>

namespace vab::rt::money {

// The decimals amounts are told at: six (no document amount carries more: line values, a
// discount's percent and the hundredths of a total), fewer from 10^9 on, so that the units stay
// within the fifteen digits that a double holds exactly (10^12: two, up to 10^14: none).
inline constexpr int kPlaces = 6;
int placesFor(double largest);

// x's decimal value (the shortest decimal that reads back as x) in whole units of 10^-places,
// halves away from zero; amounts beyond what 18 digits of units hold saturate.
int64_t units(double x, int places);
// The double nearest to units * 10^-places.
double value(int64_t units, int places);

// Exact on the decimals: a + b, a - b, the sum of amounts, and the comparison of two amounts
// (-1, 0, 1), each told at the places of the largest amount in play.
double add(double a, double b);
double sub(double a, double b);
double sum(std::span<const double> amounts);
int compare(double a, double b);
inline bool same(double a, double b) { return compare(a, b) == 0; }
// x * percent / 100 and x * (100 - percent) / 100 (a header discount or surcharge) on the
// decimals of x and of the percent: the double nearest to the exact product.
double percentOf(double x, double percent);
// a * b (a quantity times a price, an amount times a weight or a rate) on their decimals.
double times(double a, double b);
double percentOff(double x, double percent);
// |x - ROUND(x, decimals)|: what rounding x to `decimals` takes away, exactly.
double roundingLoss(double x, int decimals);

}  // namespace vab::rt::money
