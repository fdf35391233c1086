// Placing texts and entry fields on the text grid: positions, widths and pictures, the
// remembered position, the helpers of the entry fields.
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class GeneratorsTest : public EntryFormTest {
 protected:
  Value say(Value row, Value col, Value value, Value picture = {}) {
    std::vector<Value> a(9);
    a[3] = row;
    a[4] = col;
    a[5] = value;
    a[6] = picture;
    return form::SAYGEN(rt::Args(std::span<Value>(a)));
  }
};

TEST_F(GeneratorsTest, AnEntryWithoutPositionFollowsTheTextBeforeIt) {
  const Value text = say(Value(2), Value(3), Value("0123456789"));
  auto label = as<gui::Static>(text);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->caption(), "0123456789");
  EXPECT_EQ(label->size().width, 11 * cellW);
  auto var = std::make_shared<Value>("x");
  ASSERT_TRUE(getAt(Value(), Value(), var));
  EXPECT_EQ(lastTdxgetArgs()[0].asNumber(), 2);
  EXPECT_EQ(lastTdxgetArgs()[1].asNumber(), 14);
  EXPECT_EQ(form::SETGETROW(Value(0)).asNumber(), 2);  // 0 changes nothing
}

TEST_F(GeneratorsTest, WidthAndPictureByTheValuesType) {
  struct Case {
    Value value;
    Value picture;
    int len;
    const char* pictureAfter;
    Value displayWidth;
  } cases[] = {
      {Value(std::string(300, 'a')), {}, 102, "@S102", Value(103)},
      {Value("abc"), {}, 4, nullptr, {}},
      {Value(12), Value("999"), 4, "999", {}},
      {Value(12), {}, 11, nullptr, {}},
      {Value(rt::Date::fromYmd(2024, 1, 2)), {}, 11, nullptr, {}},
      {Value(true), {}, 2, nullptr, {}},
      {Value("abc"), Value("@S5"), 4, "@S5", Value(6)},
  };
  for (const Case& c : cases) {
    auto var = std::make_shared<Value>(c.value);
    getAt(Value(1), Value(1), var, c.picture);
    const auto& a = lastTdxgetArgs();
    SCOPED_TRACE(rt::debugString(c.value).substr(0, 20));
    EXPECT_EQ(a[4].asNumber(), c.len);
    EXPECT_EQ(rt::debugString(a[6]), c.pictureAfter ? rt::debugString(Value(c.pictureAfter)) : "NIL");
    EXPECT_EQ(rt::debugString(a[21]), rt::debugString(c.displayWidth));
    EXPECT_EQ(a[9].asString(), "E");
    EXPECT_EQ(a[15].asNumber(), 4);
    // A field typed full stays: the clerk's Enter must not land in the next one.
    EXPECT_FALSE(a[17].logicalOr(true));
  }
  rt::publics::set("SMEvezred", Value(false));
  auto var = std::make_shared<Value>(Value(rt::Date::fromYmd(2024, 1, 2)));
  getAt(Value(1), Value(1), var);
  EXPECT_EQ(lastTdxgetArgs()[4].asNumber(), 9);
}

TEST_F(GeneratorsTest, ReadOnlyFlagFocusBlocksAndShownValue) {
  auto var = std::make_shared<Value>("abc");
  std::vector<Value> a(17);
  a[3] = Value(1);
  a[4] = Value(1);
  a[7] = varBlock(var);
  a[11] = Value(true);
  auto ro = as<FakeGet>(form::GETGEN(rt::Args(std::span<Value>(a))));
  ASSERT_TRUE(ro);
  EXPECT_FALSE(ro->editable);
  EXPECT_EQ(ro->text(), "abc");
  auto ed = getAt(Value(2), Value(1), var);
  EXPECT_TRUE(ed->editable);
  ed->setMember("aHelpmsg", Value::array({Value("help")}));
  ed->handleEvent(gui::ev::SetFocus, {}, {});
  ed->handleEvent(gui::ev::KillFocus, {}, {});
  EXPECT_EQ(ed->getSets, 1);
  EXPECT_EQ(ed->helpClears, 1);
  EXPECT_FALSE(ed->getMember("lEscList").logicalOr(true));
}

TEST_F(GeneratorsTest, PixelPositionOnATabPageAndElsewhere) {
  auto page = gui::makeControl<gui::TabPage>(area(), gui::Point{0, 0}, gui::Size{400, 300});
  auto box = gui::makeControl<gui::Static>(area(), gui::Point{0, 0}, gui::Size{400, 300});
  EXPECT_EQ(form::AXBPPOS(*page, 2, 3).y, 300 - 16 * 2 - 32);
  EXPECT_EQ(form::AXBPPOS(*box, 2, 3).y, 300 - 16 * 2 - 13);
  EXPECT_EQ(form::AXBPPOS(*box, 2, 3).x, 24);
  EXPECT_DOUBLE_EQ(form::AXBPPOS(*box, 1.5, 0.5).x, 4);
  // By name, in both argument orders its callers use.
  Value p1 = rt::callFunction("AXBPPOS", {obj(box), Value(2), Value(3)});
  Value p2 = rt::callFunction("AXBPPOS", {Value(2), Value(3), obj(box)});
  EXPECT_EQ(gui::pointFromValue(p1), gui::pointFromValue(p2));
}

TEST_F(GeneratorsTest, StatgenCentresAcrossTheWindowForANegativeColumn) {
  std::vector<Value> a = {obj(win), Value(1), Value(-1), Value("Title")};
  auto s = as<gui::Static>(form::STATGEN(rt::Args(std::span<Value>(a))));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->position().x, 10);
  EXPECT_EQ(s->size().width, area().size().width - 20);
  EXPECT_EQ(s->alignment(), gui::align::Centre | gui::align::VCentre);
}

TEST_F(GeneratorsTest, CheckBoxSetsItsMessageAndVariable) {
  auto msg = gui::makeControl<gui::Static>(area(), gui::Point{0, 0}, gui::Size{100, 20});
  auto var = std::make_shared<Value>(false);
  std::vector<Value> a = {obj(win), Value(1), Value(1), Value("Label"), Value(false), varBlock(var), obj(msg),
                          Value("changed")};
  auto cb = as<gui::CheckBox>(form::CHECKBOXGEN(rt::Args(std::span<Value>(a))));
  ASSERT_TRUE(cb);
  cb->setChecked(true);
  rt::evalBlock(cb->activateBlock);
  EXPECT_EQ(msg->caption(), "changed");
  EXPECT_TRUE(var->asLogical());
}

TEST_F(GeneratorsTest, FirstGetSkipsFieldsThatCannotTakeTheFocus) {
  auto var = std::make_shared<Value>("a");
  auto g1 = getAt(Value(1), Value(1), var);
  auto g2 = getAt(Value(2), Value(1), var, {}, Value(block([](rt::Args) { return Value(false); })));
  auto g3 = getAt(Value(3), Value(1), var);
  g1->editable = false;
  Value list = Value::array({Value("text"), obj(g1), obj(g2), obj(g3)});
  EXPECT_EQ(form::FIRSTGET(list).asObject(), g3);
  EXPECT_TRUE(form::FIRSTGET(Value::array()).isNil());
}

TEST_F(GeneratorsTest, SmallHelpers) {
  auto held = std::make_shared<Value>("abc");
  Value sb = form::SPECBLOCK(varBlock(held), 8);
  EXPECT_EQ(rt::evalBlock(sb).asString(), "abc     ");
  Value in("xy");
  rt::evalBlock(sb, std::span<Value>(&in, 1));
  EXPECT_EQ(held->asString(), "xy");

  auto desc = [](int n) { return Value(n); };
  EXPECT_EQ(form::GETPOSCALC(Value::array({desc(5)})).asNumber(), 5);
  EXPECT_EQ(form::GETPOSCALC(Value::array({Value::array({Value("db"), desc(10), desc(2)})})).asNumber(), 12);
  EXPECT_EQ(form::GETPOSCALC(Value::array({Value::array({Value("db"), desc(10), desc(2), desc(40)})})).asNumber(), 40);

  std::vector<Value> toolCodes;
  stand("R_TOOL", [&](rt::Args a) {
    toolCodes = a[1].asArray()->items;
    return Value("tip");
  });
  Value check(block([](rt::Args) { return Value(true); }, "{|o| KODELL(o, aEdit)}"));
  auto codes = [&](const char* type, Value valid) {
    form::GETTOOLTIP(Value("help"), type, valid);
    std::vector<int> out;
    for (auto& c : toolCodes) out.push_back(static_cast<int>(c.asInt()));
    return out;
  };
  EXPECT_EQ(codes("C", check), std::vector<int>{10});
  EXPECT_EQ(codes("D", check), (std::vector<int>{10, 12}));
  EXPECT_EQ(codes("C", Value()), std::vector<int>{11});
  EXPECT_EQ(codes("N", Value()), std::vector<int>{13});
  EXPECT_TRUE(codes("L", Value()).empty());

  Value ctrlF1(block([](rt::Args) { return Value(); }));
  stand("SETKEY_R", [&](rt::Args a) { return a[1].asInt() == -20 ? ctrlF1 : Value(); });
  auto g = getAt(Value(1), Value(1), held);  // GETGEN adds the pair itself
  const Value keys = g->getMember("aHotKeys");
  ASSERT_TRUE(keys.isArray());
  ASSERT_EQ(keys.asArray()->size(), 1u);
  EXPECT_EQ(keys.asArray()->at(1).asArray()->at(1).asInt(), 589936);
}

TEST_F(GeneratorsTest, RememberedPositionIsPerThread) {
  form::SETGETROW(Value(7));
  Value inThread = Value("unset");
  runInThread([&] { inThread = form::SETGETROW(); });
  EXPECT_TRUE(inThread.isNil());
  EXPECT_EQ(form::SETGETROW().asNumber(), 7);
}

}  // namespace
}  // namespace vab::testing::entry_form
