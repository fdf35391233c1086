// Rules and boxes on graphic and PDF pages.
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

struct LineAt {
  double x1, y1, x2, y2;  // tenths of a millimetre from the printable area's lower-left corner
  double width;           // tenths of a millimetre
};

class RulesTest : public PrintTest {
 protected:
  std::vector<LineAt> closeAndReadLines() {
    RPAGECLOSE();
    std::vector<LineAt> out;
    print::RecordedDocument doc = printer()->document();
    const double h = doc.setup.printablePoints().height();
    double width = 0;
    const double k = 254.0 / 72;
    for (const auto& c : doc.pages.back().commands) {
      if (auto p = std::get_if<print::cmd::Pen>(&c)) width = p->width * k;
      if (auto l = std::get_if<print::cmd::Line>(&c))
        out.push_back({l->from.x() * k, (h - l->from.y()) * k, l->to.x() * k, (h - l->to.y()) * k, width});
    }
    return out;
  }
};

struct Pdf : rt::Object {
  std::vector<std::vector<double>> lines;
  std::vector<double> widths;
  std::string className() const override { return "QPDF"; }
  Value getMember(std::string_view n) override {
    if (rt::upperName(n) == "NBETUSZEL") return Value(6);
    if (rt::upperName(n) == "NBETUMAG") return Value(10);
    return Value();
  }
  Value callMethod(std::string_view n, rt::Args a) override {
    if (rt::upperName(n) == "DRAWLINE") lines.push_back({a[1].asNumber(), a[2].asNumber(), a[3].asNumber(), a[4].asNumber()});
    if (rt::upperName(n) == "SETLINEWIDTH") widths.push_back(a[1].asNumber());
    return Value();
  }
};

TEST_F(RulesTest, SingleAndDoubleRulesOnAGraphicPage) {
  auto p = open();
  const double y = TR_Y(10) - p->nFontMeretY, x0 = TR_X(0), x80 = TR_X(80), x5 = TR_X(5), x85 = TR_X(85);
  EXPECT_EQ(RVONAL(Value(1), 80, 10), "");
  RVONAL(Value(2), 80, 10, Value(5));
  RVONAL(Value(0), 80, 10, Value(5));
  auto l = closeAndReadLines();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_NEAR(l[0].x1, x0, 0.01);
  EXPECT_NEAR(l[0].x2, x80, 0.01);
  EXPECT_NEAR(l[0].y1, y + 6, 0.01);
  EXPECT_NEAR(l[0].width, 1, 0.01);
  for (int i : {1, 3}) {
    EXPECT_NEAR(l[i].y1, y + 3, 0.01);
    EXPECT_NEAR(l[i + 1].y1, y + 9, 0.01);
    EXPECT_NEAR(l[i].x1, x5, 0.01);
    EXPECT_NEAR(l[i].x2, x85, 0.01);
  }
}

TEST_F(RulesTest, InstallationLineWidthAndBoxEdges) {
  rt::publics::set("SMLineWidth", Value(3));
  open();
  const double top = TR_Y(2), bottom = TR_Y(6), left = TR_X(0), right = TR_X(40);
  RBOX(2, 0, 6, 40);
  auto l = closeAndReadLines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_NEAR(l[0].y1, top, 0.01);
  EXPECT_NEAR(l[0].x2, right, 0.01);
  EXPECT_NEAR(l[1].y2, bottom, 0.01);
  EXPECT_NEAR(l[2].x2, left, 0.01);
  EXPECT_NEAR(l[3].y2, top, 0.01);
  for (const auto& line : l) EXPECT_NEAR(line.width, 3, 0.01);
}

TEST_F(RulesTest, PdfRules) {
  StandIn mx("PDFMARGOX", [](rt::Args) { return Value(20); });
  StandIn my("PDFMARGOY", [](rt::Args) { return Value(30); });
  auto pdf = std::make_shared<Pdf>();
  rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
  RVONAL(Value(1), 80, 10);
  EXPECT_TRUE(pdf->widths.empty());  // the PDF keeps its width
  RVONAL(Value(2), 80, 10);
  RVONAL1(5, 0, 5, 40);
  rt::publics::set("SMLineWidth", Value(3));
  RVONAL(Value(1), 10, 1);
  ASSERT_EQ(pdf->lines.size(), 5u);
  EXPECT_EQ(pdf->lines[0], (std::vector<double>{20, 30 + 96, 20 + 480, 30 + 96}));
  EXPECT_DOUBLE_EQ(pdf->lines[2][1], 30 + 98);
  EXPECT_DOUBLE_EQ(pdf->lines[3][1], 30 + 36);
  EXPECT_EQ(pdf->widths, std::vector<double>{3});
}

TEST_F(RulesTest, Dashes) {
  EXPECT_EQ(RALAHUZ(Value(), Value(5)), "-----");
  EXPECT_EQ(RALAHUZ(Value(), Value(0)), "");
}

}  // namespace
}  // namespace vab::test
