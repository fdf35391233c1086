// Hot keys: each function thread keeps its own, the main thread's are shared, and the eight
// function keys are saved, cleared and restored around a window.
#include "menu_test_support.h"
#include "platform/gui/events.h"

namespace vab::testing {
namespace {

using rt::Value;

Value block(const char* name) {
  return Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, name));
}
std::string nameOf(const Value& b) { return b.isBlock() ? b.asBlock()->source() : "NIL"; }

class HotKeyTest : public MenuTest {};

TEST_F(HotKeyTest, MainThreadListQueryAndSet) {
  EXPECT_TRUE(SETKEY_R(-5).isNil());
  EXPECT_TRUE(SETKEY_R(-5, Value()).isNil());  // appends {-5, NIL}, clears F6
  EXPECT_TRUE(gui::hotKey(-5).isNil());
  EXPECT_EQ(nameOf(SETKEY_R(-5, block("a"))), "NIL");
  EXPECT_EQ(nameOf(gui::hotKey(-5)), "a");
  EXPECT_EQ(nameOf(SETKEY_R(-5, block("b"))), "a");
  EXPECT_EQ(nameOf(SETKEY_R(-5)), "b");
}

TEST_F(HotKeyTest, FunctionThreadsKeepTheirOwnKeysAndFallBackToTheShared) {
  SETKEY_R(-7, block("F8main"));
  SETKEY_R(-41, block("F12main"));
  SETKEY_R(-3, block("F4main"));
  std::vector<std::string> seen;
  bool second = false;
  define("KEYS", [&](rt::Args) {
    if (!second) {
      seen.push_back(nameOf(SETKEY_R(-7)));  // no F8 of its own: the main thread's
      SETKEY_R(-7, block("F8own"));
      seen.push_back(nameOf(SETKEY_R(-7)));
      SETKEY_R(-3, Value());  // own pair with NIL: the query answers the shared block
      seen.push_back(nameOf(SETKEY_R(-3)));
      SETKEY_R(-2, block("F3own"));
    } else {
      seen.push_back(nameOf(SETKEY_R(-2)));  // nothing left of the earlier function
      seen.push_back(std::to_string(currentThreadR()->aSetKey.asArray()->size()));
    }
    return Value();
  });
  MDOPROC(Value("Keys()"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return seen.size() == 3 && !threads()[0]->running(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"F8main", "F8own", "F4main"}));
  EXPECT_EQ(nameOf(SETKEY_R(-7)), "F8main");
  EXPECT_EQ(nameOf(SETKEY_R(-41)), "F12main");
  EXPECT_TRUE(threads()[0]->aSetKey.isNil());
  second = true;
  MDOPROC(Value("Keys()"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return seen.size() == 5; }));
  EXPECT_EQ(seen[3], "NIL");
  EXPECT_EQ(seen[4], "0");  // the query added no pair
}

TEST_F(HotKeyTest, SaveClearsEightKeysAndRestoreBringsThemBackExactly) {
  const int keys[] = {-9, -8, -7, -6, -5, -4, -3, -2, -1, -40, -41};
  for (int k : keys)
    if (k != -4 && k != -8) SETKEY_R(k, block(("k" + std::to_string(k)).c_str()));
  const Value saved = SAVSETK();
  ASSERT_EQ(saved.asArray()->size(), 10u);
  EXPECT_TRUE(saved.asArray()->at(3).isNil());
  EXPECT_TRUE(saved.asArray()->at(10).isNil());
  for (int k : keys) {
    const bool untouched = k == -7 || k == -40 || k == -41;
    EXPECT_EQ(SETKEY_R(k).isBlock(), untouched && k != -4 && k != -8) << k;
    EXPECT_EQ(gui::hotKey(k).isBlock(), untouched) << k;
  }
  SETKEY_R(-4, block("meanwhile"));
  RESTSETK(saved);
  for (int k : keys) {
    const std::string want = k == -4 || k == -8 ? "NIL" : "k" + std::to_string(k);
    EXPECT_EQ(nameOf(SETKEY_R(k)), want) << k;
    EXPECT_EQ(nameOf(gui::hotKey(k)), want) << k;
  }
}

}  // namespace
}  // namespace vab::testing
