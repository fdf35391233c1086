#include "platform/table/keyenc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/rt/error.h"
#include "platform/table/index.h"

namespace vab::table {
namespace {

// Bytewise order of encoded numbers is numeric order, for both formats.
TEST(KeyEnc, NumbersSortBytewise) {
  std::mt19937 rng(11);
  std::vector<double> vals = {0, -0.0, 0.01, -0.01, 1, -1, 99999.99, -99999.99, 123.45, -123.45, 1e-3};
  std::uniform_real_distribution<double> d(-99999, 99999);
  for (int i = 0; i < 2000; ++i) vals.push_back(std::round(d(rng) * 100) / 100);
  for (IndexFormat f : {IndexFormat::Ntx, IndexFormat::Cdx}) {
    KeyType kt{'N', uint16_t(f == IndexFormat::Ntx ? 9 : 8), 2};
    std::vector<std::pair<std::string, double>> enc;
    for (double v : vals) enc.emplace_back(encodeKey(rt::Value(v, 2), kt, f), v);
    for (auto& [k, v] : enc) {
      EXPECT_EQ(k.size(), kt.length);
      double back = decodeKey(k, kt, f).asNumber();
      EXPECT_NEAR(back, v, 0.005) << v;
    }
    std::sort(enc.begin(), enc.end());
    for (size_t i = 1; i < enc.size(); ++i)
      EXPECT_LE(std::round(enc[i - 1].second * 100), std::round(enc[i].second * 100)) << int(f);
  }
}

TEST(KeyEnc, NtxNumberText) {
  EXPECT_EQ(keyenc::ntxNumber(471, 6, 0), "000471");
  EXPECT_EQ(keyenc::ntxNumber(3.5, 6, 2), "003.50");
  EXPECT_EQ(keyenc::ntxNumber(-0.001, 6, 2), "000.00");  // rounds to zero: no sign
  EXPECT_EQ(keyenc::ntxNumber(1234567, 5, 0), "*****");
  std::string neg = keyenc::ntxNumber(-5, 3, 0);
  EXPECT_LT(neg, keyenc::ntxNumber(0, 3, 0));
  EXPECT_LT(keyenc::ntxNumber(-10, 3, 0), neg);
  EXPECT_DOUBLE_EQ(keyenc::ntxNumberValue(neg), -5);
}

TEST(KeyEnc, TextDatesLogicals) {
  KeyType c{'C', 6, 0};
  EXPECT_EQ(encodeKey(rt::Value("Ág"), c, IndexFormat::Ntx), std::string("\xB5g    "));
  EXPECT_EQ(encodeKey(rt::Value("abcdefgh"), c, IndexFormat::Ntx), "abcdef");
  EXPECT_EQ(encodeSeekKey(rt::Value("Ág"), c, IndexFormat::Ntx), std::string("\xB5g"));
  // CDX text keys carry collation weights: case folds, accents sort after their letter.
  EXPECT_EQ(encodeKey(rt::Value("Ág"), c, IndexFormat::Cdx), encodeKey(rt::Value("ág"), c, IndexFormat::Cdx));
  EXPECT_LT(encodeKey(rt::Value("az"), c, IndexFormat::Cdx), encodeKey(rt::Value("áa"), c, IndexFormat::Cdx));
  EXPECT_EQ(decodeKey(encodeKey(rt::Value("Ág"), c, IndexFormat::Ntx), c, IndexFormat::Ntx).asString(), "Ág    ");

  KeyType d{'D', 8, 0};
  rt::Date day = rt::Date::fromYmd(2026, 12, 17);
  EXPECT_EQ(encodeKey(rt::Value(day), d, IndexFormat::Ntx), "20261217");
  EXPECT_EQ(encodeKey(rt::Value(rt::Date()), d, IndexFormat::Ntx), "        ");
  EXPECT_LT(encodeKey(rt::Value(day), d, IndexFormat::Cdx), encodeKey(rt::Value(day + 1), d, IndexFormat::Cdx));
  EXPECT_EQ(decodeKey(encodeKey(rt::Value(day), d, IndexFormat::Cdx), d, IndexFormat::Cdx).asDate(), day);
  EXPECT_EQ(decodeKey(encodeKey(rt::Value(day), d, IndexFormat::Ntx), d, IndexFormat::Ntx).asDate(), day);

  KeyType l{'L', 1, 0};
  EXPECT_EQ(encodeKey(rt::Value(true), l, IndexFormat::Cdx), "T");
  EXPECT_EQ(encodeKey(rt::Value(false), l, IndexFormat::Ntx), "F");
}

TEST(KeyEnc, KeyTypeFromFirstKey) {
  struct Row {
    rt::Value v;
    IndexFormat f;
    int width;
    char type;
    int len, dec;
  };
  const Row rows[] = {
      {rt::Value("Ő 12"), IndexFormat::Ntx, 0, 'C', 4, 0},
      {rt::Value(12.5, 2), IndexFormat::Ntx, 10, 'N', 10, 2},
      {rt::Value(7), IndexFormat::Ntx, 0, 'N', 10, 0},
      {rt::Value(12.5, 2), IndexFormat::Cdx, 10, 'N', 8, 2},
      {rt::Value(rt::Date::fromYmd(2020, 1, 1)), IndexFormat::Cdx, 0, 'D', 8, 0},
      {rt::Value(true), IndexFormat::Ntx, 0, 'L', 1, 0},
  };
  for (const Row& r : rows) {
    KeyType k = keyTypeOf(r.v, r.f, r.width);
    EXPECT_EQ(k.type, r.type);
    EXPECT_EQ(k.length, r.len);
    EXPECT_EQ(k.decimals, r.dec);
  }
  auto code = [](auto&& fn) {
    try {
      fn();
    } catch (const rt::RuntimeError& e) {
      return e.info().genCode;
    }
    return 0;
  };
  EXPECT_EQ(code([] { keyTypeOf(rt::Value(std::string(241, 'x')), IndexFormat::Cdx); }), rt::EG_LIMIT);
  EXPECT_EQ(code([] { keyTypeOf(rt::Value(), IndexFormat::Ntx); }), rt::EG_DATATYPE);
  EXPECT_EQ(code([] { encodeKey(rt::Value(5), KeyType{'C', 3, 0}, IndexFormat::Ntx); }), rt::EG_DATATYPE);
}

}  // namespace
}  // namespace vab::table
