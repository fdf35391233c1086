#include "platform/rt/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"

namespace vab::rt {

namespace {
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPlaces = 22;

// Rounds the 15-significant-digit decimal form of `x` (x > 0) at `places`.
double roundDecimal(double x, int places) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific, 14);  // d.ddd…de+XX
  *res.ptr = '\0';
  int digits[15];
  int nd = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && nd < 15) digits[nd++] = *p - '0';
  int exp10 = std::atoi(p + 1);
  // Value = 0.d1d2..d15 * 10^(exp10+1); digits kept before the rounding point:
  int keep = exp10 + 1 + places;
  if (keep >= nd) return x;
  if (keep < 0) return 0;
  int64_t k = 0;
  for (int i = 0; i < keep; ++i) k = k * 10 + digits[i];
  if (digits[keep] >= 5) ++k;
  double r = static_cast<double>(k);
  return places >= 0 ? r / kPow10[places] : r * kPow10[-places];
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
  if (places > kMaxPlaces) return value;
  if (places < -kMaxPlaces) return 0;
  double ax = std::fabs(value);
  double scale = places >= 0 ? kPow10[places] : kPow10[-places];
  double y = places >= 0 ? ax * scale : ax / scale;
  if (y >= 4.5e15) return value;  // no digits left to round at that place
  double fl = static_cast<double>(static_cast<int64_t>(y));  // y >= 0 and below 2^53: floor
  double f = y - fl;
  double r;
  // Far from a half the binary product decides safely; near one the decimal form decides.
  if (std::fabs(f - 0.5) > 1e-13 * (y + 1)) {
    double k = f < 0.5 ? fl : fl + 1;
    r = places >= 0 ? k / scale : k * scale;
  } else {
    r = roundDecimal(ax, places);
  }
  return value < 0 ? -r : r;
}

namespace {
// The text of `value` rounded to `decimals`, written backwards into buf; [start, end) on return.
// Returns false when the number cannot be shown (infinite, or too long for the buffer).
bool numberText(double value, int decimals, char (&buf)[64], const char*& start, const char*& end) {
  double r = roundHalfAway(value, decimals);
  double scaled = decimals <= 15 ? std::fabs(r) * kPow10[decimals] : INFINITY;
  if (std::isfinite(r) && scaled < 9e15) {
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
  if (std::isfinite(r) && decimals <= 30 && std::fabs(r) < 1e30) {
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    start = buf;
    end = buf + n;
    return true;
  }
  return false;
}
}  // namespace

void appendStr(std::string& out, double value, int width, int decimals) {
  if (width < 1) width = 10;
  if (decimals < 0) decimals = 0;
  char buf[64];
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
  if (width < 1) width = 10;
  if (decimals < 0) decimals = 0;
  char buf[64];
  const char *start = nullptr, *end = nullptr;
  size_t w = static_cast<size_t>(width);
  if (!numberText(value, decimals, buf, start, end) || static_cast<size_t>(end - start) > w)
    return std::string(w, '*');
  size_t len = static_cast<size_t>(end - start);
  std::string out(w, ' ');
  std::memcpy(out.data() + (w - len), start, len);
  return out;
}

int defaultStrWidth(const Number& n) {
  if (n.width > 0) return n.width;
  int dec = n.decimals < 0 ? 0 : n.decimals;
  return (std::fabs(n.value) >= 1e10 ? 20 : 10) + (dec > 0 ? dec + 1 : 0);
}

std::string strDefault(const Number& n) { return str(n.value, defaultStrWidth(n), n.decimals); }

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
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t from = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  int dec = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++i;
      ++dec;
    }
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
    std::from_chars(tmp.data(), tmp.data() + tmp.size(), v);
  }
  return Number{neg ? -v : v, dec};
}

namespace {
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
  return Value::number(r);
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
  registerFunction(
      "INT", [](Args a) { return Value(std::trunc(numArg(a, 1, "INT")), 0); }, 1, 1, true);
  registerFunction(
      "ABS",
      [](Args a) {
        double x = numArg(a, 1, "ABS");
        return Value(std::fabs(x), a[1].decimals());
      },
      1, 1, true);
  registerFunction("MOD", modFn, 2, 2, true);
  registerFunction("MAX", [](Args a) { return maxMin(a, true, "MAX"); }, 2, 2, true);
  registerFunction("MIN", [](Args a) { return maxMin(a, false, "MIN"); }, 2, 2, true);
  registerFunction(
      "SQRT",
      [](Args a) {
        double x = numArg(a, 1, "SQRT");
        return Value::number(x <= 0 ? 0.0 : std::sqrt(x));
      },
      1, 1, true);
  registerFunction(
      "LOG", [](Args a) { return Value::number(std::log(numArg(a, 1, "LOG"))); }, 1, 1, true);
  registerFunction(
      "EXP", [](Args a) { return Value::number(std::exp(numArg(a, 1, "EXP"))); }, 1, 1, true);
}

}  // namespace vab::rt
