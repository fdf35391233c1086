// The closing-date prompt: today's date unless another is typed, Esc keeps the date, other
// ending keys read again, and the caller's form keeps its entry lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "finance/cash_closing/closing_date.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "ui/form/entry_state.h"

namespace vab::finance::closing::cbal_closing_date_test {

using rt::Value;
using vab::testing::NamedStandIn;

class CbalClosingDate : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    form::entry_state_detail::reset();
    for (const char* f : {"WMG", "SAYGEN"}) stands_.push_back(std::make_unique<NamedStandIn>(f, [](rt::Args) { return Value(); }));
    stands_.push_back(std::make_unique<NamedStandIn>("ABLAKNYIT", [this](rt::Args a) {
      ++opened;
      title = a[2].isArray() ? a[2].asArray()->at(1).stringOr("") : "";
      return Value();
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("GETGEN", [this](rt::Args a) {
      data = a[8];
      name = a[9].stringOr("");
      column = static_cast<int>(a[5].numberOr(0));
      return Value("the date field");
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("READMODALR", [this](rt::Args a) {
      listSeen = form::AGETLIST().isArray() && a[1].isArray() && form::AGETLIST().asArray() == a[1].asArray();
      activeSeen = form::OGETACTIVE().stringOr("");
      const auto& [typed, key] = script.at(reads++);
      if (!typed.isNil()) {
        Value v = typed;
        rt::evalBlock(data, std::span<Value>(&v, 1));
      }
      return Value(key);
    }));
  }
  void TearDown() override {
    stands_.clear();
    form::entry_state_detail::reset();
    HelpersTest::TearDown();
  }
  std::vector<std::unique_ptr<NamedStandIn>> stands_;
  Value data;
  std::string name, title, activeSeen;
  int column = 0, opened = 0, closed = 0;
  bool listSeen = false;
  std::vector<std::pair<Value, int>> script;
  size_t reads = 0;
};

TEST_F(CbalClosingDate, AnswersTheDateTheFieldHolds) {
  const rt::Date today = rt::clock::today();
  const rt::Date other = rt::Date::fromYmd(2024, 6, 30);
  struct Case {
    const char* what;
    std::vector<std::pair<Value, int>> script;
    rt::Date want;
  } cases[] = {
      {"accepted at once", {{Value(), 3}}, today},
      {"Esc keeps today's date", {{Value(), 27}}, today},
      {"another date accepted", {{Value(other), 3}}, other},
      {"another date, then Esc", {{Value(other), 27}}, other},
      {"other ending keys read again", {{Value(), 18}, {Value(other), 13}, {Value(), 3}}, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    script = c.script;
    reads = 0;
    opened = closed = 0;
    const Value got = PTZARDATBEKER();
    ASSERT_TRUE(got.isDate());
    EXPECT_EQ(got.asDate(), c.want);
    EXPECT_EQ(reads, c.script.size());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
  }
  EXPECT_EQ(title, "Pénztárzárás lista dátuma");
  EXPECT_EQ(name, "dDatum");
  EXPECT_EQ(column, 22);
  EXPECT_TRUE(listSeen);
  EXPECT_EQ(activeSeen, "the date field");
}

TEST_F(CbalClosingDate, TheCallersFormKeepsItsLists) {
  rt::PrivateScope scope;
  const Value callerGets = Value::array({Value("caller's field")});
  scope.declare("GetList", callerGets);
  const Value threadList = Value::array({Value("a"), Value("b")});
  form::SETAGETLIST(threadList);
  form::SETOGETACTIVE(Value("b"));
  script = {{Value(), 3}};
  PTZARDATBEKER();
  EXPECT_EQ(form::AGETLIST().asArray(), threadList.asArray());
  EXPECT_EQ(form::OGETACTIVE().stringOr(""), "b");
  Value now;
  ASSERT_TRUE(rt::findVar("GetList", now));
  EXPECT_EQ(now.asArray(), callerGets.asArray());
  EXPECT_EQ(now.asArray()->size(), 1u);
}

}  // namespace vab::finance::closing::cbal_closing_date_test
