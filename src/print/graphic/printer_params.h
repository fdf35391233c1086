// The stored settings of each Windows printer (PrinterParamArray, one "SM" + name variable per
// printer among the user settings) and the small setting readers of the list printers.
#pragma once

#include <optional>
#include <string>

#include "platform/print/printer_settings.h"
#include "platform/rt/value.h"

namespace vab {

// "SM" followed by the printer name made name-safe (PRNEVTRAN).
std::string printerParamVariable(const std::string& printerName);
// Stores the array for the printer and saves the user settings.
void SMPRINTSAV(const std::string& printerName, const rt::Value& settings);
// Applies the printer's stored settings to it and gives them back (nothing when none are
// stored). Printing to a file stays the printer's own: the stored settings carry no file name.
std::optional<print::PrinterSettings> applyStoredSettings(QPrinter& printer, const std::string& printerName,
                                                          bool fullSettings);
// The stored array, or NIL.
rt::Value SMPRINTPAR(const std::string& printerName);
rt::Value S_DBOSSZ();
rt::Value S_SOR_LAP();
// The runtime's printer output: a printer object (its queue), a file name, or empty (default port).
void SETPRTO(const rt::Value& target);
// Form-feed option n of a list; `flag` becomes true when the option is a number.
rt::Value LAPDOB(const rt::Value& options, const rt::Value& n, rt::Value* flag);

}  // namespace vab
