// Numbers: rounding on the decimal value, the number-to-text conversion (STR), reading numbers
// out of text (VAL), and the numeric functions of the runtime.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::rt {

// ROUND: half away from zero on the decimal value the number stands for, the shortest decimal
// that reads back as it, so 2.675 gives 2.68 and -1.005 gives -1.01 although neither is exact in
// binary. That decimal is rounded once, at `places`, whatever its size (a field's
// 123456789012.3447 gives .34 at 2 places); the result is the double nearest to the rounded
// decimal. `places` may be negative (ROUND(1250,-2) is 1300).
double roundHalfAway(double value, int places);

// STR: the number rounded (half away from zero) to `decimals` (at most 60), right-aligned in
// `width` characters; a number that does not fit, or is infinite, gives `width` stars. A width
// below 1 is taken as 10.
std::string str(double value, int width = 10, int decimals = 0);
void appendStr(std::string& out, double value, int width, int decimals);
// STR without a width: the number's own width when it has one (a field's value, VAL's text),
// else ten places for the whole part (twenty from 1e10 on, and from -1e9 down), plus the point
// and the number's decimals; wider still when the number's text needs more, so that only an
// infinite number shows stars.
int defaultStrWidth(const Number& n);
std::string strDefault(const Number& n);
// STRZERO: STR with leading zeros; a minus sign goes in front ("-005").
std::string strZero(double value, int width, int decimals = 0);

// VAL: leading blanks (tabs and line breaks too), an optional sign, digits, an optional point and digits; reading stops at
// the first character that does not fit. The number is as wide as the text, and its decimals
// are the characters of the text after the point ("15.001 " gives 15.001 shown as "15.0010").
// A number too large for a double gives an infinite value (shown as stars), never 0.
Number val(std::string_view s);

// Number text that never follows the C library's locale (LC_NUMERIC): the point is always '.',
// whatever the workstation's language, since files, keys and texts that are compiled are shared
// with stations under other locales. Display in the user's own form is the caller's business.
// fixedText: as printf's "%.*f" (decimals clamped to 0..60), "inf"/"nan" for those.
std::string fixedText(double value, int decimals);
// parseNumber: as strtod would in the C locale: leading blanks, a sign, digits with one point and
// an exponent, "inf"/"nan"; `used` (when given) receives the characters read, 0 when none.
double parseNumber(std::string_view s, size_t* used = nullptr);
// Puts the C library's number format (LC_NUMERIC) back to "C" after the GUI library has taken the
// environment's locale, and checks that it holds: a point in both directions. False when it
// does not (the program then refuses to start rather than write "7,25" into shared tables).
bool keepNumbersLocaleFree();

}  // namespace vab::rt
