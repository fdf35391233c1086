// The pieces of the filter and index-key texts the lists compile at run time: a value as a
// literal of the expression language, one field's part of an index key, the joining of parts,
// and the empty value of a type. The compiler reads what these write, so the forms are exact.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The literal text of xValue as type cType ("C"/"M", "N", "D", "L"; empty: the value's own
// type); NIL for any other type. Whatever the value holds, the text compiles back to that value
// and to nothing else.
rt::Value VALCONVMAKR(const rt::Value& xValue, const rt::Value& cType = {});
// cExpr + "+" (when not empty) + the key part of field cField of type cType; NIL for a type that
// has no key part (memo, ...).
rt::Value INDMAKRGEN(const rt::Value& cExpr, const std::string& cField, const std::string& cType);
// cText + cAdd, or cText unchanged when it is empty.
std::string KIEGTESZT(const std::string& cText, const std::string& cAdd);
// 0, blanks of the same length, or the empty date; NIL for every other type.
rt::Value EMPTYVALGEN(const rt::Value& xValue);

}  // namespace vab
