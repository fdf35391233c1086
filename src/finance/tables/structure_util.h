// Small helpers shared by the field-list builders of the finance tables.
#pragma once

#include <string_view>

#include "finance/tables/structures.h"

namespace vab::finance::detail {

// The structure of the table in the current work area; empty when none is open there.
Structure currentStructure();
// The 0-based position of the field named `name` (case-insensitive), -1 when absent.
int indexOf(const Structure& s, std::string_view name);
inline bool has(const Structure& s, std::string_view name) { return indexOf(s, name) >= 0; }
// Appends the definition when the list has no field of that name; true when it did.
bool appendMissing(Structure& s, const table::FieldDef& f);
// The structure of the table of the descriptor (selected unlocked, order 1); false when the
// descriptor does not exist or its table cannot be selected. `descName` is the public's name.
bool ownStructure(std::string_view descName, rt::Value& desc, Structure& s);
// A routine's logical argument: any non-empty value counts as true (as the finance callers pass
// their switches).
bool notEmpty(const rt::Value& v);

}  // namespace vab::finance::detail
