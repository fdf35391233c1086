// The font size and zoom items, the zoom position and the character screen of the desktop.
#include <fstream>

#include "platform/print/print_test_util.h"
#include "print/screen_size.h"
#include "print/settings/font_zoom.h"
#include "print_area_support.h"
#include "ui/errorhandler.h"

namespace vab::test {
namespace {

using rt::Value;

class FontZoomTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    const std::string base = file("MENTT1");
    fns_.push_back(std::make_unique<StandIn>("SETMEMFILE", [base](rt::Args) { return Value(base); }));
    fns_.push_back(std::make_unique<StandIn>("FILEPATH", [this](rt::Args a) {
      const std::string f = a[1].stringOr("");
      return Value(std::filesystem::exists(f) ? f : std::string());
    }));
    fns_.push_back(std::make_unique<StandIn>("APPDESKTOPX", [this](rt::Args) { return Value(width); }));
    fns_.push_back(std::make_unique<StandIn>("APPDESKTOPY", [this](rt::Args) { return Value(height); }));
    fns_.push_back(std::make_unique<StandIn>("BOXMENU", [this](rt::Args a) {
      offered.clear();
      for (const Value& e : a[1].asArray()->items) offered.push_back(e.asArray()->at(1).stringOr(""));
      start = static_cast<int>(a[4].numberOr(0));
      return Value(choice);
    }));
    fns_.push_back(std::make_unique<StandIn>("RMESSAGEBOX", [this](rt::Args a) {
      asked.push_back(a[3].stringOr(""));
      return Value(answer);
    }));
  }
  void TearDown() override {
    fns_.clear();
    PrintTest::TearDown();
  }
  std::string zoomFile() { return print::test::readFile(file("TORZT1.TXT")); }

  int width = 1280, height = 1024, choice = 0, start = 0;
  std::string answer = "N";
  std::vector<std::string> offered, asked;

 private:
  std::vector<std::unique_ptr<StandIn>> fns_;
};

TEST_F(FontZoomTest, FontSizesForTheDesktop) {
  rt::publics::set("cZTFont", Value("8.Arial"));
  for (auto [w, n] : {std::pair{700, 1}, std::pair{701, 2}, std::pair{901, 4}, std::pair{1500, 4}, std::pair{1501, 6}}) {
    width = w;
    RFONTMERET();
    EXPECT_EQ(offered.size(), static_cast<size_t>(n)) << w;
    EXPECT_EQ(start, 1) << w;
  }
  EXPECT_EQ(offered[0], "8 betűméret");
  // The size already set asks nothing; another asks, and "no" keeps the font.
  choice = 1;
  RFONTMERET();
  EXPECT_TRUE(asked.empty());
  rt::publics::set("cZTFont", Value("12.Arial"));
  RFONTMERET();
  EXPECT_EQ(start, 4);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(rt::publics::get("cZTFont").stringOr(""), "12.Arial");
  // Yes: the new font is kept and the program ends.
  int ended = -1;
  setProgramEndHook([&](int code) { ended = code; });
  answer = "I";
  EXPECT_THROW(RFONTMERET(), ThreadQuit);
  setProgramEndHook({});
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(rt::publics::get("cZTFont").stringOr(""), "8.Arial");
}

TEST_F(FontZoomTest, ZoomFile) {
  choice = 1;
  RFONTNAGYIT();
  EXPECT_EQ(zoomFile(), "100,100");
  EXPECT_TRUE(asked.empty());
  choice = 5;
  answer = "V";
  RFONTNAGYIT();
  EXPECT_EQ(zoomFile(), "120,100");
  choice = 0;
  RFONTNAGYIT();
  EXPECT_EQ(zoomFile(), "120,100");
  std::ofstream(file("TORZT1.TXT"), std::ios::trunc) << "130,110";
  RFONTNAGYIT();
  EXPECT_EQ(start, 7);
  EXPECT_EQ(TORZFELD({"100", "105"}), 1);
  EXPECT_EQ(RTORZFELD(), std::make_pair(130, 110));
}

TEST_F(FontZoomTest, CharacterScreen) {
  width = 1920;
  height = 1080;
  {
    StandIn newer("LUJWINDOWS", [](rt::Args) { return Value(true); });
    EXPECT_EQ(KEPMODGET(), std::make_pair(237, 59));
  }
  StandIn older("LUJWINDOWS", [](rt::Args) { return Value(false); });
  StandIn xp("LXP_OS", [](rt::Args) { return Value(false); });
  EXPECT_EQ(KEPMODGET(), std::make_pair(237, 61));
  width = 640;
  EXPECT_EQ(KEPMODGET(), std::make_pair(79, 25));
  rt::publics::set("cZTFont", Value("11.Arial"));
  EXPECT_EQ(ZTBETUSIZE(), 11);
  rt::publics::release("cZTFont");
  EXPECT_EQ(ZTBETUSIZE(), 8);
}

}  // namespace
}  // namespace vab::test
