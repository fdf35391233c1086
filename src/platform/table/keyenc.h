// Key encodings of the index formats (the Value-level entry points are in index.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/index.h"

namespace vab::table::keyenc {

// A character key from its code page 852 bytes: cut (and with `pad`, padded with blanks) to the
// key length; CDX keys mapped through the collation weights.
std::string textKey(std::string cp852, const KeyType& key, IndexFormat format, bool pad = true);
void textKeyInPlace(std::string& cp852, const KeyType& key, IndexFormat format, bool pad = true);

// NTX numeric key: the number as Str(n, width, decimals) with leading blanks as zeros; a negative
// number has every character but the point complemented below "0", so bytewise order is numeric
// order. A number that does not fit gives asterisks, as Str does.
std::string ntxNumber(double v, int width, int decimals);
double ntxNumberValue(std::string_view key);
// CDX numeric key: the IEEE double, big-endian, sign bit flipped for non-negative numbers and
// every bit flipped for negative ones.
std::string cdxDouble(double v);
double cdxDoubleValue(std::string_view key);

}  // namespace vab::table::keyenc
