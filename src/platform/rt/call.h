// The by-name call of the business code, beside the function registry: callFunction, so that a
// name not registered is a runtime error (EG_NOFUNC). Where a missing function is to read as NIL,
// util::callIfExists.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/registry.h"

namespace vab::rt {

inline Value call(std::string_view name, std::vector<Value> args = {}) { return callFunction(name, std::move(args)); }

}  // namespace vab::rt
