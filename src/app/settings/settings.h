// The user settings: PUBLIC "SM*" variables with their defaults, saved per workstation in the
// memory file SETMEMFILE() + ".XPF" and loaded back over the defaults at start-up; the base
// name other per-workstation files are named after; the program font's file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vab {

void SMGEN();

// What the settings file's base name is made from.
struct StationNameInputs {
  std::string id;           // NNETSTAID()
  bool network = true;      // NETWORK()
  std::string programCode;  // PROGNEV()
  std::string nwUserName, fcim, hcim;  // the environment variables
  std::string startDir;     // KEZDODIR()
};
std::string memFileBaseFrom(const StationNameInputs& in);
// "MENT" (or "MN") + station, with the start directory in front when there is one.
std::string SETMEMFILE();
std::string KEZDODIR();
void PARSAV();
// Loads the settings file over the defaults: only the "SM" settings PARSAV writes, each of its
// default's type (a printer port only when it is one); anything else is skipped and named in
// the error log.
void PARLOAD();
// A per-workstation file (settings, font, stop and log files) in the data directory: the name
// resolved against it, or, when that leads out of it (a start directory elsewhere, ".."), the
// bare file name in it.
std::string dataDirFile(std::string_view stored);
// Letters (upper case, accents off) and digits of a printer name.
std::string PRNEVTRAN(std::string_view name);
// The per-workstation file named with `word` in place of "MENT" + ".TXT" (FONT, STOP, F_N_...).
std::string stationFileName(std::string_view word);

// The printer output character printing is redirected to ("" : the default port).
std::string printerOutput();

// The program font: the font file's choice when the face is the default's or shows
// Central European letters, else the default.
void ZTBETULOAD();
void ZTBETUSAV();
std::string defaultFontName();

namespace settings_detail {
// Stands in for the installed printers (nullopt: the system's list).
void setPrinterList(std::optional<std::vector<std::string>> names);
void reset();
}  // namespace settings_detail

}  // namespace vab
