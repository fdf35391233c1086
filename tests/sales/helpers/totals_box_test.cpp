// The invoice totals box: the change is paid minus the cash-rounded amount, the paid amount must
// be above 0, and the read goes on until Esc or acceptance.
#include "sales/helpers/totals_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"

namespace vab::sales::totals_box_test {

using rt::Value;

class TotalsBox : public vab::testing::HelpersTest {
 protected:
  struct Field {
    std::string label;
    Value valid, data;
    bool readOnly;
  };

  void SetUp() override {
    HelpersTest::SetUp();
    totals_box_detail::reset();
    // Cash rounding to 5.
    rt::registerFunction("KEREKIT5", [](rt::Args a) { return Value::number(std::round(a[1].numberOr(0) / 5) * 5); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      windows.push_back(a[1]);
      return Value();
    });
    rt::registerFunction("WMG", [](rt::Args) { return Value(""); });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      says.push_back(a[6].stringOr(""));
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields.push_back({a[9].stringOr(""), a[7], a[8], a[12].logicalOr(false)});
      return Value();
    });
    // Each read: the clerk types the next amount into the paid field and ends with the next key.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const size_t n = reads++;
      const auto& [paid, key] = script.at(n);
      Field& f = fields.at(fields.size() - 2);
      Value typed = Value::number(paid);
      rt::evalBlock(f.data, std::span<Value>(&typed, 1));
      validAnswers.push_back(rt::evalBlock(f.valid).logicalOr(false));
      change = rt::evalBlock(fields.back().data).numberOr(-1);
      return Value(key);
    });
  }

  std::vector<Value> windows;
  std::vector<std::string> says;
  std::vector<Field> fields;
  std::vector<std::pair<double, int>> script;
  std::vector<bool> validAnswers;
  size_t reads = 0;
  double change = -1;
};

TEST_F(TotalsBox, ChangeIsPaidLessTheRoundedAmount) {
  struct Case {
    double payable, paid, change;
  } cases[] = {{1234, 2000, 765}, {1232, 1230, 0}, {1234, 1000, -235}};
  for (const auto& c : cases) {
    fields.clear();
    reads = 0;
    script = {{c.paid, 3}};
    SZLAOSSZIR(Value::number(c.payable));
    EXPECT_EQ(change, c.change) << c.payable;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(rt::evalBlock(fields[1].data).numberOr(0), std::round(c.payable / 5) * 5);
  }
  EXPECT_EQ(says.at(0), "Fizetendő ");
  EXPECT_EQ(says.at(3), "Visszajáró");
  EXPECT_TRUE(fields[0].readOnly && fields[1].readOnly && fields[3].readOnly);
  EXPECT_FALSE(fields[2].readOnly);
}

TEST_F(TotalsBox, ReadsUntilEscOrAcceptance) {
  script = {{0, 13}, {500, 13}, {2000, 27}};
  SZLAOSSZIR(Value(0));
  EXPECT_EQ(reads, 3u);
  EXPECT_EQ(validAnswers, (std::vector<bool>{false, true, true}));  // nothing paid is refused
  EXPECT_EQ(change, 2000);
  EXPECT_EQ(windows.size(), 1u);  // one box, kept open for the caller
}

TEST_F(TotalsBox, ShowOnlyReadsNothingAndLargeDigitsWidenTheBox) {
  SZLAOSSZIR(Value(1234), Value(true));
  EXPECT_TRUE(fields.empty());
  EXPECT_EQ(reads, 0u);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].asArray()->at(1).numberOr(0), 16);

  std::ofstream(root_ + "/NAGYBETU.TXT");
  totals_box_detail::reset();
  says.clear();
  SZLAOSSZIR(Value(1234), Value(true));
  const std::vector<std::string> digits = largeDigits("1,234");
  ASSERT_EQ(digits.size(), 5u);
  for (const auto& line : digits) EXPECT_EQ(rt::utf8Length(line), rt::utf8Length(digits[0]));
  EXPECT_EQ(says, digits);
  const rt::Array& spec = *windows.at(1).asArray();
  EXPECT_EQ(spec.at(1).numberOr(0), 10);
  EXPECT_EQ(spec.at(2).numberOr(0), (80 - static_cast<int>(rt::utf8Length(digits[0])) - 10) / 2);
}

}  // namespace vab::sales::totals_box_test
