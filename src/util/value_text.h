// Values as text and the small helpers nearly every business function calls. None of them keeps
// state, shows anything or fails on ordinary input.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Any value as text: numbers as STR (with a length: rounded, right-aligned in that width),
// texts unchanged, dates as DTOC, logicals as LOG_DISP, anything else "".
std::string DATATOSTR(const rt::Value& v, const rt::Value& length = {});
// The yes/no letter ("I", "J", "Y", "D"; "N") and word of a logical in the current language.
std::string LOG_DISP(bool b);
std::string LOG_DISPM(bool b);
std::string LTRIMSTR(const rt::Value& n);
std::string NULLFSZAM(const rt::Value& n, int width);
std::string SECTOPERC(int64_t seconds);
// The number rounded to what the numeric picture shows.
rt::Value VALTRANSFORM(const rt::Value& n, std::string_view picture);
// A number read out of typed text: commas and blanks dropped, a trailing minus ignored.
rt::Value VALSTRTRAN(std::string_view text);
// Inserts the value at the position (1 .. length + 1); the array grows by one.
void ABESZUR(const rt::Value& array, int64_t position, const rt::Value& value);
std::string FELHNEV();
std::string BROWSESZIN();
std::string ABROWSESZIN();

}  // namespace vab
