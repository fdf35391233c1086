// The repairs of stored values (GRSZLAJAV, MREFORGJAV, MREKIRFJAV) are reached by name; what
// the tests need of them.
#pragma once

#include <functional>
#include <string>

namespace vab::tools::repairs_detail {
// Called before each file of the jobs' own (progress and done files, the other site's copy) is
// written or removed, with its name (tests stop a run there).
void setFileStepHook(std::function<void(const std::string& file)> hook);
}  // namespace vab::tools::repairs_detail
