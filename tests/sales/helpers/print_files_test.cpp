// Saved print files: the viewer started from an argument vector, the list and its message, and
// the copy pacing numbers.
#include "sales/helpers/print_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helpers_fixture.h"
#include "platform/os/process_runner.h"
#include "platform/os/windows_api.h"
#include "platform/rt/registry.h"

namespace vab::sales::print_files_test {

using rt::Value;

class PrintFiles : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return starts;
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    os::setCommandStarter(nullptr);
    os::detail::setProgramFolder("");
    HelpersTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }

  std::vector<std::vector<std::string>> started;
  std::vector<std::string> boxes;
  bool starts = true;
};

TEST_F(PrintFiles, ViewerStartsFromAnArgumentVector) {
  // The known viewer, where the installation put it: outside the data directory.
  const std::filesystem::path folder = std::filesystem::path(root_).parent_path() / ("viewer-prog-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string viewer = (folder / "wpview").string();
  std::ofstream(viewer) << "#!/bin/sh\n";
  ::chmod(viewer.c_str(), 0755);
  os::detail::setProgramFolder(folder.string());
  const std::string file = root_ + "/a b;rm -rf x.PRN";
  write("VIEWER.TXT", "  wpview  \r\nsecond line\r\n");
  rt::callFunction("PRNALLVIEW", {Value("a b;rm -rf x.PRN")});
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{viewer, file}));
  EXPECT_TRUE(boxes.empty());

  starts = false;
  PRNALLVIEW(Value("x.PRN"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(viewer), std::string::npos) << boxes[0];

  write("VIEWER.TXT", "");
  EXPECT_EQ(viewerCommand(file), os::openFileCommand(file));
  std::filesystem::remove_all(folder);
}

// Any station writes "VIEWER.TXT": a program it names that is not the known viewer of the
// program folder (a shell given the print file as its script) is not started, and named.
TEST_F(PrintFiles, AViewerThatIsNotTheKnownOneIsNotStarted) {
  write("x.PRN", "touch owned\n");
  const std::string planted = root_ + "/wpview";
  std::ofstream(planted) << "#!/bin/sh\n";
  ::chmod(planted.c_str(), 0755);
  os::detail::setProgramFolder(root_ + "/nincs");
  for (const std::string& named : {std::string("sh"), std::string("my viewer"), std::string("/bin/sh"), std::string("../bin/sh"),
                                   std::string("C:\\WINDOWS\\wpview.exe"), planted, std::string("wpview")}) {
    SCOPED_TRACE(named);
    started.clear();
    boxes.clear();
    write("VIEWER.TXT", named + "\r\n");
    PRNALLVIEW(Value("x.PRN"));
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("nem indítható"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(named == "wpview" ? root_ + "/nincs/wpview" : named), std::string::npos) << boxes[0];
  }
}

TEST_F(PrintFiles, NoPrintFileOnlySaysSo) {
  int pickers = 0;
  rt::registerFunction("BVALASZT", [&](rt::Args) {
    ++pickers;
    return Value();
  });
  PRNVIEW();
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs listázható állomány"});
  EXPECT_EQ(pickers, 0);
  write("LISTA.PRN", "x");
  PRNVIEW();
  EXPECT_EQ(pickers, 1);
}

TEST_F(PrintFiles, CopyLabelRow) {
  struct Case {
    const char* text;
    double row;
  } cases[] = {{"-1", -1}, {"0", 0}, {"abc", 0}, {" 3\r\n", 3}};
  EXPECT_EQ(SZPLDSOR(), 0);
  for (const auto& c : cases) {
    write("SZP_SOR.TXT", c.text);
    EXPECT_EQ(SZPLDSOR(), c.row) << c.text;
  }
}

}  // namespace vab::sales::print_files_test
