// A routine registered under a name for the life of the object; what was registered under that
// name before comes back afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/rt/registry.h"

namespace vab::testing {

class NamedStandIn {
 public:
  NamedStandIn(std::string name, rt::NativeFn fn) : name_(std::move(name)) {
    if (const rt::FunctionInfo* f = rt::findFunction(name_)) old_ = *f;
    rt::registerFunction(name_, std::move(fn));
  }
  ~NamedStandIn() {
    if (old_) rt::registerFunction(*old_);
    else rt::unregisterFunction(name_);
  }
  NamedStandIn(const NamedStandIn&) = delete;
  NamedStandIn& operator=(const NamedStandIn&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> old_;
};

// No routine under the name for the life of the object (an installation without it); what was
// registered comes back afterwards.
class NamedAbsence {
 public:
  explicit NamedAbsence(std::string name) : name_(std::move(name)) {
    if (const rt::FunctionInfo* f = rt::findFunction(name_)) old_ = *f;
    rt::unregisterFunction(name_);
  }
  ~NamedAbsence() {
    if (old_) rt::registerFunction(*old_);
  }
  NamedAbsence(const NamedAbsence&) = delete;
  NamedAbsence& operator=(const NamedAbsence&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> old_;
};

}  // namespace vab::testing
