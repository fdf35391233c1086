// Quick-start buttons: rows and spreading, sizes, the help shown while the mouse is over a
// button, the start through the dispatcher, and the status bar's font size.
#include <cmath>
#include <fstream>

#include "app/menu/quickstart.h"
#include "menu_test_support.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"

namespace vab::testing {
namespace {

using rt::Value;

class QuickStartTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    quickstart_detail::reset();
    root_ = makeRoot({0, 0}, {width_, 400});
  }
  void TearDown() override {
    quickstart_detail::reset();
    MenuTest::TearDown();
  }
  std::vector<std::shared_ptr<gui::PushButton>> buttons() {
    std::vector<std::shared_ptr<gui::PushButton>> out;
    for (const auto& c : root_->drawingArea().childList())
      if (auto b = std::dynamic_pointer_cast<gui::PushButton>(c); b && !b->destroyed()) out.push_back(b);
    return out;
  }
  static Value entry(const std::string& caption, const std::string& call, const std::string& help = "", Value right = {}) {
    return Value::array({Value(caption), Value(call), Value(help), right});
  }
  double width_ = 600;
  std::shared_ptr<gui::Window> root_;
};

TEST_F(QuickStartTest, RowsStartAtTheGapAndFullRowsAreSpread) {
  const double g = std::floor(DEF_FONTWIDTH() * 1.25);
  BOOKMARKPUSHB(Value::array(), Value(true));
  ASSERT_EQ(buttons().size(), 1u);  // the quit button alone
  EXPECT_EQ(buttons()[0]->caption(), " Kilépés ");
  std::vector<Value> many;
  for (int i = 0; i < 12; ++i) many.push_back(entry("Funkció " + std::to_string(i), "F" + std::to_string(i) + "()"));
  BOOKMARKPUSHB(Value::array(many), Value(true));
  auto bs = buttons();
  ASSERT_EQ(bs.size(), 13u);
  std::map<double, std::vector<std::shared_ptr<gui::PushButton>>> rows;  // by y
  for (auto& b : bs) rows[b->position().y].push_back(b);
  ASSERT_GE(rows.size(), 2u);
  const double W = root_->drawingArea().size().width;
  for (auto& [y, row] : rows) {
    std::sort(row.begin(), row.end(), [](auto& a, auto& b) { return a->position().x < b->position().x; });
    EXPECT_EQ(row.front()->position().x, g);
    double sum = 0;
    for (auto& b : row) sum += b->size().width;
    const double end = row.back()->position().x + row.back()->size().width;
    if (row.size() < 2) continue;
    if (sum > W * 2 / 3) {
      EXPECT_NEAR(end, W - g, 1.0) << "row at " << y;
    } else {
      EXPECT_EQ(row[1]->position().x, row[0]->position().x + row[0]->size().width + g);
    }
  }
  // Rows stack upwards from the lowest.
  EXPECT_EQ(rows.begin()->second.front()->caption(), " Kilépés ");
}

TEST_F(QuickStartTest, SizesByFontAndBoldMarker) {
  struct Case {
    const char* font;
    double factor;
  } cases[] = {{"10.Arial", 1.25}, {"12.Arial", 1.15}, {"16.Arial", 1}, {"20.Arial", 0.85}};
  for (const Case& c : cases) {
    rt::publics::set("cZTFont", Value(c.font));
    EXPECT_DOUBLE_EQ(PBYSIZEMOD(), c.factor) << c.font;
  }
  rt::publics::set("cZTFont", Value("10.Arial"));
  const gui::Size plain = PBSIZECALC(" Számlák ", false);
  const gui::Size bold = PBSIZECALC(" Számlák ", true);
  EXPECT_GT(bold.width, std::round(plain.width * 1.15) - 1);
  std::ofstream(dir_ / "MENUBOLD.TXT") << "x";
  BOOKMARKPUSHB(Value::array({entry("Számlák", "Szamla()")}), Value(true));
  EXPECT_EQ(buttons()[1]->size().width, bold.width);
  EXPECT_NE(buttons()[1]->fontCompoundName().find("Bold"), std::string::npos);
}

TEST_F(QuickStartTest, HelpWhileOverAButtonAndAStartThroughTheDispatcher) {
  auto status = MSTATUSBAR(*root_);
  rt::publics::set("oMainStatus", Value(rt::ObjectPtr(status)));
  int ran = 0;
  define("SZAMLA", [&](rt::Args) { ++ran; return Value(); });
  rt::publics::set("nIllKulcs", Value(3));
  BOOKMARKPUSHB(Value::array({entry("Számlák", "Szamla()", "Számlák rögzítése", Value(2)),
                              entry("Zárás", "Szamla()", "Zárási lista", Value(5))}), Value(true));
  auto bs = buttons();
  ASSERT_EQ(bs.size(), 3u);
  int motion = gui::ev::Motion;
  BOOKMARKSCAN(motion, bs[1]);
  EXPECT_EQ(status->caption(), "Számlák rögzítése");
  EXPECT_EQ(status->cargo.asString(), "SZAMLA()");
  BOOKMARKSCAN(motion, bs[2]);
  EXPECT_EQ(status->caption(), "Zárási lista");
  BOOKMARKSCAN(motion, root_);
  EXPECT_EQ(status->caption(), "");
  // A press starts the function, and the button rests for a second without the GUI sleeping.
  PBSTARTER(bs[1]);
  EXPECT_FALSE(bs[1]->isEnabled());
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ran == 1; }));
  EXPECT_FALSE(bs[1]->isEnabled());
  EXPECT_TRUE(gui::test::pumpUntil([&] { return bs[1]->isEnabled(); }, 3000));
  // The second button's right (5, kept as text) is above the user's 3.
  PBSTARTER(bs[2]);
  gui::test::pump(20);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !"});
}

TEST_F(QuickStartTest, StatusFontSizeByDesktopWidth) {
  struct Case {
    double desktop;
    const char* font;
    Value arg;
    std::string size;
  } cases[] = {{700, "8.Arial", Value(), "8"},   {701, "8.Arial", Value(), "10"},  {1900, "8.Arial", Value(), "10"},
               {1901, "8.Arial", Value(), "12"}, {1000, "14.Arial", Value(), "14"}, {2000, "14.Arial", Value(1), "8"}};
  for (const Case& c : cases) {
    root_detail::setDesktopSize(gui::Size{c.desktop, 700});
    rt::publics::set("cZTFont", Value(c.font));
    const std::string got = BETUMERET(c.arg);
    EXPECT_EQ(got.substr(0, got.find('.')), c.size) << c.desktop << " " << c.font;
  }
}

}  // namespace
}  // namespace vab::testing
