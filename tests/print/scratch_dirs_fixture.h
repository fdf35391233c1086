// A test with a data directory (the task's data directory while it runs) and a separate work
// directory in a fresh temporary folder that is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rt/files.h"

namespace vab::test {

namespace fs = std::filesystem;

class ScratchDirsTest : public ::testing::Test {
 protected:
  // Makes base_/data and base_/work (base_ named by the prefix, the process and a counter) and
  // makes data_ the task's data directory.
  void openDirs(const std::string& prefix) {
    static std::atomic<int> counter{0};
    base_ = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    data_ = base_ / "data";
    work_ = base_ / "work";
    fs::create_directories(data_);
    fs::create_directories(work_);
    oldDir_ = rt::taskDataDir();
    rt::setTaskDataDir(data_.string() + "/");
  }
  // Gives the task its data directory back and removes the folder.
  void closeDirs() {
    rt::setTaskDataDir(oldDir_);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The file names of a folder, sorted.
  std::vector<std::string> filesIn(const fs::path& dir) const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path base_, data_, work_;
  std::string oldDir_;
};

}  // namespace vab::test
