// Installed printers and the per-printer settings record (PrinterParamArray) applied to a Qt printer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/print_job.h"
#include "platform/rt/value.h"

class QPrinter;

namespace vab::print {

// Names of the installed printers (CUPS queues) and the system's default one ("" when none).
std::vector<std::string> printerNames();
std::string defaultPrinterName();
bool printerExists(const std::string& name);

// Opens the printer of that name; an empty name opens the default printer. A name that is not
// installed, or no printer at all, raises a print error naming it.
std::unique_ptr<QPrinter> openPrinter(const std::string& name);

// The paper, orientation, printable area and resolution of an opened printer: the page setup a
// job recorded for that printer uses, so its pages replay onto it unchanged.
PageSetup pageSetupOf(const QPrinter& printer);

// One entry of a printer's list: the id handed to the printer and the name shown.
struct PrinterListEntry {
  int id = 0;
  std::string name;
  bool operator==(const PrinterListEntry&) const = default;
};

// The stored settings of one printer. An element without a value leaves the printer's own value.
struct PrinterSettings {
  std::optional<PrinterListEntry> form;       // 1: paper form; id = the Windows paper code (9 = A4)
  std::optional<PrinterListEntry> bin;        // 2: paper bin; id = the Windows bin code (7 = auto)
  std::optional<std::pair<int, int>> resolution;  // 3: {horizontal, vertical} dots per inch
  std::optional<int> copies;                  // 4
  std::optional<int> colorMode;               // 5: 1 monochrome, 2 colour
  std::optional<bool> printToFile;            // 6
  std::optional<int> orientation;             // 7: 1 portrait, 2 landscape
  bool hasDuplex = false;                     // the stored array has an 8th element
  std::optional<int> duplex;                  // 8: 1 single-sided, 2 long edge, 3 short edge
  bool operator==(const PrinterSettings&) const = default;

  // From the stored array of 7 or 8 elements; anything else gives no settings (nullopt).
  static std::optional<PrinterSettings> fromValue(const rt::Value& v);
  rt::Value toValue() const;
};

// Applies the settings: form, bin, resolution and colour always; copies, print file and
// orientation only with fullSettings; duplex when present. With print to file on, the output goes
// to printFileName, which must then be given (a print error otherwise).
void applySettings(QPrinter& printer, const PrinterSettings& settings, bool fullSettings,
                   const std::string& printFileName = {});

}  // namespace vab::print
