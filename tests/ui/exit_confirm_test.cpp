// The exit question: silent without the marker file; with it, asked in the language of the run.
#include <gtest/gtest.h>

#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/exit_confirm.h"

namespace vab {
namespace {

using rt::Value;

class ExitConfirmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::set("R_Nyelv", 2);
  }
  void TearDown() override {
    rt::unregisterFunction("VANFILE");
    rt::publics::release("R_Nyelv");
  }
  void marker(bool present) {
    rt::registerFunction("VANFILE", [present](rt::Args a) { return Value(present && a[1].stringOr("") == "KILEPMSG.TXT"); });
  }
};

TEST_F(ExitConfirmTest, WithoutTheMarkerYesAtOnce) {
  marker(false);
  bool result = false;
  auto t = gui::test::startThread([&] { result = KILEPMSG(); });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 3000));
  EXPECT_TRUE(result);
}

TEST_F(ExitConfirmTest, GermanQuestionAndItsAnswers) {
  marker(true);
  struct Case {
    int key;  // 0: the letter J
    std::string letter;
    bool want;
  };
  for (const Case& c : {Case{0, "J", true}, Case{0, "N", false}, Case{27, "", false}}) {
    bool result = !c.want;
    auto t = gui::test::startThread([&] { result = KILEPMSG(); });
    auto box = gui::test::waitWindow(*t);
    ASSERT_TRUE(box);
    const auto texts = gui::test::texts(*box);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Program beenden ?"), texts.end());
    if (c.key == 0 && c.letter == "N" && !gui::test::pngDir().empty())
      gui::test::savePng(*box, gui::test::pngDir() + "/kilepmsg.png");
    if (c.key == 27) gui::test::sendKey(*t, 27);
    else ASSERT_TRUE(gui::test::answer(*t, c.letter));
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 3000));
    EXPECT_EQ(result, c.want) << c.letter;
  }
}

}  // namespace
}  // namespace vab
