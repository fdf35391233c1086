#include "util/cp852_chars.h"

#include <array>
#include <algorithm>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/utf8.h"

namespace vab::util {

namespace {

struct Tables {
  std::array<char32_t, 256> chars{};
  std::array<std::string, 256> utf8;
  // Byte of each code point up to the page's highest one (U+25A0), -1 where the page has none:
  // one look-up per character on the key-building path.
  std::vector<int16_t> bytes;
  Tables() {
    for (int b = 0; b < 256; ++b) {
      std::string u = rt::toUtf8(std::string(1, static_cast<char>(b)), rt::CodePage::Cp852);
      size_t pos = 0;
      chars[static_cast<size_t>(b)] = rt::utf8Decode(u, pos);
      utf8[static_cast<size_t>(b)] = u;
    }
    char32_t top = 0;
    for (char32_t c : chars) top = std::max(top, c);
    bytes.assign(static_cast<size_t>(top) + 1, -1);
    for (int b = 0; b < 256; ++b) bytes[chars[static_cast<size_t>(b)]] = static_cast<int16_t>(b);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

int cp852Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  const auto& m = tables().bytes;
  return cp < m.size() ? m[cp] : -1;
}

char32_t cp852Char(uint8_t b) { return tables().chars[b]; }

void appendCp852(std::string& out, uint8_t b) { out += tables().utf8[b]; }

char32_t nextChar(std::string_view s, size_t& pos, rt::CodePage raw) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = at(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; min = 0x10000; }
  bool ok = len > 0 && pos + len <= s.size();
  for (size_t i = 1; ok && i < len; ++i) {
    if ((at(pos + i) & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (at(pos + i) & 0x3F);
  }
  if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (!ok) {
    ++pos;
    if (raw == rt::CodePage::Cp852) return cp852Char(c);
    std::string u = rt::toUtf8(std::string_view(s.data() + pos - 1, 1), raw);
    size_t p = 0;
    return rt::utf8Decode(u, p);
  }
  pos += len;
  return cp;
}

std::string validText(std::string_view s, rt::CodePage raw) {
  if (rt::findInvalidUtf8(s) == std::string_view::npos) return std::string(s);
  return rt::toUtf8(s, raw);
}

}  // namespace vab::util
