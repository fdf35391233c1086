#include "platform/rt/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/rt/utf8.h"

namespace vab::rt {

namespace {

// Upper halves of the pages as Unicode code points (bytes 00-7F are ASCII in all three, the
// control range included). Generated once with glibc iconv; the five bytes Windows-1250 leaves
// undefined (81 83 88 90 98) map to the C1 control of the same value.
using HighHalf = std::array<uint16_t, 128>;

constexpr HighHalf kCp852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};

constexpr HighHalf kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr HighHalf kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Byte -> UTF-8 (one to three bytes).
struct Utf8Seq {
  uint8_t len = 0;
  char b[3] = {};
};
using Decoder = std::array<Utf8Seq, 128>;

constexpr Decoder makeDecoder(const HighHalf& hi) {
  Decoder d{};
  for (size_t i = 0; i < 128; ++i) {
    uint32_t cp = hi[i];
    Utf8Seq s{};
    if (cp < 0x800) {
      s.len = 2;
      s.b[0] = static_cast<char>(0xC0 | (cp >> 6));
      s.b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s.len = 3;
      s.b[0] = static_cast<char>(0xE0 | (cp >> 12));
      s.b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s.b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    d[i] = s;
  }
  return d;
}

// Code point -> byte, two levels by the code point's high byte. Every non-ASCII character maps
// to a byte >= 0x80, so 0 marks "not in the page".
constexpr size_t kMaxBlocks = 8;
struct Encoder {
  std::array<uint8_t, 256> blockOf{};  // 0: no block, else block index + 1
  std::array<std::array<uint8_t, 256>, kMaxBlocks> blocks{};
};

constexpr Encoder makeEncoder(const HighHalf& hi) {
  Encoder e{};
  size_t used = 0;
  for (size_t i = 0; i < 128; ++i) {
    uint32_t cp = hi[i];
    size_t high = cp >> 8;
    if (e.blockOf[high] == 0) e.blockOf[high] = static_cast<uint8_t>(++used);
    e.blocks[e.blockOf[high] - 1][cp & 0xFF] = static_cast<uint8_t>(0x80 + i);
  }
  return e;
}

// Both directions of one page.
struct PageTables {
  Decoder dec;
  Encoder enc;
};

constexpr PageTables makeTables(const HighHalf& hi) { return {makeDecoder(hi), makeEncoder(hi)}; }

constexpr PageTables k852 = makeTables(kCp852);
constexpr PageTables k1250 = makeTables(kCp1250);
constexpr PageTables k437 = makeTables(kCp437);

const PageTables& tablesFor(CodePage cp) {
  switch (cp) {
    case CodePage::Cp1250: return k1250;
    case CodePage::Cp437: return k437;
    default: return k852;
  }
}

inline uint8_t encodeCp(const Encoder& e, uint32_t cp) {
  if (cp > 0xFFFF) return 0;
  uint8_t b = e.blockOf[cp >> 8];
  return b ? e.blocks[b - 1][cp & 0xFF] : 0;
}

// Length of the run of ASCII bytes at the start of [p, end).
inline size_t asciiRun(const unsigned char* p, const unsigned char* end) {
  const unsigned char* s = p;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return static_cast<size_t>(p - s);
}

// Decodes one UTF-8 sequence at p; returns its length, or 0 when it is not well formed.
inline size_t decodeUtf8(const unsigned char* p, const unsigned char* end, uint32_t& cp) {
  unsigned c = p[0];
  size_t avail = static_cast<size_t>(end - p);
  auto cont = [&](size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
  if (c < 0xC2) return 0;  // continuation byte, or C0/C1 (always overlong)
  if (c < 0xE0) {
    if (!cont(1)) return 0;
    cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (c < 0xF0) {
    if (!cont(1) || !cont(2)) return 0;
    cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return 3;
  }
  if (c < 0xF5) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

// Skips a bad sequence: its first byte and the continuation bytes that follow it, so that one
// bad sequence reads as one problem.
inline size_t badSequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p + 1;
  while (q < end && q - p < 4 && (*q & 0xC0) == 0x80) ++q;
  return static_cast<size_t>(q - p);
}

// Shared body of the strict and substituting encoders.
ConvStatus encode(std::string_view utf8, CodePage page, std::string& out, bool substitute) {
  const Encoder& enc = tablesFor(page).enc;
  ConvStatus st;
  auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  auto* end = begin + utf8.size();
  size_t head = asciiRun(begin, end);
  if (head == utf8.size()) {
    out.assign(utf8);
    return st;
  }
  // Never longer than the input; written through a pointer, trimmed at the end.
  out.resize(utf8.size());
  char* w = out.data();
  std::memcpy(w, begin, head);
  w += head;
  const unsigned char* p = begin + head;
  auto problem = [&](ConvError err) {
    if (st.error == ConvError::None) {
      st.error = err;
      st.position = static_cast<size_t>(p - begin);
    }
  };
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      *w++ = static_cast<char>(c);
      ++p;
      continue;
    }
    uint32_t cp = 0;
    size_t len = decodeUtf8(p, end, cp);
    uint8_t b = len ? encodeCp(enc, cp) : 0;
    if (b) {
      *w++ = static_cast<char>(b);
      p += len;
      continue;
    }
    problem(len ? ConvError::Unmappable : ConvError::InvalidUtf8);
    if (!substitute) break;
    *w++ = '?';
    ++st.replaced;
    p += len ? len : badSequenceLength(p, end);
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return st;
}

}  // namespace

std::optional<CodePage> codePageByNumber(int number) {
  switch (number) {
    case 852: return CodePage::Cp852;
    case 1250: return CodePage::Cp1250;
    case 437: return CodePage::Cp437;
    default: return std::nullopt;
  }
}

int codePageNumber(CodePage cp) {
  switch (cp) {
    case CodePage::Cp1250: return 1250;
    case CodePage::Cp437: return 437;
    default: return 852;
  }
}

void toUtf8(std::string_view bytes, CodePage cp, std::string& out) {
  auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  auto* end = begin + bytes.size();
  size_t head = asciiRun(begin, end);
  if (head == bytes.size()) {
    out.assign(bytes);
    return;
  }
  const Decoder& dec = tablesFor(cp).dec;
  // At most three bytes per input byte; written through a pointer, trimmed at the end.
  out.resize(head + (bytes.size() - head) * 3);
  char* w = out.data();
  std::memcpy(w, begin, head);
  w += head;
  for (const unsigned char* p = begin + head; p < end; ++p) {
    unsigned c = *p;
    if (c < 0x80) {
      *w++ = static_cast<char>(c);
      continue;
    }
    const Utf8Seq& s = dec[c - 0x80];
    w[0] = s.b[0];
    w[1] = s.b[1];
    w[2] = s.b[2];
    w += s.len;
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

std::string toUtf8(std::string_view bytes, CodePage cp) {
  std::string out;
  toUtf8(bytes, cp, out);
  return out;
}

int codePageByte(uint32_t codePoint, CodePage cp) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  uint8_t b = encodeCp(tablesFor(cp).enc, codePoint);
  return b ? b : -1;
}

namespace {
// Letter + combining mark -> the precomposed letter, for every precomposed letter the three
// pages hold (sorted by letter, then mark).
struct Composition {
  char32_t base, mark, composed;
};
constexpr Composition kCompositions[] = {
    {0x041, 0x301, 0x0C1}, {0x041, 0x302, 0x0C2}, {0x041, 0x306, 0x102}, {0x041, 0x308, 0x0C4},
    {0x041, 0x30A, 0x0C5}, {0x041, 0x328, 0x104}, {0x043, 0x301, 0x106}, {0x043, 0x30C, 0x10C},
    {0x043, 0x327, 0x0C7}, {0x044, 0x30C, 0x10E}, {0x045, 0x301, 0x0C9}, {0x045, 0x308, 0x0CB},
    {0x045, 0x30C, 0x11A}, {0x045, 0x328, 0x118}, {0x049, 0x301, 0x0CD}, {0x049, 0x302, 0x0CE},
    {0x04C, 0x301, 0x139}, {0x04C, 0x30C, 0x13D}, {0x04E, 0x301, 0x143}, {0x04E, 0x303, 0x0D1},
    {0x04E, 0x30C, 0x147}, {0x04F, 0x301, 0x0D3}, {0x04F, 0x302, 0x0D4}, {0x04F, 0x308, 0x0D6},
    {0x04F, 0x30B, 0x150}, {0x052, 0x301, 0x154}, {0x052, 0x30C, 0x158}, {0x053, 0x301, 0x15A},
    {0x053, 0x30C, 0x160}, {0x053, 0x327, 0x15E}, {0x054, 0x30C, 0x164}, {0x054, 0x327, 0x162},
    {0x055, 0x301, 0x0DA}, {0x055, 0x308, 0x0DC}, {0x055, 0x30A, 0x16E}, {0x055, 0x30B, 0x170},
    {0x059, 0x301, 0x0DD}, {0x05A, 0x301, 0x179}, {0x05A, 0x307, 0x17B}, {0x05A, 0x30C, 0x17D},
    {0x061, 0x300, 0x0E0}, {0x061, 0x301, 0x0E1}, {0x061, 0x302, 0x0E2}, {0x061, 0x306, 0x103},
    {0x061, 0x308, 0x0E4}, {0x061, 0x30A, 0x0E5}, {0x061, 0x328, 0x105}, {0x063, 0x301, 0x107},
    {0x063, 0x30C, 0x10D}, {0x063, 0x327, 0x0E7}, {0x064, 0x30C, 0x10F}, {0x065, 0x300, 0x0E8},
    {0x065, 0x301, 0x0E9}, {0x065, 0x302, 0x0EA}, {0x065, 0x308, 0x0EB}, {0x065, 0x30C, 0x11B},
    {0x065, 0x328, 0x119}, {0x069, 0x300, 0x0EC}, {0x069, 0x301, 0x0ED}, {0x069, 0x302, 0x0EE},
    {0x069, 0x308, 0x0EF}, {0x06C, 0x301, 0x13A}, {0x06C, 0x30C, 0x13E}, {0x06E, 0x301, 0x144},
    {0x06E, 0x303, 0x0F1}, {0x06E, 0x30C, 0x148}, {0x06F, 0x300, 0x0F2}, {0x06F, 0x301, 0x0F3},
    {0x06F, 0x302, 0x0F4}, {0x06F, 0x308, 0x0F6}, {0x06F, 0x30B, 0x151}, {0x072, 0x301, 0x155},
    {0x072, 0x30C, 0x159}, {0x073, 0x301, 0x15B}, {0x073, 0x30C, 0x161}, {0x073, 0x327, 0x15F},
    {0x074, 0x30C, 0x165}, {0x074, 0x327, 0x163}, {0x075, 0x300, 0x0F9}, {0x075, 0x301, 0x0FA},
    {0x075, 0x302, 0x0FB}, {0x075, 0x308, 0x0FC}, {0x075, 0x30A, 0x16F}, {0x075, 0x30B, 0x171},
    {0x079, 0x301, 0x0FD}, {0x079, 0x308, 0x0FF}, {0x07A, 0x301, 0x17A}, {0x07A, 0x307, 0x17C},
    {0x07A, 0x30C, 0x17E},
};
bool isCombining(uint32_t c) { return c >= 0x300 && c <= 0x36F; }
// Only a combining mark (U+0300..U+036F, lead bytes CC and CD) can be composed.
bool hasMark(std::string_view utf8) { return utf8.find_first_of("\xCC\xCD") != std::string_view::npos; }
}  // namespace

char32_t composeMark(char32_t base, char32_t mark) {
  const Composition key{base, mark, 0};
  auto less = [](const Composition& a, const Composition& b) {
    return a.base != b.base ? a.base < b.base : a.mark < b.mark;
  };
  auto it = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), key, less);
  return it != std::end(kCompositions) && it->base == base && it->mark == mark ? it->composed : 0;
}

std::string composed(std::string_view utf8) {
  if (!hasMark(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  auto* end = p + utf8.size();
  size_t lastStart = std::string::npos;  // where the last character written begins
  uint32_t last = 0;
  while (p < end) {
    uint32_t c = *p;
    size_t len = c < 0x80 ? 1 : decodeUtf8(p, end, c);
    if (len == 0) {  // not UTF-8: copied as it stands, for the encoder to report
      out += static_cast<char>(*p++);
      lastStart = std::string::npos;
      continue;
    }
    if (isCombining(c) && lastStart != std::string::npos) {
      if (char32_t k = composeMark(last, c)) {
        out.resize(lastStart);
        utf8Append(out, k);
        last = k;
        p += len;
        continue;
      }
    }
    lastStart = out.size();
    last = c;
    out.append(reinterpret_cast<const char*>(p), len);
    p += len;
  }
  return out;
}

// Decomposed letters (o + U+030B, as some paste sources give) are composed before encoding, so
// they find their byte; positions in the status are those of the composed text.
ConvStatus fromUtf8(std::string_view utf8, CodePage cp, std::string& out) {
  return hasMark(utf8) ? encode(composed(utf8), cp, out, false) : encode(utf8, cp, out, false);
}

std::string fromUtf8Subst(std::string_view utf8, CodePage cp, ConvStatus* status) {
  std::string out;
  ConvStatus st = hasMark(utf8) ? encode(composed(utf8), cp, out, true) : encode(utf8, cp, out, true);
  if (status) *status = st;
  return out;
}

size_t findInvalidUtf8(std::string_view s) {
  auto* begin = reinterpret_cast<const unsigned char*>(s.data());
  auto* end = begin + s.size();
  for (auto* p = begin; p < end;) {
    p += asciiRun(p, end);
    if (p == end) break;
    uint32_t cp = 0;
    size_t len = decodeUtf8(p, end, cp);
    if (len == 0) return static_cast<size_t>(p - begin);
    p += len;
  }
  return std::string_view::npos;
}

std::string describe(const ConvStatus& st, std::string_view input, CodePage cp) {
  if (st.ok()) return {};
  char buf[128];
  if (st.error == ConvError::InvalidUtf8) {
    unsigned b = st.position < input.size() ? static_cast<unsigned char>(input[st.position]) : 0;
    std::snprintf(buf, sizeof buf, "invalid UTF-8 (byte %02X) at byte %zu", b, st.position);
    return buf;
  }
  uint32_t c = 0;
  if (st.position < input.size()) {
    auto* p = reinterpret_cast<const unsigned char*>(input.data()) + st.position;
    decodeUtf8(p, reinterpret_cast<const unsigned char*>(input.data()) + input.size(), c);
  }
  std::snprintf(buf, sizeof buf, "character U+%04X at byte %zu has no code in code page %d", c, st.position,
                codePageNumber(cp));
  return buf;
}

}  // namespace vab::rt
