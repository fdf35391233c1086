// A temporary folder per test for workbook files, and the check of a refused workbook.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/office/xlsx_sheet.h"

namespace vab::office::testing {

class SheetDir : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-office-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // A workbook from outside refused: the message names the fault and the result is empty.
  static void expectRefused(const std::string& path, const SheetReadLimits& limits, const std::string& message) {
    SheetData s;
    s.rows = 5;
    s.name = "x";
    const std::string err = readFirstSheet(path, s, limits);
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_TRUE(s.cells.empty());
    EXPECT_EQ(s.rows, 0u);
    EXPECT_EQ(s.name, "");
  }

  std::filesystem::path dir_;
};

}  // namespace vab::office::testing
