// Type functions (VALTYPE, EMPTY) and the argument checks that registered runtime functions share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/value.h"

namespace vab::rt {

// VALTYPE(): 'U', 'L', 'N', 'C', 'D', 'A', 'B', 'O'.
char valType(const Value& v);

// EMPTY(): NIL, .F., 0, a text of blanks (also tabs, CR, LF), the empty date, an empty array.
// Blocks and objects are never empty.
bool isEmpty(const Value& v);

// Argument access for registered functions: a wrong type raises "Argument error" naming the
// function, with the arguments in the error record.
[[noreturn]] void badArgs(const char* fn, Args a);
const std::string& strArg(Args a, size_t i, const char* fn);
double numArg(Args a, size_t i, const char* fn);
// A number argument truncated toward zero (clamped to the int64 range); NIL gives `def`.
int64_t intArgOr(Args a, size_t i, int64_t def, const char* fn);
int64_t intArg(Args a, size_t i, const char* fn);
Date dateArg(Args a, size_t i, const char* fn);
const ArrayPtr& arrayArg(Args a, size_t i, const char* fn);

}  // namespace vab::rt
