#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

TEST(Numbers, RoundHalfAwayOnTheDecimalValue) {
  struct Case {
    double x;
    int places;
    double want;
  } cases[] = {
      {2.675, 2, 2.68},   {-1.005, 2, -1.01}, {1.005, 2, 1.01},   {1250, -2, 1300},   {1249, -2, 1200},
      {-1250, -2, -1300}, {0.5, 0, 1},        {-0.5, 0, -1},      {2.5, 0, 3},        {1.4999999, 0, 1},
      {0.285, 2, 0.29},   {5.55, 1, 5.6},     {123.456, 1, 123.5}, {0.1 + 0.2, 2, 0.3},
      // 1.015 * 100 is 101.49999999999999 (the shortest decimal that reads back as it): below the half.
      {1.015 * 100, 0, 101},
      {1e20, 2, 1e20},    {0.0, 2, 0.0},      {0.004, 2, 0.0},    {-0.004, 2, 0.0},   {12345.6789, 3, 12345.679},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfAway(c.x, c.places), c.want) << c.x << " at " << c.places;
}

// Decimal numbers k/10^s rounded to d places must match integer arithmetic on k, through both the
// fast binary path and the decimal path near halves.
TEST(Numbers, RoundAndStrAgreeWithExactDecimalArithmetic) {
  std::mt19937_64 rng(12345);
  const int64_t p10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  for (int i = 0; i < 20000; ++i) {
    int s = static_cast<int>(rng() % 6) + 1;
    int d = static_cast<int>(rng() % static_cast<uint64_t>(s));
    int64_t k = static_cast<int64_t>(rng() % 2000000000) - 1000000000;
    if (i % 2) k = k / p10[s - d] * p10[s - d] + (k < 0 ? -1 : 1) * 5 * p10[s - d - 1];  // an exact half
    double x = static_cast<double>(k) / static_cast<double>(p10[s]);
    int64_t unit = p10[s - d];
    int64_t ak = k < 0 ? -k : k;
    int64_t r = (ak + unit / 2) / unit;
    double want = static_cast<double>(k < 0 ? -r : r) / static_cast<double>(p10[d]);
    ASSERT_EQ(roundHalfAway(x, d), want) << k << "/10^" << s << " at " << d;
    std::string frac = std::to_string(r % p10[d] + p10[d]).substr(1);  // d digits with leading zeros
    std::string text = ((k < 0 && r != 0) ? "-" : "") + std::to_string(r / p10[d]) + (d ? "." + frac : "");
    ASSERT_EQ(str(x, 20, d), std::string(20 - text.size(), ' ') + text) << k << "/10^" << s << " at " << d;
  }
}

// Values a field N 20 can hold, beyond the fifteen digits: rounded once, on their own digits.
TEST(Numbers, RoundLargeFieldValuesOnceOnTheirDigits) {
  struct Case {
    const char* x;
    int places;
    const char* want;
  } cases[] = {
      {"123456789012.3447", 2, "123456789012.34"}, {"12345678901.23449", 3, "12345678901.234"},
      {"5966987885.351747", 4, "5966987885.3517"}, {"-123456789012.3447", 2, "-123456789012.34"},
      {"5966987885.351750", 4, "5966987885.3518"}, {"99999999999999.95", 1, "100000000000000"},
      {"4500000000000000.5", 0, "4500000000000001"}, {"0.0000000000000000005", 18, "0.000000000000000001"},
      {"1234567890123456", -3, "1234567890123000"},
  };
  for (const auto& c : cases) {
    const double x = parseNumber(c.x), want = parseNumber(c.want);
    EXPECT_EQ(roundHalfAway(x, c.places), want) << c.x << " at " << c.places;
  }
  Task t("round");
  TaskScope scope(t);
  EXPECT_EQ(callFunction("ROUND", {Value(parseNumber("123456789012.3447"), 4), Value(2)}).asNumber(), parseNumber("123456789012.34"));
}

// Any double, rounded at any place, against its shortest decimal found by the C library
// (the fewest %.*e digits that read back) and rounded by hand on those digits.
TEST(Numbers, RoundIsTheShortestDecimalRoundedOnce) {
  std::mt19937_64 rng(2718);
  for (int i = 0; i < 20000; ++i) {
    // Values from 10^-3 to 10^17, with all their bits random.
    const double mag = std::pow(10.0, static_cast<double>(rng() % 20) - 3);
    double x = mag * (1 + static_cast<double>(rng() % 1000000007) / 1000000007.0);
    x = std::nextafter(x, (rng() & 1) ? 0.0 : 1e300);
    if (rng() & 1) x = -x;
    const int places = static_cast<int>(rng() % 12) - 2;
    char buf[64];
    int digits = 1;
    for (; digits <= 17; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(x));
      if (std::strtod(buf, nullptr) == std::fabs(x)) break;
    }
    // buf: d.ddde±XX; the digits and the place of the unit.
    std::string ds;
    for (const char* p = buf; *p && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') ds += *p;
    const int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exp10 + 1 + places;  // digits before the rounding place
    std::string want;
    if (keep >= static_cast<int>(ds.size())) {
      want = buf;
    } else if (keep < 0) {
      want = "0";
    } else {
      std::string k = ds.substr(0, static_cast<size_t>(keep));
      if (k.empty()) k = "0";
      if (ds[static_cast<size_t>(keep)] >= '5') {
        int at = static_cast<int>(k.size()) - 1;
        while (at >= 0 && k[static_cast<size_t>(at)] == '9') k[static_cast<size_t>(at--)] = '0';
        if (at < 0) k.insert(k.begin(), '1');
        else ++k[static_cast<size_t>(at)];
      }
      want = k + "e" + std::to_string(-places);
    }
    const double expect = (x < 0 ? -1 : 1) * std::strtod(want.c_str(), nullptr);
    ASSERT_EQ(roundHalfAway(x, places), expect) << buf << " at " << places;
  }
}

TEST(Numbers, StrWidthDecimalsRoundingAndOverflow) {
  struct Case {
    double x;
    int width, dec;
    const char* want;
  } cases[] = {
      {123.456, 10, 2, "    123.46"},
      {2.675, 6, 2, "  2.68"},
      {-1.005, 6, 2, " -1.01"},
      {3.7, 4, 0, "   4"},
      {-0.5, 3, 0, " -1"},
      {-0.001, 6, 2, "  0.00"},  // no minus on a zero
      {12345, 3, 0, "***"},
      {-123, 3, 0, "***"},
      {-12, 3, 0, "-12"},
      {123.456, 5, 2, "*****"},
      {0.25, 4, 2, "0.25"},
      {1e15, 17, 0, " 1000000000000000"},
      {1e20, 22, 0, " 100000000000000000000"},
      {42, 0, 0, "        42"},  // width below 1 is the default
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.x, c.width, c.dec), c.want) << c.x;
  EXPECT_EQ(strDefault({42, 0}), "        42");
  EXPECT_EQ(strDefault({3.5, 1}), "         3.5");
  EXPECT_EQ(strDefault({3.5, 2, 6}), "  3.50");  // a field N(6,2) keeps its width
  EXPECT_EQ(strDefault({42, 0, 3}), " 42");
  EXPECT_EQ(strDefault({12345678901.0, 0}), std::string(9, ' ') + "12345678901");
  EXPECT_EQ(strZero(-5, 4), "-005");
  EXPECT_EQ(strZero(7, 2), "07");
  EXPECT_EQ(strZero(3.14159, 6, 2), "003.14");
  EXPECT_EQ(strZero(123, 2), "**");
}

TEST(Numbers, ValReadsTheLeadingNumberAndItsDecimals) {
  struct Case {
    const char* s;
    double v;
    int dec;
  } cases[] = {
      {"1.25", 1.25, 2}, {"  -12.5xyz", -12.5, 4}, {"abc", 0, 0}, {"12", 12, 0}, {".5", 0.5, 1},
      {"+3", 3, 0},      {"1e3", 1, 0},            {"", 0, 0},    {"-", 0, 0},   {"7.", 7, 0},
  };
  for (const auto& c : cases) {
    Number n = val(c.s);
    EXPECT_EQ(n.value, c.v) << c.s;
    EXPECT_EQ(n.decimals, c.dec) << c.s;
  }
}

TEST(Numbers, RegisteredFunctionsCarryDecimals) {
  Task t("numbers");
  TaskScope scope(t);
  Value r = callFunction("ROUND", {Value(2.675, 3), Value(2)});
  EXPECT_EQ(r.asNumber(), 2.68);
  EXPECT_EQ(r.decimals(), 2);
  EXPECT_EQ(callFunction("ROUND", {Value(1250), Value(-2)}).decimals(), 0);
  EXPECT_EQ(callFunction("VAL", {Value("1.25")}).decimals(), 2);
  Value i = callFunction("INT", {Value(-7.9, 1)});
  EXPECT_EQ(i.asNumber(), -7);
  EXPECT_EQ(i.decimals(), 0);
  EXPECT_EQ(callFunction("ABS", {Value(-2.5, 1)}).decimals(), 1);
  t.settings.decimals = 4;
  EXPECT_EQ(callFunction("SQRT", {Value(2)}).decimals(), 4);
  EXPECT_EQ(callFunction("SQRT", {Value(4)}).decimals(), 4);  // SET DECIMALS, whole or not
  EXPECT_EQ(callFunction("MOD", {Value(-1), Value(3)}).asNumber(), 2);
  EXPECT_EQ(callFunction("MOD", {Value(1), Value(-3)}).asNumber(), -2);
  EXPECT_EQ(callFunction("MOD", {Value(7.5, 1), Value(2)}).asNumber(), 1.5);
  EXPECT_THROW(callFunction("MOD", {Value(1), Value(0)}), RuntimeError);
  EXPECT_EQ(callFunction("STR", {Value(7), Value(3)}).asString(), "  7");
  EXPECT_EQ(callFunction("STR", {Value(3.75, 2), Value(5)}).asString(), "    4");
  EXPECT_EQ(callFunction("STR", {Value(3.75, 2)}).asString(), "         3.75");  // 10 places + ".75"
  EXPECT_EQ(callFunction("STR", {Value(Number{1234, 0, 6})}).asString(), "  1234");
  EXPECT_EQ(callFunction("STRZERO", {Value(5), Value(3)}).asString(), "005");
  EXPECT_EQ(callFunction("MAX", {Value(2), Value(3.5, 1)}).decimals(), 1);
  EXPECT_EQ(callFunction("MIN", {Value(Date::fromYmd(2024, 1, 2)), Value(Date::fromYmd(2023, 5, 6))}).asDate(),
            Date::fromYmd(2023, 5, 6));
  EXPECT_THROW(callFunction("MAX", {Value(1), Value("a")}), RuntimeError);
  EXPECT_NEAR(callFunction("LOG", {Value(std::exp(2.0), 2)}).asNumber(), 2.0, 1e-12);
  EXPECT_NEAR(callFunction("EXP", {Value(1)}).asNumber(), 2.718281828, 1e-9);
}
