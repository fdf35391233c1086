// A quotient of two amounts rounded on their decimals (kept apart from money.h, which nearly
// every business file includes).
#pragma once

namespace vab::rt::money {

// a / b rounded half away from zero to `places` decimals, on the decimals a and b stand for (a
// rate from two amounts, a currency amount from forints and a rate); 0 when b is 0.
double quotient(double a, double b, int places);

}  // namespace vab::rt::money
