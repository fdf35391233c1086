#include "platform/table/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rt/codepage.h"

namespace vab::table {
namespace {

std::string cp(const std::string& utf8) { return rt::fromUtf8Subst(utf8, rt::CodePage::Cp852); }

TEST(Collation, WeightTable) {
  using collation::weight;
  for (int c = 0; c <= 64; ++c) EXPECT_EQ(weight(uint8_t(c)), c);
  struct Row {
    uint8_t code, weight;
  };
  const Row rows[] = {
      {65, 65},   {97, 65},   {181, 66},  {160, 66},  {142, 67},  {132, 67},  {66, 68},  {144, 72},
      {130, 72},  {214, 77},  {161, 77},  {224, 84},  {162, 84},  {153, 85},  {148, 85},  {138, 86},
      {139, 86},  {80, 87},   {233, 93},  {163, 93},  {154, 94},  {129, 94},  {235, 95},  {251, 95},
      {90, 100},  {122, 100}, {91, 137},  {96, 142},  {123, 143}, {128, 148}, {255, 255},
  };
  for (const Row& r : rows) EXPECT_EQ(weight(r.code), r.weight) << int(r.code);
  // Every weight from 137 up is used exactly once; 101 to 136 by none.
  std::vector<int> uses(256);
  for (int c = 0; c < 256; ++c) ++uses[weight(uint8_t(c))];
  for (int w = 101; w <= 136; ++w) EXPECT_EQ(uses[size_t(w)], 0) << w;
  for (int w = 137; w <= 255; ++w) EXPECT_EQ(uses[size_t(w)], 1) << w;
  for (int w = 65; w <= 100; ++w) EXPECT_EQ(uses[size_t(w)], 2) << w;
}

TEST(Collation, OrdersHungarianWords) {
  // Pairs that must compare as shown (<0), each weighed character by character.
  const std::pair<const char*, const char*> less[] = {
      {"A", "Á"},     {"Á", "B"},      {"Á", "Ä"},       {"Ö", "Ő"},    {"Ő", "P"},     {"Z", "["},
      {"z", "["},     {"ÉVA", "FA"},   {"egér", "él"},   {"csak", "cukor"}, {"óra", "öröm"}, {"űr", "v"},
      {"szál", "szél"}, {"Ábel", "ágy"}, {"hazug", "ház"},
  };
  for (auto [a, b] : less) {
    EXPECT_LT(collation::compare(cp(a), cp(b)), 0) << a << " " << b;
    EXPECT_GT(collation::compare(cp(b), cp(a)), 0) << a << " " << b;
  }
  EXPECT_EQ(collation::compare(cp("alma"), cp("ALMA")), 0);
  EXPECT_EQ(collation::compare(cp("Ő"), cp("ő")), 0);
  // Sorting by the transform equals sorting by the comparator.
  std::vector<std::string> words = {"zab", "Ágnes", "agy", "Öt", "ól", "ősz", "Ott", "ütő", "Úr", "utas", "Íj", "ima"};
  std::vector<std::string> a, b;
  for (auto& w : words) a.push_back(cp(w));
  b = a;
  std::sort(a.begin(), a.end(), [](auto& x, auto& y) { return collation::compare(x, y) < 0; });
  std::sort(b.begin(), b.end(), [](auto& x, auto& y) { return collation::transform(x) < collation::transform(y); });
  EXPECT_EQ(a, b);
  std::vector<std::string> want = {"agy", "Ágnes", "ima", "Íj", "Ott", "ól", "Öt", "ősz", "utas", "Úr", "ütő", "zab"};
  std::vector<std::string> wantCp;
  for (auto& w : want) wantCp.push_back(cp(w));
  EXPECT_EQ(a, wantCp);
}

TEST(Collation, CanonicalReadBack) {
  EXPECT_EQ(collation::canonical(collation::weight(cp("ő")[0])), uint8_t(cp("Ő")[0]));
  EXPECT_EQ(collation::canonical(collation::weight('q')), 'Q');
  EXPECT_EQ(collation::canonical(collation::weight('[')), '[');
  EXPECT_EQ(collation::canonical(120), 0);  // a weight no code has
}

}  // namespace
}  // namespace vab::table
