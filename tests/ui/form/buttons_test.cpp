// Push buttons and the status line, the button bar of a form (function keys, Ctrl+Enter, the
// touch-screen keys, a second row, F11/F12), and value buttons beside entry fields.
#include "ui/form/buttons.h"
#include "ui/form/window_size.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class ButtonsTest : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    stand("PBYSIZEMOD", [](rt::Args) { return Value::number(1.15, 2); });
    stand("SETKEY_R", [this](rt::Args a) {
      auto it = hotKeys.find(static_cast<int>(a[1].asInt()));
      return it == hotKeys.end() ? Value() : it->second;
    });
    stand("R_TOOL", [](rt::Args a) { return Value("tip " + rt::debugString(a[1])); });
    // The bar's button maker: hidden, sized to the caption, in the second row when asked.
    stand("BUTTONGEN1", [this](rt::Args a) {
      auto w = as<gui::Window>(a[1]);
      const double y = a[7].logicalOr(false) ? cellH + 16 : cellH / 4.0;
      auto b = gui::makeControl<gui::PushButton>(w->drawingArea(), gui::Point{a[4].numberOr(0), y},
                                                 gui::Size{10.0 * rt::utf8Length(a[2].asString()), 24});
      b->setCaption(a[2].asString());
      b->activateBlock = a[3];
      b->hide();
      return obj(b);
    });
    stand("PBSORNOVELY", [](rt::Args) { return Value(30); });
    stand("ABLAKIGAZIT", [](rt::Args) { return Value(); });
  }
  Value button(std::vector<Value> a) {
    a.resize(9);
    return form::BUTTONGEN(rt::Args(std::span<Value>(a)));
  }
  Value formState() {
    Value gd = form::GETDATA()->callMethod("New", {});
    gd.asObject()->setMember("aPushButton", Value::array());
    return gd;
  }
  std::vector<std::string> captions(const Value& gd) {
    std::vector<std::string> out;
    for (auto& b : objMember(gd, "aPushButton").asArray()->items) out.push_back(as<gui::PushButton>(b)->caption());
    return out;
  }
  static Value objMember(const Value& o, const char* n) { return form::objMember(o, n); }
  std::map<int, Value> hotKeys;
};

TEST_F(ButtonsTest, TextButtonSizePlaceAndFocus) {
  auto b = as<gui::PushButton>(button({Value("Nyomtat"), Value(), Value(10)}));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption(), " Nyomtat ");
  EXPECT_EQ(b->size(), (gui::Size{100, std::round(cellH * 1.15) + 1}));
  EXPECT_EQ(b->position(), (gui::Point{10, cellH / 4.0}));
  auto zero = as<gui::PushButton>(button({Value("x"), Value(), Value(10), Value(), obj(win), Value(0)}));
  EXPECT_EQ(zero->position().y, cellH / 4.0);
  auto up = as<gui::PushButton>(button({Value("x"), Value(), Value(10), Value(), obj(win), Value(true)}));
  EXPECT_EQ(up->position().y, cellH * 2.0);
  EXPECT_EQ(b->parent(), &area());
}

TEST_F(ButtonsTest, PicturesAndColours) {
  QImage img(4, 4, QImage::Format_RGB32);
  std::vector<Value> entries;
  for (int i = 0; i < 8; ++i)
    entries.push_back(Value::array({Value(rt::ObjectPtr(std::make_shared<gui::Bitmap>(img))),
                                    Value(rt::ObjectPtr(std::make_shared<gui::Bitmap>(img)))}));
  rt::publics::set("aTransBmp", Value::array(entries));
  auto pic = as<gui::PushButton>(button({Value(11), Value(), Value(5), Value(), obj(win), Value(), Value(true)}));
  EXPECT_TRUE(pic->hasBitmap());
  EXPECT_EQ(pic->cargo.asArray(), entries[0].asArray());
  EXPECT_EQ(pic->captionValue().asObject(), entries[0].asArray()->at(2).asObject());
  auto info = as<gui::PushButton>(button({Value(18), Value(), Value(5), Value(), obj(win)}));
  EXPECT_EQ(info->position().y, cellH / 4.0 - 2);
  EXPECT_EQ(info->size().width, 3 * cellW);

  rt::publics::set("aTransBmp", Value::array(std::vector<Value>(8)));
  // Without the picture file a picture button says what it does.
  auto missing = as<gui::PushButton>(button({Value(12), Value(), Value(5), Value(), obj(win)}));
  EXPECT_EQ(missing->caption(), " Mégse ");
  EXPECT_EQ(as<gui::PushButton>(button({Value(11), Value(), Value(5), Value(), obj(win)}))->caption(), " OK ");
  EXPECT_EQ(as<gui::PushButton>(button({Value(19), Value(), Value(5), Value(), obj(win)}))->caption(), " 19 ");
}

// The info button says "i" without its picture, in the picture's place: the status line
// beside it (four character widths from the left) is not written over.
TEST_F(ButtonsTest, TheTextInfoButtonStaysLeftOfTheStatusLine) {
  rt::publics::set("aTransBmp", Value::array(std::vector<Value>(8)));
  win->setSize({640, 400});
  auto info = as<gui::PushButton>(form::INFOGOMB(Value(), obj(win), Value::number(cellW / 2.0), Value(false), Value()));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->caption(), " i ");
  auto text = as<gui::Static>(form::STATUSBAR(obj(win), Value(), Value()));
  ASSERT_TRUE(text);
  EXPECT_LE(info->position().x + info->size().width, text->parent()->position().x);
}

TEST_F(ButtonsTest, StatusLineIsARecessedFrameWithCentredText) {
  win->setSize({640, 400});
  auto text = as<gui::Static>(form::STATUSBAR(obj(win), Value(), Value()));
  ASSERT_TRUE(text);
  auto* frame = text->parent();
  EXPECT_TRUE(form::isRecessedFrame(*frame));
  EXPECT_EQ(frame->position().x, cellW / 4.0 + 4 * cellW);
  EXPECT_EQ(frame->size().width, area().size().width - 5 * cellW);
  EXPECT_EQ(text->alignment(), gui::align::Centre | gui::align::VCentre);
  auto wide = as<gui::Static>(form::STATUSBAR(obj(win), Value(), Value(true)));
  EXPECT_EQ(wide->parent()->position().x - frame->position().x, cellW / 2.0);
}

TEST_F(ButtonsTest, ButtonBarWithFunctionKeysAndCtrlEnter) {
  Value f2(block([](rt::Args) { return Value("F2"); })), f5(block([](rt::Args) { return Value("F5"); }));
  Value f11(block([](rt::Args) { return Value("F11"); }));
  hotKeys = {{-1, f2}, {-4, f5}, {-40, f11}};
  const Value gd = formState();
  Value x(10);
  const Value keys = form::GPUSHBGEN(Value(",F2:Ment,F5:Lista,CTRL+Enter:Kész"), Value(), obj(win), gd, x, Value(), Value());
  EXPECT_EQ(captions(gd), (std::vector<std::string>{"F2:Ment", "F5:Lista", "CTRL+Enter:Kész"}));
  std::vector<int> keyCodes;
  for (auto& p : keys.asArray()->items) keyCodes.push_back(static_cast<int>(p.asArray()->at(1).asInt()));
  EXPECT_EQ(keyCodes, (std::vector<int>{65649, 65652, 65658}));  // F11 kept though it has no button
  auto buttons = objMember(gd, "aPushButton").asArray()->items;
  EXPECT_EQ(as<gui::PushButton>(buttons[0])->activateBlock.asBlock(), f2.asBlock());
  EXPECT_TRUE(as<gui::PushButton>(buttons[0])->isVisible() || !win->isVisible());
  EXPECT_EQ(as<gui::PushButton>(buttons[1])->position().x, 10 + 70 + 7);
  rt::evalBlock(as<gui::PushButton>(buttons[2])->activateBlock);
  const gui::Event e = gui::nextEvent(200);
  EXPECT_EQ(gui::keyOf(e), 10);
  EXPECT_EQ(e.target, win);
}

TEST_F(ButtonsTest, KeyboardItemsAndUnknownItemsGetTheirOwnActions) {
  const Value gd = formState();
  Value x(10);
  form::GPUSHBGEN(Value("Fel,Le,Zzz,F13"), Value(), obj(win), gd, x, Value(), Value());
  EXPECT_EQ(captions(gd), (std::vector<std::string>{" Fel  ", "  Le  ", "Zzz", "F13"}));
  auto buttons = objMember(gd, "aPushButton").asArray()->items;
  EXPECT_TRUE(as<gui::PushButton>(buttons[0])->activateBlock.isBlock());
  EXPECT_TRUE(as<gui::PushButton>(buttons[2])->activateBlock.isNil());
  EXPECT_TRUE(as<gui::PushButton>(buttons[3])->activateBlock.isNil());

  auto var = std::make_shared<Value>("a");
  auto f = getAt(Value(1), Value(1), var);
  form::SETOGETACTIVE(obj(f));
  rt::evalBlock(as<gui::PushButton>(buttons[0])->activateBlock);
  EXPECT_EQ(gui::keyOf(gui::nextEvent(200)), gui::key::Up);

  const Value touch = formState();
  Value x2(10);
  form::GPUSHBGEN(Value("F2"), Value(), obj(win), touch, x2, Value(true), Value());
  EXPECT_EQ(captions(touch).size(), 7u);
}

TEST_F(ButtonsTest, NarrowTouchFormWrapsToASecondRowOthersWiden) {
  rt::publics::set("TScreen", Value(true));
  rt::publics::set("Get_Szukit", Value(1));
  win->setPosAndSize({100, 300}, {200, 150});
  auto label = gui::makeControl<gui::Static>(area(), gui::Point{5, 100}, gui::Size{50, 16});
  const double labelY = label->position().y;
  const Value gd = formState();
  Value x(10);
  form::GPUSHBGEN(Value("Aaaaaaaaaa,Bbbbbbbbbb,Cccccccccc"), Value(), obj(win), gd, x, Value(), Value());
  auto buttons = objMember(gd, "aPushButton").asArray()->items;
  ASSERT_EQ(buttons.size(), 3u);
  // The second button crosses the limit and stays; the third starts the second row.
  EXPECT_EQ(as<gui::PushButton>(buttons[1])->position().y, as<gui::PushButton>(buttons[0])->position().y);
  EXPECT_EQ(as<gui::PushButton>(buttons[2])->position().y, cellH + 16);
  EXPECT_EQ(win->size().height, 180);
  EXPECT_EQ(win->position().y, 270);
  EXPECT_EQ(label->position().y, labelY + 30);

  rt::publics::release("Get_Szukit");
  win->setPosAndSize({100, 300}, {200, 150});
  const Value gd2 = formState();
  Value x2(10);
  form::GPUSHBGEN(Value("Aaaaaaaaaa,Bbbbbbbbbb,Cccccccccc"), Value(), obj(win), gd2, x2, Value(), Value());
  EXPECT_EQ(win->size().width, 10 + 3 * (100 + 7) + 15);
  EXPECT_EQ(win->size().height, 150);
}

TEST_F(ButtonsTest, ValueButtonsBesideAnEntry) {
  stand("GETWIN", [this](rt::Args) { return obj(win); });
  std::vector<std::shared_ptr<FakeGet>> gets;
  std::vector<Value> list;
  for (int i = 0; i < 3; ++i) {
    auto v = std::make_shared<Value>("x");
    gets.push_back(getAt(Value(i + 1), Value(2), v));
    list.push_back(obj(gets.back()));
  }
  form::SETAGETLIST(Value::array(list));
  const size_t before = gui::test::controls(area(), gui::ControlKind::PushButton).size();
  form::SELPBGEN(Value::array({Value::array({Value(3), Value::array({Value("A"), Value("B")})})}));
  auto all = gui::test::controls(area(), gui::ControlKind::PushButton);
  ASSERT_EQ(all.size(), before + 2);
  auto first = std::dynamic_pointer_cast<gui::PushButton>(all[before]);
  auto second = std::dynamic_pointer_cast<gui::PushButton>(all[before + 1]);
  EXPECT_EQ(first->caption(), " A ");
  EXPECT_EQ(first->position().x, gets[2]->position().x + gets[2]->size().width + 3 * cellW);
  EXPECT_EQ(first->position().y, gets[2]->position().y - 2);
  rt::evalBlock(second->activateBlock);
  EXPECT_EQ(gets[2]->typed.asString(), "B");
  const gui::Event e = gui::nextEvent(200);
  EXPECT_EQ(gui::keyOf(e), gui::key::Down);
  EXPECT_EQ(e.target, gets[2]);
}

}  // namespace
}  // namespace vab::testing::entry_form
