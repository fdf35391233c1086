// The button pictures from their container (a 16-image fixture made here with the fixed
// lengths), the language variants of the container, and the button size correction.
#include <QBuffer>
#include <QImage>
#include <filesystem>

#include "app/settings/fonts.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/rt/files.h"
#include "util/environment.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

// A PNG of one colour padded with zeros to exactly `len` bytes.
std::string picture(int len, QColor c) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(c);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  std::string s(bytes.constData(), static_cast<size_t>(bytes.size()));
  EXPECT_LE(s.size(), static_cast<size_t>(len));
  s.resize(static_cast<size_t>(len), '\0');
  return s;
}

class FontsTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("fonts");
  }
  void TearDown() override {
    setProgramFileName("");
    setOsDescription(std::nullopt);
    detail::resetEnvironmentFlags();
    ShellTest::TearDown();
  }
  void container(const std::string& name, const std::vector<int>& lengths, QColor first) {
    std::string all;
    for (size_t i = 0; i < lengths.size(); ++i) all += picture(lengths[i], i == 0 ? first : QColor(Qt::white));
    ASSERT_TRUE(rt::writeFileAtomic((dir_ / name).string(), all));
  }
};

const std::vector<int> kHu = {901, 914, 979, 1021, 962, 998, 904, 919, 908, 933, 945, 997, 924, 954, 215, 216};

TEST_F(FontsTest, ButtonPicturesFromTheContainer) {
  rt::publics::set("aTransBmp", Value::array(std::vector<Value>(8)));
  // An English program file finds only the Hungarian container: that one, with its lengths.
  setProgramFileName("/opt/vab/vab_E");
  container("ZT_FEM.DAT", kHu, QColor(10, 20, 30));
  TRANSBMPLOAD2();
  const Value all = rt::publics::get("aTransBmp");
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    const Value pair = all.asArray()->at(i);
    ASSERT_TRUE(pair.isArray());
    EXPECT_EQ(pair.asArray()->size(), i == 8 ? 3u : 2u);
    for (int v = 1; v <= 2; ++v) {
      auto* b = dynamic_cast<gui::Bitmap*>(pair.asArray()->at(v).asObject().get());
      ASSERT_TRUE(b);
      EXPECT_FALSE(b->image().isNull());
      EXPECT_EQ(b->transparentRgb, gui::rgbFromColor(QColor(10, 20, 30)));
    }
  }
}

TEST_F(FontsTest, NoContainerLeavesThePicturesEmpty) {
  rt::publics::set("aTransBmp", Value::array(std::vector<Value>(8)));
  TRANSBMPLOAD2();
  for (const Value& e : rt::publics::get("aTransBmp").asArray()->items) EXPECT_TRUE(e.isNil());
}

TEST_F(FontsTest, ButtonSizes) {
  struct Case {
    const char* os;
    int h20, w20;
  } cases[] = {{"Windows 06.00 Vista", 22, 23}, {"Windows 06.01 7", 21, 21}, {"Windows XP", 21, 21}, {"Linux 6.1", 21, 21}};
  for (const auto& c : cases) {
    setOsDescription(std::string(c.os));
    detail::resetEnvironmentFlags();
    EXPECT_EQ(BUTTONSIZEMOD(20), c.h20) << c.os;
    EXPECT_EQ(BUTTONSIZEMODI(20), c.w20) << c.os;
  }
}

}  // namespace
}  // namespace vab
