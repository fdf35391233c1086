// Shared helpers of the util tests: code page bytes written as numbers, and a fixture that gives
// each test a clean PUBLIC table, a fresh task with its own data folder, and no routine that an
// earlier test registered for the by-name calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::testing {

inline std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}
// Code page 852 bytes as the text they stand for in memory.
inline std::string cp852(std::initializer_list<int> b) { return rt::toUtf8(bytes(b), rt::CodePage::Cp852); }
// A text in memory as the code page's bytes ("!" plus the problem when it cannot be encoded).
inline std::string encode(const std::string& utf8, rt::CodePage cp = rt::CodePage::Cp852) {
  std::string out;
  rt::ConvStatus st = rt::fromUtf8(utf8, cp, out);
  return st.ok() ? out : "!" + rt::describe(st, utf8, cp);
}
inline std::vector<int> byteList(const std::string& s) {
  std::vector<int> v;
  for (unsigned char c : s) v.push_back(c);
  return v;
}

class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::publics::clearAll();
    std::string tmpl = (std::filesystem::temp_directory_path() / "vab_util_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    task_ = std::make_unique<rt::Task>("test");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    rt::setTaskDataDir(dir_.string());
  }
  void TearDown() override {
    for (const auto& name : registered_) rt::unregisterFunction(name);
    rt::setTaskDataDir("");
    scope_.reset();
    task_.reset();
    rt::publics::clearAll();
    std::filesystem::remove_all(dir_);
  }
  // Registers a routine for the test's length.
  void provide(const std::string& name, rt::NativeFn fn) {
    rt::registerFunction(name, std::move(fn));
    registered_.push_back(name);
  }
  // A marker-file test that finds the given names.
  void markers(std::vector<std::string> found) {
    provide("VANFILE", [found](rt::Args a) {
      for (const auto& f : found)
        if (f == a[1].stringOr("")) return rt::Value(true);
      return rt::Value(false);
    });
  }
  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  std::filesystem::path dir_;

 private:
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
  std::vector<std::string> registered_;
};

}  // namespace vab::testing
