// Linked into every test program: each test ends with the functions registered as they were when
// it started. A test that stands in for a program function and does not put it back (or removes
// one) cannot change what the tests after it run, so a program passes run whole as well as test
// by test.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/rt/registry.h"

namespace {

class RegistryGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    kept_.clear();
    for (const std::string& name : vab::rt::registeredFunctions())
      if (const vab::rt::FunctionInfo* f = vab::rt::findFunction(name)) kept_.emplace(name, *f);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& name : vab::rt::registeredFunctions())
      if (!kept_.count(name)) vab::rt::unregisterFunction(name);
    for (const auto& [name, f] : kept_) vab::rt::registerFunction(f);  // entry points stay entry points
    kept_.clear();
  }

  std::map<std::string, vab::rt::FunctionInfo> kept_;
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
  return true;
}();

}  // namespace
