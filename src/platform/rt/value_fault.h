// The faults of a value's own operations, raised through the error protocol (error.cpp defines
// them) without the values including it: an argument or type out of place, an index outside an
// array, a member an object does not have.
#pragma once

#include <string>
#include <vector>

namespace vab::rt {

class Value;

[[noreturn]] void argumentFault(std::string operation, std::string description, std::vector<Value> args);
[[noreturn]] void boundFault(std::string operation, std::string description, std::vector<Value> args);
[[noreturn]] void noMemberFault(std::string name, std::string description);

}  // namespace vab::rt
