// The preview object over the recorded pages of a graphic job.
#include "print/job/job.h"
#include "print/preview/preview.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

class PreviewTest : public PrintTest {
 protected:
  void onePage(bool landscape = false) {
    RPRINTINIT(Value(), Value(landscape));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("10.Courier New"));
    RPAGECLOSE();
  }
};

TEST_F(PreviewTest, GapFollowsTheRootWidth) {
  onePage();
  for (auto [width, gap] : std::vector<std::pair<int, int>>{{700, 12}, {699, 6}}) {
    Preview pv;
    pv.create(Value(), QSize(width, 600));
    EXPECT_EQ(pv.getMember("nKeretX").asNumber(), gap) << width;
    EXPECT_EQ(pv.getMember("nAblakX").asNumber(), width - 12 - 115);
    EXPECT_EQ(pv.window()->pageCount(), 1);
  }
}

TEST_F(PreviewTest, TitlesByOrientationAndLanguage) {
  onePage();
  Preview pv;
  pv.create(Value(), QSize(800, 600));
  EXPECT_EQ(pv.getMember("cTitle").asString(), "Nyomtatás megtekintése ");
  EXPECT_TRUE(pv.getMember("lAllo").asLogical());
  RPRINTCLOSE();
  rt::publics::set("R_Nyelv", Value(2));
  onePage(true);
  Preview land;
  land.create(Value(), QSize(800, 600));
  EXPECT_EQ(land.getMember("cTitle").asString(), "Druck Vorschau (Liegend)");
  EXPECT_FALSE(land.getMember("lAllo").asLogical());
}

TEST_F(PreviewTest, ZoomInAndOutRestores) {
  onePage();
  Preview pv;
  pv.create(Value(), QSize(800, 600));
  const double w0 = pv.getMember("aVP").asArray()->at(3).asNumber();
  std::vector<Value> in{Value::number(1.25)}, out{Value::number(0.8)};
  pv.callMethod("ResizeVP", rt::Args(std::span<Value>(in)));
  EXPECT_DOUBLE_EQ(pv.getMember("nZoom").asNumber(), 1.25);
  pv.callMethod("ResizeVP", rt::Args(std::span<Value>(out)));
  EXPECT_DOUBLE_EQ(pv.getMember("nZoom").asNumber(), 1);
  EXPECT_DOUBLE_EQ(pv.getMember("aVP").asArray()->at(3).asNumber(), w0);
  pv.destroy();
  EXPECT_TRUE(pv.getMember("nZoom").isNil());
}

}  // namespace
}  // namespace vab::test
