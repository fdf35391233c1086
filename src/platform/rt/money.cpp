#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/rt/numbers.h"

namespace vab::rt::money {

namespace {
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18};
constexpr int64_t kMaxUnits = 999999999999999999;  // 18 digits
}  // namespace

int placesFor(double largest) {
  const double a = std::fabs(largest);
  if (!(a >= 1e9)) return kPlaces;  // below 10^9, and not a number
  int digits = 10;
  while (digits < 16 && a >= kPow10[digits]) ++digits;
  return std::max(0, 15 - digits);
}

int64_t units(double x, int places) {
  if (x == 0 || std::isnan(x)) return 0;
  const bool neg = x < 0;
  if (std::isinf(x)) return neg ? -kMaxUnits : kMaxUnits;
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific);
  *res.ptr = '\0';
  char digits[20];
  int nd = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && nd < 20) digits[nd++] = *p;
  // Value = 0.d1d2..dn * 10^(exp10+1); the digits before the unit's place:
  const int keep = std::atoi(p + 1) + 1 + places;
  if (keep < 0) return 0;
  if (keep > 18) return neg ? -kMaxUnits : kMaxUnits;
  int64_t k = 0;
  for (int i = 0; i < keep; ++i) k = k * 10 + (i < nd ? digits[i] - '0' : 0);
  if (keep < nd && digits[keep] >= '5') ++k;
  return neg ? -k : k;
}

double value(int64_t u, int places) {
  if (places <= 0) return static_cast<double>(u) * kPow10[std::min(-places, 18)];
  // Below 2^53 the units are exact and the quotient is the double nearest to the decimal.
  if (std::llabs(u) < (int64_t{1} << 53) && places <= 18) return static_cast<double>(u) / kPow10[places];
  char text[48];
  char* e = std::to_chars(text, text + 24, u).ptr;
  *e++ = 'e';
  e = std::to_chars(e, text + sizeof text, -places).ptr;
  double r = 0;
  std::from_chars(text, e, r);
  return r;
}

double add(double a, double b) {
  const int p = placesFor(std::max({std::fabs(a), std::fabs(b), std::fabs(a + b)}));
  return value(units(a, p) + units(b, p), p);
}

double sub(double a, double b) {
  const int p = placesFor(std::max({std::fabs(a), std::fabs(b), std::fabs(a - b)}));
  return value(units(a, p) - units(b, p), p);
}

double sum(std::span<const double> amounts) {
  double largest = 0, rough = 0;
  for (double x : amounts) {
    largest = std::max(largest, std::fabs(x));
    rough += x;
  }
  const int p = placesFor(std::max(largest, std::fabs(rough)));
  int64_t s = 0;
  for (double x : amounts) s += units(x, p);
  return value(s, p);
}

int compare(double a, double b) {
  const int p = placesFor(std::max(std::fabs(a), std::fabs(b)));
  const int64_t ua = units(a, p), ub = units(b, p);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

namespace {
// The decimals of x's shortest decimal, no more than the places its size is told at (binary
// noise of a computed amount is cut there).
int decimalsOf(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific);
  *res.ptr = '\0';
  int nd = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') ++nd;
  const int decimals = nd - 1 - std::atoi(p + 1);
  return std::clamp(decimals, 0, placesFor(x));
}

// a * b * 10^-shift, exactly on the decimals of a and b, as the nearest double.
double product(double a, double b, int shift) {
  const int pa = decimalsOf(a), pb = decimalsOf(b);
  __int128 u = static_cast<__int128>(units(a, pa)) * units(b, pb);
  int places = pa + pb + shift;
  // Fewer places, rounded half away, until the units fit 18 digits.
  const __int128 limit = kMaxUnits;
  while ((u > limit || u < -limit) && places > 0) {
    const __int128 q = u / 10, r = u % 10;
    u = q + (r >= 5 ? 1 : (r <= -5 ? -1 : 0));
    --places;
  }
  if (u > limit) u = limit;
  if (u < -limit) u = -limit;
  return value(static_cast<int64_t>(u), places);
}
}  // namespace

double percentOf(double x, double percent) { return product(x, percent, 2); }
double times(double a, double b) { return product(a, b, 0); }
double percentOff(double x, double percent) { return product(x, sub(100, percent), 2); }

double quotient(double a, double b, int places) {
  if (b == 0 || !std::isfinite(a) || !std::isfinite(b)) return 0;
  const int pa = decimalsOf(a), pb = decimalsOf(b);
  const int shift = pb - pa + places;
  __int128 n = units(a, pa), d = units(b, pb);
  if (d == 0) return 0;
  // a / b = (A / B) * 10^(pb - pa); times 10^places, as a fraction of whole numbers.
  if (shift > 20 || shift < -20) return roundHalfAway(a / b, places);
  for (int i = 0; i < shift; ++i) n *= 10;
  for (int i = 0; i > shift; --i) d *= 10;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 q = n / d, r = n % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += n < 0 ? -1 : 1;
  if (q > kMaxUnits || q < -kMaxUnits) return roundHalfAway(a / b, places);
  return value(static_cast<int64_t>(q), places);
}

double roundingLoss(double x, int decimals) {
  const int p = std::max(placesFor(x), decimals);
  const int64_t lost = units(x, p) - units(roundHalfAway(x, decimals), p);
  return value(lost < 0 ? -lost : lost, p);
}

}  // namespace vab::rt::money
