// Small array and value helpers called all over the system: safe element access, mark arrays,
// character positions, zero-padded numbers and the colour settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

// Element n of an array that has at least n elements (the element itself, arrays shared), else
// NIL; NIL for anything that is not an array.
rt::Value ELEME(const rt::Value& a, int64_t n);
// A new array of .F., one per element of an array or character of a text.
rt::Value MFILL(const rt::Value& a);
// Position of the k-th occurrence of one character in a text (0 when fewer); with k <= 0 the
// number of occurrences. A second argument of more than one character never matches.
int64_t NAT(std::string_view text, std::string_view ch, int64_t k);
// The number in `width` characters with leading zeros.
std::string STRTR(double n, int width);
// The part of a colour string after its last comma.
std::string CIMCOLORGEN(std::string_view colours);
// Keeps a window spec {top, left, bottom, right, ...} inside columns 0..79 and at least w wide.
void ABLVIZSG(const rt::Value& spec, int64_t w);
// The five colour settings.
void SZINDEF();

}  // namespace vab
