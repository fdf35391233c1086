// The printer-ready test of a port: the state of the raw queue or the device it is mapped to.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gui/fiber.h"
#include "platform/print/printer_device.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

TEST(QueueStateTest, ReadyByTheQueueOrDevice) {
  test::TempDir dir;
  std::ofstream(dir.file("lp0")) << "";
  std::map<std::string, RawTarget> ports = {{"LPT1", RawTarget::spooler("Q")},
                                            {"LPT2", RawTarget::device(dir.file("lp0"))},
                                            {"LPT3", RawTarget::device(dir.file("lp9"))}};
  setPortResolver([&](const std::string& port) -> std::optional<RawTarget> {
    auto it = ports.find(port);
    if (it == ports.end()) return std::nullopt;
    return it->second;
  });
  QueueState state;
  std::vector<std::string> asked;
  setQueueStateReader([&](const std::string& q) {
    asked.push_back(q);
    return state;
  });
  struct Case {
    QueueState state;
    bool ready;
  };
  for (const Case& c : {Case{{true, true, false}, true}, Case{{true, false, false}, false},
                        Case{{true, true, true}, false}, Case{{false, false, false}, false}}) {
    state = c.state;
    EXPECT_EQ(isPrinterReady(), c.ready) << c.state.exists << c.state.accepting << c.state.stopped;
    EXPECT_EQ(isPrinterReady("lpt1"), c.ready);
  }
  EXPECT_EQ(asked.front(), "Q");
  EXPECT_TRUE(isPrinterReady("LPT2"));
  EXPECT_FALSE(isPrinterReady("LPT3"));  // no such device
  EXPECT_FALSE(isPrinterReady("COM1"));  // mapped to nothing
  setQueueStateReader({});
  setPortResolver({});
  EXPECT_FALSE(isPrinterReady());
}

// While one window asks the spooler for a queue's state, the other windows keep running: here
// the spooler answers (within a bounded time) only once another window has made a file.
TEST(QueueStateTest, AskingTheSpoolerLetsTheOtherWindowsRun) {
  test::app();
  test::TempDir dir;
  const std::string marker = dir.file("go");
  std::filesystem::create_directories(dir.path() / "bin");
  const std::string script = (dir.path() / "bin" / "lpstat").string();
  std::ofstream(script) << "#!/bin/sh\n"
                        << "i=0\nwhile [ ! -e '" << marker << "' ]; do i=$((i+1)); [ $i -gt 300 ] && exit 1; sleep 0.01; done\n"
                        << "if [ \"$1\" = -p ]; then echo \"printer $2 is idle.  enabled since today\"; "
                        << "else echo \"$2 accepting requests since today\"; fi\n";
  ::chmod(script.c_str(), 0755);
  const char* old = std::getenv("PATH");
  const std::string oldPath = old ? old : "";
  ::setenv("PATH", ((dir.path() / "bin").string() + ":" + oldPath).c_str(), 1);
  struct Restore {
    std::string path;
    ~Restore() { ::setenv("PATH", path.c_str(), 1); }
  } restore{oldPath};
  bool asking = false, stop = false;
  int ticksWhileAsking = 0;
  QueueState state;
  auto heartbeat = gui::test::startThread([&] {
    while (!stop) {
      if (asking && ++ticksWhileAsking == 5) std::ofstream(marker) << "";
      gui::yield();
    }
  });
  auto window = gui::test::startThread([&] {
    asking = true;
    state = queueState("Q");
    asking = false;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*window, 60000));
  stop = true;
  ASSERT_TRUE(gui::test::waitThreadEnd(*heartbeat, 60000));
  EXPECT_GE(ticksWhileAsking, 5);
  EXPECT_TRUE(state.exists);
  EXPECT_TRUE(state.accepting);
  EXPECT_FALSE(state.stopped);
}

}  // namespace
}  // namespace vab::print
