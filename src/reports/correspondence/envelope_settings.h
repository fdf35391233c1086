// Where an envelope lies on the printer, per envelope size: the settings file of each size
// (shared, and the user's own once the user has saved), the window that edits it and the names
// of the per-user settings files.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::correspondence {

// The eight settings of an envelope size as its file holds them.
struct EnvelopeSettings {
  double lastRow = 0, firstRow = 0, lastCol = 0, firstCol = 0;
  std::string port;    // as entered: upper case, four characters
  std::string sender;  // line 6: "" sender block wanted, "FELNEM" (or a logo file name) not
  double rowShift = 0, colShift = 0;
};

// The settings file read back (false when it is missing or cannot be used: then `unreadable` is
// set and the user told); missing lines read as 0 / "".
bool readEnvelopeSettings(const std::string& file, EnvelopeSettings& out, bool* unreadable = nullptr);
// The eight lines of the file.
std::vector<std::string> envelopeLines(const EnvelopeSettings& s);

// The per-user file: the directory of the user's settings memory file, `prefix`, the station
// part of that file's name, "." + ext. Does not look at the disk.
std::string USERFILE(const std::string& prefix, const std::string& ext);
// The file to read for an envelope size: the user's own when the path search finds it, else the
// bare shared name "PRBORIT" + n + ".TXT".
std::string BORITFILE(int size);
// The settings window of one size with its test print.
void BORITSET(const rt::Value& size);

}  // namespace vab::correspondence
