// Ordering comparisons of texts follow code page 852 (the order of the bytes on disk and of
// CHR()), or the active collation's weights; "=" and "==" keep comparing the texts themselves.
#include <gtest/gtest.h>

#include <array>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

using namespace vab::rt;

namespace {

std::string shown(const char* text) { return debugString(macroEval(text)); }

TEST(TextOrder, CodePageOrderDecides) {
  ASSERT_EQ(textCollation(), nullptr);
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Chr(150) <= Chr(255)", ".T."},
      {"Chr(255) > Chr(128)", ".T."},
      {"Chr(127) < Chr(128)", ".T."},
      // 852 has ő at 139 and Á at 181 (in UTF-8 Á comes first)
      {"'ő' < 'Á'", ".T."},
      {"'xő' < 'xÁ'", ".T."},
      // the two differ only in the second byte of their UTF-8 form: á 160, Á 181
      {"'á' < 'Á'", ".T."},
      {"'Á' > 'á'", ".T."},
      {"'Á' > 'z'", ".T."},
      {"'a' < 'b'", ".T."},
      // a character the page lacks comes after every byte
      {"'€' > Chr(255)", ".T."},
      // SET EXACT off: only the right operand's length counts
      {"'Ábc' <= 'Áb'", ".T."},
      {"'Áb' < 'Ábc'", ".T."},
      {"'Ábc' >= 'Ő'", ".T."},
      {"'' < 'a'", ".T."},
      {"'a' >= ''", ".T."},
      // equality is untouched
      {"'á' = 'Á'", ".F."},
      {"'Ábc' = 'Áb'", ".T."},
      {"'Ábc' == 'Áb'", ".F."},
      // sorting and the largest
      {"ASort({'Zoltán', 'Ödön', 'ő', 'Ábel', 'abc'})", "{\"Zoltán\", \"abc\", \"ő\", \"Ödön\", \"Ábel\"}"},
      {"Max('Ábel', 'ő')", "\"Ábel\""},
      {"Min('Ábel', 'ő')", "\"ő\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

TEST(TextOrder, PrefixRangeUpToChr255TakesAccentedKeys) {
  // The range "from the prefix to the end of it" runs up to the page's last byte.
  publics::set("cPrefix", Value(""));
  std::vector<std::string> inRange;
  for (const char* key : {"Ábel", "Ödön", "Zoltán"}) {
    publics::set("cKey", Value(key));
    if (macroEval("cKey >= cPrefix .AND. cKey <= cPrefix + Chr(255)").asLogical()) inRange.push_back(key);
  }
  publics::release("cKey");
  publics::release("cPrefix");
  EXPECT_EQ(inRange, (std::vector<std::string>{"Ábel", "Ödön", "Zoltán"}));
}

TEST(TextOrder, ExactOnIgnoresTrailingBlanks) {
  Settings& s = currentTask().settings;
  bool was = s.exact;
  s.exact = true;
  EXPECT_EQ(shown("'Ő  ' <= 'Ő'"), ".T.");
  EXPECT_EQ(shown("'Őa' > 'Ő '"), ".T.");
  EXPECT_EQ(shown("'Ábc' > 'Áb'"), ".T.");
  EXPECT_EQ(shown("'Ábc  ' > 'Ő '"), ".T.");  // 181 against 138
  s.exact = was;
}

TEST(TextOrder, ActiveCollationWeightsDecide) {
  // A collation that folds case and puts Á (181) right after A.
  static std::array<uint8_t, 256> w = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t(c);
    for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = uint8_t(c - 32);
    t[181] = t[160] = 'A';  // Á, á weigh as A ...
    t[65] = t[97] = 64;     // ... and A, a just before them
    return t;
  }();
  setTextCollation(w.data());
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"'Á' < 'B'", ".T."},
      {"'á' < 'b'", ".T."},
      {"'a' < 'Á'", ".T."},
      {"'b' < 'C'", ".T."},
      {"'b' <= 'B'", ".T."},
      {"'B' <= 'b'", ".T."},
      {"'b' < 'B'", ".F."},
      {"'bÁ' < 'Bc'", ".T."},
      {"'b' = 'B'", ".F."},
      {"'b' == 'B'", ".F."},
      {"ASort({'c', 'Á', 'B', 'a'})", "{\"a\", \"Á\", \"B\", \"c\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
  setTextCollation(nullptr);
  EXPECT_EQ(shown("'Á' < 'B'"), ".F.");
}

}  // namespace
