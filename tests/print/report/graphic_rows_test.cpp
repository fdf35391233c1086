// The page heading and the sum rows on a graphic page: fonts, words and rules as drawn.
#include "platform/rt/clock.h"
#include "print/job/job.h"
#include "print/report/page_heading.h"
#include "print/report/sums.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

class GraphicRowsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMTagol", Value(true));
    rt::clock::setFixedLocal(2026, 3, 14);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    ReportTest::TearDown();
  }
  const TextAt* find(const std::vector<TextAt>& t, const std::string& text) {
    for (const auto& x : t)
      if (x.text == text) return &x;
    return nullptr;
  }
};

TEST_F(GraphicRowsTest, HeadingAndTotalOnAGraphicPage) {
  open();
  ListColumnLayout& L = ctx().layout;
  L.cHeadLine1 = "Név            Összeg";
  L.nListWidth = 21;
  Value page(0);
  FEJLECIR(Value("Cég"), page, Value("Forgalom"), Value(), Value(), Value(60), Value(true), Value());
  EXPECT_EQ(page.asNumber(), 1);
  const double headingRow = R_P_ROW().asNumber();
  // A grand total of one sum column under the heading.
  L.aFields = arr({Value(1), Value(2)});
  L.aColWidth = arr({Value(13), arr({Value(8), Value(2)})});
  L.aColSums = arr({Value(), arr({Value(1234.5, 2)})});
  L.aColSumFlag = arr({Value(false), Value(false)});
  Value p2(1);
  LSTSUMIR(0, false, Value(true), arr({Value(0), Value(0)}), true, 0, Value(1), p2, Value(false));
  EXPECT_GT(R_P_ROW().asNumber(), headingRow);
  RPAGECLOSE();
  const auto t = texts(1);
  const TextAt* firm = find(t, "Cég");
  const TextAt* title = find(t, "Forgalom");
  const TextAt* name = find(t, "Név");
  const TextAt* total = find(t, "1,234.50");
  std::string all;
  for (const auto& x : t) all += "[" + x.text + "]";
  ASSERT_TRUE(firm && title && name && total) << all;
  EXPECT_FALSE(firm->font.bold);
  EXPECT_TRUE(title->font.bold);
  EXPECT_TRUE(name->font.bold);   // the column headings in bold between the rules
  EXPECT_TRUE(total->font.bold);  // the total row in bold
  EXPECT_GT(firm->yTenthMm, title->yTenthMm);
  EXPECT_GT(title->yTenthMm, name->yTenthMm);
  EXPECT_GT(name->yTenthMm, total->yTenthMm);
  bool dated = false;
  for (const auto& x : t) dated = dated || x.text.find("1.lap") != std::string::npos;
  EXPECT_TRUE(dated);
}

}  // namespace
}  // namespace vab::test
