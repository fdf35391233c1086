#include <string>
#include <vector>

#include "platform/rt/utf8.h"
#include "util/cp852_chars.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;

TEST(Cp852Chars, EveryByteHasOneCharacterAndBack) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = util::cp852Char(static_cast<uint8_t>(b));
    EXPECT_EQ(util::cp852Byte(c), b) << b;
    std::string s;
    util::appendCp852(s, static_cast<uint8_t>(b));
    EXPECT_EQ(s, cp852({b})) << b;
  }
  EXPECT_EQ(util::cp852Byte(U'€'), -1);
  EXPECT_EQ(util::cp852Byte(0x10FFFF), -1);
}

TEST(Cp852Chars, BytesThatAreNotUtf8AreReadAsPageBytes) {
  struct Case {
    std::string in;
    std::vector<char32_t> chars;
  };
  const Case cases[] = {
      {"aő", {U'a', U'ő'}},
      {bytes({0xA0}), {U'á'}},                            // a lone byte
      {bytes({0xC0, 0x80}), {U'└', U'Ç'}},                // overlong
      {bytes({0xED, 0xA0, 0x80}), {U'Ý', U'á', U'Ç'}},    // surrogate
      {bytes({0xC5}), {U'┼'}},                            // truncated at the end
      {bytes({0xE2, 0x82, 0x41}), {U'Ô', U'é', U'A'}},    // broken in the middle
      {"€", {U'€'}},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> got;
    size_t pos = 0;
    while (pos < c.in.size()) got.push_back(util::nextChar(c.in, pos));
    EXPECT_EQ(got, c.chars);
  }
  EXPECT_EQ(util::validText("árvíz"), "árvíz");
  EXPECT_EQ(util::validText(bytes({0xA0, 'x'})), "áx");
  EXPECT_EQ(util::validText(bytes({0xE1, 'x'}), rt::CodePage::Cp1250), "áx");
}
