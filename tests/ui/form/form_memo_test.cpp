#include "ui/form/form_memo.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/utf8.h"
#include "form_fixture.h"
#include "ui/form/form_layout.h"

namespace vab {
namespace {

using rt::Value;
using testing::StateStandIn;

// The memo entry: slot 2 of aGet through its data link, nMemo 10.
class MemoField : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    gui::test::app();
    win_ = gui::Window::createDialog("Form", gui::Point{10, 10}, gui::Size{600, 300});
    entry_ = gui::makeControl<gui::EntryField>(win_->drawingArea(), gui::Point{10, 10}, gui::Size{100, 20});
    entry_->dataLink = Value(rt::CodeBlock::fromFunction([this](rt::Args a) {
      if (a.count() >= 1) slot_ = a[1];
      return slot_;
    }));
    standIn("GETPOS", [this](rt::Args) { return Value(rt::ObjectPtr(entry_)); });
    standIn("NLASTKEY", [](rt::Args) { return Value(0); });
    standIn("GETBUFFER", [this](rt::Args) { return Value(entry_->text()); });
    standIn("LASTKEY", [this](rt::Args) { return Value(lastKey_); });
    standIn("MEDIT", [this](rt::Args a) {
      editorGot_.push_back(a[1].stringOr(""));
      return editorAnswer_;
    });
    state_ = std::make_shared<StateStandIn>();
    state_->members["AMEGJ"] = Value::array({Value(), Value(""), Value()});
  }
  void TearDown() override {
    win_->destroy();
    FormTest::TearDown();
  }
  std::string remark() { return elem(state_->members["AMEGJ"], 2).stringOr(""); }
  void setRemark(const std::string& t) { state_->members["AMEGJ"].asArray()->at(2) = Value(t); }
  bool when() { return GMEDIT(Value(), Value("Megjegyzés"), 2, 10, true, true, stateValue(), Value(true)); }
  bool valid() { return GMEDIT(Value(), Value("Megjegyzés"), 2, 10, false, true, stateValue(), Value(true)); }
  Value stateValue() { return Value(rt::ObjectPtr(state_)); }

  std::shared_ptr<gui::Window> win_;
  std::shared_ptr<gui::EntryField> entry_;
  std::shared_ptr<StateStandIn> state_;
  Value slot_;
  int lastKey_ = 0;
  std::vector<std::string> editorGot_;
  Value editorAnswer_;
};

TEST_F(MemoField, ALongTextOpensTheEditorOnEntering) {
  setRemark("első sor\r\nmásodik sor");
  entry_->setText("első sor|m");
  EXPECT_TRUE(when());  // Esc in the editor
  ASSERT_EQ(editorGot_.size(), 1u);
  EXPECT_EQ(editorGot_[0], "első sor\r\nmásodik sor");
  EXPECT_EQ(remark(), "első sor\r\nmásodik sor");
  EXPECT_EQ(entry_->text(), "első sor|m");
  EXPECT_FALSE(memoOpenFlag());

  editorAnswer_ = Value("új\r\nszöveg");
  EXPECT_TRUE(when());
  EXPECT_EQ(remark(), "új\r\nszöveg");
  EXPECT_EQ(entry_->text(), "új|szöveg ");
  EXPECT_EQ(slot_.stringOr(""), "új|szöveg ");
  // A view "|" in the stored text counts as a line break too.
  setRemark("a|b");
  editorGot_.clear();
  when();
  EXPECT_EQ(editorGot_.at(0), "a\r\nb");
}

TEST_F(MemoField, AShortTextIsTypedInline) {
  struct Case {
    const char* what;
    std::string typed;
    int lastKey;
    std::string clip;
    bool editorOpens;
  } cases[] = {
      {"left before the end", "rövid     ", 13, "", false},
      {"typed to the last position", "tíz betűig", 13, "", true},
      {"left with a blank", "rövid     ", 32, "", true},
      {"pasted over-long text", "beillesztv", 13, "beillesztve egy hosszú szöveg", true},
  };
  for (const auto& c : cases) {
    setRemark("rég");
    editorGot_.clear();
    editorAnswer_ = Value("szerkesztett");
    when();
    EXPECT_TRUE(editorGot_.empty()) << c.what;
    EXPECT_TRUE(memoOpenFlag()) << c.what;
    entry_->setText(c.typed);
    lastKey_ = c.lastKey;
    setMemoClipboard(c.clip);
    valid();
    EXPECT_EQ(!editorGot_.empty(), c.editorOpens) << c.what;
    if (c.editorOpens) {
      EXPECT_EQ(editorGot_[0], c.clip.empty() ? c.typed : c.clip) << c.what;
      EXPECT_EQ(remark(), "szerkesztett") << c.what;
      EXPECT_FALSE(memoOpenFlag()) << c.what;
    } else {
      EXPECT_EQ(remark(), c.typed) << c.what;
    }
    EXPECT_EQ(memoClipboard(), "") << c.what;
    setMemoOpenFlag(false);
  }
}

TEST_F(MemoField, AcceptKeyTakesTheInlineText) {
  setRemark("régi");
  when();
  entry_->setText("újabb     ");
  // While all fields are checked at accept, no editor opens; the typed text is kept.
  EXPECT_TRUE(GMEDIT(Value(), Value(), 2, 10, false, true, stateValue(), Value(false)));
  EXPECT_TRUE(editorGot_.empty());
  EXPECT_EQ(remark(), "újabb     ");
  // A stored text longer than the entry stays.
  setRemark("egy sokkal hosszabb szöveg");
  GMEDIT(Value(), Value(), 2, 10, false, true, stateValue(), Value(false));
  EXPECT_EQ(remark(), "egy sokkal hosszabb szöveg");
  // Another function thread's form has its own open flag.
  {
    rt::Task other("other");
    rt::TaskScope ts(other);
    EXPECT_FALSE(memoOpenFlag());
  }
  EXPECT_TRUE(memoOpenFlag());
}

TEST(SeparatorLines, PiecesAndCaptions) {
  auto width = [](const std::string& t) { return static_cast<int>(rt::utf8Length(t)) * 10; };
  auto column = [](int, double c) { return static_cast<int>(c * 8); };
  std::vector<RuleSegment> seg;
  std::vector<RuleCaption> cap;
  ruleLayout(Value::array({Value::array({5, "Cím"})}), 600, width, column, seg, cap);
  ASSERT_EQ(seg.size(), 2u);
  ASSERT_EQ(cap.size(), 1u);
  EXPECT_EQ(cap[0].text, " Cím ");
  EXPECT_EQ(cap[0].x, 275);
  EXPECT_EQ(seg[0].to, 274);
  EXPECT_EQ(seg[1].from, 326);
  EXPECT_EQ(seg[1].to, 600);

  seg.clear();
  cap.clear();
  ruleLayout(Value::array({7, Value::array({8}), Value::array({9, ""}),
                           Value::array({10, Value::array({Value::array({"A", 10}), Value::array({"B", 40})})})}),
             600, width, column, seg, cap);
  ASSERT_EQ(seg.size(), 4u);
  EXPECT_EQ(seg[0].row, 7);
  EXPECT_EQ(seg[0].from, 0);
  EXPECT_EQ(seg[0].to, 600);
  EXPECT_EQ(seg[1].to, 79);    // up to the first caption at column 10
  EXPECT_EQ(seg[2].from, 111);  // after " A " (30 pixels) and one more
  EXPECT_EQ(seg[2].to, 319);
  EXPECT_EQ(seg[3].from, 351);
  ASSERT_EQ(cap.size(), 2u);
}

TEST_F(MemoField, LinesAreDrawnOnTheDrawingArea) {
  standIn("AXBPPOS", [](rt::Args a) {
    return Value::array({Value::number(a[3].numberOr(0) * 8), Value::number(300 - a[2].numberOr(0) * 18 - 13)});
  });
  standIn("DEF_FONTHEIGHT", [](rt::Args) { return Value(16); });
  state_->members["OWIN"] = Value(rt::ObjectPtr(win_));
  state_->members["AVONAL"] = Value::array({Value::array({3, "Szállítás"}), Value(6)});
  size_t before = win_->drawingArea().childList().size();
  G_VONALAZ(stateValue());
  auto& kids = win_->drawingArea().childList();
  ASSERT_EQ(kids.size(), before + 4);
  auto caption = std::dynamic_pointer_cast<gui::Static>(kids.back());
  EXPECT_EQ(caption->caption(), " Szállítás ");
  EXPECT_TRUE(caption->cargo.logicalOr(false));
  auto rule = std::dynamic_pointer_cast<gui::Static>(kids[before + 2]);
  EXPECT_EQ(rule->typeNumber(), 13);
  EXPECT_EQ(rule->size().height, 3);
  EXPECT_EQ(rule->position().y, 300 - 6 * 18 - 13 + 8 - 1);
}

}  // namespace
}  // namespace vab
