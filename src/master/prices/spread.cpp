#include "master/prices/spread.h"

#include <cmath>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"

namespace vab::prices {

size_t roundAndSpread(std::vector<double>& parts, int decimals, double total, RestWithoutLoss none) {
  const size_t n = parts.size();
  std::vector<double> lost(n);
  for (size_t i = 0; i < n; ++i) {
    lost[i] = rt::money::roundingLoss(parts[i], decimals);
    parts[i] = rt::roundHalfAway(parts[i], decimals);
  }
  const double rest = rt::money::sub(total, rt::money::sum(parts));
  if (n == 0 || rt::money::same(rest, 0)) return n;
  size_t to = n;
  double most = 0;
  for (size_t i = 0; i < n; ++i)
    if (rt::money::compare(lost[i], most) > 0) most = lost[i], to = i;
  if (to == n) {
    if (none == RestWithoutLoss::Nobody) return n;
    to = 0;
    if (none == RestWithoutLoss::Largest)
      for (size_t i = 1; i < n; ++i)
        if (rt::money::compare(std::fabs(parts[i]), std::fabs(parts[to])) > 0) to = i;
  }
  parts[to] = rt::money::add(parts[to], rest);
  return to;
}

}  // namespace vab::prices
