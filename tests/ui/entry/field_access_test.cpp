// Reading and setting the fields of the form being read by their subscript, the description
// label beside a field, and the check of every field before a form is accepted.
#include "ui/entry/field_access.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class FieldAccessTest : public EntryFormTest {
 protected:
  std::shared_ptr<FakeGet> field(int sub, Value value, Value when = {}, Value valid = {}) {
    auto var = std::make_shared<Value>(value);
    vars.push_back(var);
    auto g = getAt(Value(static_cast<int>(vars.size())), Value(2), var, {}, when, valid);
    g->setMember("Subscript", Value::array({Value(sub)}));
    return g;
  }
  std::string labelOf(const std::shared_ptr<FakeGet>& g) {
    auto l = as<gui::Static>(g->cargo);
    return l ? l->caption() : "<none>";
  }
  std::vector<std::shared_ptr<Value>> vars;
};

TEST_F(FieldAccessTest, GetSetWithNilBlanksValueAndLabelByType) {
  auto n = field(29, Value(12));
  auto d = field(30, Value(rt::Date::fromYmd(2024, 5, 6)));
  auto c = field(31, Value("ABCDEFGH"));
  form::SETAGETLIST(Value::array({obj(n), obj(d), obj(c)}));
  for (auto& g : {n, d, c}) entry::KODKIFIR(obj(g), "old description");
  entry::GETSET(Value(29), Value(), Value());
  entry::GETSET(Value(30), Value(), Value());
  entry::GETSET(Value(31), Value(), Value());
  EXPECT_EQ(n->typed.asNumber(), 0);
  EXPECT_TRUE(d->typed.isDate() && d->typed.asDate().empty());
  EXPECT_EQ(c->typed.asString(), "        ");
  for (auto& g : {n, d, c}) EXPECT_EQ(labelOf(g), std::string(70, ' '));
}

TEST_F(FieldAccessTest, GetSetTextSpecDecidesTheLabel) {
  auto f = field(5, Value(1));
  form::SETAGETLIST(Value::array({obj(f)}));
  entry::KODKIFIR(obj(f), "kept");
  entry::GETSET(Value(5), Value(12), Value(true));
  EXPECT_EQ(f->typed.asNumber(), 12);
  EXPECT_EQ(labelOf(f), "kept");
  entry::GETSET(Value(5), Value(13), Value("new"));
  EXPECT_EQ(labelOf(f), "new");

  std::vector<std::vector<Value>> lookups;
  stand("KODKIF", [&](rt::Args a) {
    lookups.push_back({a[1], a[2], a[3]});
    return Value("A rather long description of the code");
  });
  entry::GETSET(Value(5), Value(0), Value::array({Value("tbl"), Value(2), Value(), Value(20)}));
  EXPECT_TRUE(lookups.empty());
  EXPECT_EQ(labelOf(f), std::string(20, ' '));
  entry::GETSET(Value(5), Value(7), Value::array({Value("tbl"), Value(2), Value(), Value(20)}));
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0][1].asNumber(), 7);
  EXPECT_EQ(labelOf(f), "A rather long descri");
  entry::GETSET(Value(5), Value(8));
  EXPECT_EQ(labelOf(f), std::string(70, ' '));
}

TEST_F(FieldAccessTest, SpecialEntriesAreFoundAfterTheGetListAndGetNoLabel) {
  auto inList = field(6, Value(1));
  auto special = field(6, Value(2));
  auto onlySpecial = field(7, Value(3));
  form::SETAGETLIST(Value::array({obj(inList)}));
  auto gd = form::GETDATA()->callMethod("New", {});
  gd.asObject()->setMember("aSpecKod", Value::array({obj(special), obj(onlySpecial)}));
  form::SETOGETDATA(gd);
  EXPECT_EQ(entry::GETPOS(Value(6)).asObject(), inList);
  EXPECT_EQ(entry::GETPOS(Value(6), Value(true)).asNumber(), 1);
  EXPECT_EQ(entry::GETPOS(Value(7)).asObject(), onlySpecial);
  EXPECT_EQ(entry::GETPOS(Value(7), Value(true)).asNumber(), 2);
  EXPECT_TRUE(entry::GETPOS(Value(8)).isNil());
  entry::GETSET(Value(7), Value(99), Value("text"));
  EXPECT_EQ(onlySpecial->typed.asNumber(), 99);
  EXPECT_TRUE(onlySpecial->cargo.isNil());
  EXPECT_EQ(entry::GETINDEX(obj(inList)), 1);
  EXPECT_EQ(entry::GETINDEX(obj(special)), 0);
}

TEST_F(FieldAccessTest, GetEllSkipsAFieldItsWhenRefuses) {
  std::vector<int> validated;
  auto validAs = [&](int n, bool ok) {
    return Value(block([&validated, n, ok](rt::Args a) {
      validated.push_back(n);
      // The field checked is the active one while its block runs.
      EXPECT_EQ(entry::XGETACTIVE().asObject(), a[1].asObject());
      return Value(ok);
    }));
  };
  Value no(block([](rt::Args) { return Value(false); }));
  auto f1 = field(1, Value(1), {}, validAs(1, true));
  auto f2 = field(2, Value(2), no, validAs(2, false));
  auto f3 = field(3, Value(3), {}, validAs(3, true));
  form::SETAGETLIST(Value::array({obj(f1), obj(f2), obj(f3)}));
  EXPECT_EQ(entry::GET_ELL(), 0);
  EXPECT_EQ(validated, (std::vector<int>{1, 3}));
  EXPECT_EQ(form::OGETACTIVE().asObject(), f3);

  auto f4 = field(4, Value(4), {}, validAs(4, false));
  form::SETAGETLIST(Value::array({obj(f1), obj(f4), obj(f3)}));
  EXPECT_EQ(entry::GET_ELL(), 2);
}

TEST_F(FieldAccessTest, ActiveFieldValueBufferAndEmptyValues) {
  auto f = field(1, Value("abc"));
  form::SETOGETACTIVE(obj(f));
  EXPECT_EQ(entry::XGETACTIVE(Value(false)).asObject(), f);
  EXPECT_EQ(entry::GETVAR().asString(), "abc");
  EXPECT_FALSE(entry::GETOBJURES(obj(f)));
  entry::GETBUFFER(obj(f), Value("   "));
  EXPECT_EQ(entry::GETBUFFER(obj(f)).asString(), "   ");
  EXPECT_TRUE(entry::GETOBJURES(obj(f)));
  EXPECT_EQ(entry::URESGET(Value("xyz")).asString(), "   ");
  EXPECT_EQ(entry::URESGET(Value(true)).asString(), " ");
  EXPECT_EQ(entry::URESGET(Value()).asString(), " ");
  Value lTd(false);
  std::vector<Value> args = {lTd};
  rt::callFunction("RGETLIST", rt::Args(std::span<Value>(args)));
  EXPECT_TRUE(args[0].asLogical());
}

TEST_F(FieldAccessTest, OneLabelPerControlPaddedOrCutOnLaterCalls) {
  auto f = field(1, Value("x"));
  const size_t before = gui::test::controls(area(), gui::ControlKind::Static).size();
  entry::KODKIFIR(obj(f), "Description  ");
  auto label = as<gui::Static>(f->cargo);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->caption(), "Description");
  EXPECT_EQ(label->position().x, f->position().x + f->size().width + 10);
  EXPECT_EQ(label->position().y, f->position().y + 1);
  entry::KODKIFIR(obj(f), "Much longer description", Value(), Value(6));
  EXPECT_EQ(label->caption(), "Much l");
  entry::KODKIFIR(obj(f), "ab", Value(), Value(6));
  EXPECT_EQ(label->caption(), "ab    ");
  EXPECT_EQ(gui::test::controls(area(), gui::ControlKind::Static).size(), before + 1);

  auto g = field(2, Value("y"));
  entry::KODKIFIR(obj(g), "At column", Value(30));
  EXPECT_EQ(as<gui::Static>(g->cargo)->position().x, 30 * cellW);
}

}  // namespace
}  // namespace vab::testing::entry_form
