// Byte-level text rules of stored texts (code page 852) applied to the UTF-8 texts in memory:
// each character that code page 852 holds goes through the rule as its byte and comes back as the
// character of the resulting byte, so the results are the same characters the byte rules give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rt/codepage.h"

namespace vab::util {

// The code page 852 byte of a character, or -1 when the page has none.
int cp852Byte(char32_t cp);
// The character of a code page 852 byte.
char32_t cp852Char(uint8_t b);
// Appends the UTF-8 form of the character of a code page 852 byte.
void appendCp852(std::string& out, uint8_t b);

// Reads the next character of a text: a well-formed UTF-8 sequence gives its character; a byte
// that starts no well-formed sequence is taken as a byte of the code page `raw` (texts read raw
// from files), so nothing is ever passed on that is not UTF-8. `pos` moves past what was read.
char32_t nextChar(std::string_view s, size_t& pos, rt::CodePage raw = rt::CodePage::Cp852);
// The text itself when it is well-formed UTF-8; otherwise it was read raw from a file, and all
// of it is taken as bytes of `raw` (raw page bytes can happen to form a UTF-8 sequence, so a text
// is read as one or the other, never mixed).
std::string validText(std::string_view s, rt::CodePage raw = rt::CodePage::Cp852);

// Maps every character of `s` that code page 852 holds through `fn` (byte -> byte); other
// characters are copied.
template <class F>
std::string mapCp852(std::string_view s, F&& fn) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      const uint8_t m = static_cast<uint8_t>(fn(static_cast<uint8_t>(c)));
      if (m < 0x80) out.push_back(static_cast<char>(m));
      else appendCp852(out, m);
      ++pos;
      continue;
    }
    size_t start = pos;
    char32_t cp = nextChar(s, pos);
    int b = cp852Byte(cp);
    if (b < 0) {
      out.append(s.substr(start, pos - start));
    } else {
      appendCp852(out, static_cast<uint8_t>(fn(static_cast<uint8_t>(b))));
    }
  }
  return out;
}

}  // namespace vab::util
