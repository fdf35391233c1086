#include <string>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "util/codepage_conv.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::CodePage;
using rt::Value;

namespace {

bool validUtf8(const std::string& s) { return rt::findInvalidUtf8(s) == std::string_view::npos; }

// Every code page 852 character, in byte order.
std::string all852() {
  std::string b(256, '\0');
  for (int i = 0; i < 256; ++i) b[static_cast<size_t>(i)] = static_cast<char>(i);
  return rt::toUtf8(b, CodePage::Cp852);
}

class CodePageConvTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    detail::resetPrinterCodePage();
  }
};

}  // namespace

TEST_F(CodePageConvTest, OlderDosForm) {
  const std::string letters = cp852({0xB5, 0xD6, 0xE0, 0x8A, 0xE9, 0xEB, 0xFB, 0x8B});
  const std::string older = TO_437(letters);
  // A code page 437 printer gets the older form bytes.
  EXPECT_EQ(byteList(encode(older, CodePage::Cp437)),
            (std::vector<int>{0x8F, 0x49, 0x4F, 0x99, 0x55, 0x9A, 0x96, 0x93}));
  EXPECT_EQ(byteList(encode(TO_852(older))), (std::vector<int>{0xB5, 0x49, 0x4F, 0x99, 0x55, 0x9A, 0xFB, 0x8B}));
  // The older form bytes as a code page 852 table holds them, and raw in a text read from a file.
  EXPECT_EQ(byteList(encode(TO_852(cp852({0x8F, 0x96, 0x93, 0x41})))), (std::vector<int>{0xB5, 0xFB, 0x8B, 0x41}));
  EXPECT_EQ(byteList(encode(TO_852(bytes({0x8F, 0x96, 0x93})))), (std::vector<int>{0xB5, 0xFB, 0x8B}));
  // Letters both pages share are left alone.
  EXPECT_EQ(TO_437("áéíóöúüÉÖÜ"), "áéíóöúüÉÖÜ");
  EXPECT_EQ(TO_437(""), "");
  EXPECT_EQ(TO_852(""), "");
}

TEST_F(CodePageConvTest, OutputDeviceChoosesThePrinterCodePage) {
  const std::string text = "Őrült ű";
  EXPECT_EQ(W_CONV(text), TO_852(text));  // screen
  rt::currentTask().settings.device = "PRINTER";
  rt::publics::set("SMPrKod", Value(852));
  EXPECT_EQ(W_CONV(text), text);
  rt::publics::set("SMPrKod", Value(437));  // kept from the first printer call
  EXPECT_EQ(W_CONV(text), text);
  detail::resetPrinterCodePage();
  EXPECT_EQ(W_CONV(text), TO_437(text));
}

TEST_F(CodePageConvTest, MissingPrinterSettingIsMadeByTheSettingsHandler) {
  rt::currentTask().settings.device = "PRINTER";
  bool called = false;
  provide("SMERROR", [&called](rt::Args) {
    called = true;
    rt::publics::create("SMPrKod", Value(852));
    return Value(true);
  });
  Value before = rt::setErrorBlock(Value());
  EXPECT_EQ(W_CONV("ő"), "ő");
  EXPECT_TRUE(called);
  EXPECT_TRUE(rt::setErrorBlock(Value()).isNil());  // the previous handler is back
  rt::setErrorBlock(before);
}

TEST_F(CodePageConvTest, MissingPrinterSettingWithoutHandlerMeans437) {
  rt::currentTask().settings.device = "PRINTER";
  EXPECT_EQ(W_CONV("ő"), TO_437("ő"));
  // Nothing was read, so nothing is kept: the setting made afterwards counts.
  rt::publics::set("SMPrKod", Value(852));
  EXPECT_EQ(W_CONV("ő"), "ő");
  rt::publics::set("SMPrKod", Value(437));
  EXPECT_EQ(W_CONV("ő"), "ő");  // now read, and kept for the run
}

TEST_F(CodePageConvTest, ItemListsConvertedInPlace) {
  Value inner = Value::array({Value(cp852({0x8F})), Value(5), Value::array({Value(cp852({0x8F}))})});
  Value outer = Value::array({inner, Value(cp852({0x8F}))});
  W_ELL(outer);
  EXPECT_EQ(inner.asArray()->at(1).asString(), "Á");
  EXPECT_EQ(inner.asArray()->at(2).asNumber(), 5);
  EXPECT_EQ(inner.asArray()->at(3).asArray()->at(1).asString(), cp852({0x8F}));  // deeper levels stay
  EXPECT_EQ(outer.asArray()->at(2).asString(), cp852({0x8F}));                   // not an inner array
}

TEST_F(CodePageConvTest, WindowsCodePage) {
  const std::vector<int> from852 = {0xA0, 0xB5, 0x82, 0x90, 0xA1, 0xD6, 0xA2, 0xE0, 0x94, 0x99,
                                    0x8B, 0x8A, 0xA3, 0xE9, 0x81, 0x9A, 0xFB, 0xEB, 0x84, 0xE1};
  const std::vector<int> win = {0xE1, 0xC1, 0xE9, 0xC9, 0xED, 0xCD, 0xF3, 0xD3, 0xF6, 0xD6,
                                0xF5, 0xD5, 0xFA, 0xDA, 0xFC, 0xDC, 0xFB, 0xDB, 0xE4, 0xDF};
  std::string raw852, raw1250;
  for (int b : from852) raw852.push_back(static_cast<char>(b));
  for (int b : win) raw1250.push_back(static_cast<char>(b));
  const std::string text = rt::toUtf8(raw852, CodePage::Cp852);
  // The characters written out in Windows 1250 give the table's bytes, and come back.
  EXPECT_EQ(byteList(encode(TO_WIN(text), CodePage::Cp1250)), win);
  EXPECT_EQ(FROM_WIN(TO_WIN(text)), text);
  // A Windows 1250 file read raw becomes the same text.
  EXPECT_EQ(FROM_WIN(raw1250), text);
  // Raw code page 852 bytes read by TO_WIN as such.
  EXPECT_EQ(TO_WIN(raw852), text);
  const std::string every = all852();
  EXPECT_EQ(TO_WIN(every), every);
  EXPECT_EQ(FROM_WIN("plain {text} 123"), "plain {text} 123");
}

TEST_F(CodePageConvTest, PairList) {
  const std::vector<int> codes = {0xA0, 0x82, 0xA1, 0xA2, 0x94, 0x8B, 0xA3, 0x81, 0xFB, 0xB5, 0x90, 0xD6, 0xE0, 0x99,
                                  0x8A, 0xE9, 0x9A, 0xEB, 0x84, 0x8E, 0xE1, 0x89, 0xD3, 0x93, 0xE2, 0x83, 0xB6, 0x8C,
                                  0xD7, 0x87, 0x80, 0xE6, 0xE7, 0xAC, 0x9F, 0xA6, 0xA7, 0x3C, 0x3E, 0x26, 0x27, 0x22};
  const std::vector<std::string> utf8 = {
      "\xC3\xA1", "\xC3\xA9", "\xC3\xAD", "\xC3\xB3", "\xC3\xB6", "\xC5\x91", "\xC3\xBA", "\xC3\xBC", "\xC5\xB1",
      "\xC3\x81", "\xC3\x89", "\xC3\x8D", "\xC3\x93", "\xC3\x96", "\xC5\x90", "\xC3\x9A", "\xC3\x9C", "\xC5\xB0",
      "\xC3\xA4", "\xC3\x84", "\xC3\x9F", "\xC3\xAB", "\xC3\x8B", "\xC3\xB4", "\xC3\x94", "\xC3\xA2", "\xC3\x82",
      "\xC3\xAE", "\xC3\x8E", "\xC3\xA7", "\xC3\x87", "\xC5\xA0", "\xC5\xA1", "\xC4\x8C", "\xC4\x8D", "\xC5\xBD",
      "\xC5\xBE", "&lt;",     "&gt;",     "&amp;",    "&apos;",   "&quot;"};
  Value c852 = rt::callFunction("ASCWIN2", {Value(1)});
  Value cutf = ASCWIN2(Value(2));
  ASSERT_EQ(c852.asArray()->size(), 42u);
  ASSERT_EQ(cutf.asArray()->size(), 42u);
  for (size_t i = 0; i < 42; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(byteList(encode(c852.asArray()->items[i].asString())), std::vector<int>{codes[i]});
    EXPECT_EQ(cutf.asArray()->items[i].asString(), utf8[i]);
  }
}

TEST_F(CodePageConvTest, Utf8WithXmlEntities) {
  EXPECT_EQ(TO_WIN2(cp852({0xAC})), "\xC4\x8C");
  EXPECT_EQ(TO_WIN2("&"), "&amp;");
  EXPECT_EQ(TO_WIN2("<a href='x'>\"T&T\"</a>", true), "&lt;a href=&apos;x&apos;&gt;&quot;T&amp;T&quot;&lt;/a&gt;");
  // Every character of the code page comes out as well-formed UTF-8, with or without the flag.
  const std::string every = all852();
  for (bool xml : {false, true}) {
    std::string out = TO_WIN2(every, xml);
    EXPECT_TRUE(validUtf8(out)) << xml;
    EXPECT_NE(out.find("░"), std::string::npos) << xml;  // byte B0: not in the pair list
    EXPECT_NE(out.find("ř"), std::string::npos) << xml;
    EXPECT_EQ(out.find('\x01') == std::string::npos, xml);  // what XML cannot hold is left out
    EXPECT_NE(out.find('\n'), std::string::npos);
  }
  // Raw bytes of a stored text are read as code page 852, never copied into the output.
  std::string out = TO_WIN2(bytes({0x41, 0xB0, 0xA0, 0xFD}));
  EXPECT_TRUE(validUtf8(out));
  EXPECT_EQ(out, "A░ář");
  EXPECT_EQ(rt::callFunction("TO_WIN2", {Value("{x}"), Value(true)}).asString(), "{x}");
}

TEST_F(CodePageConvTest, Utf8BackWithEntities) {
  EXPECT_EQ(FROM_WIN2(""), "");
  EXPECT_EQ(FROM_WIN2("&amp;lt;"), "&lt;");
  EXPECT_EQ(FROM_WIN2("&lt;&gt;&quot;&apos;&amp;"), "<>\"'&");
  EXPECT_EQ(FROM_WIN2("\xC3\xA1"), "á");
  EXPECT_EQ(byteList(encode(FROM_WIN2("\xC3\xA1"))), std::vector<int>{0xA0});
  // A lead byte of no pair stays the byte it is, as a code page 852 character.
  std::string lone = FROM_WIN2(bytes({'x', 0xC3, 'y'}));
  EXPECT_TRUE(validUtf8(lone));
  EXPECT_EQ(byteList(encode(lone)), (std::vector<int>{'x', 0xC3, 'y'}));
  EXPECT_EQ(byteList(encode(FROM_WIN2(bytes({0xC5})))), std::vector<int>{0xC5});
  // Shorter than four bytes: entity-like parts stay.
  EXPECT_EQ(FROM_WIN2("&a;"), "&a;");
  EXPECT_EQ(FROM_WIN2(TO_WIN2("Tűzoltó & <Kft> 'X' \"Y\"")), "Tűzoltó & <Kft> 'X' \"Y\"");
}

TEST_F(CodePageConvTest, PercentForms) {
  const std::string letters = "áíűőüúóéöÁÍŰŐÜÚÓÉÖ";
  const std::string encoded =
      "%C3%A1%C3%AD%C5%B1%C5%91%C3%BC%C3%BA%C3%B3%C3%A9%C3%B6%C3%81%C3%8D%C5%B0%C5%90%C3%9C%C3%9A%C3%93%C3%89%C3%96";
  EXPECT_EQ(TO_WIN6(letters + " x"), encoded + " x");
  EXPECT_EQ(FROM_WIN6(encoded + " x"), letters + " x");
  EXPECT_EQ(FROM_WIN6("100%25 ok"), "100%25 ok");
  EXPECT_EQ(FROM_WIN6("%c3%a1 %C3%A1"), "%c3%a1 á");
  EXPECT_EQ(rt::macroEval("From_Win6('%C3%A9')").asString(), "é");
}
