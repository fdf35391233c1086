// While one window waits for the desktop opener, the other windows keep running: here the
// opener finishes (within a bounded time) only once another window has made a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/os/file_opener.h"

namespace vab::gui {
namespace {

TEST(FiberThreads, DesktopOpenerWaitLetsTheOtherWindowsRun) {
  test::app();
  std::string tmpl = (std::filesystem::temp_directory_path() / "vab_openwait_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      ::unsetenv("VAB_FILE_OPENER");
      std::filesystem::remove_all(dir);
    }
  } cleanup{dir};
  const std::string marker = (dir / "go").string(), script = (dir / "opener.sh").string();
  std::ofstream(script) << "#!/bin/sh\n"
                        << "i=0\nwhile [ ! -e '" << marker << "' ]; do i=$((i+1)); [ $i -gt 300 ] && exit 1; sleep 0.01; done\n";
  ::chmod(script.c_str(), 0755);
  ::setenv("VAB_FILE_OPENER", script.c_str(), 1);
  bool opening = false, stop = false;
  int ticksWhileOpening = 0;
  std::string failure = "not run";
  auto heartbeat = test::startThread([&] {
    while (!stop) {
      if (opening && ++ticksWhileOpening == 5) std::ofstream(marker) << "";
      yield();
    }
  });
  auto window = test::startThread([&] {
    opening = true;
    failure = os::openFileWithDesktop((dir / "chart.xlsx").string());
    opening = false;
  });
  ASSERT_TRUE(test::waitThreadEnd(*window, 60000));
  stop = true;
  ASSERT_TRUE(test::waitThreadEnd(*heartbeat, 60000));
  EXPECT_GE(ticksWhileOpening, 5);
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace vab::gui
