// The per-thread entry state in thread 1 and in a function thread, the form state object, the
// save and restore around a nested window, the clean-up of a GET list and the small helpers.
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class EntryStateTest : public EntryFormTest {};

TEST_F(EntryStateTest, GetListFallsBackToThePrivateGetListOnlyInThreadOne) {
  rt::PrivateScope scope;
  Value priv = Value::array({Value("p")});
  scope.declare("GetList", priv);
  form::SETAGETLIST(Value::array());
  ASSERT_TRUE(form::AGETLIST().isArray());
  EXPECT_EQ(form::AGETLIST().asArray(), priv.asArray());

  Value inThread;
  runInThread([&] {
    rt::PrivateScope s2;
    s2.declare("GetList", Value::array({Value("q")}));
    form::SETAGETLIST(Value::array());
    inThread = form::AGETLIST();
  });
  ASSERT_TRUE(inThread.isArray());
  EXPECT_EQ(inThread.asArray()->size(), 0u);
}

TEST_F(EntryStateTest, EachThreadKeepsItsOwnFourValues) {
  form::SETOGETDATA(Value("main"));
  form::SETOGETACTIVE(Value("mainGet"));
  form::SETGETLASTKEY(Value(27));
  auto th = runInThread([] {
    EXPECT_TRUE(form::OGETDATA().isNil());
    form::SETOGETDATA(Value());
    form::SETOGETACTIVE(Value("threadGet"));
    form::SETGETLASTKEY(Value(13));
    form::SETAGETLIST(Value::array({Value(1)}));
  });
  EXPECT_EQ(form::OGETDATA().asString(), "main");
  EXPECT_EQ(form::OGETACTIVE().asString(), "mainGet");
  EXPECT_EQ(form::NLASTKEY().asInt(), 27);
  EXPECT_EQ(th->members["OGETACTIVE"].asString(), "threadGet");
  EXPECT_EQ(th->members["NLASTKEY"].asInt(), 13);
  EXPECT_EQ(th->members["AGETLIST"].asArray()->size(), 1u);
}

TEST_F(EntryStateTest, AThreadWithoutTheSystemsThreadObjectKeepsItsOwnValues) {
  form::SETGETLASTKEY(Value(27));
  Value seen = Value("unset");
  auto t = gui::test::startThread([&] {
    seen = form::NLASTKEY();
    form::SETGETLASTKEY(Value(13));
    seen = Value::array({seen, form::NLASTKEY()});
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(rt::debugString(seen), "{NIL, 13}");
  EXPECT_EQ(form::NLASTKEY().asInt(), 27);
}

TEST_F(EntryStateTest, CreateStoresTheNineValuesOnlyWithAWindowSpec) {
  auto cls = form::GETDATA();
  auto make = [&] { return std::dynamic_pointer_cast<form::GetData>(cls->callMethod("New", {}).asObject()); };
  auto empty = make();
  std::vector<Value> none = {Value("db"), Value()};
  empty->callMethod("Create", rt::Args(std::span<Value>(none)));
  EXPECT_TRUE(empty->getMember("aDataBase").isNil());
  EXPECT_TRUE(empty->getMember("aPushButton").isNil());
  EXPECT_TRUE(empty->getMember("nFile").isNil());

  auto gd = make();
  std::vector<Value> nine = {Value("db"), Value::array({Value(1)}), Value("fields"), Value(2), Value("pos"),
                             Value(true), Value("lines"), Value("block"), Value(40)};
  EXPECT_EQ(gd->callMethod("Create", rt::Args(std::span<Value>(nine))).asObject(), gd);
  EXPECT_EQ(gd->getMember("nJel").asInt(), 2);
  EXPECT_EQ(gd->getMember("NMEMO").asInt(), 40);
  EXPECT_TRUE(gd->getMember("nFile").isNumeric());
  EXPECT_EQ(gd->getMember("aPushButton").asArray()->size(), 0u);
  EXPECT_EQ(gd->getMember("aSpecKod").asArray()->size(), 0u);
  EXPECT_TRUE(gd->getMember("aHideGet").isNil());
  gd->setMember("oWin", obj(win));

  gd->callMethod("Destroy", {});
  for (const char* n : {"aDataBase", "aAblak", "aField", "nJel", "aPos", "lBrows", "aVonal", "TBLstBlock", "nMemo",
                        "nFile", "oBrowse", "oWin", "aPushButton", "aGetRowCol", "aMegj", "aSpecKod", "aHideGet",
                        "aGetOriginal"})
    EXPECT_TRUE(gd->getMember(n).isNil()) << n;
  EXPECT_FALSE(win->destroyed());
}

TEST_F(EntryStateTest, SaveAndRestoreAroundANestedWindow) {
  EXPECT_TRUE(form::GETARRAYSAVE().isNil());
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value("outer")}));
  form::setRemarkList(Value("remarks"));
  form::SETOGETDATA(Value("outerForm"));
  const Value saved = form::GETARRAYSAVE();
  ASSERT_TRUE(saved.isArray());

  rt::assignVar("aGet", Value::array({Value("inner")}));
  form::setRemarkList(Value());
  form::SETOGETDATA(Value("innerForm"));
  form::GETARRAYREST(saved);
  Value aGet;
  ASSERT_TRUE(rt::findVar("AGET", aGet));
  EXPECT_EQ(aGet.asArray()->at(1).asString(), "outer");
  EXPECT_EQ(form::remarkList().asString(), "remarks");
  EXPECT_EQ(form::OGETDATA().asString(), "outerForm");
}

TEST_F(EntryStateTest, ListClearDestroysOnlyEntryFieldsAndTheirHelpLinks) {
  auto var = std::make_shared<Value>("abc");
  auto g1 = getAt(Value(1), Value(1), var);
  auto g2 = getAt(Value(2), Value(1), var);
  auto help = std::make_shared<FakeHelpLink>();
  g1->setMember("helpLink", Value(rt::ObjectPtr(help)));
  Value list = Value::array({obj(g1), Value("text"), Value(), obj(g2)});
  const Value fresh = form::GETLISTCLEAR(list);
  EXPECT_EQ(fresh.asArray()->size(), 0u);
  EXPECT_NE(fresh.asArray(), list.asArray());
  const auto& items = list.asArray()->items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].isNil());
  EXPECT_EQ(items[1].asString(), "text");
  EXPECT_TRUE(items[2].isNil() && items[3].isNil());
  EXPECT_TRUE(g1->destroyed() && g2->destroyed());
  EXPECT_EQ(help->destroyed, 1);
}

TEST_F(EntryStateTest, ClassTestFocusAndArrayHelpers) {
  EXPECT_FALSE(form::TDGETOBJ(Value()));
  EXPECT_FALSE(form::TDGETOBJ(Value("x")));
  EXPECT_FALSE(form::TDGETOBJ(obj(win)));
  auto var = std::make_shared<Value>(Value(5));
  auto g = getAt(Value(1), Value(1), var);
  EXPECT_TRUE(form::TDGETOBJ(obj(g)));
  EXPECT_TRUE(form::ZT_SETGTFOCUS().isNil());

  auto spec = [](Value first) { return Value::array({first, Value()}); };
  EXPECT_EQ(form::FIELDVPOS(Value::array({spec(3), spec(5)}), Value(5)), 2);
  EXPECT_EQ(form::FIELDVPOS(Value::array({spec("5")}), Value(5)), 0);
  EXPECT_EQ(form::FIELDVPOS(Value::array({spec("AB")}), Value("A")), 0);
  EXPECT_EQ(form::FIELDVPOS(Value::array(), Value(5)), 0);

  Value a = Value::array({Value(1), Value(2)});
  form::APOSKIEG(a, 5, Value("x"));
  ASSERT_EQ(a.asArray()->size(), 5u);
  EXPECT_TRUE(a.asArray()->at(3).isNil() && a.asArray()->at(4).isNil());
  EXPECT_EQ(a.asArray()->at(5).asString(), "x");
  form::APOSKIEG(a, 1, Value("y"));
  EXPECT_EQ(a.asArray()->size(), 5u);
  EXPECT_EQ(a.asArray()->at(1).asString(), "y");
}

}  // namespace
}  // namespace vab::testing::entry_form
