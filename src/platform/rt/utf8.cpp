#include "platform/rt/utf8.h"

#include <cstring>

namespace vab::rt {

namespace {
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Bytes [from, to) are all ASCII; checked eight at a time.
inline bool asciiRun(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & kHighBits) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return false;
  return true;
}
}  // namespace

bool isAscii(std::string_view s) { return asciiRun(s.data(), s.size()); }

size_t utf8Length(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size(), i = 0, cont = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (!(w & kHighBits)) continue;
    for (size_t k = 0; k < 8; ++k) cont += utf8IsContinuation(static_cast<unsigned char>(p[i + k]));
  }
  for (; i < n; ++i) cont += utf8IsContinuation(static_cast<unsigned char>(p[i]));
  return n - cont;
}

size_t utf8Offset(std::string_view s, size_t chars) {
  size_t n = s.size();
  // The text has at most n characters.
  if (chars >= n) return n;
  // Fast path: the first `chars` bytes are ASCII, so they are the first `chars` characters.
  if (asciiRun(s.data(), chars)) {
    size_t pos = chars;
    while (pos < n && utf8IsContinuation(static_cast<unsigned char>(s[pos]))) ++pos;  // stray bytes
    return pos;
  }
  size_t pos = 0, seen = 0;
  while (pos < n) {
    if (!utf8IsContinuation(static_cast<unsigned char>(s[pos]))) {
      if (seen == chars) return pos;
      ++seen;
    }
    ++pos;
  }
  return n;
}

std::string_view utf8Left(std::string_view s, size_t n) { return s.substr(0, utf8Offset(s, n)); }

std::string_view utf8Right(std::string_view s, size_t n) {
  if (n == 0) return {};
  size_t pos = s.size(), seen = 0;
  while (pos > 0) {
    --pos;
    if (!utf8IsContinuation(static_cast<unsigned char>(s[pos])) && ++seen == n) return s.substr(pos);
  }
  return s;
}

std::string_view utf8Mid(std::string_view s, size_t start, size_t count) {
  size_t b = utf8Offset(s, start);
  std::string_view rest = s.substr(b);
  if (count == SIZE_MAX) return rest;
  return rest.substr(0, utf8Offset(rest, count));
}

size_t utf8CharLen(std::string_view s, size_t pos) {
  size_t e = pos + 1;
  while (e < s.size() && utf8IsContinuation(static_cast<unsigned char>(s[e]))) ++e;
  return e - pos;
}

char32_t utf8Decode(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || pos + static_cast<size_t>(len) > s.size()) {
    ++pos;
    return c;
  }
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[pos + k]);
    if (!utf8IsContinuation(cc)) {
      ++pos;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  pos += static_cast<size_t>(len);
  return cp;
}

void utf8Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u32string utf32Of(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) out.push_back(utf8Decode(s, pos));
  return out;
}

std::string utf8Of(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) utf8Append(out, c);
  return out;
}

}  // namespace vab::rt
