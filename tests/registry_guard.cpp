// Linked into every test program: each test ends with the functions registered as they were when
// it started, and with the SET values of the main task as they were. A test that stands in for a
// program function and does not put it back (or removes one), or that runs code leaving a SET
// value changed (SET DELETED off, say), cannot change what the tests after it run, so a program
// passes run whole, or in shares, as well as test by test.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace {

class RegistryGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    settings_ = vab::rt::currentTask().settings;
    kept_.clear();
    for (const std::string& name : vab::rt::registeredFunctions())
      if (const vab::rt::FunctionInfo* f = vab::rt::findFunction(name)) kept_.emplace(name, *f);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& name : vab::rt::registeredFunctions())
      if (!kept_.count(name)) vab::rt::unregisterFunction(name);
    for (const auto& [name, f] : kept_) vab::rt::registerFunction(f);  // entry points stay entry points
    kept_.clear();
    vab::rt::currentTask().settings = settings_;
  }

  vab::rt::Settings settings_;
  std::map<std::string, vab::rt::FunctionInfo> kept_;
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
  return true;
}();

}  // namespace
