// The maker's dynamic libraries. They are modules of this program, registered by name with
// their functions; a library is never loaded from a file, so nothing on the path list, the
// PATH or beside the program can bring code in. A library that is not registered gives the
// handle 0, as a failed load does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab {

// Registers (or replaces) a library module under its name ("FENTARO"; ".DLL" and letter case
// do not matter). Its functions are called by name through libraryCall.
void registerLibraryModule(std::string_view name, std::map<std::string, rt::NativeFn> functions);
void unregisterLibraryModule(std::string_view name);
// The functions of a registered module (empty when there is none), to register it again.
std::map<std::string, rt::NativeFn> libraryModuleFunctions(std::string_view name);

// DLLLOAD_R (name): the handle of the registered library module, 0 when there is none.
int64_t DLLLOAD_R(const rt::Value& name);
// Calls a function of a loaded library; NIL when the handle or the function is unknown
// (`found`, when given, tells which).
rt::Value libraryCall(int64_t handle, std::string_view function, std::vector<rt::Value> args, bool* found = nullptr);

}  // namespace vab
