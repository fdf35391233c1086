// Amounts in words in the three languages, with and without a currency, negative amounts, and
// cutting a text for two printed lines.
#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "util/words.h"

namespace vab {
namespace {

using rt::Value;

TEST(WordsTest, AmountsInWords) {
  struct Case {
    char lang;
    double amount;
    const char* currency;
    std::string want;
  } cases[] = {
      {'H', 2500, nullptr, "Kettőezer-ötszáz Forint "},
      {'H', 1234.50, nullptr, "Egyezerkettőszázharmincnégy Forint ötven fillér"},
      {'H', 0, nullptr, "nulla"},
      {'D', 0, nullptr, "nulla"},
      {'E', 0, nullptr, "nulla"},
      {'H', 0.50, nullptr, " Forint ötven fillér"},
      {'H', 10, nullptr, "Tíz Forint "},
      {'H', 20, nullptr, "Húsz Forint "},
      {'H', 100, nullptr, "Száz Forint "},
      {'H', 1000, nullptr, "Egyezer Forint "},
      {'H', 1000000, nullptr, "Egymillió Forint "},
      {'H', 2000, nullptr, "Kettőezer Forint "},
      {'H', 2001, nullptr, "Kettőezer-egy Forint "},
      {'H', 1999, nullptr, "Egyezerkilencszázkilencvenkilenc Forint "},
      {'H', 15, nullptr, "Tizenöt Forint "},
      {'H', 23, nullptr, "Huszonhárom Forint "},
      {'H', 0.10, nullptr, " Forint tíz fillér"},
      {'H', 0.25, nullptr, " Forint huszonöt fillér"},
      {'H', 12.30, "EUR", "Tizenkettő EUR harminc"},
      {'H', 2000001234, nullptr, "Kettőmilliárd-egyezer-kettőszázharmincnégy Forint "},
      // No sign is written: a negative amount has the words of its absolute value.
      {'H', -2500, nullptr, "Kettőezer-ötszáz Forint "},
      {'H', -1270, nullptr, "Egyezerkettőszázhetven Forint "},
      {'H', -0.5, nullptr, " Forint ötven fillér"},
      {'D', 20, nullptr, "Zwanzig Forint "},
      {'D', 0.13, nullptr, " Forint dreizehn fillér"},
      {'D', 21, nullptr, "Einundzwanzig Forint "},
      {'D', 16, nullptr, "Sechszehn Forint "},
      {'D', 112, nullptr, "Hundertzwölf Forint "},
      {'D', 2345, nullptr, "Zweitausenddreihundertfünfundvierzig Forint "},
      {'D', -20, nullptr, "Zwanzig Forint "},
      {'E', 1250.75, nullptr, "One thousand two hundred and fifty Forint seventy-five fillér"},
      {'E', 1001, nullptr, "One thousand and one Forint "},
      {'E', 0.15, nullptr, " Forint fifteen fillér"},
      {'E', 35, "USD", "Thirty-five USD "},
      {'E', -1001, nullptr, "One thousand and one Forint "},
  };
  for (const auto& c : cases) {
    const Value cur = c.currency ? Value(c.currency) : Value();
    const std::string got = c.lang == 'H' ? BETUVEL(c.amount, cur) : c.lang == 'D' ? BETUVELD(c.amount, cur) : BETUVELA(c.amount, cur);
    EXPECT_EQ(got, c.want) << c.lang << " " << c.amount;
  }
}

TEST(WordsTest, AmountsBeyondTwelveDigitsAreAnError) {
  using Fn = std::string (*)(double, const Value&);
  for (Fn fn : {Fn(&BETUVEL), Fn(&BETUVELD), Fn(&BETUVELA)}) {
    EXPECT_NE(fn(999999999999.99, Value()), "");
    for (double amount : {1e12, -1e12, 999999999999.996, 5e15}) {
      try {
        fn(amount, Value());
        ADD_FAILURE() << amount;
      } catch (const rt::RuntimeError& e) {
        EXPECT_NE(e.info().description.find(std::string(rt::alltrim(rt::str(amount, 30, 2)))), std::string::npos)
            << e.info().description;
      }
    }
  }
}

TEST(WordsTest, CuttingText) {
  // 60 characters whose only break character within the first 45 is the blank at 40.
  const std::string a(39, 'a'), b(20, 'b');
  std::string text = a + " " + b, rest = "old";
  DARABOL(text, rest, 45);
  EXPECT_EQ(text, a);
  EXPECT_EQ(rest, b);

  struct Case {
    std::string text;
    int width;
    std::string first, rest;
  } cases[] = {
      {"Rövid név", 45, "Rövid név", ""},
      {"Kovács és Társa Kft.,Budapest", 22, "Kovács és Társa Kft.,", "Budapest"},
      {"Szabó-Nagy Ödön", 8, "Szabó-", "Nagy Ödön"},  // the rest may stay longer than the width
      {std::string(50, 'x'), 45, std::string(45, 'x'), std::string(5, 'x')},  // no break character
  };
  for (auto c : cases) {
    std::string r = "old";
    DARABOL(c.text, r, c.width);
    EXPECT_EQ(c.text, c.first);
    EXPECT_EQ(r, c.rest);
  }
}

}  // namespace
}  // namespace vab
