// The dialogue words: what reaches the message box, and which answers say yes.
#include "ui/dialog_words.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rt/registry.h"

namespace vab {
namespace {

using rt::Value;

// The box as a screen without one puts its own in: what it was given, and the answer it gives.
struct BoxStandIn {
  std::vector<Value> got;
  Value answer;
  BoxStandIn() {
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      got.assign(a.span().begin(), a.span().end());
      return answer;
    });
  }
};

TEST(DialogWords, YesIsTheFirstLetterInAnyLanguage) {
  struct Case {
    Value answer;
    bool want;
  } cases[] = {{Value("I"), true},  {Value("J"), true},  {Value("Y"), true},  {Value("y"), true},
               {Value(" I"), true}, {Value("IN"), true}, {Value("N"), false}, {Value("D"), false},
               {Value(" "), false}, {Value(""), false},  {Value(), false},    {Value(true), false}};
  for (const Case& c : cases) EXPECT_EQ(yes(c.answer), c.want) << c.answer.stringOr("<not a text>");
}

TEST(DialogWords, TheBoxGetsTheTextItsSettingsAndTheLetters) {
  BoxStandIn box;
  const Value window = Value::array({Value(5), Value(2), Value(8), Value(40)});
  say("Kész.", {.title = Value("Figyelem"), .window = window});
  ASSERT_EQ(box.got.size(), 3u);
  EXPECT_EQ(box.got[0].asArray(), window.asArray());
  EXPECT_EQ(box.got[1].stringOr(""), "Figyelem");
  EXPECT_EQ(box.got[2].stringOr(""), "Kész.");

  box.answer = Value("n");
  EXPECT_EQ(ask("Folytatja ?", "INM", Value("Igen;Nem;Mégse")), "N");
  ASSERT_EQ(box.got.size(), 5u);
  EXPECT_TRUE(box.got[0].isNil());
  EXPECT_EQ(box.got[3].stringOr(""), "Igen;Nem;Mégse");
  EXPECT_EQ(box.got[4].stringOr(""), "INM");

  for (const char* a : {"I", "N", " "}) {
    box.answer = Value(a);
    EXPECT_EQ(askYes("Törli ?"), std::string(a) == "I") << a;
    EXPECT_EQ(box.got[4].stringOr(""), "IN");
  }
}

}  // namespace
}  // namespace vab
