// Free names for work tables ("WD" + name of a query, "WS" + time of day of a screen list).
#pragma once

#include <string>

namespace vab {

// Counts `name` up until prefix + name + ".DBF" can be created new, and creates it (empty, with
// O_EXCL), so the name is this caller's alone: another task or workstation that asks at the
// same moment gets the next one. `prefix` holds the folder and the file prefix ("…/WD"). A name
// longer than six characters keeps its first two ("WS123999" → "WS124000"); the rest counts up
// in its width with leading zeros (a text that is no number starts again at 1). The caller
// creates its table over the empty file. A folder where nothing can be created raises EG_CREATE.
void WDBNEVELL(const std::string& prefix, std::string& name);

// The next candidate after `name` by the same rule (no file touched).
std::string nextWorkName(const std::string& name);

// A work table's name claimed in the work directory: `prefix` ("WS", "WD") and the time of day
// as hhmmss, counted up by WDBNEVELL until free. `id` is the bare name, `path` the directory and
// the name without extension.
struct WorkName {
  std::string id;
  std::string path;
};
WorkName claimWorkName(const std::string& prefix);

}  // namespace vab
