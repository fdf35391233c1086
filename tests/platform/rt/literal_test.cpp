#include "platform/rt/literal.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"

using namespace vab::rt;

namespace {

TEST(Literal, AnyValueRoundTripsThroughItsText) {
  const std::string allQuotes = "a\"b'c]d[e";
  const Value cases[] = {
      Value(),
      Value(true),
      Value(false),
      Value(0.0, 0),
      Value(-12.5, 2),
      Value(0.1, 0),
      Value(123456789012.0, 0),
      Value(""),
      Value("sima szöveg ŐŰ"),
      Value("it's"),
      Value("say \"hi\""),
      Value(allQuotes),
      Value("sor1\r\nsor2\t" + allQuotes + "\x01"),
      Value("&x"),
      Value("\"+BOOM()+\""),
      Value(Date()),
      Value(Date::fromYmd(2019, 5, 12)),
      Value::array({}),
      Value::array({Value("1"), Value(3.0, 0), Value::array({Value(), Value(Date::fromYmd(2000, 2, 29))})}),
  };
  for (const Value& v : cases) {
    const std::string text = literalText(v);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    Value back = Value("untouched");
    ASSERT_TRUE(readLiteral(text, back));
    EXPECT_EQ(back.type(), v.type());
    if (v.isArray()) {
      // Arrays compare by what they hold.
      EXPECT_EQ(literalText(back), text);
      EXPECT_EQ(back.asArray()->size(), v.asArray()->size());
    } else {
      EXPECT_TRUE(valuesEqual(back, v, true));
    }
  }
  EXPECT_EQ(literalText(Value(-12.5, 2)), "-12.50");
  EXPECT_EQ(literalText(Value::array({Value("a"), Value(1.0, 0)})), "{\"a\",1}");
}

// What is no literal is refused and runs nothing.
TEST(Literal, AnythingButALiteralIsRefusedUnrun) {
  int calls = 0;
  registerFunction("LITERALPROBE", [&calls](Args) {
    ++calls;
    return Value("x");
  });
  const char* refused[] = {"LITERALPROBE()", "{1,LITERALPROBE()}", "\"a\"+LITERALPROBE()", "&x", "x", "1+1",
                           "{1,2", "\"open",  "STOD(\"20191340\")", "NILX", "CHR(300)", "1 2", "{||1}", ""};
  for (const char* t : refused) {
    Value out = Value("untouched");
    EXPECT_FALSE(readLiteral(t, out)) << t;
    EXPECT_EQ(out.stringOr(""), "untouched") << t;
  }
  EXPECT_EQ(calls, 0);
  unregisterFunction("LITERALPROBE");
  Value v;
  ASSERT_TRUE(readLiteral(" { 'a' , , [b] } ", v));
  EXPECT_EQ(literalText(v), "{\"a\",NIL,\"b\"}");
}

}  // namespace
