// Small file and path services: the current directory of the calling task changed through the
// maker's directory library, a table file's absolute path, file stamps, and the tests with
// which imports decide whether a column of texts holds numbers or dates.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Changes the calling task's current directory (no other task's, never the process's). A
// change that does not take is reported; then the calling thread closes down unless noQuit.
bool DIRVALT(const rt::Value& dir, const rt::Value& noQuit = {});
// The absolute path of a table file found on the data path list (".DBF" added when the name
// has no "."); nothing's current directory changes.
std::string ABSPATH(const std::string& file);
rt::Date FILEDATE(const std::string& mask);
std::string FILETIME(const std::string& mask);
int FILESMAX();
int KODTABL();
// Whether the text reads as a number; `decimals` gets 2 or 0 (untouched when not a candidate).
bool ISNUMCHAR(const rt::Value& text, rt::Value* decimals = nullptr);
bool ISNUMCHARA(const rt::Value& rows, int column);
bool NINCSALPHA(const rt::Value& value);
bool R_DATMEZO(std::string_view text);

}  // namespace vab
