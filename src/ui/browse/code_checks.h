// Maintenance of code tables in a browse: deleting the current record with a change-trace entry,
// and the VALID checks of the code field (field 1 of the current table) in the record form.
#pragma once

#include <string_view>

#include "platform/rt/value.h"

namespace vab::browse {

// Deletes the current record of the current work area after a yes/no question. The record is
// locked first; only while the lock is held are the trace entry written and the record deleted
// and committed. A refused lock deletes nothing and leaves lTorolt alone.
void RTOROL(const rt::Value& descriptor);
// The character code check: upper-cases the field (Hungarian rules); `notEmpty`: refuses an
// empty code; `allowed`: the code must occur in that text; with four arguments and `mustExist`
// false the code must be new (the record being changed is passed over).
bool UCHAR(const rt::Value& notEmpty, const rt::Value& descriptor = {}, const rt::Value& allowed = {},
           const rt::Value* mustExist = nullptr);
// The numeric code check: `consecutive` codes follow the largest by one, else they are unique;
// `isNew` defaults to the record editor's lUjFelv; `keyBlock` turns the code into its search key.
bool KAZONOS(const rt::Value& consecutive, rt::Value isNew = {}, const rt::Value& keyBlock = {});
// Whether a routine of exactly that name is on the call stack from `level` up.
bool VOLTFUNC(std::string_view name, const rt::Value& level = {});

}  // namespace vab::browse
