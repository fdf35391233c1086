// The files of the repair jobs' own, in the current (data) directory: progress and done files,
// and the other site's copy. Each write or removal of one is a step the tests can stop a run at.
#pragma once

#include <string>
#include <string_view>

namespace vab::tools::repair_files {

// Before each file of the job's own is written or removed.
void step(const char* name);
std::string here(const char* name);
bool exists(const char* name);
// Writes the done file ("Kész"); says why not when it cannot.
bool writeDone(const char* name);
// A line of the progress file read as a number: blank is 0, anything else must be one.
bool lineNumber(std::string_view line, double& out);

}  // namespace vab::tools::repair_files
