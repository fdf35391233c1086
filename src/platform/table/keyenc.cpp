#include "platform/table/keyenc.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/table/collation.h"
#include "platform/table/index.h"

namespace vab::table {

namespace keyenc {

std::string ntxNumber(double v, int width, int decimals) {
  if (width <= 0) return {};
  if (v == 0 || std::isnan(v)) v = 0;  // no negative zero
  bool neg = v < 0;
  if (std::isinf(v)) return std::string(size_t(width), '*');
  std::string s = rt::fixedText(std::fabs(v), decimals);
  if (s.empty() || s.size() > size_t(width)) return std::string(size_t(width), '*');
  s.insert(0, size_t(width) - s.size(), '0');
  if (s.find_first_not_of("0.") == std::string::npos) neg = false;  // rounded to zero
  if (neg)
    for (char& c : s)
      if (c != '.') c = static_cast<char>(0x5C - c);
  return s;
}

double ntxNumberValue(std::string_view key) {
  std::string s(key);
  bool neg = false;
  for (char c : s)
    if (c >= 0x23 && c <= 0x2C) neg = true;
  if (neg)
    for (char& c : s)
      if (c != '.') c = static_cast<char>(0x5C - c);
  if (s.find('*') != std::string::npos) return 0;
  double d = rt::parseNumber(s);
  return neg ? -d : d;
}

std::string cdxDouble(double v) {
  if (v == 0) v = 0;  // -0 sorts as 0
  uint64_t b = std::bit_cast<uint64_t>(v);
  b = (b >> 63) ? ~b : b ^ (uint64_t(1) << 63);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[size_t(i)] = static_cast<char>(b >> (56 - 8 * i));
  return s;
}

double cdxDoubleValue(std::string_view key) {
  if (key.size() < 8) return 0;
  uint64_t b = 0;
  for (int i = 0; i < 8; ++i) b = (b << 8) | static_cast<uint8_t>(key[size_t(i)]);
  b = (b >> 63) ? b ^ (uint64_t(1) << 63) : ~b;
  return std::bit_cast<double>(b);
}

void textKeyInPlace(std::string& s, const KeyType& key, IndexFormat format, bool pad) {
  if (s.size() > key.length) s.resize(key.length);
  if (pad && s.size() < key.length) s.append(key.length - s.size(), ' ');
  if (format == IndexFormat::Cdx)
    for (char& c : s) c = static_cast<char>(collation::weight(static_cast<uint8_t>(c)));
}

std::string textKey(std::string s, const KeyType& key, IndexFormat format, bool pad) {
  textKeyInPlace(s, key, format, pad);
  return s;
}

}  // namespace keyenc

namespace {

[[noreturn]] void keyError(IndexFormat format, int gen, const char* what) {
  rt::throwError(rt::makeError(gen, "INDEX", what, {}, format == IndexFormat::Cdx ? "FOXCDX" : "DBFNTX"));
}

std::string keyBytes(const rt::Value& v, const KeyType& key, IndexFormat format, bool pad) {
  switch (key.type) {
    case 'C': {
      if (!v.isString()) break;
      return keyenc::textKey(rt::fromUtf8Subst(v.asString(), rt::CodePage::Cp852), key, format, pad);
    }
    case 'N':
      if (!v.isNumeric()) break;
      return format == IndexFormat::Ntx ? keyenc::ntxNumber(v.asNumber(), key.length, key.decimals)
                                        : keyenc::cdxDouble(v.asNumber());
    case 'D':
      if (!v.isDate()) break;
      return format == IndexFormat::Ntx ? v.asDate().dtos() : keyenc::cdxDouble(double(v.asDate().julian()));
    case 'L':
      if (!v.isLogical()) break;
      return v.asLogical() ? "T" : "F";
    default:
      break;
  }
  keyError(format, rt::EG_DATATYPE, "Data type error");
}

}  // namespace

KeyType keyTypeOf(const rt::Value& first, IndexFormat format, int numericWidth) {
  KeyType k;
  const int maxLen = format == IndexFormat::Ntx ? 256 : 240;
  if (first.isString()) {
    size_t n = rt::fromUtf8Subst(first.asString(), rt::CodePage::Cp852).size();
    if (n == 0) keyError(format, rt::EG_DATAWIDTH, "Invalid key length");
    if (int(n) > maxLen) keyError(format, rt::EG_LIMIT, "Key too long");
    k.type = 'C';
    k.length = uint16_t(n);
  } else if (first.isNumeric()) {
    k.type = 'N';
    k.decimals = uint16_t(std::max(0, first.decimals()));
    if (format == IndexFormat::Cdx) {
      k.length = 8;
    } else {
      // A field gives its own width, as the layout stores it; other numbers the default width.
      int w = numericWidth > 0              ? numericWidth
              : first.asNumeric().width > 0 ? first.asNumeric().width
                                            : (k.decimals ? 11 + k.decimals : 10);
      if (w > maxLen) keyError(format, rt::EG_LIMIT, "Key too long");
      k.length = uint16_t(w);
    }
  } else if (first.isDate()) {
    k.type = 'D';
    k.length = 8;
  } else if (first.isLogical()) {
    k.type = 'L';
    k.length = 1;
  } else {
    keyError(format, rt::EG_DATATYPE, "Data type error");
  }
  return k;
}

std::string encodeKey(const rt::Value& v, const KeyType& key, IndexFormat format) {
  return keyBytes(v, key, format, true);
}

std::string encodeSeekKey(const rt::Value& v, const KeyType& key, IndexFormat format) {
  return keyBytes(v, key, format, false);
}

rt::Value decodeKey(std::string_view key, const KeyType& type, IndexFormat format) {
  switch (type.type) {
    case 'N': {
      double d = format == IndexFormat::Ntx ? keyenc::ntxNumberValue(key) : keyenc::cdxDoubleValue(key);
      return rt::Value(d, type.decimals);
    }
    case 'D':
      if (format == IndexFormat::Ntx) return rt::Date::stod(key);
      return rt::Date::fromJulian(int32_t(keyenc::cdxDoubleValue(key)));
    case 'L':
      return !key.empty() && key[0] == 'T';
    default: {
      if (format == IndexFormat::Ntx) return rt::cp852ToUtf8(key);
      std::string s(key);
      for (char& c : s) c = static_cast<char>(collation::canonical(static_cast<uint8_t>(c)));
      return rt::cp852ToUtf8(s);
    }
  }
}

}  // namespace vab::table
