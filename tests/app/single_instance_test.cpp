// One running copy per program code and user: a second process finds the first, asks, and on
// "no" has the first copy raise its window. The first copy is this test program run again.
#include <unistd.h>

#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/winapi.h"
#include "app_test_support.h"
#include "child_environment.h"
#include "platform/gui/stdboxes.h"
#include "platform/os/windows_api.h"
#include "util/identity.h"

namespace vab {
namespace {

namespace fs = std::filesystem;

// Run only as the first copy started by the test below.
TEST(SingleInstanceHelper, DISABLED_FirstCopy) {
  const char* key = std::getenv("VAB_SI_KEY");
  const char* dir = std::getenv("VAB_SI_DIR");
  if (!key || !dir) GTEST_SKIP();
  gui::test::app();
  bool raised = false;
  ASSERT_TRUE(os::SingleInstance::acquire(key, [&] { raised = true; }));
  std::ofstream(fs::path(dir) / "ready") << "1";
  gui::test::pumpUntil([&] { return raised; }, 20000);
  if (raised) std::ofstream(fs::path(dir) / "raised") << "1";
  os::SingleInstance::release();
}

class SingleInstanceTest : public testing::ShellTest {
 protected:
  void TearDown() override {
    ShellTest::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_ = fs::temp_directory_path() / ("vab_single_" + std::to_string(::getpid()));
};

TEST_F(SingleInstanceTest, SecondCopyAsksAndRaisesTheFirst) {
  rt::registerFunction(savedCheck_.name, savedCheck_.fn, savedCheck_.minArgs, savedCheck_.maxArgs);
  gui::setStandardButtonCaptions("~Igen", "~Nem", "~OK", "~Mégse");
  const std::string code = "VABT" + std::to_string(::getpid());
  std::string user = GETUSER();
  if (user.empty()) user = std::to_string(::geteuid());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  QProcess first;
  QProcessEnvironment env = testing::childTestEnvironment();
  env.insert("VAB_SI_KEY", QString::fromStdString(os::SingleInstance::keyFor(code, user)));
  env.insert("VAB_SI_DIR", QString::fromStdString(dir_.string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  first.setProcessEnvironment(env);
  first.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
               {"--gtest_filter=SingleInstanceHelper.DISABLED_FirstCopy", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(first.waitForStarted(10000));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fs::exists(dir_ / "ready"); }, 20000));

  std::string answer;
  std::string seen;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (auto& w : gui::Window::windowsOf(rt::currentTask())) {
      if (!w->isVisible()) continue;
      for (const auto& t : gui::test::texts(*w)) {
        if (t.find("A program már egy példányban fut !") == std::string::npos) continue;
        seen = t;
        if (auto b = gui::buttonByLetter(*w, answer)) b->click();
        return;
      }
    }
  });
  timer.start();
  answer = "I";  // yes: this copy starts beside the first
  EXPECT_FALSE(ISAPPRUNNING("x", code));
  EXPECT_FALSE(seen.empty());
  EXPECT_FALSE(fs::exists(dir_ / "raised"));
  answer = "N";  // no: the first copy comes to the front, this one ends
  EXPECT_TRUE(ISAPPRUNNING("x", code));
  timer.stop();
  EXPECT_TRUE(first.waitForFinished(20000));
  EXPECT_TRUE(fs::exists(dir_ / "raised"));
  // Alone again: the first start asks nothing.
  EXPECT_FALSE(ISAPPRUNNING("x", code + "B"));
  os::SingleInstance::release();
}

TEST_F(SingleInstanceTest, PrintingGoesThroughAnArgumentVector) {
  EXPECT_EQ(os::printCommand("/tmp/a b;rm -rf x.pdf"), (std::vector<std::string>{"lp", "--", "/tmp/a b;rm -rf x.pdf"}));
}

}  // namespace
}  // namespace vab
