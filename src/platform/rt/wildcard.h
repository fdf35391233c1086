// "*" and "?" matching, one walk for memory-variable masks and file-name masks.
#pragma once

#include <cstddef>
#include <string_view>

namespace vab::rt {

// True when `name` matches `mask`: "*" stands for any run, "?" for one element; other elements
// are compared with `same`. Iterative, backing up to the last "*" on a mismatch.
template <typename Char, typename Same>
bool wildcardMatch(std::basic_string_view<Char> mask, std::basic_string_view<Char> name, Same same) {
  constexpr size_t none = std::basic_string_view<Char>::npos;
  size_t m = 0, n = 0, starM = none, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == Char('?') || same(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == Char('*')) {
      starM = m++;
      starN = n;
    } else if (starM != none) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == Char('*')) ++m;
  return m == mask.size();
}

}  // namespace vab::rt
