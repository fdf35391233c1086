// The "*" and "?" walk behind memory-variable masks (ASCII case-insensitive) and file masks.
#include "platform/rt/wildcard.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rt/memvar.h"

using namespace vab::rt;

TEST(Wildcard, MemvarMasksTable) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*", "ANY", true},       {"*", "", true},          {"", "", true},           {"", "A", false},
      {"**", "", true},         {"?", "", false},         {"a*", "ABC", true},      {"A?C", "abc", true},
      {"A?C", "AC", false},     {"*B*", "ABC", true},     {"A*C", "ABCBC", true},   {"A*C", "ABCB", false},
      {"SM*", "SMALL", true},   {"SM*", "XSM", false},    {"*X", "ABX", true},      {"A*B*C", "AXBYBZC", true},
  };
  for (const Case& c : cases) EXPECT_EQ(maskMatch(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}

TEST(Wildcard, WholeCharactersWithTheCallersComparison) {
  // "?" stands for one element: one code point, not one byte.
  EXPECT_TRUE(wildcardMatch(std::u32string_view(U"?RVÍZ"), std::u32string_view(U"ÁRVÍZ"), std::equal_to<>()));
  EXPECT_FALSE(wildcardMatch(std::u32string_view(U"?VÍZ"), std::u32string_view(U"ÁRVÍZ"), std::equal_to<>()));
  // Exact comparison tells case apart; the caller decides.
  EXPECT_FALSE(wildcardMatch(std::string_view("a*"), std::string_view("ABC"), std::equal_to<>()));
}
