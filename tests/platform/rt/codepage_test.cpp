#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/rt/codepage.h"

using namespace vab::rt;

namespace {

std::string allBytes() {
  std::string s(256, '\0');
  for (int i = 0; i < 256; ++i) s[i] = static_cast<char>(i);
  return s;
}

// The C library's own conversion of one byte, or "" when it has none.
std::string iconvByte(const char* page, unsigned char b) {
  iconv_t cd = iconv_open("UTF-8", page);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?open";
  char in[1] = {static_cast<char>(b)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) ? std::string() : std::string(out, static_cast<size_t>(op - out));
}

struct PageCase {
  CodePage cp;
  const char* iconvName;
};
const PageCase kPages[] = {{CodePage::Cp852, "CP852"}, {CodePage::Cp1250, "CP1250"}, {CodePage::Cp437, "CP437"}};

}  // namespace

TEST(CodePage, EveryByteRoundTripsAndMatchesTheCLibrary) {
  const std::string bytes = allBytes();
  for (const auto& pc : kPages) {
    SCOPED_TRACE(pc.iconvName);
    std::string utf8 = toUtf8(bytes, pc.cp);
    EXPECT_EQ(findInvalidUtf8(utf8), std::string_view::npos);
    std::string back;
    ConvStatus st = fromUtf8(utf8, pc.cp, back);
    ASSERT_TRUE(st.ok()) << describe(st, utf8, pc.cp);
    EXPECT_EQ(back, bytes);

    for (int b = 0; b < 256; ++b) {
      std::string one = toUtf8(std::string(1, static_cast<char>(b)), pc.cp);
      std::string ref = iconvByte(pc.iconvName, static_cast<unsigned char>(b));
      if (ref.empty()) {
        // Undefined in the page: the C1 control of the same value keeps the byte.
        EXPECT_EQ(pc.cp, CodePage::Cp1250) << b;
        EXPECT_EQ(one, std::string({static_cast<char>(0xC2), static_cast<char>(b)})) << b;
      } else {
        EXPECT_EQ(one, ref) << "byte " << b;
      }
    }
  }
}

TEST(CodePage, HungarianLettersHaveTheKnownCodes) {
  struct Case {
    const char* utf8;
    CodePage cp;
    std::string bytes;
  };
  const Case cases[] = {
      {"árvíztűrő tükörfúrógép", CodePage::Cp852,
       "\xA0rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p"},
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", CodePage::Cp852,
       "\xB5RV\xD6ZT\xEBR\x8A T\x9AK\x99RF\xE9R\xE0G\x90P"},
      {"árvíztűrő tükörfúrógép", CodePage::Cp1250,
       "\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p"},
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", CodePage::Cp1250,
       "\xC1RV\xCDZT\xDBR\xD5 T\xDCK\xD6RF\xDAR\xD3G\xC9P"},
      {"äßÄëËôÔâÂîÎçÇŠšČčŽž", CodePage::Cp852,
       "\x84\xE1\x8E\x89\xD3\x93\xE2\x83\xB6\x8C\xD7\x87\x80\xE6\xE7\xAC\x9F\xA6\xA7"},
      {"áéíóöúüÉÖÜ", CodePage::Cp437, "\xA0\x82\xA1\xA2\x94\xA3\x81\x90\x99\x9A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out;
    ConvStatus st = fromUtf8(c.utf8, c.cp, out);
    ASSERT_TRUE(st.ok()) << describe(st, c.utf8, c.cp);
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(toUtf8(c.bytes, c.cp), c.utf8);
  }
  // The DBF shortcuts and the reuse-the-buffer form agree with the general ones.
  std::string buf = "left over";
  cp852ToUtf8("\x8B\xFB", buf);
  EXPECT_EQ(buf, "őű");
  EXPECT_TRUE(utf8ToCp852("plain ASCII", buf).ok());
  EXPECT_EQ(buf, "plain ASCII");
}

TEST(CodePage, ProblemsAreReportedWithTheirPosition) {
  struct Case {
    const char* name;
    std::string input;
    CodePage cp;
    ConvError error;
    size_t position;
    std::string strictPrefix;
    std::string substituted;
    size_t replaced;
  };
  const Case cases[] = {
      {"ő not in 437", "tűz ő", CodePage::Cp437, ConvError::Unmappable, 1, "t", "t?z ?", 2},
      {"euro not in 852", "ab €1", CodePage::Cp852, ConvError::Unmappable, 3, "ab ", "ab ?1", 1},
      {"emoji", "x\xF0\x9F\x98\x80y", CodePage::Cp1250, ConvError::Unmappable, 1, "x", "x?y", 1},
      {"lone continuation", "a\x80" "b", CodePage::Cp852, ConvError::InvalidUtf8, 1, "a", "a?b", 1},
      {"truncated at end", "ab\xC5", CodePage::Cp852, ConvError::InvalidUtf8, 2, "ab", "ab?", 1},
      {"truncated inside", "\xE2\x82z\xC5\x91", CodePage::Cp852, ConvError::InvalidUtf8, 0, "", "?z\x8B", 1},
      {"overlong slash", "\xC0\xAF", CodePage::Cp852, ConvError::InvalidUtf8, 0, "", "?", 1},
      {"surrogate", "\xED\xA0\x80!", CodePage::Cp852, ConvError::InvalidUtf8, 0, "", "?!", 1},
      {"raw 852 byte", "\xA0rv", CodePage::Cp852, ConvError::InvalidUtf8, 0, "", "?rv", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ConvStatus st = fromUtf8(c.input, c.cp, out);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.error, c.error);
    EXPECT_EQ(st.position, c.position);
    EXPECT_EQ(out, c.strictPrefix);
    EXPECT_FALSE(describe(st, c.input, c.cp).empty());

    ConvStatus sub;
    EXPECT_EQ(fromUtf8Subst(c.input, c.cp, &sub), c.substituted);
    EXPECT_EQ(sub.error, c.error);
    EXPECT_EQ(sub.position, c.position);
    EXPECT_EQ(sub.replaced, c.replaced);
  }
  EXPECT_EQ(findInvalidUtf8("árvíztűrő"), std::string_view::npos);
  EXPECT_EQ(findInvalidUtf8("ár\xFFv"), 3u);
  ConvStatus clean;
  EXPECT_EQ(fromUtf8Subst("ok", CodePage::Cp852, &clean), "ok");
  EXPECT_TRUE(clean.ok());
  EXPECT_EQ(clean.replaced, 0u);
}

TEST(CodePage, LongMixedTextsCrossTheAsciiFastPath) {
  // Non-ASCII bytes at every offset relative to the 8-byte blocks of the fast path.
  for (size_t pad = 0; pad < 17; ++pad) {
    std::string utf8 = std::string(pad, 'x') + "ő" + std::string(9, 'y') + "Ű";
    std::string bytes = std::string(pad, 'x') + "\x8B" + std::string(9, 'y') + "\xEB";
    std::string out;
    ASSERT_TRUE(utf8ToCp852(utf8, out).ok());
    EXPECT_EQ(out, bytes) << pad;
    EXPECT_EQ(cp852ToUtf8(bytes), utf8) << pad;
  }
  EXPECT_EQ(codePageByNumber(1250), CodePage::Cp1250);
  EXPECT_FALSE(codePageByNumber(850).has_value());
}

// Letters given decomposed (letter + combining mark) are stored as the page's letter; a mark
// without a precomposed letter in the page stays a problem.
TEST(CodePage, DecomposedLettersAreComposedBeforeEncoding) {
  struct Case {
    const char* name;
    std::string input;
    CodePage cp;
    std::string bytes;  // substituting encoder
    bool ok;            // strict encoder
  };
  const Case cases[] = {
      {"o + double acute in 852", "o\xCC\x8B", CodePage::Cp852, "\x8B", true},
      {"U + double acute, a + acute in 1250", "U\xCC\x8B" "a\xCC\x81", CodePage::Cp1250, "\xDB\xE1", true},
      {"all letters of a word", "A\xCC\x81rvi\xCC\x81ztu\xCC\x8Bro\xCC\x8B", CodePage::Cp852, "\xB5rv\xA1zt\xFBr\x8B", true},
      {"mark at the start", "\xCC\x8Bo", CodePage::Cp852, "?o", false},
      {"mark with no composed letter", "q\xCC\x8B", CodePage::Cp852, "q?", false},
      {"ő not in 437 even composed", "o\xCC\x8B", CodePage::Cp437, "?", false},
      {"composed stays", "ő", CodePage::Cp852, "\x8B", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fromUtf8Subst(c.input, c.cp), c.bytes);
    std::string out;
    EXPECT_EQ(fromUtf8(c.input, c.cp, out).ok(), c.ok);
  }
  EXPECT_EQ(composed("o\xCC\x8B" "E\xCC\x81"), "őÉ");
  EXPECT_EQ(composeMark(U'u', 0x30B), U'ű');
  EXPECT_EQ(composeMark(U'q', 0x30B), 0u);
}
