// The Hungarian collation of the compound-index engine: one weight per code page 852 byte.
// Upper- and lower-case forms of a letter weigh the same, each accented vowel sorts right after
// its base letter, and no two-letter letters are formed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vab::table::collation {

// All 256 weights, indexed by code page 852 byte; they live for the run.
const uint8_t* weights();
// The weight of a code page 852 byte.
uint8_t weight(uint8_t cp852);
// The byte that stands for a weight when a key is read back: the upper-case letter for letter
// weights, the one code of any other weight; 0 for the weights no code has (101 to 136).
uint8_t canonical(uint8_t weight);
// A code page 852 text mapped byte by byte to its weights: bytewise order of the results is the
// collation order of the texts.
std::string transform(std::string_view cp852);
// <0, 0, >0 by the collation.
int compare(std::string_view a, std::string_view b);

}  // namespace vab::table::collation
