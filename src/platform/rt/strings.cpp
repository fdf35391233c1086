#include "platform/rt/strings.h"

#include <array>

#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"

namespace vab::rt {

namespace {

// A fill argument: its first character, a blank when empty.
std::string_view fillChar(std::string_view fill) {
  if (fill.empty()) return " ";
  return fill.substr(0, utf8CharLen(fill, 0));
}

// A run of n fills, made by doubling what is there (a wide fill one at a time is slow).
void appendFill(std::string& out, std::string_view fill, size_t n) {
  if (n == 0) return;
  if (fill.size() == 1) {
    out.append(n, fill[0]);
    return;
  }
  const size_t start = out.size(), total = fill.size() * n;
  out.append(fill);
  while (out.size() - start < total) {
    size_t have = out.size() - start;
    out.append(out, start, std::min(have, total - have));
  }
}

// What a builder is about to make, charged to a restricted text's budget; small results are
// left to the evaluator's own count.
void chargeBig(size_t bytes) {
  if (bytes > 4096) chargeEvalBudget(bytes);
}

// Code page 852 upper half as code points, made once from the code-page tables.
const std::array<char32_t, 128>& cp852High() {
  static const std::array<char32_t, 128> table = [] {
    std::array<char32_t, 128> t{};
    for (int i = 0; i < 128; ++i) {
      std::string u = toUtf8(std::string(1, static_cast<char>(128 + i)), CodePage::Cp852);
      size_t pos = 0;
      t[static_cast<size_t>(i)] = u.empty() ? 0xFFFD : utf8Decode(u, pos);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string padr(std::string_view s, size_t width, std::string_view fill) {
  size_t off = utf8Offset(s, width);
  if (off < s.size()) return std::string(s.substr(0, off));
  size_t len = utf8Length(s);
  std::string_view f = fillChar(fill);
  std::string out;
  chargeBig(s.size() + (width - len) * f.size());
  out.reserve(s.size() + (width - len) * f.size());
  out.append(s);
  appendFill(out, f, width - len);
  return out;
}

void appendPadr(std::string& out, std::string_view s, size_t width) {
  size_t off = utf8Offset(s, width);
  if (off < s.size()) {
    out.append(s.substr(0, off));
    return;
  }
  out.append(s);
  out.append(width - utf8Length(s), ' ');
}

std::string padl(std::string_view s, size_t width, std::string_view fill) {
  size_t len = utf8Length(s);
  // PADL keeps the left end when it cuts.
  if (len >= width) return std::string(s.substr(0, utf8Offset(s, width)));
  std::string_view f = fillChar(fill);
  std::string out;
  chargeBig(s.size() + (width - len) * f.size());
  out.reserve(s.size() + (width - len) * f.size());
  appendFill(out, f, width - len);
  out.append(s);
  return out;
}

std::string padc(std::string_view s, size_t width, std::string_view fill) {
  size_t len = utf8Length(s);
  if (len >= width) return std::string(s.substr(0, utf8Offset(s, width)));
  std::string_view f = fillChar(fill);
  size_t before = (width - len) / 2, after = width - len - before;
  std::string out;
  chargeBig(s.size() + (width - len) * f.size());
  out.reserve(s.size() + (width - len) * f.size());
  appendFill(out, f, before);
  out.append(s);
  appendFill(out, f, after);
  return out;
}

std::string_view left(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  return utf8Left(s, static_cast<size_t>(n));
}

std::string_view right(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  return utf8Right(s, static_cast<size_t>(n));
}

std::string_view substr(std::string_view s, int64_t start, int64_t count) {
  if (count <= 0) return {};
  size_t from;
  if (start < 0) {
    int64_t len = static_cast<int64_t>(utf8Length(s));
    int64_t f = len + start;
    from = f < 0 ? 0 : static_cast<size_t>(f);
  } else {
    from = start == 0 ? 0 : static_cast<size_t>(start - 1);
  }
  size_t b = utf8Offset(s, from);
  if (b >= s.size()) return {};
  std::string_view rest = s.substr(b);
  if (count == INT64_MAX) return rest;
  return rest.substr(0, utf8Offset(rest, static_cast<size_t>(count)));
}

// Leading tabs, carriage returns and line feeds go too; at the end only blanks.
std::string_view ltrim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}
std::string_view rtrim(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}
std::string_view alltrim(std::string_view s) { return ltrim(rtrim(s)); }

char32_t upperChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return (c & 1) && c != 0x131 ? c - 1 : c;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return (c & 1) ? c - 1 : c;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  return c;
}

char32_t lowerChar(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return (c & 1) || c == 0x130 ? c : c + 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c & 1) ? c : c + 1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

namespace {
// Case mapping keeps every mapped character at two bytes, so the text is mapped in place.
template <char32_t (*Map)(char32_t)>
std::string mapCase(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = static_cast<char>(Map(c));
      ++i;
      continue;
    }
    size_t pos = i;
    char32_t cp = utf8Decode(out, pos);
    if (pos - i == 2 && cp >= 0xC0 && cp <= 0x17F) {
      char32_t m = Map(cp);
      out[i] = static_cast<char>(0xC0 | (m >> 6));
      out[i + 1] = static_cast<char>(0x80 | (m & 0x3F));
    }
    i = pos;
  }
  return out;
}
}  // namespace

std::string upper(std::string_view s) { return mapCase<upperChar>(s); }
std::string lower(std::string_view s) { return mapCase<lowerChar>(s); }

size_t at(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  size_t p = hay.find(needle);
  return p == std::string_view::npos ? 0 : utf8Length(hay.substr(0, p)) + 1;
}

size_t rat(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  size_t p = hay.rfind(needle);
  return p == std::string_view::npos ? 0 : utf8Length(hay.substr(0, p)) + 1;
}

std::string stuff(std::string_view s, int64_t start, int64_t del, std::string_view ins) {
  size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  size_t b = utf8Offset(s, from);
  size_t e = del <= 0 ? b : b + utf8Offset(s.substr(b), static_cast<size_t>(del));
  std::string out;
  out.reserve(s.size() - (e - b) + ins.size());
  out.append(s.substr(0, b));
  out.append(ins);
  out.append(s.substr(e));
  return out;
}

std::string strtran(std::string_view s, std::string_view search, std::string_view repl, int64_t start,
                    int64_t count) {
  if (search.empty() || count == 0) return std::string(s);
  if (start < 1) start = 1;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  int64_t seen = 0, done = 0;
  while (true) {
    size_t p = s.find(search, pos);
    if (p == std::string_view::npos) break;
    ++seen;
    if (seen >= start) {
      if (repl.size() > search.size()) chargeEvalBudget(repl.size());
      out.append(s.substr(pos, p - pos));
      out.append(repl);
      ++done;
    } else {
      out.append(s.substr(pos, p - pos + search.size()));
    }
    pos = p + search.size();
    if (count > 0 && done >= count) break;
  }
  out.append(s.substr(pos));
  return out;
}

std::string replicate(std::string_view s, int64_t n) {
  if (n <= 0 || s.empty()) return {};
  constexpr size_t kLimit = size_t{1} << 30;
  if (static_cast<uint64_t>(n) > kLimit / s.size())
    throwError(makeError(EG_STROVERFLOW, "REPLICATE", "String overflow: REPLICATE", {Value(s), Value(n)}));
  const size_t total = s.size() * static_cast<size_t>(n);
  chargeBig(total);
  std::string out;
  out.reserve(total);
  out.append(s);
  while (out.size() < total) out.append(out, 0, std::min(out.size(), total - out.size()));
  return out;
}

std::string space(int64_t n) { return replicate(" ", n); }

namespace {
char32_t firstChar(std::string_view s) {
  if (s.empty()) return 0;
  size_t pos = 0;
  return utf8Decode(s, pos);
}
bool isLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7 && (upperChar(c) != c || lowerChar(c) != c || c == 0xDF);
}
}  // namespace

bool isDigitFirst(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
bool isAlphaFirst(std::string_view s) { return isLetter(firstChar(s)); }
bool isUpperFirst(std::string_view s) {
  char32_t c = firstChar(s);
  return isLetter(c) && lowerChar(c) != c;
}
bool isLowerFirst(std::string_view s) {
  char32_t c = firstChar(s);
  return isLetter(c) && upperChar(c) != c;
}

std::string chr(int64_t code) {
  int c = static_cast<int>(((code % 256) + 256) % 256);
  std::string out;
  if (c < 128) {
    out.push_back(static_cast<char>(c));
  } else {
    utf8Append(out, cp852High()[static_cast<size_t>(c - 128)]);
  }
  return out;
}

std::string descend(std::string_view s) {
  const std::string bytes = fromUtf8Subst(s, CodePage::Cp852);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) out += chr(256 - static_cast<unsigned char>(b));
  return out;
}

int64_t asc(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return b;
  size_t pos = 0;
  char32_t cp = utf8Decode(s, pos);
  const auto& t = cp852High();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == cp) return static_cast<int64_t>(128 + i);
  return cp;
}

std::vector<std::string> memoLines(std::string_view text, size_t width, size_t tabSize, bool wrap) {
  std::vector<std::string> lines;
  if (width == 0) width = 1;
  // A tab reaches at most to the end of a line, as the language sets it.
  if (tabSize >= width) tabSize = width > 1 ? width - 1 : 1;
  // Tabs are what can make a paragraph far longer than its text.
  constexpr size_t kMaxExpanded = size_t{1} << 24;
  size_t pos = 0;
  std::u32string para;
  while (pos < text.size()) {
    // One paragraph up to the next line end.
    size_t e = text.find_first_of("\r\n", pos);
    std::string_view p = text.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos);
    if (e == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = e + 1;
      if (text[e] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    para.clear();
    for (size_t i = 0; i < p.size();) {
      char32_t c = utf8Decode(p, i);
      if (c == '\t') {
        size_t n = tabSize ? tabSize - para.size() % tabSize : 1;
        if (para.size() + n > p.size() + kMaxExpanded)
          throwError(makeError(EG_STROVERFLOW, "MLCOUNT", "String overflow: tabs of a memo line"));
        chargeBig(n * sizeof(char32_t));
        para.append(n, U' ');
      } else {
        para.push_back(c);
      }
    }
    auto emit = [&](size_t from, size_t to) {
      chargeEvalBudget(sizeof(std::string) + (to - from));
      std::string s;
      for (size_t i = from; i < to; ++i) utf8Append(s, para[i]);
      lines.push_back(std::move(s));
    };
    size_t at = 0;
    if (para.empty()) lines.emplace_back();
    while (para.size() - at > width) {
      size_t brk = std::u32string::npos;
      if (wrap) {
        for (size_t i = at + width; i > at; --i) {
          if (para[i] == U' ') {
            brk = i;
            break;
          }
        }
      }
      if (brk != std::u32string::npos) {
        emit(at, brk);
        at = brk + 1;
      } else {
        emit(at, at + width);
        at += width;
      }
    }
    if (at < para.size()) emit(at, para.size());
  }
  return lines;
}

size_t mlCount(std::string_view text, size_t width, size_t tabSize, bool wrap) {
  return memoLines(text, width, tabSize, wrap).size();
}

std::string memoLine(std::string_view text, size_t width, size_t line, size_t tabSize, bool wrap) {
  auto lines = memoLines(text, width, tabSize, wrap);
  if (line < 1 || line > lines.size()) return std::string(width, ' ');
  return padr(lines[line - 1], width);
}

namespace {
size_t sizeArg(Args a, size_t i, size_t def, const char* fn) {
  int64_t n = intArgOr(a, i, static_cast<int64_t>(def), fn);
  // A width from a wrong computation must end in an error, not in an allocation failure.
  if (n > (int64_t{1} << 30)) {
    std::vector<Value> copy(a.span().begin(), a.span().end());
    throwError(makeError(EG_STROVERFLOW, fn, std::string("String overflow: ") + fn, std::move(copy)));
  }
  return n < 0 ? 0 : static_cast<size_t>(n);
}
std::string_view fillArg(Args a, size_t i, const char* fn) {
  if (a[i].isNil()) return " ";
  return strArg(a, i, fn);
}
// Pads other types as their text: numbers as STR without the leading blanks, dates as DTOC.
std::string padSource(Args a, const char* fn) {
  const Value& v = a[1];
  switch (v.type()) {
    case Type::Character: return v.asString();
    case Type::Numeric: return std::string(ltrim(strDefault(v.asNumeric())));
    case Type::Date: return dtoc(v.asDate());
    case Type::Nil: return {};
    default: badArgs(fn, a);
  }
}

Value lenOf(Args a) {
  const Value& v = a[1];
  if (v.isString()) return Value(utf8Length(v.asString()));
  if (v.isArray()) return Value(v.asArray()->size());
  badArgs("LEN", a);
}
}  // namespace

VAB_REGISTER(rt_strings) {
  registerFunction("LEN", lenOf, 1, 1, true);
  registerFunction(
      "PADR",
      [](Args a) {
        size_t w = sizeArg(a, 2, 0, "PADR");
        if (a[1].isString()) return Value(padr(a[1].asString(), w, fillArg(a, 3, "PADR")));
        return Value(padr(padSource(a, "PADR"), w, fillArg(a, 3, "PADR")));
      },
      2, 3, true);
  registerFunction(
      "PADL", [](Args a) { return Value(padl(padSource(a, "PADL"), sizeArg(a, 2, 0, "PADL"), fillArg(a, 3, "PADL"))); },
      2, 3, true);
  registerFunction(
      "PADC", [](Args a) { return Value(padc(padSource(a, "PADC"), sizeArg(a, 2, 0, "PADC"), fillArg(a, 3, "PADC"))); },
      2, 3, true);
  registerFunction(
      "LEFT", [](Args a) { return Value(left(strArg(a, 1, "LEFT"), intArg(a, 2, "LEFT"))); }, 2, 2, true);
  registerFunction(
      "RIGHT", [](Args a) { return Value(right(strArg(a, 1, "RIGHT"), intArg(a, 2, "RIGHT"))); }, 2, 2, true);
  registerFunction(
      "SUBSTR",
      [](Args a) {
        return Value(substr(strArg(a, 1, "SUBSTR"), intArg(a, 2, "SUBSTR"), intArgOr(a, 3, INT64_MAX, "SUBSTR")));
      },
      2, 3, true);
  registerFunction("ALLTRIM", [](Args a) { return Value(alltrim(strArg(a, 1, "ALLTRIM"))); }, 1, 1, true);
  registerFunction("LTRIM", [](Args a) { return Value(ltrim(strArg(a, 1, "LTRIM"))); }, 1, 1, true);
  registerFunction("RTRIM", [](Args a) { return Value(rtrim(strArg(a, 1, "RTRIM"))); }, 1, 1, true);
  registerFunction("TRIM", [](Args a) { return Value(rtrim(strArg(a, 1, "TRIM"))); }, 1, 1, true);
  // Only texts: the index keys that invert an order are built of texts here.
  registerFunction("DESCEND", [](Args a) { return Value(descend(strArg(a, 1, "DESCEND"))); }, 1, 1, true);
  registerFunction("UPPER", [](Args a) { return Value(upper(strArg(a, 1, "UPPER"))); }, 1, 1, true);
  registerFunction("LOWER", [](Args a) { return Value(lower(strArg(a, 1, "LOWER"))); }, 1, 1, true);
  registerFunction(
      "AT", [](Args a) { return Value(at(strArg(a, 1, "AT"), strArg(a, 2, "AT"))); }, 2, 2, true);
  registerFunction(
      "RAT", [](Args a) { return Value(rat(strArg(a, 1, "RAT"), strArg(a, 2, "RAT"))); }, 2, 2, true);
  registerFunction(
      "STUFF",
      [](Args a) {
        return Value(
            stuff(strArg(a, 1, "STUFF"), intArg(a, 2, "STUFF"), intArg(a, 3, "STUFF"), strArg(a, 4, "STUFF")));
      },
      4, 4, true);
  registerFunction(
      "STRTRAN",
      [](Args a) {
        std::string_view repl = a[3].isNil() ? std::string_view() : std::string_view(strArg(a, 3, "STRTRAN"));
        return Value(strtran(strArg(a, 1, "STRTRAN"), strArg(a, 2, "STRTRAN"), repl, intArgOr(a, 4, 1, "STRTRAN"),
                             intArgOr(a, 5, -1, "STRTRAN")));
      },
      2, 5, true);
  registerFunction(
      "REPLICATE", [](Args a) { return Value(replicate(strArg(a, 1, "REPLICATE"), intArg(a, 2, "REPLICATE"))); }, 2,
      2, true);
  registerFunction("SPACE", [](Args a) { return Value(space(intArg(a, 1, "SPACE"))); }, 1, 1, true);
  registerFunction("ISDIGIT", [](Args a) { return Value(isDigitFirst(strArg(a, 1, "ISDIGIT"))); }, 1, 1, true);
  registerFunction("ISALPHA", [](Args a) { return Value(isAlphaFirst(strArg(a, 1, "ISALPHA"))); }, 1, 1, true);
  registerFunction("ISUPPER", [](Args a) { return Value(isUpperFirst(strArg(a, 1, "ISUPPER"))); }, 1, 1, true);
  registerFunction("ISLOWER", [](Args a) { return Value(isLowerFirst(strArg(a, 1, "ISLOWER"))); }, 1, 1, true);
  registerFunction("CHR", [](Args a) { return Value(chr(intArg(a, 1, "CHR"))); }, 1, 1, true);
  registerFunction("ASC", [](Args a) { return Value(static_cast<long long>(asc(strArg(a, 1, "ASC")))); }, 1, 1, true);
  registerFunction(
      "MLCOUNT",
      [](Args a) {
        return Value(mlCount(strArg(a, 1, "MLCOUNT"), sizeArg(a, 2, 79, "MLCOUNT"), sizeArg(a, 3, 4, "MLCOUNT"),
                             a[4].logicalOr(true)));
      },
      1, 4, true);
  registerFunction(
      "MEMOLINE",
      [](Args a) {
        return Value(memoLine(strArg(a, 1, "MEMOLINE"), sizeArg(a, 2, 79, "MEMOLINE"), sizeArg(a, 3, 1, "MEMOLINE"),
                              sizeArg(a, 4, 4, "MEMOLINE"), a[5].logicalOr(true)));
      },
      1, 5, true);
}

}  // namespace vab::rt
