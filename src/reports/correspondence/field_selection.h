// The user's field selections: a small text file of quoted names chooses which entries of a form
// or a list stay, in the file's order. The file is read as a literal list, never compiled.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::reports {

// The largest selection file read.
constexpr size_t kMaxSelectionBytes = size_t{64} << 10;

// Form field specifications (element 1 the field number, or an array whose element 1 is a name).
rt::Value ROGZFLDSEL(const rt::Value& path, const rt::Value& specs);
// List columns (a field number, or an array whose element 1 is the heading).
rt::Value LISTFLDSEL(const rt::Value& path, const rt::Value& columns);
// Selectable columns and their options, one per column; `options` becomes the options of the
// columns chosen.
rt::Value LEVFLDSEL(const rt::Value& path, const rt::Value& columns, rt::Value& options);

}  // namespace vab::reports
