#include <string>
#include <vector>

#include <QFontMetrics>
#include <QPushButton>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "util/environment.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class EnvironmentTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    detail::resetEnvironmentFlags();
  }
  void TearDown() override {
    setOsDescription(std::nullopt);
    detail::resetEnvironmentFlags();
    UtilTest::TearDown();
  }
  static std::vector<std::string> letters(const Value& a) {
    std::vector<std::string> v;
    for (const auto& x : a.asArray()->items) v.push_back(x.asString());
    return v;
  }
};

}  // namespace

TEST_F(EnvironmentTest, LinuxIsNoWindowsGeneration) {
  EXPECT_NE(osDescription().find("Linux"), std::string::npos);
  EXPECT_FALSE(LXP_OS());
  EXPECT_FALSE(LVISTA());
  EXPECT_FALSE(LWINDOWS7());
  EXPECT_FALSE(LWINDOWS8());
  EXPECT_FALSE(LUJWINDOWS());
  EXPECT_EQ(ABLAKKERET(), 4);
  EXPECT_FALSE(programFileName().empty());
}

TEST_F(EnvironmentTest, WindowsVersionsFromTheDescription) {
  struct Case {
    const char* os;
    bool xp, vista, seven, eight;
  };
  const Case cases[] = {
      {"Windows XP 05.01.2600", true, false, false, false},
      {"Windows 06.00.6002", false, true, false, false},
      {"Windows 06.01.7601", false, false, true, false},
      {"Windows 06.02.9200", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    setOsDescription(c.os);
    detail::resetEnvironmentFlags();
    EXPECT_EQ(LXP_OS(), c.xp);
    EXPECT_EQ(LVISTA(), c.vista);
    EXPECT_EQ(LWINDOWS7(), c.seven);
    EXPECT_EQ(LWINDOWS8(), c.eight);
    EXPECT_EQ(LUJWINDOWS(), c.vista || c.seven || c.eight);
    EXPECT_EQ(ABLAKKERET(), c.vista || c.seven || c.eight ? 6 : 4);
  }
}

TEST_F(EnvironmentTest, GenerationFlagIsKeptAndTheArgumentWins) {
  setOsDescription("Windows 06.01");
  touch("nemujwin.txt");  // found whatever its case
  EXPECT_FALSE(LUJWINDOWS());
  EXPECT_EQ(ABLAKKERET(), 4);
  EXPECT_TRUE(LUJWINDOWS(Value(true)));
  EXPECT_TRUE(rt::callFunction("LUJWINDOWS", std::vector<Value>{}).asLogical());
  EXPECT_EQ(ABLAKKERET(), 6);
  EXPECT_FALSE(LUJWINDOWS(Value(false)));
  EXPECT_FALSE(LUJWINDOWS(Value(7)));  // not a logical: the kept flag
  std::filesystem::remove(dir_ / "nemujwin.txt");
  EXPECT_FALSE(LUJWINDOWS());  // decided once per run
}

TEST_F(EnvironmentTest, CurrentDirectoryAsText) {
  EXPECT_EQ(CURDRIVEDIR(), dir_.string() + "/");
  EXPECT_EQ(CURDIR_W(), dir_.string());
  rt::setTaskDataDir("/");
  EXPECT_EQ(CURDRIVEDIR(), "/");
  EXPECT_EQ(CURDIR_W(), "/");
  EXPECT_EQ(rt::callFunction("CURDRIVEDIR", std::vector<Value>{}).asString(), "/");
}

TEST_F(EnvironmentTest, RemovableDrives) {
  EXPECT_TRUE(VANUSBDRIVE().asArray()->items.empty());  // no drive-type routine
  std::vector<std::string> asked;
  provide("XGETDRIVETYPE", [&asked](rt::Args a) {
    std::string d = a[1].asString();
    asked.push_back(d);
    if (d == "E:" || d == "Z:") return Value(2);
    if (d == "F:") return Value("2");  // not a number: not removable
    if (d == "G:") return Value();
    return Value(3);
  });
  EXPECT_EQ(letters(VANUSBDRIVE()), (std::vector<std::string>{"E", "Z"}));
  ASSERT_EQ(asked.size(), 23u);
  EXPECT_EQ(asked.front(), "D:");
  EXPECT_EQ(asked.back(), "Z:");
}

TEST_F(EnvironmentTest, RuntimeFixFlag) {
  EXPECT_TRUE(VANHOTFIX13());
  detail::resetEnvironmentFlags();
  markers({"HOTFIXN.TXT"});
  EXPECT_FALSE(VANHOTFIX13());
  markers({});
  EXPECT_FALSE(VANHOTFIX13());  // kept for the run
}

TEST_F(EnvironmentTest, WorkTablesUseTheDefaultEngine) {
  EXPECT_TRUE(WORKDBE().isNil());
  EXPECT_TRUE(WORKDBE(Value("/tmp/")).isNil());
  rt::publics::set("oSession", Value(1));
  EXPECT_TRUE(rt::callFunction("WORKDBE", {Value("C")}).isNil());
}

TEST_F(EnvironmentTest, OutputDestinationGate) {
  struct Case {
    Value level;  // NIL: no nIllKulcs
    int fofado;   // -1 no routine, 0 false, 1 true
    bool want;
  };
  const Case cases[] = {
      {Value(), 1, true},    {Value(5), -1, true}, {Value(5), 0, true},
      {Value(5), 1, false},  {Value(7), 1, false}, {Value(8), 1, true},
      {Value("9"), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::debugString(c.level) + " " + std::to_string(c.fofado));
    rt::publics::clearAll();
    rt::unregisterFunction("FOFADO");
    if (!c.level.isNil()) rt::publics::set("nIllKulcs", c.level);
    if (c.fofado >= 0) provide("FOFADO", [c](rt::Args) { return Value(c.fofado == 1); });
    EXPECT_EQ(RMENTESLEHET(), c.want);
  }
}

TEST_F(EnvironmentTest, ProgramActiveByWindowTitle) {
  EXPECT_FALSE(PROGAKTIV(Value("Excel")));
  provide("GETRUNNINGTASKS", [](rt::Args) {
    auto entry = [](const char* title) { return Value::array({Value(1), Value("X.EXE"), Value(title)}); };
    return Value::array({entry(""), entry("Számla - Jegyzettömb"), entry("Book1 - microsoft EXCEL")});
  });
  EXPECT_TRUE(PROGAKTIV(Value("Excel")));
  EXPECT_TRUE(PROGAKTIV(Value("jegyzettömb")));
  EXPECT_FALSE(PROGAKTIV(Value("Word")));
  EXPECT_TRUE(rt::callFunction("PROGAKTIV", {Value("excel")}).asLogical());
}

TEST_F(EnvironmentTest, PushButtonCaptionWrapsOntoLines) {
  gui::test::app();
  auto win = gui::Window::createDialog("gombok", {0, 0}, {600, 300});
  win->show();
  const std::string caption = "Árvíztűrő tükörfúrógép és a többi";
  auto button = gui::makeControl<gui::PushButton>(win->drawingArea(), {10, 10}, {100, 30});
  auto* qt = static_cast<QPushButton*>(button->widget());
  const QFontMetrics fm(qt->font());
  const double width = fm.horizontalAdvance(QString::fromUtf8("Árvíztűrő tükör")) + 2 * fm.horizontalAdvance('x');
  button->setSize({width, 4.0 * fm.height()});
  button->setCaption(caption);
  EXPECT_EQ(qt->text().toStdString(), caption);
  EXPECT_TRUE(rt::callFunction("SETPBMULTILINE", {Value(rt::ObjectPtr(button))}).isNil());
  const QStringList lines = qt->text().split('\n');
  EXPECT_GE(lines.size(), 2);
  for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
  EXPECT_EQ(lines.join(' ').toStdString(), caption);
  // A new caption wraps too; a button wide enough shows it on one line.
  button->setCaption("Egy két három négy öt hat hét nyolc");
  EXPECT_GE(qt->text().split('\n').size(), 2);
  button->setSize({fm.horizontalAdvance(QString::fromUtf8("Egy két három négy öt hat hét nyolc")) * 2.0 + 40, 4.0 * fm.height()});
  EXPECT_EQ(qt->text().toStdString(), "Egy két három négy öt hat hét nyolc");
  win->destroy();
}
