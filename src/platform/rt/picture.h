// Pictures: TRANSFORM of values with picture functions ("@!", "@E", "@Z", "@B", "@S<n>", "@R",
// "@X", "@C", "@(", "@D") and templates ("9", "#", "X", "!", "A", "N", "L", "Y", "*", "$", ".",
// ","). Templates are read per character, so literal template characters and values may hold
// accented letters.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::rt {

// A picture split into its function letters and its template.
struct Picture {
  bool upper = false;        // @!  upper case
  bool european = false;     // @E  comma for decimals, dot for thousands; dd/mm/yy dates
  bool blankZero = false;    // @Z  blank when zero
  bool leftJustify = false;  // @B  numbers to the left
  bool insertLiterals = false;  // @R  template literals are inserted, not laid over the value
  bool debit = false;        // @X  " DB" after negatives
  bool credit = false;       // @C  " CR" after positives
  bool parens = false;       // @(  negatives in parentheses
  int scroll = 0;            // @S<n> scroll width (entry fields; TRANSFORM uses the template only)
  std::string_view tmpl;     // the template (view into the picture text)
};

// "@R! 999-999": functions up to the first blank, the template after it; a picture that does not
// begin with "@" is all template.
Picture parsePicture(std::string_view picture);

// TRANSFORM: the value as text under the picture. A picture of functions only formats the whole
// value (numbers as STR gives them, dates as DTOC, logicals "T"/"F"); a number that does not fit
// a template gives stars in the digit places. NIL and other types give "".
std::string transform(const Value& v, std::string_view picture);
std::string transform(const Value& v, const Picture& p);

}  // namespace vab::rt
