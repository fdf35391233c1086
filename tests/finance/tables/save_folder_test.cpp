// The save dialog of the XML outputs: a chosen file gives its folder with the separator at the
// end; a cancelled dialog is told and leaves the folder as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include <optional>
#include <string>

#include "finance/tables/form_helpers.h"
#include "master/master_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"

namespace vab::testing {
namespace {

using rt::Value;

QFileDialog* ffOpenFileDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

class FfSaveFolderTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("ffsave");
    openDataDir();
    if (const rt::FunctionInfo* f = rt::findFunction("RMESSAGEBOX")) saved = *f;
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override {
    if (saved) rt::registerFunction(*saved);
    closeDataDir();
  }
  // MENTDIRSET in a function thread; `answer` acts on the dialog once it shows.
  std::string save(Value& folder, const std::function<void(QFileDialog&)>& answer) {
    std::string result = "?";
    auto t = gui::test::startThread([&] { result = finance::MENTDIRSET("ADAT.XML", folder); });
    QFileDialog* d = nullptr;
    EXPECT_TRUE(gui::test::pumpUntil([&] { return (d = ffOpenFileDialog()) != nullptr; }));
    if (d) answer(*d);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return result;
  }
  std::vector<std::string> boxes;
  std::optional<rt::FunctionInfo> saved;
};

TEST_F(FfSaveFolderTest, AChosenFileGivesItsFolderAndACancelKeepsIt) {
  const std::string out = (dir_ / "KI").string();
  std::filesystem::create_directories(out);
  Value folder("");
  const std::string chosen = save(folder, [&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Mentés");
    d.selectFile(QString::fromStdString(out + "/ADAT.XML"));
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_EQ(chosen, out + "/ADAT.XML");
  EXPECT_EQ(folder.stringOr(""), out + "/");
  EXPECT_TRUE(boxes.empty());

  Value kept("/régi/");
  EXPECT_EQ(save(kept, [](QFileDialog& d) { d.reject(); }), "");
  EXPECT_EQ(kept.stringOr(""), "/régi/");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nem választott ki környezetet !|A program könyvtárába történik a mentés !");
}

}  // namespace
}  // namespace vab::testing
