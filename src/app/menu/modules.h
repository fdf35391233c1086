// The maker's libraries are modules of the program: "loading" one by name finds the built-in
// module, nothing is ever read from disk; its functions are registered functions.
#pragma once

#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The handle of the built-in module of that name (path and ".DLL" ignored, any case); 0 when
// there is none.
int DLLLOAD_R(std::string_view name);
// A function of a loaded module, by name: NIL when the handle or the function is unknown.
rt::Value moduleCall(int handle, std::string_view function, std::vector<rt::Value> args = {});

}  // namespace vab
