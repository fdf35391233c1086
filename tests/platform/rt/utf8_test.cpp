#include <gtest/gtest.h>

#include <string>

#include "platform/rt/utf8.h"

using namespace vab::rt;

TEST(Utf8, CountsCharactersNotBytes) {
  EXPECT_EQ(utf8Length("árvíztűrő tükörfúrógép"), 22u);
  EXPECT_EQ(utf8Length(""), 0u);
  // Long ASCII runs take the word-at-a-time path; an accent at the end must still count once.
  std::string s(40, 'a');
  EXPECT_EQ(utf8Length(s + "ő"), 41u);
  EXPECT_TRUE(isAscii(s));
  EXPECT_FALSE(isAscii(s + "é"));
}

TEST(Utf8, OffsetsAndSlicesStayOnCharacterBoundaries) {
  std::string_view t = "aőb€c";  // 1 + 2 + 1 + 3 + 1 bytes
  EXPECT_EQ(utf8Offset(t, 0), 0u);
  EXPECT_EQ(utf8Offset(t, 2), 3u);
  EXPECT_EQ(utf8Offset(t, 4), 7u);
  EXPECT_EQ(utf8Offset(t, 5), t.size());
  EXPECT_EQ(utf8Offset(t, 99), t.size());
  EXPECT_EQ(utf8Left(t, 2), "aő");
  EXPECT_EQ(utf8Right(t, 2), "€c");
  EXPECT_EQ(utf8Mid(t, 1, 3), "őb€");
  EXPECT_EQ(utf8Mid(t, 9, 3), "");
}

TEST(Utf8, MalformedBytesNeverRunPastTheText) {
  std::string bad = "a\xC3";  // truncated two-byte sequence
  EXPECT_EQ(utf8Length(bad), 2u);
  EXPECT_EQ(utf8Left(bad, 5), bad);
  size_t pos = 1;
  EXPECT_EQ(utf8Decode(bad, pos), 0xC3u);
  EXPECT_EQ(pos, 2u);
  std::string out;
  for (char32_t c : {U'A', U'é', U'€', U'𝄞'}) utf8Append(out, c);
  EXPECT_EQ(out, "Aé€𝄞");
}
