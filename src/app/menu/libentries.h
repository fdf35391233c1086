// The entry functions of the maker's utility and base libraries. The libraries are modules of
// this program ("ZT_UTIL", "ZT_BASE"), registered by name; each entry function finds its module
// through DLLLOAD_R and calls one of its functions by name with the arguments passed on. A
// module that is not there makes the entry do nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The handle of ZT_BASE, 0 when it is not there.
int64_t BASELOAD();
// Calls an entry of ZT_BASE with exactly four arguments (missing ones NIL); the result is
// dropped.
void DLLDO(std::string_view entry, std::vector<rt::Value> args = {});
// ILLETEKBE: the log-in's right level; NIL when the base module is missing.
rt::Value ILLETEKBE(const rt::Value& first = {}, const rt::Value& second = {});

}  // namespace vab
