// Where a message box or a picker opens: over the form that asks, wholly on the screen, on two
// screen sizes.
// Each size runs in a process of its own (this program again) on an offscreen screen of that size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_environment.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/browse/picker.h"
#include "ui/msgbox.h"
#include "ui/ui_test_support.h"

namespace vab {
namespace {

using rt::Value;

struct Rect {
  double x, y, w, h;
};

Rect rectOf(const gui::Window& w) { return {w.position().x, w.position().y, w.size().width, w.size().height}; }

std::string show(const Rect& r) {
  return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + "}";
}

// The form of a function thread, at `where` (fractions of the screen for its lower-left corner
// and its size), and the box it opens; the geometry of both while the box is open.
struct Seen {
  Rect form{}, box{};
  bool opened = false;
};

Seen boxOver(double fx, double fy, double fw, double fh, const std::string& text) {
  Seen seen;
  const gui::Size screen = gui::Window::desktopSize();
  std::shared_ptr<gui::Window> form;
  auto thread = gui::test::startThread([&] {
    form = gui::Window::createDialog("Partner felvétele", {fx * screen.width, fy * screen.height},
                                     {fw * screen.width, fh * screen.height});
    form->show();
    RMESSAGEBOX({}, {}, Value(text));
    form->destroy();
  });
  auto box = gui::test::waitWindow(*thread, "Figyelem");
  if (box && form) {
    seen.opened = true;
    seen.form = rectOf(*form);
    seen.box = rectOf(*box);
    gui::test::sendKey(*thread, gui::key::Esc);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*thread, 5000));
  return seen;
}

// The form as above, and the picker it opens for one of its fields (three rows to choose from).
// The window stack stands above this layer: the picker's window is a dialog a third of the
// screen in each direction, made where the stack makes it, at the corner, owned by the form.
Seen pickerOver(double fx, double fy, double fw, double fh) {
  Seen seen;
  const gui::Size screen = gui::Window::desktopSize();
  std::shared_ptr<gui::Window> form;
  rt::registerFunction("ABLAKNYIT", [&](rt::Args a) {
    auto w = gui::Window::createDialog(a[2].stringOr(""), {0, 0}, {screen.width / 3, screen.height / 3}, form);
    return Value(rt::ObjectPtr(w));
  }, 1, 8);
  std::string failure;
  auto thread = std::make_shared<testing::TestThreadR>();
  thread->start([&] {
    form = gui::Window::createDialog("Partner felvétele", {fx * screen.width, fy * screen.height},
                                     {fw * screen.width, fh * screen.height});
    form->show();
    browse::PickerCall c;
    c.aWindow = Value::array({Value(5), Value(10), Value(15), Value(50), Value(), Value(true), Value(3), Value(1)});
    c.xTitle = Value("Országok");
    c.aHeadings = Value::array({Value("Kód"), Value("Név")});
    c.xResultMode = Value(false);
    c.aArray = Value::array({Value::array({Value("H"), Value("Magyarország")}), Value::array({Value("A"), Value("Ausztria")}),
                             Value::array({Value("D"), Value("Németország")})});
    try {
      browse::AVALASZT(c);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    form->destroy();
  });
  auto picker = gui::test::waitWindow(*thread, "Országok");
  EXPECT_TRUE(picker) << failure;
  if (picker && form) {
    seen.opened = true;
    seen.form = rectOf(*form);
    seen.box = rectOf(*picker);
    gui::test::sendKey(*thread, gui::key::Esc);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*thread, 5000));
  rt::unregisterFunction("ABLAKNYIT");
  return seen;
}

struct Where {
  const char* what;
  double fx, fy, fw, fh;
  bool fits;  // the box centred over the form lies on the screen
};
const Where kWhere[] = {
    {"a form in the upper right", 0.45, 0.40, 0.50, 0.55, true},
    {"a form in the lower left, over the status line's corner", 0.02, 0.02, 0.55, 0.50, true},
    {"a form running off the right and the bottom edge", 0.90, -0.20, 0.40, 0.40, false},
    {"a form running off the left and the top edge", -0.30, 0.85, 0.40, 0.40, false},
};

// Wholly on the screen, never cut; centred over the form where that fits, else moved in only as
// far as it must.
void expectPlaced(const Seen& s, const Where& c, const gui::Size& screen) {
  EXPECT_GE(s.box.x, 0) << show(s.box);
  EXPECT_GE(s.box.y, 0) << show(s.box);
  EXPECT_LE(s.box.x + s.box.w, screen.width) << show(s.box);
  EXPECT_LE(s.box.y + s.box.h, screen.height) << show(s.box);
  if (c.fits) {
    EXPECT_NEAR(s.box.x + s.box.w / 2, s.form.x + s.form.w / 2, 1.0) << show(s.box) << " over " << show(s.form);
    EXPECT_NEAR(s.box.y + s.box.h / 2, s.form.y + s.form.h / 2, 1.0) << show(s.box) << " over " << show(s.form);
  } else {
    const bool atAnEdge = s.box.x == 0 || s.box.y == 0 || s.box.x + s.box.w == screen.width || s.box.y + s.box.h == screen.height;
    EXPECT_TRUE(atAnEdge) << show(s.box);
  }
}

// Run by BoxesOverTheirForm on a screen of VAB_BOX_SCREEN ("WxH").
TEST(BoxPlacementOnScreen, APickerCentredOverItsFormAndMovedOntoTheScreen) {
  const char* size = std::getenv("VAB_BOX_SCREEN");
  if (!size) GTEST_SKIP() << "run by BoxesOverTheirForm on a screen of its own size";
  gui::test::app();
  rt::publics::set("R_Nyelv", 1);
  const gui::Size screen = gui::Window::desktopSize();
  for (const Where& c : kWhere) {
    SCOPED_TRACE(c.what);
    const Seen s = pickerOver(c.fx, c.fy, c.fw, c.fh);
    ASSERT_TRUE(s.opened);
    expectPlaced(s, c, screen);
  }
  rt::publics::release("R_Nyelv");
}

// Run by BoxesOverTheirForm on a screen of VAB_BOX_SCREEN ("WxH").
TEST(BoxPlacementOnScreen, CentredOverTheFormAndMovedOntoTheScreen) {
  const char* size = std::getenv("VAB_BOX_SCREEN");
  if (!size) GTEST_SKIP() << "run by BoxesOverTheirForm on a screen of its own size";
  gui::test::app();
  rt::publics::set("R_Nyelv", 1);
  const gui::Size screen = gui::Window::desktopSize();
  EXPECT_EQ(std::to_string(static_cast<int>(screen.width)) + "x" + std::to_string(static_cast<int>(screen.height)), size);

  const std::string wide = "Hibás kód !|Visszatérés után javíthat,|vagy Enterrel táblázatból választhat !";
  struct Case {
    const char* what;
    double fx, fy, fw, fh;
    bool fits;  // the box centred over the form lies on the screen
  };
  const Case cases[] = {
      {"a form in the upper right", 0.45, 0.40, 0.50, 0.55, true},
      {"a form in the lower left, over the status line's corner", 0.02, 0.02, 0.55, 0.50, true},
      {"a form running off the right and the bottom edge", 0.90, -0.20, 0.40, 0.40, false},
      {"a form running off the left and the top edge", -0.30, 0.85, 0.40, 0.40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen s = boxOver(c.fx, c.fy, c.fw, c.fh, wide);
    ASSERT_TRUE(s.opened);
    // Wholly on the screen, never cut.
    EXPECT_GE(s.box.x, 0) << show(s.box);
    EXPECT_GE(s.box.y, 0) << show(s.box);
    EXPECT_LE(s.box.x + s.box.w, screen.width) << show(s.box);
    EXPECT_LE(s.box.y + s.box.h, screen.height) << show(s.box);
    if (c.fits) {
      // Its middle on the form's middle.
      EXPECT_NEAR(s.box.x + s.box.w / 2, s.form.x + s.form.w / 2, 1.0) << show(s.box) << " over " << show(s.form);
      EXPECT_NEAR(s.box.y + s.box.h / 2, s.form.y + s.form.h / 2, 1.0) << show(s.box) << " over " << show(s.form);
    } else {
      // Moved in only as far as it must: it touches the edge the form runs off.
      const bool atAnEdge = s.box.x == 0 || s.box.y == 0 || s.box.x + s.box.w == screen.width || s.box.y + s.box.h == screen.height;
      EXPECT_TRUE(atAnEdge) << show(s.box);
    }
  }
  rt::publics::release("R_Nyelv");
}

// The offscreen screen of each size, this program run on it.
TEST(BoxesOverTheirForm, OnTwoScreenSizes) {
  if (std::getenv("VAB_BOX_SCREEN")) GTEST_SKIP() << "the run on one screen size";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vab-box-screens-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
    const std::string name = std::to_string(w) + "x" + std::to_string(h);
    const std::filesystem::path config = dir / (name + ".json");
    std::ofstream(config) << R"({"screens":[{"name":"S","x":0,"y":0,"width":)" << w << R"(,"height":)" << h
                          << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    QProcess run;
    QProcessEnvironment env = testing::childTestEnvironment();
    env.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config.string()));
    env.insert("VAB_BOX_SCREEN", QString::fromStdString(name));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
              {"--gtest_filter=BoxPlacementOnScreen.*"});
    ASSERT_TRUE(run.waitForStarted(30000));
    ASSERT_TRUE(run.waitForFinished(120000)) << name;
    const std::string output = run.readAll().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << name << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << name << "\n" << output;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vab
