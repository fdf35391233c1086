// A customer's own article numbers, looked up through the table's own key.
#include "sales/helpers/partner_articles.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::sales::partner_articles_test {

using rt::Value;

class PartnerArticles : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    partner_articles_detail::reset();
  }
};

TEST_F(PartnerArticles, CustomersNumberAndTheFurtherValue) {
  Value number("-"), extra;
  EXPECT_FALSE(VANMCIKK(Value(12), Value("A1"), number, extra));
  EXPECT_EQ(number.stringOr(""), "-");  // left untouched
  makeTable("MCIKK", "mcikk", {{"MSVEVO", 'N', 5, 0}, {"MSCIKK", 'C', 6, 0}, {"MSSZAM", 'C', 10, 0}, {"MSNEV", 'C', 10, 0}},
            {"MC(MSVEVO,MSCIKK)"},
            {{Value(12), Value("A1"), Value("X-100"), Value("Csavar")}, {Value(13), Value("A1"), Value("Y-7"), Value("")}});
  EXPECT_FALSE(VANMCIKK(Value(12), Value("A1"), number, extra));  // the first call's answer stands

  partner_articles_detail::reset();
  table::createTable(root_ + "/OTHER.DBF", {{"X", 'N', 1, 0}});
  table::OpenSpec spec;
  spec.file = root_ + "/OTHER.DBF";
  const int other = table::workAreas().use(spec);
  // The customer code as its field holds it (five places), as the printing passes it.
  Value args[] = {Value(rt::Number{12, 0, 5}), Value("A1"), Value(), Value(7)};
  EXPECT_TRUE(rt::callFunction("VANMCIKK", rt::Args(std::span<Value>(args))).logicalOr(false));
  EXPECT_EQ(rt::rtrim(args[2].stringOr("")), "X-100");
  EXPECT_EQ(rt::rtrim(args[3].stringOr("")), "Csavar");
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_FALSE(VANMCIKK(Value(14), Value("A1"), number, extra));
}

}  // namespace vab::sales::partner_articles_test
