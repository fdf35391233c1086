// Values read out of answer texts by substring search, prefixed or not.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "tax/online/xml_readers.h"

namespace vab::tax {
namespace {

using rt::Value;

// 1-based character position of the first occurrence of `what` in `doc` (counting characters).
int64_t charPos(const std::string& doc, const std::string& what) {
  const size_t at = doc.find(what);
  int64_t chars = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(doc[i]) & 0xC0) != 0x80) ++chars;
  return chars + 1;
}

const std::string kPrefixed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ns2:TokenExchangeResponse xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\" xmlns:ns2=\"x\">"
    "<ns2:result><ns2:funcCode>OK</ns2:funcCode><ns2:errorCode></ns2:errorCode></ns2:result>"
    "<ns2:encodedExchangeToken>QUJD</ns2:encodedExchangeToken></ns2:TokenExchangeResponse>";
const std::string kPlain =
    "<r><errorCode>E1</errorCode><code>C2</code><businessValidationMessages>"
    "<validationResultCode>ERROR</validationResultCode><message>Rossz ő</message>"
    "</businessValidationMessages></r>";

TEST(XmlReadersTest, SingleValues) {
  const int64_t afterLastMessage = charPos(kPlain, "</message>") + 3;
  const struct {
    const char* what;
    const std::string& doc;
    const char* name;
    int64_t start;
    std::string value;
    int64_t pos;  // -1: just after the "<" that ends the value (searched from `after`)
    const char* after;
  } cases[] = {
      {"prefixed element found by its name", kPrefixed, "funcCode", 1, "OK", -1, "</ns2:funcCode"},
      {"no start given", kPrefixed, "encodedExchangeToken", 0, "QUJD", -1, "</ns2:encodedExchangeToken"},
      {"empty element: empty text, position past the closing tag's <", kPrefixed, "errorCode", 1, "", -1,
       "</ns2:errorCode"},
      {"tail of a longer name found first", kPlain, "Code", 1, "E1", -1, "</errorCode"},
      {"case-sensitive: message is not in businessValidationMessages", kPlain, "message", 1, "Rossz ő", -1,
       "</message"},
      {"absent name", kPlain, "invoiceNumber", 1, "", 0, nullptr},
      {"start after the last occurrence", kPlain, "message", afterLastMessage, "", 0, nullptr},
      {"no < after the value", "<a>xyz", "a", 1, "", 1, nullptr},
      {"name in no tag", "abc", "b", 1, "", 0, nullptr},
  };
  for (const auto& c : cases) {
    int64_t pos = 99;
    EXPECT_EQ(XMLVAG1(c.doc, c.name, c.start, pos), c.value) << c.what;
    const int64_t want = c.pos >= 0 ? c.pos : charPos(c.doc, c.after) + 1;
    EXPECT_EQ(pos, want) << c.what;
  }
}

TEST(XmlReadersTest, PositionsCountCharactersAndChainReads) {
  const std::string doc = "<a>őű</a><b>x</b><a>2</a>";
  int64_t pos = 0;
  EXPECT_EQ(XMLVAG1(doc, "<a", 1, pos), "őű");
  EXPECT_EQ(pos, 7);  // "<", "a", ">", "ő", "ű", "<" of "</a>": characters, not bytes
  EXPECT_EQ(XMLVAG1(doc, "<b", pos, pos), "x");
  EXPECT_EQ(XMLVAG1(doc, "<a", pos, pos), "2");
  EXPECT_EQ(XMLVAG1(doc, "<a", pos, pos), "");
  EXPECT_EQ(pos, 0);
}

TEST(XmlReadersTest, ElementBlocks) {
  const std::string items = "<r><item><a>1</a></item><item><a>2</a></item></r>";
  // A full start tag: the inner text, children included; the position of the tag's "<".
  int64_t pos = 0;
  EXPECT_EQ(XMLVAG(items, "<item>", 1, pos), "<a>1</a>");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(XMLVAG(items, "<item>", pos + 5, pos), "<a>2</a>");
  EXPECT_EQ(pos, 25);
  EXPECT_EQ(XMLVAG(items, "<item>", pos + 5, pos), "");
  EXPECT_EQ(pos, 25);  // not found: left as it was

  // A bare name: from just after the name up to its next occurrence (inside the closing tag);
  // the position is that of the first child.
  const std::string prefixed = "<ns2:r><ns2:processingResult><ns2:index>1</ns2:index></ns2:processingResult></ns2:r>";
  EXPECT_EQ(XMLVAG(prefixed, "processingResult", 1, pos), "><ns2:index>1</ns2:index></ns2:");
  EXPECT_EQ(pos, charPos(prefixed, "<ns2:index>"));

  pos = 17;
  EXPECT_EQ(XMLVAG(items, "<none>", 1, pos), "");
  EXPECT_EQ(pos, 17);
  // Found, but its closing form is missing: empty, the position still moves.
  EXPECT_EQ(XMLVAG("<x><item><a>1</a>", "<item>", 1, pos), "");
  EXPECT_EQ(pos, 4);
}

TEST(XmlReadersTest, ValueUpToTheNamedClosingTag) {
  int64_t pos = 99;
  const std::string plain = "<r><list><a>1</a></list></r>";
  EXPECT_EQ(XMLVAG2(plain, "list", 1, pos), "<a>1</a>");
  EXPECT_EQ(pos, charPos(plain, "</list>") + 1);
  // A prefixed closing tag is not found: empty text, the end position 0 plus one.
  EXPECT_EQ(XMLVAG2("<ns2:list><a>1</a></ns2:list>", "list", 1, pos), "");
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(XMLVAG2(plain, "none", 1, pos), "");
  EXPECT_EQ(pos, 0);
}

TEST(XmlReadersTest, CalledByNameThePositionComesBack) {
  std::vector<Value> args{Value(kPrefixed), Value("funcCode"), Value(), Value()};
  EXPECT_EQ(rt::callFunction("XMLVAG1", rt::Args(std::span<Value>(args))).asString(), "OK");
  EXPECT_EQ(args[3].asInt(), charPos(kPrefixed, "</ns2:funcCode") + 1);

  std::vector<Value> missing{Value(kPrefixed), Value("<none>"), Value(1), Value(42)};
  EXPECT_EQ(rt::callFunction("XMLVAG", rt::Args(std::span<Value>(missing))).asString(), "");
  EXPECT_EQ(missing[3].asInt(), 42);

  std::vector<Value> block{Value("<l><a>1</a></l>"), Value("l"), Value(1), Value()};
  EXPECT_EQ(rt::callFunction("XMLVAG2", rt::Args(std::span<Value>(block))).asString(), "<a>1</a>");
  EXPECT_EQ(block[3].asInt(), 13);
}

}  // namespace
}  // namespace vab::tax
