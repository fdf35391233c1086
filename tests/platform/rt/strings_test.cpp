#include <gtest/gtest.h>

#include <string>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

using namespace vab::rt;

TEST(Strings, PaddingAndCuttingCountCharacters) {
  EXPECT_EQ(padr("árvíz", 7), "árvíz  ");
  EXPECT_EQ(padr("árvíztűrő", 5), "árvíz");
  EXPECT_EQ(padl("ő", 3, "*"), "**ő");
  EXPECT_EQ(padl("árvíz", 3), "árv");
  EXPECT_EQ(padc("őz", 5, "é"), "éőzéé");
  EXPECT_EQ(padr("x", 3, "ű"), "xűű");
  std::string key = "K";
  appendPadr(key, "tűrő", 6);
  appendPadr(key, "árvíztűrő", 3);
  EXPECT_EQ(key, "Ktűrő  árv");
}

TEST(Strings, SlicesByCharacter) {
  struct Case {
    int64_t start, count;
    const char* want;
  } cases[] = {
      {1, 3, "árv"},  {3, 2, "ví"},       {0, 2, "ár"},  {-3, INT64_MAX, "űrő"}, {-2, 1, "r"},
      {-99, 2, "ár"}, {10, 1, ""},        {9, 5, "ő"},   {2, 0, ""},            {4, INT64_MAX, "íztűrő"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(substr("árvíztűrő", c.start, c.count), c.want) << c.start << "," << c.count;
  EXPECT_EQ(left("árvíztűrő", 4), "árví");
  EXPECT_EQ(left("ab", 9), "ab");
  EXPECT_EQ(left("ab", -1), "");
  EXPECT_EQ(right("árvíztűrő", 3), "űrő");
  EXPECT_EQ(right("ab", 9), "ab");
}

TEST(Strings, SearchAndReplaceReportCharacterPositions) {
  EXPECT_EQ(at("tű", "árvíztűrő tű"), 6u);
  EXPECT_EQ(rat("tű", "árvíztűrő tű"), 11u);
  EXPECT_EQ(at("", "abc"), 0u);
  EXPECT_EQ(at("x", "abc"), 0u);
  EXPECT_EQ(stuff("árvíztűrő", 3, 2, "XY"), "árXYztűrő");
  EXPECT_EQ(stuff("abc", 99, 1, "Z"), "abcZ");
  EXPECT_EQ(stuff("őzike", 1, 0, "a "), "a őzike");
  EXPECT_EQ(strtran("a.b.c.d", "."), "abcd");
  EXPECT_EQ(strtran("a.b.c.d", ".", "ő", 2), "a.bőcőd");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2, 1), "a.b-c.d");
  EXPECT_EQ(replicate("ő", 3), "őőő");
  EXPECT_EQ(replicate("ab", 0), "");
  EXPECT_THROW(replicate("ab", int64_t{1} << 40), RuntimeError);
  EXPECT_EQ(space(3), "   ");
}

TEST(Strings, CaseOfHungarianAndLatin2Letters) {
  EXPECT_EQ(upper("árvíztűrő tükörfúrógép"), "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP");
  EXPECT_EQ(lower("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"), "árvíztűrő tükörfúrógép");
  EXPECT_EQ(upper("čšžřďťňľĺŕăâîşţęąłńśźżćé"), "ČŠŽŘĎŤŇĽĹŔĂÂÎŞŢĘĄŁŃŚŹŻĆÉ");
  EXPECT_EQ(lower("ČŠŽŘĎŤŇĽĹŔĂÂÎŞŢĘĄŁŃŚŹŻĆÉ"), "čšžřďťňľĺŕăâîşţęąłńśźżćé");
  EXPECT_EQ(upper("a×b÷c€1"), "A×B÷C€1");  // signs and other characters stay
  EXPECT_EQ(alltrim("  ő  "), "ő");
  EXPECT_EQ(ltrim("  ő  "), "ő  ");
  EXPECT_EQ(rtrim("  ő  "), "  ő");
  EXPECT_EQ(alltrim("   "), "");
  EXPECT_TRUE(isAlphaFirst("őz"));
  EXPECT_FALSE(isAlphaFirst("1a"));
  EXPECT_TRUE(isDigitFirst("1a"));
  EXPECT_TRUE(isUpperFirst("Ő"));
  EXPECT_FALSE(isUpperFirst("ő"));
  EXPECT_TRUE(isLowerFirst("ű"));
  EXPECT_FALSE(isLowerFirst(""));
}

TEST(Strings, ChrAndAscUseCodePage852AboveAscii) {
  EXPECT_EQ(chr(65), "A");
  EXPECT_EQ(chr(0xA0), "á");
  EXPECT_EQ(chr(0x8B), "ő");
  EXPECT_EQ(chr(0xFB), "ű");
  EXPECT_EQ(chr(0xB5), "Á");
  EXPECT_EQ(chr(256 + 66), "B");
  EXPECT_EQ(asc("ő"), 0x8B);
  EXPECT_EQ(asc("A"), 65);
  EXPECT_EQ(asc(""), 0);
  for (int c = 1; c < 256; ++c) EXPECT_EQ(asc(chr(c)), c) << c;
}

TEST(Strings, DescendComplementsEachCodeAndInvertsTheOrder) {
  EXPECT_EQ(asc(descend("A")), 256 - 65);
  EXPECT_EQ(asc(descend("ő")), 256 - 0x8B);
  EXPECT_EQ(descend(std::string(1, '\0')), std::string(1, '\0'));
  for (const char* s : {"20190305", "árvíz", "HUF20190101"}) EXPECT_EQ(descend(descend(s)), s) << s;
  // Later dates give smaller keys, byte for byte in code page 852 (as an index stores them).
  auto bytes = [](const std::string& u) {
    std::string out;
    utf8ToCp852(u, out);
    return out;
  };
  EXPECT_LT(bytes(descend("20190305")), bytes(descend("20190304")));
  EXPECT_LT(bytes(descend("20200101")), bytes(descend("20191231")));
  EXPECT_EQ(callFunction("DESCEND", {Value("19")}).asString(), descend("19"));
  EXPECT_TRUE(findFunction("DESCEND")->pure);
}

TEST(Strings, MemoLinesWrapAtWordsPerCharacter) {
  std::string t = "árvíztűrő tükörfúrógép a\r\nkét sor\r\n\r\nhosszúhosszúszó";
  auto lines = memoLines(t, 10);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "árvíztűrő");
  EXPECT_EQ(lines[1], "tükörfúróg");  // no blank within reach: cut hard
  EXPECT_EQ(lines[2], "ép a");
  EXPECT_EQ(lines[3], "két sor");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "hosszúhoss");
  EXPECT_EQ(lines[6], "zúszó");
  EXPECT_EQ(mlCount(t, 10), 7u);
  EXPECT_EQ(memoLine(t, 10, 4), "két sor   ");
  EXPECT_EQ(memoLine(t, 10, 99), std::string(10, ' '));
  EXPECT_EQ(mlCount("", 10), 0u);
  EXPECT_EQ(mlCount("a\tb", 79), 1u);
  EXPECT_EQ(memoLine("a\tb", 6, 1), "a   b ");
}

TEST(Strings, RegisteredUnderTheirNames) {
  EXPECT_EQ(callFunction("PADR", {Value("árvíz"), Value(7)}).asString(), "árvíz  ");
  EXPECT_EQ(callFunction("padr", {Value(12), Value(4)}).asString(), "12  ");
  EXPECT_EQ(callFunction("PADL", {Value(Date::fromYmd(2024, 5, 1)), Value(11)}).asString(), " 2024.05.01");
  EXPECT_EQ(callFunction("LEN", {Value("árvíztűrő")}).asNumber(), 9);
  EXPECT_EQ(callFunction("LEN", {Value::array({1, 2, 3})}).asNumber(), 3);
  EXPECT_EQ(callFunction("SUBSTR", {Value("árvíztűrő"), Value(-3)}).asString(), "űrő");
  EXPECT_EQ(callFunction("UPPER", {Value("ő")}).asString(), "Ő");
  EXPECT_EQ(callFunction("STRTRAN", {Value("a-b"), Value("-")}).asString(), "ab");
  EXPECT_EQ(callFunction("MEMOLINE", {Value("ab cd"), Value(3), Value(2)}).asString(), "cd ");
  EXPECT_THROW(callFunction("LEFT", {Value(5), Value(1)}), RuntimeError);
  EXPECT_THROW(callFunction("LEN", {Value(5)}), RuntimeError);
  EXPECT_THROW(callFunction("PADR", {Value("a"), Value(1e12, 0)}), RuntimeError);
}
