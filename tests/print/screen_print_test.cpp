// The screen print: the active window printed, copied to the clipboard or saved as an image.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <filesystem>
#include <fstream>

#include "platform/gui/window.h"
#include "platform/print/print_test_util.h"
#include "print/pdf/pdf_output.h"
#include "print/settings/screen_print.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

class ScreenPrintTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    window = gui::Window::createDialog("Számlák", {50, 50}, {320, 200});
    window->show();
    window->widget()->activateWindow();
    QGuiApplication::clipboard()->setText("before");
    menu_ = std::make_unique<StandIn>("BOXMENU", [this](rt::Args a) {
      titles.push_back(a[3].stringOr(""));
      int c = choices.empty() ? 0 : choices.front();
      if (!choices.empty()) choices.erase(choices.begin());
      return Value(c);
    });
    setSaveDialog([this](const SaveDialogRequest&) -> std::optional<std::string> { return target; });
  }
  void TearDown() override {
    setSaveDialog({});
    menu_.reset();
    window->destroy();
    PrintTest::TearDown();
  }
  std::string header(const std::string& path, size_t n) { return print::test::readFile(path).substr(0, n); }

  std::shared_ptr<gui::Window> window;
  std::vector<int> choices;
  std::vector<std::string> titles;
  std::string target;

 private:
  std::unique_ptr<StandIn> menu_;
};

TEST_F(ScreenPrintTest, OnlyTheCopyChoiceTouchesTheClipboard) {
  for (int c : {0, 3, 1}) {
    choices = {c, 0};
    target = file("shot" + std::to_string(c) + ".jpg");
    PRINTSCREEN(Value(true));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before") << c;
  }
  choices = {2};
  PRINTSCREEN(Value(true));
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), window->widget()->size());
  EXPECT_EQ(titles.front(), "Vágólap tartalom kezelés");
}

TEST_F(ScreenPrintTest, SavedInTheChosenFormat) {
  struct Case {
    int format;
    const char* file;
    std::string magic;
  };
  for (const Case& c : {Case{2, "shot.bmp", "BM"}, Case{3, "shot.gif", "GIF8"}, Case{0, "shot.jpg", "\xff\xd8"}}) {
    choices = {3, c.format};
    target = file(c.file);
    PRINTSCREEN(Value(true));
    EXPECT_EQ(header(target, c.magic.size()), c.magic) << c.file;
  }
  // An existing file: the name dialog's own question is passed, the screen print's "no" keeps
  // the old file.
  std::ofstream(file("old.bmp")) << "keep";
  std::vector<std::string> asked;
  StandIn box("RMESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[3].stringOr(""));
    return Value(asked.size() == 1 ? "I" : "N");
  });
  choices = {3, 2};
  target = file("old.bmp");
  PRINTSCREEN(Value(true));
  EXPECT_EQ(print::test::readFile(file("old.bmp")), "keep");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "Állomány létezik !|Felülírja ?");
}

TEST_F(ScreenPrintTest, PrintedBoxOnThePage) {
  const std::vector<double> a4 = {2100, 2970, 50, 60, 2050, 2910};
  EXPECT_EQ(screenPrintBox(a4, true), (std::vector<double>{100, 2750 - 0.75 * 1800, 1900, 2750}));
  EXPECT_EQ(screenPrintBox(a4, false), (std::vector<double>{100, 100, 1900, 2750}));
  setPrinterProvider(filePrinters({"P1"}));
  choices = {1};
  PRINTSCREEN(Value(true));
  EXPECT_EQ(print::test::pdfPageCount(file("P1.pdf")), 1);
}

}  // namespace
}  // namespace vab::test
