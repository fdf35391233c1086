// Notices placed in an open form and re-captioned in place.
#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "sales/helpers/window_texts.h"
#include "sales/sales_fixture.h"
#include "util/codepage_conv.h"

namespace vab::testing {
namespace {

using rt::Value;

class WindowTexts : public SalesTest {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      sayArgs.push_back({a[3], a[4], a[5], a[6]});
      texts.push_back(fakeObj());
      return val(texts.back());
    });
    rt::registerFunction("WKODKIFGEN", [this](rt::Args a) {
      labels.asArray()->items.push_back(Value::array({val(fakeObj({{"text", a[3]}})), a[1], a[2]}));
      return Value();
    });
    layout = Value::array({Value(0), Value(2), Value(13), Value(75)});
    form::SETOGETDATA(val(fakeObj({{"aAblak", layout}, {"oWin", val(fakeObj({{"aKodKif", labels}}))}})));
  }
  void fields(std::vector<Value> cargos) {
    std::vector<Value> list;
    for (const Value& c : cargos) {
      entries.push_back(fakeObj({{"cargo", c}}));
      list.push_back(val(entries.back()));
    }
    form::SETAGETLIST(Value::array(std::move(list)));
  }
  static std::string caption(const Value& o) { return o.asObject()->getMember("caption").stringOr("?"); }

  Value layout, labels = Value::array();
  std::vector<std::vector<Value>> sayArgs;
  std::vector<std::shared_ptr<FakeObj>> texts, entries;
};

TEST_F(WindowTexts, AttachesToTheFirstFreeEntryOnceAndThenRecaptions) {
  fields({Value("taken"), Value(), Value()});
  const Value n = sales::ABLAKSAY(Value(), Value(7), Value(40), Value("első"));
  EXPECT_EQ(n.numberOr(0), 2);
  ASSERT_EQ(sayArgs.size(), 1u);
  EXPECT_TRUE(rt::valuesEqual(sayArgs[0][0], layout, true));
  EXPECT_EQ(sayArgs[0][1].numberOr(0), 7);
  EXPECT_EQ(sayArgs[0][2].numberOr(0), 40);
  EXPECT_EQ(sayArgs[0][3].stringOr(""), "első");
  EXPECT_EQ(texts[0]->count("SHOW"), 1);
  EXPECT_EQ(entries[1]->getMember("cargo").asObject(), texts[0]);

  EXPECT_EQ(sales::ABLAKSAY(n, Value(7), Value(40), Value("második")).numberOr(0), 2);
  EXPECT_EQ(sayArgs.size(), 1u);
  EXPECT_EQ(caption(entries[1]->getMember("cargo")), "második");
}

TEST_F(WindowTexts, CreatesNothingWhenEveryEntryHoldsATextOrThereIsNoForm) {
  fields({Value("a"), Value("b")});
  EXPECT_TRUE(sales::ABLAKSAY(Value(), Value(1), Value(1), Value("x")).isNil());
  form::SETAGETLIST(Value());
  EXPECT_EQ(sales::ABLAKSAY(Value(3), Value(1), Value(1), Value("x")).numberOr(0), 3);
  EXPECT_TRUE(sayArgs.empty());
}

TEST_F(WindowTexts, LabelsAreFoundByRowAndColumn) {
  EXPECT_TRUE(sales::ABLAKSAYS(Value(), Value(3), Value(40), Value("Van rendelése  ")).isNil());
  ASSERT_EQ(labels.asArray()->size(), 1u);
  EXPECT_EQ(sales::ABLAKSAYS(Value(), Value(3), Value(40), Value("Nincs rendelése")).numberOr(0), 1);
  EXPECT_EQ(labels.asArray()->size(), 1u);
  EXPECT_EQ(caption(labels.asArray()->at(1).asArray()->at(1)), TO_852("Nincs rendelése"));
  EXPECT_EQ(sales::ABLAKSAYS(Value(1), Value(4), Value(40), Value("más")).numberOr(-1), 0);
  EXPECT_EQ(labels.asArray()->size(), 2u);
}

}  // namespace
}  // namespace vab::testing
