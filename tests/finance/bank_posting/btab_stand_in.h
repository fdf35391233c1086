// A routine of the registry replaced for one test and put back as it was (or removed) at its end.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/rt/registry.h"

namespace vab::testing {

class BtabStandIn {
 public:
  BtabStandIn(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) was_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~BtabStandIn() {
    if (was_) rt::registerFunction(*was_);
    else rt::unregisterFunction(name_);
  }
  BtabStandIn(const BtabStandIn&) = delete;
  BtabStandIn& operator=(const BtabStandIn&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> was_;
};

}  // namespace vab::testing
