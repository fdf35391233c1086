#include "platform/rt/numbers.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"

namespace vab::rt {

namespace {
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPlaces = 22;

// Rounds the shortest decimal that reads back as `x` (x > 0) at `places`, half away from zero,
// and returns the double nearest to the rounded decimal: one rounding, on the digits the number
// stands for.
double roundDecimal(double x, int places) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific);  // d.ddd…de±XX
  *res.ptr = '\0';
  char digits[20];
  int nd = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && nd < 20) digits[nd++] = *p;
  const int exp10 = std::atoi(p + 1);
  // Value = 0.d1d2..dn * 10^(exp10+1); digits kept before the rounding point:
  const int keep = exp10 + 1 + places;
  if (keep >= nd) return x;
  if (keep < 0) return 0;
  // The kept digits (at most 16) as an integer, one more when the first dropped digit is 5 or
  // above: whatever follows it, the value is then at least half a unit away.
  int64_t k = 0;
  for (int i = 0; i < keep; ++i) k = k * 10 + (digits[i] - '0');
  if (digits[keep] >= '5') ++k;
  if (k == 0) return 0;
  // k * 10^-places read back by the correctly rounded decimal reader: no second rounding.
  char text[48];
  char* e = std::to_chars(text, text + 24, k).ptr;
  *e++ = 'e';
  e = std::to_chars(e, text + sizeof text, -places).ptr;
  double r = 0;
  if (std::from_chars(text, e, r).ec == std::errc::result_out_of_range) r = places < 0 ? HUGE_VAL : 0.0;
  return r;
}

// Digits of a non-negative integer below 2^63 written backwards from `end`; returns the start.
char* writeUint(char* end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}
}  // namespace

double roundHalfAway(double value, int places) {
  if (!std::isfinite(value) || value == 0) return value;
  const double ax = std::fabs(value);
  double r;
  if (places >= -kMaxPlaces && places <= kMaxPlaces) {
    const double scale = places >= 0 ? kPow10[places] : kPow10[-places];
    const double y = places >= 0 ? ax * scale : ax / scale;
    // Far from a half the scaled binary value decides as the decimal would (its error is a few
    // units of 10^-16 of it, the margin a thousand times that), and k / 10^places is the double
    // nearest to the rounded decimal. Near a half, and for values whose units reach 10^12 (the
    // margin then covers everything), the decimal digits decide.
    const double fl = y < 1e12 ? static_cast<double>(static_cast<int64_t>(y)) : 0;  // floor
    const double f = y - fl;
    if (y < 1e12 && std::fabs(f - 0.5) > 1e-13 * (y + 1)) {
      const double k = f < 0.5 ? fl : fl + 1;
      r = places >= 0 ? k / scale : k * scale;
      return value < 0 ? -r : r;
    }
  }
  r = roundDecimal(ax, places);
  return value < 0 ? -r : r;
}

namespace {
constexpr int kMaxDecimals = 60;
// Room for the whole part of the largest double (309 digits), the sign, the point and the most
// decimals a number can ask for.
constexpr size_t kTextMax = 320 + kMaxDecimals;
using TextBuf = char[kTextMax + 8];

// The text of `value` rounded to `decimals`, in buf; [start, end) on return. Returns false when
// the number cannot be shown (infinite or not a number).
bool numberText(double value, int decimals, TextBuf& buf, const char*& start, const char*& end) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  double r = roundHalfAway(value, decimals);
  if (!std::isfinite(r)) return false;
  double scaled = decimals <= 15 ? std::fabs(r) * kPow10[decimals] : INFINITY;
  if (scaled < 9e15) {
    // Integer digits with the point put in by hand: no formatting library on the hot path.
    uint64_t k = static_cast<uint64_t>(scaled + 0.5);  // scaled is within rounding noise of an integer
    bool neg = r < 0 && k != 0;
    char* p = buf + sizeof buf;
    end = p;
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + k % 10);
      k /= 10;
    }
    if (decimals > 0) *--p = '.';
    p = writeUint(p, k);
    if (neg) *--p = '-';
    start = p;
    return true;
  }
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return false;
  int n = static_cast<int>(res.ptr - buf);
  start = buf;
  end = res.ptr;
  // "-0.00" of a small negative number rounded away shows no sign.
  if (start[0] == '-' && std::string_view(start + 1, static_cast<size_t>(n - 1)).find_first_not_of("0.") == std::string_view::npos) ++start;
  return true;
}
}  // namespace

void appendStr(std::string& out, double value, int width, int decimals) {
  if (width < 1) width = 10;
  TextBuf buf;
  const char *start = nullptr, *end = nullptr;
  size_t w = static_cast<size_t>(width);
  if (!numberText(value, decimals, buf, start, end) || static_cast<size_t>(end - start) > w) {
    out.append(w, '*');
    return;
  }
  size_t len = static_cast<size_t>(end - start);
  out.append(w - len, ' ');
  out.append(start, len);
}

std::string str(double value, int width, int decimals) {
  if (width > 4096) chargeEvalBudget(static_cast<size_t>(width));
  std::string out;
  out.reserve(width < 1 ? 10 : static_cast<size_t>(width));
  appendStr(out, value, width, decimals);
  return out;
}

namespace {
// The default width of `n` and its text ([start, end), or false when it has none).
int defaultWidth(const Number& n, TextBuf& buf, const char*& start, const char*& end, bool& shown) {
  int dec = std::clamp(n.decimals, 0, kMaxDecimals);
  int width = n.width;
  if (width <= 0) {
    // Ten places for the whole part while a number fits them with room for its sign, twenty
    // beyond: 9999999999 and -999999999 are the widest in ten.
    width = (n.value >= 1e10 || n.value <= -1e9 ? 20 : 10) + (dec > 0 ? dec + 1 : 0);
  }
  // Without a given width a number is never shown as stars: a wider one widens its place.
  shown = numberText(n.value, dec, buf, start, end);
  if (shown) width = std::max(width, static_cast<int>(end - start));
  return width;
}
}  // namespace

int defaultStrWidth(const Number& n) {
  TextBuf buf;
  const char *start = nullptr, *end = nullptr;
  bool shown;
  return defaultWidth(n, buf, start, end, shown);
}

std::string strDefault(const Number& n) {
  TextBuf buf;
  const char *start = nullptr, *end = nullptr;
  bool shown;
  size_t w = static_cast<size_t>(defaultWidth(n, buf, start, end, shown));
  if (!shown) return std::string(w, '*');
  size_t len = static_cast<size_t>(end - start);
  std::string out(w - len, ' ');
  out.append(start, len);
  return out;
}

std::string strZero(double value, int width, int decimals) {
  std::string s = str(value, width, decimals);
  if (!s.empty() && s[0] == '*') return s;
  size_t minus = s.find('-');
  for (char& c : s)
    if (c == ' ') c = '0';
  if (minus != std::string::npos) {
    s[minus] = '0';
    s[0] = '-';
  }
  return s;
}

Number val(std::string_view s) {
  size_t i = 0;
  // Lines read from imported files and memos may begin with a line break.
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  size_t from = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  size_t point = std::string_view::npos;
  if (i < s.size() && s[i] == '.') {
    point = i;
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  std::string_view num = s.substr(from, i - from);
  // from_chars reads no '+' and needs a digit; sign handled here.
  bool neg = false;
  if (!num.empty() && (num[0] == '-' || num[0] == '+')) {
    neg = num[0] == '-';
    num.remove_prefix(1);
  }
  double v = 0;
  if (!num.empty() && num != ".") {
    std::string tmp(num);
    if (tmp[0] == '.') tmp.insert(tmp.begin(), '0');
    if (tmp.back() == '.') tmp.pop_back();
    auto r = std::from_chars(tmp.data(), tmp.data() + tmp.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
      // Too large, or too small to be told from 0: the whole part's digits say which.
      size_t whole = std::min(tmp.find('.'), tmp.size());
      size_t first = tmp.find_first_not_of('0');
      v = first < whole && whole - first > 300 ? HUGE_VAL : 0.0;
    }
  }
  // The number is as wide as the text it was read from, and has as many decimals as the text
  // has characters after the point: VAL("  -12") is five wide, VAL("15.001 ") 7.4.
  Number n{neg ? -v : v, 0, 0};
  constexpr size_t kMaxWidth = size_t{1} << 20;
  n.width = static_cast<int>(std::min(utf8Length(s), kMaxWidth));
  if (point != std::string_view::npos)
    n.decimals = static_cast<int>(std::min<size_t>(utf8Length(s.substr(point + 1)), kMaxDecimals));
  return n;
}

std::string fixedText(double value, int decimals) {
  char buf[kTextMax + 8];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, kMaxDecimals));
  return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string();
}

double parseNumber(std::string_view s, size_t* used) {
  if (used) *used = 0;
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // from_chars takes no '+', no hexadecimal and no leading point; the digits are checked here.
  std::string_view rest = s.substr(i);
  std::string tmp;
  if (!rest.empty() && rest[0] == '.') {
    if (rest.size() < 2 || rest[1] < '0' || rest[1] > '9') return 0;
    tmp = "0";
    tmp.append(rest);
    rest = tmp;
  }
  double v = 0;
  auto res = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
  if (res.ptr == rest.data()) return 0;
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves v alone here; strtod's answers are HUGE_VAL or 0 by the exponent's size.
    std::string_view t(rest.data(), static_cast<size_t>(res.ptr - rest.data()));
    size_t e = t.find_first_of("eE");
    bool tiny = e != std::string_view::npos ? e + 1 < t.size() && t[e + 1] == '-'
                                            : t.substr(0, t.find('.')).find_first_not_of('0') == std::string_view::npos;
    v = tiny ? 0.0 : HUGE_VAL;
  }
  size_t read = static_cast<size_t>(res.ptr - rest.data()) - (tmp.empty() ? 0 : 1);
  if (used) *used = i + read;
  return neg ? -v : v;
}

bool keepNumbersLocaleFree() {
  std::setlocale(LC_NUMERIC, "C");
  const lconv* lc = std::localeconv();
  if (!lc || std::strcmp(lc->decimal_point, ".") != 0) return false;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", 7.25);
  return std::strcmp(buf, "7.25") == 0 && std::strtod("7.25", nullptr) == 7.25;
}

namespace {
Value withSetDecimals(double x) { return Value(x, currentTask().settings.decimals); }

const Number& numberArg(Args a, size_t i, const char* fn) {
  if (!a[i].isNumeric()) badArgs(fn, a);
  return a[i].asNumeric();
}

int decArg(Args a, size_t i, const char* fn) {
  int64_t d = intArgOr(a, i, 0, fn);
  return d < 0 ? 0 : (d > 60 ? 60 : static_cast<int>(d));
}
int widthArg(Args a, size_t i, const char* fn) {
  int64_t w = intArg(a, i, fn);
  return w > (1 << 20) ? (1 << 20) : static_cast<int>(w);
}

Value strFn(Args a) {
  if (!a[1].isNumeric()) badArgs("STR", a);
  const Number& n = a[1].asNumeric();
  if (a[2].isNil()) return Value(strDefault(n));
  return Value(str(n.value, widthArg(a, 2, "STR"), decArg(a, 3, "STR")));
}

Value strZeroFn(Args a) {
  if (!a[1].isNumeric()) badArgs("STRZERO", a);
  const Number& n = a[1].asNumeric();
  if (a[2].isNil()) {
    return Value(strZero(n.value, defaultStrWidth(n), n.decimals));
  }
  return Value(strZero(n.value, widthArg(a, 2, "STRZERO"), decArg(a, 3, "STRZERO")));
}

Value roundFn(Args a) {
  double x = numArg(a, 1, "ROUND");
  int64_t n = intArg(a, 2, "ROUND");
  int places = n > 60 ? 60 : (n < -60 ? -60 : static_cast<int>(n));
  return Value(roundHalfAway(x, places), places > 0 ? places : 0);
}

Value modFn(Args a) {
  double x = numArg(a, 1, "MOD"), y = numArg(a, 2, "MOD");
  if (y == 0) return raiseSubstitutable(makeError(EG_ZERODIV, "%", "Zero divisor", {a[1], a[2]}));
  double r = std::fmod(x, y);
  // The result takes the divisor's sign, as the language's MOD does.
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return withSetDecimals(r);
}

Value maxMin(Args a, bool wantMax, const char* fn) {
  const Value& x = a[1];
  const Value& y = a[2];
  if (x.type() != y.type() || !(x.isNumeric() || x.isDate() || x.isString() || x.isLogical())) badArgs(fn, a);
  int c = compareValues(x, y);
  if (wantMax) return c >= 0 ? x : y;
  return c <= 0 ? x : y;
}
}  // namespace

VAB_REGISTER(rt_numbers) {
  registerFunction("STR", strFn, 1, 3, true);
  registerFunction("STRZERO", strZeroFn, 1, 3, true);
  registerFunction("VAL", [](Args a) { return Value(val(strArg(a, 1, "VAL"))); }, 1, 1, true);
  registerFunction("ROUND", roundFn, 2, 2, true);
  // INT keeps the width of its argument's whole part; ABS keeps the decimals and takes a fresh
  // width (STR(ABS(VAL("-150"))) is "       150"), as the language's result of a computation.
  registerFunction(
      "INT",
      [](Args a) {
        const Number& n = numberArg(a, 1, "INT");
        int whole = n.width > 0 ? n.width - (n.decimals > 0 ? n.decimals + 1 : 0) : 0;
        return Value(Number{std::trunc(n.value), 0, std::max(whole, 0)});
      },
      1, 1, true);
  registerFunction(
      "ABS",
      [](Args a) {
        const Number& n = numberArg(a, 1, "ABS");
        return Value(Number{std::fabs(n.value), n.decimals, 0});
      },
      1, 1, true);
  registerFunction("MOD", modFn, 2, 2, true);
  registerFunction("MAX", [](Args a) { return maxMin(a, true, "MAX"); }, 2, 2, true);
  registerFunction("MIN", [](Args a) { return maxMin(a, false, "MIN"); }, 2, 2, true);
  // Their results carry SET DECIMALS decimals, whole or not: STR(EXP(0)) is "      1.00".
  registerFunction(
      "SQRT",
      [](Args a) {
        double x = numArg(a, 1, "SQRT");
        return withSetDecimals(x <= 0 ? 0.0 : std::sqrt(x));
      },
      1, 1, true);
  registerFunction(
      "LOG", [](Args a) { return withSetDecimals(std::log(numArg(a, 1, "LOG"))); }, 1, 1, true);
  registerFunction(
      "EXP", [](Args a) { return withSetDecimals(std::exp(numArg(a, 1, "EXP"))); }, 1, 1, true);
}

}  // namespace vab::rt
