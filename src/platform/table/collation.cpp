#include "platform/table/collation.h"

#include <array>

namespace vab::table::collation {

namespace {

struct Tables {
  std::array<uint8_t, 256> weight{};
  std::array<uint8_t, 256> canonical{};
};

Tables makeTables() {
  // Letters in alphabetical order: upper-case code, lower-case code (code page 852).
  static const uint8_t letters[][2] = {
      {65, 97},   {181, 160}, {142, 132}, {66, 98},   {67, 99},   {68, 100},  {69, 101},  {144, 130}, {70, 102},
      {71, 103},  {72, 104},  {73, 105},  {214, 161}, {74, 106},  {75, 107},  {76, 108},  {77, 109},  {78, 110},
      {79, 111},  {224, 162}, {153, 148}, {138, 139}, {80, 112},  {81, 113},  {82, 114},  {83, 115},  {84, 116},
      {85, 117},  {233, 163}, {154, 129}, {235, 251}, {86, 118},  {87, 119},  {88, 120},  {89, 121},  {90, 122}};
  Tables t;
  std::array<bool, 256> isLetter{};
  for (int c = 0; c <= 64; ++c) t.weight[size_t(c)] = uint8_t(c);
  int w = 65;
  for (const auto& l : letters) {
    t.weight[l[0]] = t.weight[l[1]] = uint8_t(w);
    isLetter[l[0]] = isLetter[l[1]] = true;
    ++w;
  }
  int other = 137;
  for (int c = 65; c <= 255; ++c)
    if (!isLetter[size_t(c)]) t.weight[size_t(c)] = uint8_t(other++);
  // Read-back: the first code of each weight (upper-case letters come first in the list above,
  // so walk them before the rest).
  std::array<bool, 256> seen{};
  for (const auto& l : letters) {
    uint8_t wt = t.weight[l[0]];
    t.canonical[wt] = l[0];
    seen[wt] = true;
  }
  for (int c = 0; c <= 255; ++c) {
    uint8_t wt = t.weight[size_t(c)];
    if (!seen[wt]) {
      t.canonical[wt] = uint8_t(c);
      seen[wt] = true;
    }
  }
  return t;
}

const Tables& tables() {
  static const Tables t = makeTables();
  return t;
}

}  // namespace

const uint8_t* weights() { return tables().weight.data(); }
uint8_t weight(uint8_t c) { return tables().weight[c]; }
uint8_t canonical(uint8_t w) { return tables().canonical[w]; }

std::string transform(std::string_view s) {
  const auto& w = tables().weight;
  std::string r(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) r[i] = static_cast<char>(w[static_cast<uint8_t>(s[i])]);
  return r;
}

int compare(std::string_view a, std::string_view b) {
  const auto& w = tables().weight;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = int(w[static_cast<uint8_t>(a[i])]) - int(w[static_cast<uint8_t>(b[i])]);
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace vab::table::collation
