// Values made fit for the tax XML files, and empty-element lines removed from a finished text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finance/vat/tax_xml_text.h"
#include "platform/rt/registry.h"

namespace vab::finance {
namespace {

using rt::Value;

TEST(TaxXmlTextTest, OnlyCharacterStringsAreConverted) {
  const std::vector<Value> others = {Value(), Value(12.5, 1), Value(0), Value(true),
                                     Value(rt::Date::fromYmd(2019, 1, 31)), Value::array({Value("a")})};
  for (const Value& v : others) EXPECT_EQ(RTRIMW(v), "") << rt::typeName(v.type());
  EXPECT_EQ(RTRIMW(Value("Kft*")), "Kft");
}

TEST(TaxXmlTextTest, ValuesBecomeElementContent) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", ""},
      {"asterisk out, leading blanks kept, trailing blanks out", "  Alma*fa  ", "  Almafa"},
      {"ampersand and á", "Bor & Társa", "Bor &amp; T\xC3\xA1rsa"},
      {"the five XML characters", "<a b='c'>\"d\"&", "&lt;a b=&apos;c&apos;&gt;&quot;d&quot;&amp;"},
      {"characters above z out", "a|b{c}~d", "abcd"},
      {"DEL out", "a\x7F" "b", "ab"},
      {"listed letters kept", "áéíóöőúüűÁÉÍÓÖŐÚÜŰäÄßëËÔâÂîÎçÇŠšČčŽž",
       "áéíóöőúüűÁÉÍÓÖŐÚÜŰäÄßëËÔâÂîÎçÇŠšČčŽž"},
      {"other code page 852 letters kept as UTF-8", "Łódź, Dvořák, Ďáblice", "Łódź, Dvořák, Ďáblice"},
      {"ł kept", "ł", "\xC5\x82"},
      {"symbols, box drawing and accents of the page out", "a░b§c×d÷e¤f╬g´h", "abcdefgh"},
      {"characters the page does not hold out", "a€bñc中d", "abcd"},
      {"older form ô read as ő", "Kô", "K\xC5\x91"},
      {"older form ľ read as ű", "Fľz", "F\xC5\xB1z"},
      {"older form Ć read as Á", "ĆFA", "\xC3\x81" "FA"},
      {"raw byte 0x93 gives ő", "\x93", "\xC5\x91"},
      {"raw byte 0x96 gives ű", "\x96", "\xC5\xB1"},
      {"raw byte 0x8F gives Á", "\x8F", "\xC3\x81"},
      {"raw code page 852 text with ł", "K\x88" "a ", "K\xC5\x82" "a"},
      {"no blank left at the end after a character left out", "ab ~", "ab"},
      {"control characters XML cannot hold out, tab CR LF kept", "a\x01" "b\tc\r\n", "ab\tc\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RTRIMW(c.in), c.out) << c.what;
}

TEST(TaxXmlTextTest, EmptyElementLinesGo) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"second of four lines", "<a>\r\n <b></b>\r\n <c>1</c>\r\n</a>\r\n", "<a>\r\n <c>1</c>\r\n</a>\r\n"},
      {"indented middle line", "<a>\r\n  <b></b>\r\n</a>\r\n", "<a>\r\n</a>\r\n"},
      {"several in a row", "<a>\r\n <b></b>\r\n <c></c>\r\n <d></d>\r\n <e>x</e>\r\n</a>",
       "<a>\r\n <e>x</e>\r\n</a>"},
      {"first line", "<b></b>\r\n<c>1</c>\r\n", "<c>1</c>\r\n"},
      {"last line without a line end", "<a>\r\n<b></b>", "<a>\r\n"},
      {"line feeds only", "<a>\n <b></b>\n</a>\n", "<a>\n</a>\n"},
      {"a closing tag right after another", "<a>\n <b>1</b></c>\n</a>\n", "<a>\n</a>\n"},
      {"a line far longer than usual goes whole, its neighbours stay",
       "<a>\n <b>" + std::string(150, 'x') + "</b><c></c>" + std::string(150, 'y') + "\n</a>\n", "<a>\n</a>\n"},
      {"nothing to remove", "<a>\r\n <b>1</b>\r\n</a>", "<a>\r\n <b>1</b>\r\n</a>"},
      {"only an empty element", "<b></b>", ""},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(URESSZEGMDEL(c.in), c.out) << c.what;
}

TEST(TaxXmlTextTest, ConvertedValuesNeverMakeAnEmptyElement) {
  // A value holding "></" is written as entity references, so its line stays.
  const std::string line = "<a>\r\n <b>" + RTRIMW(std::string("x></y")) + "</b>\r\n</a>\r\n";
  EXPECT_EQ(URESSZEGMDEL(line), line);
}

TEST(TaxXmlTextTest, StoredTextsCallThemByName) {
  EXPECT_EQ(rt::callFunction("RTRIMW", {Value("Bor & Társa* ")}).asString(), "Bor &amp; T\xC3\xA1rsa");
  EXPECT_EQ(rt::callFunction("RTRIMW", {Value(5)}).asString(), "");
  EXPECT_EQ(rt::callFunction("URESSZEGMDEL", {Value("<a>\r\n<b></b>\r\n</a>")}).asString(), "<a>\r\n</a>");
}

}  // namespace
}  // namespace vab::finance
