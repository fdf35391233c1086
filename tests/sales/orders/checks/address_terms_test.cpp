// The delivery-address form over the header form (its result and the outer form's fields and
// focus coming back in every mode) and the contract-terms pick over a seeded terms table (marks
// from the field, the codes written back, five places at most).
#include <gtest/gtest.h>

#include "sales/orders/delivery_address.h"
#include "sales/orders/terms_pick.h"
#include "ui/form/entry_state.h"
#include "checks_fixture.h"

namespace vab::testing {
namespace {

using namespace sales::orders;

class OrderDeliveryAddress : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    // The small form replaces the entry fields and the active field while it runs, as a
    // nested form does.
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      formArgs = std::vector<Value>(a.span().begin(), a.span().end());
      form::SETAGETLIST(Value::array({Value("inner field")}));
      form::SETOGETACTIVE(val(inner));
      return Value(formResult);
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    form::SETAGETLIST(outerList);
    form::SETOGETACTIVE(Value());
  }
  void TearDown() override {
    form::SETAGETLIST(Value());
    form::SETOGETACTIVE(Value());
    OrderChecksTest::TearDown();
  }
  std::shared_ptr<FakeObj> inner = fakeObj(), outer = fakeObj();
  Value outerList = Value::array({Value("customer"), Value("payer")});
  std::vector<Value> formArgs;
  int formResult = 3, closed = 0;
};

TEST_F(OrderDeliveryAddress, ResultAndTheOuterFormComeBackInEveryMode) {
  const Value fields = Value::array({Value::array({Value(22)})});
  struct Case {
    int mode, result;
    bool accepted;
    const char* title;
  } cases[] = {{1, 3, true, "Szállítási cím felvitele"}, {2, 27, false, nullptr}, {3, 27, false, nullptr},
               {4, 3, true, nullptr}};
  for (const auto& c : cases) {
    formResult = c.result;
    closed = 0;
    form::SETAGETLIST(outerList);
    form::SETOGETACTIVE(val(outer));
    EXPECT_EQ(RSZCIM(header, c.mode, fields), c.accepted) << c.mode;
    ASSERT_EQ(formArgs.size(), 5u);
    EXPECT_EQ(formArgs[4].numberOr(0), c.mode);
    EXPECT_TRUE(rt::valuesEqual(formArgs[3], fields, true));
    EXPECT_EQ(formArgs[1].asArray()->at(1).numberOr(0), 2);
    EXPECT_EQ(formArgs[1].asArray()->at(4).numberOr(0), 43);
    if (c.title) {
      EXPECT_EQ(rt::rtrim(formArgs[2].stringOr("")), c.title);
    }
    EXPECT_EQ(closed, 1) << c.mode;
    EXPECT_EQ(form::AGETLIST().asArray().get(), outerList.asArray().get()) << c.mode;
    ASSERT_TRUE(form::OGETACTIVE().isObject()) << c.mode;
    EXPECT_EQ(form::OGETACTIVE().asObject().get(), outer.get()) << c.mode;
  }
}

class OrderTermsPick : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    std::vector<Row> terms;
    for (int code : {1, 2, 3, 4, 5, 6, 12})
      terms.push_back({{"SZMODKOD", Value(code)}, {"SZMODSZOV", Value("Feltétel " + std::to_string(code) + "\r\nmásodik sor")}});
    terms.push_back({{"SZMODKOD", Value(7)}, {"SZMODSZOV", Value("")}});
    seedTable("szerzkod", terms);
    table::workAreas().select(formArea);
  }
  // Runs the pick with the marks the clerk leaves: `marks` per row, in row order.
  std::string pick(const char* value, std::vector<bool> marks, Value leave = Value(true)) {
    picker = [this, marks, leave](const Value& rows) {
      shownMarks.clear();
      for (size_t i = 0; i < rows.asArray()->size(); ++i) {
        Value& row = rows.asArray()->items[i];
        shownMarks.push_back(row.asArray()->at(2).logicalOr(false));
        if (i < marks.size()) row.asArray()->items[1] = Value(marks[i]);
      }
      return leave;
    };
    sets.clear();
    lastKey(13);
    EXPECT_TRUE(SZERZFELTGEN(Value(value)));
    const Value v = shown(12);
    return v.isString() ? v.asString() : "<none>";
  }
  std::vector<bool> shownMarks;
};

TEST_F(OrderTermsPick, MarksComeFromTheFieldAndTheMarkedCodesGoBack) {
  // Rows: 1, 2, 3, 4, 5, 6, 12 (term 7 has no text).
  struct Case {
    const char* what;
    const char* value;
    std::vector<bool> marks;
    Value leave;
    std::vector<bool> shown;
    const char* want;
  } cases[] = {
      {"1 and 3, mark 2", " 1 3", {true, true, true}, Value(true), {true, false, true, false, false, false, false}, " 1 2 3"},
      {"unmark all", " 1 3", {false, false, false}, Value(true), {true, false, true, false, false, false, false}, ""},
      {"Esc keeps the changed marks", " 1", {false, true}, Value(false), {true, false, false, false, false, false, false}, " 2"},
      {"blank places skipped", " 1   3  12", {}, Value(true), {true, false, true, false, false, false, true}, " 1 312"},
      {"unknown and textless codes dropped", "99 7 2", {}, Value(true), {false, true, false, false, false, false, false}, " 2"},
      {"empty value", "", {}, Value(true), {false, false, false, false, false, false, false}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pick(c.value, c.marks, c.leave), c.want) << c.what;
    EXPECT_EQ(shownMarks, c.shown) << c.what;
    EXPECT_EQ(table::workAreas().current(), formArea) << c.what;
    EXPECT_EQ(table::workAreas().areaOf("szerzkod"), 0) << c.what;  // closed again
  }
  ASSERT_GE(pickerArgs.size(), 6u);
  const rt::Array& row = *pickerArgs[2].asArray()->at(1).asArray();
  EXPECT_EQ(row.at(1).stringOr(""), "Feltétel 1 második sor");
  EXPECT_EQ(pickerArgs[1].asArray()->at(1).stringOr(""), "Szerződési feltételek");
  EXPECT_NE(pickerArgs[1].asArray()->at(2).stringOr("").find(",+/-"), std::string::npos);
  EXPECT_TRUE(pickerArgs[4].logicalOr(false));
  EXPECT_EQ(pickerArgs[5].asArray()->at(1).stringOr(""), "{|x|if(TColor(2),{7,8},{15,8})}");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OrderTermsPick, ASixthTermIsRefusedWithAMessage) {
  EXPECT_EQ(pick("", {true, true, true, true, true, true, true}), " 1 2 3 4 5");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("öt"), std::string::npos);
  boxes.clear();
  EXPECT_EQ(pick("", {false, false, true, true, true, true, true}), " 3 4 5 612");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OrderTermsPick, OnlyEnterOpensThePick) {
  for (int key : {3, 5, 24, 27, 9}) {
    sets.clear();
    lastKey(key);
    EXPECT_TRUE(SZERZFELTGEN(Value(" 1 3")));
    EXPECT_TRUE(sets.empty()) << key;
  }
  EXPECT_EQ(pickers, 0);
}

TEST(OrderTermsMember, MembershipOfAValue) {
  const Value a = Value::array({Value(1), Value(3)});
  EXPECT_TRUE(RKIVELEM(a, Value(3)));
  EXPECT_FALSE(RKIVELEM(a, Value(2)));
  EXPECT_FALSE(RKIVELEM(Value::array(), Value(1)));
  EXPECT_FALSE(RKIVELEM(Value(), Value(1)));
}

}  // namespace
}  // namespace vab::testing
