// The function-key tables, function keys as hot-key pairs, the wheel with a modifier, Enter
// accepting on the last field, and the stepping keys of dates and numbers.
#include "platform/rt/clock.h"
#include "ui/form/form_keys.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Date;
using rt::Value;

class FormKeysTest : public EntryFormTest {
 protected:
  void TearDown() override {
    form::form_keys_detail::reset();
    gui::setKeyState({});
    rt::clock::setFixed(std::nullopt);
    EntryFormTest::TearDown();
  }
  std::shared_ptr<FakeGet> dateField(Date d) {
    auto var = std::make_shared<Value>(Value(d));
    vars.push_back(var);
    return getAt(Value(1), Value(1), var);
  }
  std::vector<std::shared_ptr<Value>> vars;
};

TEST_F(FormKeysTest, TablesAndConversions) {
  EXPECT_EQ(form::NUMTOKEY(1), 28);
  EXPECT_EQ(form::NUMTOKEY(10), -9);
  EXPECT_EQ(form::NUMTOKEY(12), -41);
  EXPECT_EQ(form::KEYTOXBEKEY(-40), 65658);
  EXPECT_EQ(form::KEYTOXBEKEY(28), 65648);
  Value a = rt::callFunction("AKEYGEN");
  a.asArray()->at(1) = Value(0);
  EXPECT_EQ(rt::callFunction("AKEYGEN").asArray()->at(1).asInt(), 28);
  EXPECT_EQ(rt::callFunction("AXBEKEYGEN").asArray()->at(12).asInt(), 65659);
}

TEST_F(FormKeysTest, FunctionKeyBecomesAHotKeyPairAndButtonAction) {
  Value f3(block([](rt::Args) { return Value("F3"); }));
  stand("SETKEY_R", [&](rt::Args a) { return a[1].asInt() == -2 ? f3 : Value(); });
  Value keys = Value::array();
  EXPECT_EQ(form::SETGETKEY(3, keys).asBlock(), f3.asBlock());
  ASSERT_EQ(keys.asArray()->size(), 1u);
  EXPECT_EQ(keys.asArray()->at(1).asArray()->at(1).asInt(), 65650);
  EXPECT_EQ(keys.asArray()->at(1).asArray()->at(2).asBlock(), f3.asBlock());
  form::SETGETKEY(3, keys);
  EXPECT_EQ(keys.asArray()->size(), 2u);
  EXPECT_TRUE(form::SETGETKEY(4, keys).isNil());
  EXPECT_TRUE(keys.asArray()->at(3).asArray()->at(2).isNil());

  std::vector<Value> posted;
  stand("KEYPOST", [&](rt::Args a) {
    posted = {a[1], a[2]};
    return Value();
  });
  Value key(65570);
  Value b = form::KEYPOSTBLOCK(key, Value());
  key = Value(1);
  rt::evalBlock(b);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].asInt(), 65570);
  EXPECT_TRUE(posted[1].isNil());
}

TEST_F(FormKeysTest, WheelWithAModifierIsAnArrowKey) {
  struct Case {
    gui::KeyState state;
    int move;
    Value expected;
  } cases[] = {
      {{true, true, false}, 120, Value(196646)}, {{true, false, false}, -120, Value(196648)},
      {{false, true, false}, 120, Value(589862)}, {{false, true, false}, -120, Value(589864)},
      {{false, false, true}, -120, Value(327720)}, {{false, false, true}, 120, Value(327718)},
      {{false, false, false}, 120, Value()},
  };
  for (const Case& c : cases) {
    gui::setKeyState(c.state);
    const Value r = form::SHIFTALTCTRL(Value::array({Value(0), Value(c.move)}));
    EXPECT_EQ(rt::debugString(r), rt::debugString(c.expected));
  }
}

TEST_F(FormKeysTest, EnterAcceptsOnlyOnTheLastFieldWhenSwitchedOn) {
  bool marker = false;
  stand("VANFILE", [&](rt::Args a) { return Value(marker && a[1].asString() == "GETEXITE.TXT"); });
  auto f1 = dateField(Date());
  auto f2 = dateField(Date());
  const Value list = Value::array({obj(f1), obj(f2)});
  form::SETOGETACTIVE(obj(f2));
  EXPECT_FALSE(form::GETENTERKILEP(list));
  rt::publics::set("GETEXITE", Value(true));
  EXPECT_TRUE(form::GETENTERKILEP(list));
  rt::publics::release("GETEXITE");

  form::form_keys_detail::reset();
  marker = true;
  EXPECT_TRUE(form::GETENTERKILEP(list));
  form::SETOGETACTIVE(obj(f1));
  EXPECT_FALSE(form::GETENTERKILEP(list));
  marker = false;  // tested once per run
  form::SETOGETACTIVE(obj(f2));
  EXPECT_TRUE(form::GETENTERKILEP(list));
}

TEST_F(FormKeysTest, DateStepsFollowTheGregorianCalendar) {
  constexpr int kPlus = 43, kMinus = 45, kYearUp = 589931, kYearDown = 589933, kMonthUp = 327787, kMonthDown = 327789;
  struct Case {
    Date from;
    int key;
    Date to;
  } cases[] = {
      {Date::fromYmd(2024, 2, 29), kYearUp, Date::fromYmd(2025, 2, 28)},
      {Date::fromYmd(2024, 2, 29), kYearDown, Date::fromYmd(2023, 2, 28)},
      {Date::fromYmd(2023, 2, 28), kYearUp, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2025, 2, 28), kYearDown, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2024, 2, 28), kYearUp, Date::fromYmd(2025, 2, 28)},
      {Date::fromYmd(2099, 2, 28), kYearUp, Date::fromYmd(2100, 2, 28)},
      {Date::fromYmd(2101, 2, 28), kYearDown, Date::fromYmd(2100, 2, 28)},
      {Date::fromYmd(2024, 1, 31), kMonthUp, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2023, 2, 28), kMonthUp, Date::fromYmd(2023, 3, 31)},
      {Date::fromYmd(2024, 12, 15), kMonthUp, Date::fromYmd(2025, 1, 15)},
      {Date::fromYmd(2024, 1, 10), kMonthDown, Date::fromYmd(2023, 12, 10)},
      {Date::fromYmd(2024, 3, 31), kMonthDown, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2023, 1, 30), kMonthUp, Date::fromYmd(2023, 2, 28)},
      {Date::fromYmd(2100, 1, 31), kMonthUp, Date::fromYmd(2100, 2, 28)},
      {Date::fromYmd(2024, 12, 31), kPlus, Date::fromYmd(2025, 1, 1)},
      {Date::fromYmd(2024, 3, 1), kMinus, Date::fromYmd(2024, 2, 29)},
  };
  for (const Case& c : cases) {
    auto f = dateField(c.from);
    EXPECT_TRUE(form::GETDATSET(obj(f), c.key, false));
    EXPECT_EQ(f->typed.asDate(), c.to) << c.from.dtos() << " key " << c.key;
    EXPECT_TRUE(f->getMember("Changed").logicalOr(false));
  }
  EXPECT_EQ(form::RHOVEG(Date::fromYmd(1900, 2, 10)), 28);
  EXPECT_EQ(form::RHOVEG(Date::fromYmd(2100, 2, 10)), 28);
  EXPECT_EQ(form::RHOVEG(Date::fromYmd(2000, 2, 10)), 29);
  EXPECT_EQ(form::RHOVEG(Date::fromYmd(2024, 4, 1)), 30);
}

TEST_F(FormKeysTest, EmptyDateStepsToTodayNumbersOnlyOnTouchScreens) {
  rt::clock::setFixedLocal(2026, 3, 4);
  const Date today = Date::fromYmd(2026, 3, 4);
  auto d = dateField(Date());
  EXPECT_TRUE(form::GETDATSET(obj(d), 43, false));
  EXPECT_EQ(d->typed.asDate(), today);
  EXPECT_FALSE(form::GETDATSET(obj(d), 'x', false));

  auto var = std::make_shared<Value>(Value(5));
  auto n = getAt(Value(2), Value(1), var);
  EXPECT_FALSE(form::GETDATSET(obj(n), 45, false));
  EXPECT_EQ(n->typed.asNumber(), 5);
  EXPECT_TRUE(form::GETDATSET(obj(n), 45, true));
  EXPECT_EQ(n->typed.asNumber(), 4);
  EXPECT_FALSE(form::GETDATSET(Value("not a field"), 43, true));
}

}  // namespace
}  // namespace vab::testing::entry_form
