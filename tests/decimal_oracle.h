// What the decimal oracles share: exact decimals (whole units of the smallest decimal in play,
// computed as integers), the generator of amounts, quantities, percents and rates in steps of
// 0.01, 0.001 and 0.00001 with many ties at the half fillér, and the tally that names the first
// case a routine gets wrong.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "platform/rt/numbers.h"

namespace vab::testing::oracle {

using i128 = __int128;

// An exact decimal: units × 10^-places.
struct Dec {
  i128 u = 0;
  int places = 0;
};

inline i128 pow10(int n) {
  i128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Rounded half away from zero (or widened) to `places`.
inline Dec at(Dec d, int places) {
  if (places >= d.places) return {d.u * pow10(places - d.places), places};
  const i128 f = pow10(d.places - places);
  i128 q = d.u / f;
  const i128 r = d.u % f;
  if (2 * (r < 0 ? -r : r) >= f) q += d.u < 0 ? -1 : 1;
  return {q, places};
}
inline Dec add(Dec a, Dec b) {
  const int p = std::max(a.places, b.places);
  return {at(a, p).u + at(b, p).u, p};
}
inline Dec sub(Dec a, Dec b) { return add(a, {-b.u, b.places}); }
inline Dec neg(Dec a) { return {-a.u, a.places}; }
inline Dec mul(Dec a, Dec b) { return {a.u * b.u, a.places + b.places}; }
inline Dec percentOf(Dec x, Dec pct) { return {x.u * pct.u, x.places + pct.places + 2}; }
inline Dec percentOff(Dec x, Dec pct) { return percentOf(x, sub({100, 0}, pct)); }
inline int compare(Dec a, Dec b) {
  const Dec d = sub(a, b);
  return d.u < 0 ? -1 : d.u > 0 ? 1 : 0;
}
inline Dec absolute(Dec a) { return a.u < 0 ? neg(a) : a; }
// a ÷ b rounded half away to `places`.
inline Dec quotient(Dec a, Dec b, int places) {
  i128 n = a.u, d = b.u;
  const int shift = b.places - a.places + places;
  if (shift >= 0) n *= pow10(shift);
  else d *= pow10(-shift);
  if (d < 0) {
    n = -n;
    d = -d;
  }
  i128 q = n / d;
  const i128 r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
  return {q, places};
}

inline std::string text(Dec d) {
  const bool negative = d.u < 0;
  i128 u = negative ? -d.u : d.u;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u > 0);
  if (d.places > 0) {
    if (digits.size() <= static_cast<size_t>(d.places)) digits.insert(0, static_cast<size_t>(d.places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(d.places), ".");
  }
  return (negative ? "-" : "") + digits;
}
// The double nearest to the decimal: what an exact routine returns.
inline double nearest(Dec d) { return rt::parseNumber(text(d)); }

// The generator: amounts in fillér, quantities in thousandths (a third of them in halves, which
// make ties at the half fillér), percents in hundredths, rates in hundred-thousandths. The seed
// is fixed, so a differing case comes back on every run.
struct Gen {
  std::mt19937_64 rng{114};
  int64_t in(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
  Dec amount(int64_t maxFiller) { return {in(1, maxFiller), 2}; }
  Dec quantity(int64_t maxThousandths) {
    if (in(0, 2) == 0) return {in(1, maxThousandths / 500) * 500, 3};
    return {in(1, maxThousandths), 3};
  }
  // A percent in hundredths, or at fewer decimals.
  Dec percent(int places = 2) {
    static const int64_t common[] = {0, 250, 500, 750, 1000, 1250, 3333, 5000};
    if (places == 2 && in(0, 1) == 0) return {common[in(0, 7)], 2};
    return {in(0, static_cast<int64_t>(60 * pow10(places))), places};
  }
  Dec rate() { return in(0, 1) == 0 ? Dec{in(50000, 50000000), 5} : Dec{in(500, 500000), 3}; }
  Dec vat() {
    static const int64_t rates[] = {0, 5, 18, 27};
    return {rates[in(0, 3)], 0};
  }
};

// The first difference of a table, named with its inputs; the count of ties met, so that the
// oracle is known to have gone through them.
struct Tally {
  int cases = 0, ties = 0;
  std::string firstDiff;
  void check(const std::string& routine, const std::string& inputs, double got, Dec want) {
    ++cases;
    if (firstDiff.empty() && got != nearest(want))
      firstDiff = routine + "(" + inputs + "): " + rt::fixedText(got, 8) + ", exactly " + text(want);
  }
  void checkText(const std::string& routine, const std::string& inputs, const std::string& got, const std::string& want) {
    ++cases;
    if (firstDiff.empty() && got != want) firstDiff = routine + "(" + inputs + "): \"" + got + "\", exactly \"" + want + "\"";
  }
  // A figure that rounding at `places` meets exactly at its half.
  void noteTie(Dec exact, int places) {
    if (exact.places > places) {
      const i128 f = pow10(exact.places - places);
      const i128 r = exact.u % f;
      if (2 * (r < 0 ? -r : r) == f) ++ties;
    }
  }
};

}  // namespace vab::testing::oracle
