// The e-mail address check of the partner form, the messenger call, the output and language
// boxes of the letters and the amount text of their columns.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "reports/correspondence/letter_template.h"
#include "reports/correspondence/output_choice.h"
#include "reports/correspondence/partner_contact.h"

namespace vab::reports {
namespace {

using rt::Value;

class ContactAndChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    }, 0, 8);
  }
  std::vector<std::string> boxes;
};

TEST_F(ContactAndChoiceTest, EmailAddressCheck) {
  const std::string head = "Hibás email cím !";
  struct Case {
    const char* address;
    bool ok;
    std::string message;  // "" none
  };
  const std::vector<Case> cases = {
      {"", true, ""},
      {"    ", true, ""},
      {"  kovacs@pelda.hu  ", true, ""},
      {"kovács.pelda.hu", false, head + "|Hiányzik a @ karakter !"},
      {"kovács@pelda", false, head + "|Ékezetes karakter nem lehet benne !"},
      {"KOVÁCS@pelda.hu", false, head + "|Ékezetes karakter nem lehet benne !"},
      {"info@bűn.hu", false, head + "|Ékezetes karakter nem lehet benne !"},
      {"kovacs@pelda", false, head + "|Hiányzik a \".\" (pont) karater !"},
      {"k.ovacs@pelda", true, ""},  // a dot before "@" will do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    boxes.clear();
    EXPECT_EQ(MAILCIMELL(Value(c.address)), c.ok);
    EXPECT_EQ(boxes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(MAILCIMELL(Value()));
}

TEST_F(ContactAndChoiceTest, MessengerCallHandsOverTheTrimmedAddress) {
  std::vector<std::string> calls;
  rt::registerFunction("SKYPEKULD", [&](rt::Args a) {
    calls.push_back((a[1].isNil() ? std::string("NIL") : a[1].stringOr("?")) + "|" + a[2].stringOr(""));
    return Value();
  }, 0, 2);
  PSKYPE(Value("   "));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs megadva skype cím"}));
  boxes.clear();
  rt::callFunction("PSKYPE", {Value("  kovacs.anna  ")});
  EXPECT_EQ(calls, (std::vector<std::string>{"NIL|kovacs.anna"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ContactAndChoiceTest, OutputChoiceIsAskedOnceARun) {
  struct Box {
    std::vector<std::string> entries;
    std::string title;
    Value spec;
  };
  std::vector<Box> shown;
  int answer = 0, closed = 0;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    Box b;
    for (const Value& e : a[1].asArray()->items) b.entries.push_back(e.asArray()->at(1).stringOr(""));
    b.title = a[3].stringOr("");
    b.spec = a[5];
    shown.push_back(b);
    return Value(answer);
  }, 0, 6);
  rt::registerFunction("ABLAKZAR", [&](rt::Args) {
    ++closed;
    return Value();
  }, 0, 0);
  const std::vector<std::string> three{"Közvetlenül nyomtatóra", "Képernyőre", "PDF-be"};
  struct Case {
    Value direct, pdf;
    bool pdfPassed;
    int answer;
    size_t entries;  // 0: no box
    Value directAfter, pdfAfter;
  };
  const std::vector<Case> cases = {
      {Value(), Value(false), true, 3, 3, Value(false), Value(true)},
      {Value(), Value(false), true, 1, 3, Value(true), Value(false)},
      {Value(), Value(), false, 1, 2, Value(true), Value()},
      {Value(), Value(true), true, 2, 3, Value(false), Value(true)},  // PDF once on stays on
      {Value(), Value(false), true, 0, 3, Value(false), Value(false)},  // Esc
      {Value(false), Value(false), true, 1, 0, Value(false), Value(false)},  // asked before
      {Value(true), Value(), true, 3, 0, Value(true), Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + " " + std::to_string(c.entries));
    shown.clear();
    closed = 0;
    answer = c.answer;
    std::vector<Value> args{c.direct, c.pdf};
    if (!c.pdfPassed) args.pop_back();
    rt::callFunction("KOZVNYOMTAT", rt::Args(std::span<Value>(args)));
    EXPECT_EQ(args[0].isLogical(), true);
    EXPECT_EQ(args[0].logicalOr(false), c.directAfter.logicalOr(false));
    if (c.pdfPassed) {
      EXPECT_EQ(args[1].isNil(), c.pdfAfter.isNil());
      EXPECT_EQ(args[1].logicalOr(false), c.pdfAfter.logicalOr(false));
    }
    if (c.entries == 0) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].entries, std::vector<std::string>(three.begin(), three.begin() + c.entries));
    EXPECT_EQ(shown[0].title, "Nyomtatás");
    EXPECT_EQ(shown[0].spec.asArray()->at(1).asInt(), 6);
    EXPECT_EQ(shown[0].spec.asArray()->at(2).asInt(), 20);
    EXPECT_EQ(closed, 1);
  }

  // The letter's language.
  std::vector<std::string> messages;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    Box b;
    for (const Value& e : a[1].asArray()->items) b.entries.push_back(e.asArray()->at(1).stringOr(""));
    messages.clear();
    for (const Value& m : a[2].asArray()->items) messages.push_back(m.stringOr(""));
    b.title = a[3].stringOr("");
    shown.push_back(b);
    return Value(answer);
  }, 0, 6);
  for (auto [title, expected, ans] : std::vector<std::tuple<Value, std::string, int>>{
           {Value("Kovács Kft    "), "Kovács Kft", 2}, {Value("   "), "Levél nyelvezete", 4}, {Value(), "Levél nyelvezete", 0}}) {
    shown.clear();
    answer = ans;
    EXPECT_EQ(NYELVMENU(title), ans);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, expected);
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Angol", "Német", "Egyéb 1", "Egyéb 2"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Angol nyelvű", "Német nyelvű", "Egyéb 1 nyelvű", "Egyéb 2 nyelvű"}));
  }
}

TEST_F(ContactAndChoiceTest, LanguageNumberAndAmountText) {
  struct Case {
    Value nyelv;  // NIL: no R_Nyelv
    bool hun;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{Value(), true, 1}, {Value(), false, 2}, {Value(1), false, 2},
                                         {Value(2), true, 1}, {Value(3), true, 3}, {Value(3), false, 3}}) {
    rt::PrivateScope scope;
    if (!c.nyelv.isNil()) scope.declare("R_Nyelv", c.nyelv);
    scope.declare("lHun", Value(c.hun));
    EXPECT_EQ(NYELVM(), c.expected) << c.nyelv.numberOr(0) << " " << c.hun;
    // A letter template reaches it as a pure function.
    EXPECT_EQ(rt::macroEval("NYELVM()", rt::MacroMode::Restricted).asInt(), c.expected);
  }
  for (auto [amount, text] : std::vector<std::pair<double, std::string>>{{1234.5, "      1,234.50"},
                                                                         {0, "          0.00"},
                                                                         {-5, "         -5.00"},
                                                                         {123456789.125, "123,456,789.13"},
                                                                         {0.005, "          0.01"}}) {
    EXPECT_EQ(TAG1(Value::number(amount)), text) << amount;
    EXPECT_EQ(ERTTAG(Value::number(amount)), text) << amount;
  }
  EXPECT_EQ(NEVELL("12-34/56 78"), "12345678");
}

}  // namespace
}  // namespace vab::reports
