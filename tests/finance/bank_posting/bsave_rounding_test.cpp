// The corrected amount of a bank document with its bank costs and rounding difference, and the
// second-currency value following the second bank cost on a new document.
#include "../bank_documents/bsave_fixture.h"
#include "finance/bank_posting/cost_lines.h"

namespace vab::finance::bank::bsave_test {

namespace {

class BsaveRounding : public BsaveTest {
 protected:
  void TearDown() override {
    rt::publics::release("aGet");
    BsaveTest::TearDown();
  }
  Value form(const char* kind, const char* account, std::vector<std::pair<int, double>> amounts) {
    DocumentInput in = newDocument(kind, 0, account);
    for (auto [p, v] : amounts) put(in, p, Value::number(v, p == 25 || p == 29 ? 5 : 2));
    return in.values;
  }
};

TEST_F(BsaveRounding, CorrectedAmount) {
  struct Case {
    const char* kind;
    const char* account;
    std::vector<std::pair<int, double>> amounts;
    std::optional<double> want;
  };
  const std::vector<Case> cases = {
      {"-AT ", kHufAccount, {{15, 100000}, {26, 1500}, {31, 0.4}}, 101500.40},
      {"+AT ", kHufAccount, {{15, 100000}, {26, 1500}, {31, 0.4}}, 98500.40},
      {"-AT ", kEurAccount, {{15, 400000}, {24, 1000}, {26, 5}, {31, -0.02}}, 999.98},
      {"-AT ", kHufAccount, {{15, 1000}, {25, 400}, {30, 0.5}}, 1200},  // the second cost at the rate
      {"-AT ", kHufAccount, {{15, 1000}}, std::nullopt},                // no cost: no label
      {"-AT ", kHufAccount, {{26, 10}}, std::nullopt},                  // no amount: no label
  };
  for (const Case& c : cases) {
    const std::optional<double> got = correctedAmount(form(c.kind, c.account, c.amounts));
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.kind;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.kind;
    }
  }
  EXPECT_EQ(correctedAmountText(101500.40), "Biz.korr.összege:    101,500.40");
}

TEST_F(BsaveRounding, SecondBankCostFollowsIntoTheSecondCurrencyValue) {
  const Value a = form("-AT ", kEurAccount, {{24, 100}, {25, 400}, {28, 90}, {29, 350}});
  save_detail::setAt(a, 23, Value("EUR"));
  save_detail::setAt(a, 27, Value("USD"));
  rt::publics::set("aGet", a);
  double kept = 0;
  struct Step {
    double cost;
    int mode;
    double want;
  };
  for (const Step s : {Step{5, 1, 95}, Step{8, 1, 98}, Step{10, 2, 98}}) {
    save_detail::setAt(a, 30, Value::number(s.cost, 2));
    EXPECT_TRUE(DDBKKORR(kept, s.mode));
    EXPECT_DOUBLE_EQ(a.asArray()->at(28).numberOr(0), s.want) << s.cost;
  }
  EXPECT_DOUBLE_EQ(kept, 8);
  // The same currency twice: nothing to follow.
  save_detail::setAt(a, 27, Value("EUR"));
  save_detail::setAt(a, 30, Value::number(20, 2));
  EXPECT_TRUE(DDBKKORR(kept, 1));
  EXPECT_DOUBLE_EQ(a.asArray()->at(28).numberOr(0), 98);
}

}  // namespace

}  // namespace vab::finance::bank::bsave_test
