// The printer-ready test of a port: the state of the raw queue or the device it is mapped to.
#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace vab::print
