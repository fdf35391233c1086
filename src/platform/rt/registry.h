// The function registry: every routine that a stored text may call, or that the system calls by
// name, registers under its name. "Does function X exist" is a look-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

using NativeFn = std::function<Value(Args)>;

struct FunctionInfo {
  std::string name;  // upper case
  NativeFn fn;
  int minArgs = 0;
  int maxArgs = -1;  // -1: any
  bool pure = false;  // side-effect free: allowed in restricted texts
  bool letter = false;  // allowed in letter templates (MacroMode::Letter) although not pure
  bool entry = false;  // an entry point: stored call texts may start it
};

// Registers (or replaces) a function. Names are case-insensitive. At start-up (inside a
// VAB_REGISTER block) a name that is registered already is kept as a fault: two modules giving
// one name two meanings would leave whichever registered last.
void registerFunction(std::string_view name, NativeFn fn, int minArgs = 0, int maxArgs = -1, bool pure = false);
void unregisterFunction(std::string_view name);
// Registers a function that call texts kept in shared tables (menu rows, start-up checklist
// rows, quick-start buttons, saved lists) may start: an entry point. registerFunction never makes
// one. Nothing that runs commands, writes or deletes files, or compiles text is an entry point.
void registerEntryPoint(std::string_view name, NativeFn fn, int minArgs = 0, int maxArgs = -1);
// Registers (or replaces) a function as described, flags included (tests put saved entries back).
void registerFunction(FunctionInfo fi);
// Registers a function that letter templates may call (FunctionInfo::letter): its effects stay
// in the letter being printed. Never a function that writes, deletes, runs programs, opens
// windows or compiles text.
void registerLetterFunction(std::string_view name, NativeFn fn, int minArgs = 0, int maxArgs = -1);
// True when the name is registered as an entry point.
bool isEntryPoint(std::string_view name);

// The registered function, or nullptr. Does not record the name as missing.
const FunctionInfo* findFunction(std::string_view name);

// The system's "does the function exist" test: a look-up that records a missing name, so that
// deferred calls stay visible (missingFunctions()).
bool functionExists(std::string_view name);

// Calls a function by name; a missing one raises EG_NOFUNC and is recorded as missing.
Value callFunction(std::string_view name, Args args);
Value callFunction(std::string_view name, std::vector<Value> args = {});

// Names asked for by name (functionExists or callFunction) but not registered, sorted.
std::vector<std::string> missingFunctions();
// Every registered name, sorted.
std::vector<std::string> registeredFunctions();
// Names registered more than once at start-up, each once, sorted; the program refuses to run
// while any is left.
std::vector<std::string> duplicateRegistrations();

// Changes whenever a function is registered, replaced or removed (compiled texts keep what
// they resolved while it stays the same).
uint64_t registryGeneration();

// Registers the functions of a module once, before main() runs:
//   VAB_REGISTER(strings) { registerFunction("LEN", fnLen, 1, 1, true); ... }
struct Registrar {
  explicit Registrar(void (*fn)());
};
#define VAB_REGISTER(id)                                               \
  static void vab_register_##id();                                     \
  [[maybe_unused]] static ::vab::rt::Registrar vab_registrar_##id{vab_register_##id}; \
  static void vab_register_##id()

}  // namespace vab::rt
