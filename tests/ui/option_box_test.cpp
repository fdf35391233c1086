// Several one-letter questions in one box: the starting answers, accept, Esc, a letter outside
// the field's set refused by its check. The form engine's pieces are stand-ins: the reader
// types into the fields through their data links and leaves a field only when its check holds.
#include <gtest/gtest.h>

#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "ui/entry/option_box.h"
#include "ui_test_support.h"

namespace vab {
namespace {

using rt::Value;

struct FakeGet : rt::Object {
  std::string className() const override { return "tdcXget"; }
  void setMember(std::string_view m, const Value& v) override {
    if (rt::upperName(m) == "AHELPMSG") help = v;
  }
  Value valid, link, help;
};

class OptionBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    provide("SAYGEN", [this](rt::Args a) {
      prompts.push_back(a[6].stringOr(""));
      return Value();
    });
    provide("GETGEN", [this](rt::Args a) {
      auto g = std::make_shared<FakeGet>();
      g->valid = a[7];
      g->link = a[8];
      gets.push_back(g);
      return Value(rt::ObjectPtr(g));
    });
    provide("XGETACTIVE", [this](rt::Args) { return active ? Value(rt::ObjectPtr(active)) : Value(); });
    provide("GETBUFFER", [this](rt::Args) { return rt::evalBlock(active->link); });
  }
  void TearDown() override {
    for (auto& n : names_) rt::unregisterFunction(n);
  }
  void provide(const std::string& name, rt::NativeFn fn) {
    rt::registerFunction(name, std::move(fn));
    names_.push_back(name);
  }
  // The reader: types each (field, letter) pair, refused letters are recorded, then ends with `key`.
  void reader(std::vector<std::pair<int, std::string>> typed, int key) {
    provide("READMODALR", [this, typed, key](rt::Args) {
      title = gui::Window::topWindowOf(rt::currentTask())->title();
      for (auto& [f, letter] : typed) {
        active = gets[static_cast<size_t>(f)];
        const Value before = rt::evalBlock(active->link);
        std::vector<Value> v{Value(letter)};
        rt::evalBlock(active->link, v);
        if (!rt::evalBlock(active->valid).logicalOr(false)) {
          refused.push_back(letter);
          std::vector<Value> back{before};
          rt::evalBlock(active->link, back);  // the field keeps the focus and its value
        }
      }
      return Value(key);
    });
  }
  Value run(Value prompts, Value helps, Value sets, Value defaults = {}, Value yes = {}) {
    Value out = Value("unset");
    auto t = gui::test::startThread([&] { out = MMESSAGEBOX(prompts, helps, sets, defaults, yes); });
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return out;
  }
  std::vector<std::string> prompts, refused;
  std::vector<std::shared_ptr<FakeGet>> gets;
  std::shared_ptr<FakeGet> active;
  std::string title;
  std::vector<std::string> names_;
};

std::vector<std::string> texts(const Value& v) {
  std::vector<std::string> out;
  if (v.isArray())
    for (auto& i : v.asArray()->items) out.push_back(i.stringOr("?"));
  return out;
}

TEST_F(OptionBoxTest, StartingAnswersAccepted) {
  reader({}, 3);
  Value helps = Value::array({Value(""), Value("betű")});
  Value got = run(Value::array({"a", "b"}), helps, Value::array({"IN", "ABC"}));
  EXPECT_EQ(texts(got), (std::vector<std::string>{"N", "A"}));
  EXPECT_EQ(prompts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(texts(helps), (std::vector<std::string>{"Igen / Nem", "betű"}));
  EXPECT_EQ(title, "Paraméter megadás");
  EXPECT_EQ(gets[0]->help.asArray()->items[1].stringOr(""), "Igen / Nem");

  // Yes defaults and default letters.
  gets.clear();
  Value got2 = run(Value::array({"a", "b", "c"}), Value::array(), Value::array({"IN", "IN", "XYZ"}),
                   Value::array({Value(), Value(), Value("Y")}), Value::array({Value(false), Value(true)}));
  EXPECT_EQ(texts(got2), (std::vector<std::string>{"N", "I", "Y"}));
}

TEST_F(OptionBoxTest, EscGivesNilAfterTyping) {
  reader({{0, "I"}}, 27);
  EXPECT_TRUE(run(Value::array({"a"}), Value::array(), Value::array({"IN"})).isNil());
}

TEST_F(OptionBoxTest, LetterOutsideTheSetIsRefused) {
  reader({{0, "X"}, {0, " "}, {0, "I"}, {1, "D"}, {1, "C"}}, 3);
  Value got = run(Value::array({"a", "b"}), Value::array(), Value::array({"IN", "ABC"}));
  EXPECT_EQ(refused, (std::vector<std::string>{"X", " ", "D"}));
  EXPECT_EQ(texts(got), (std::vector<std::string>{"I", "C"}));
}

TEST_F(OptionBoxTest, WindowFollowsThePrompts) {
  Value thirty = Value::array();
  for (int i = 0; i < 30; ++i) thirty.asArray()->items.push_back(Value("kérdés"));
  EXPECT_EQ(optionBoxWindow(thirty).asArray()->items[2].numberOr(0), 35);
  EXPECT_EQ(optionBoxWindow(thirty).asArray()->items[3].numberOr(0), 42);
  EXPECT_EQ(optionBoxWindow(Value::array({Value(std::string(50, 'k'))})).asArray()->items[3].numberOr(0), 54);
}

}  // namespace
}  // namespace vab
