// The printer selection dialog (PSETUP: the graphic printer and its settings) and the print font
// dialog (FNTSET: the font of graphic document printing).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/print/printer_object.h"

namespace vab {

// Opens the printer object of a printer ("" the default one); nullptr when it cannot be opened.
// The installed printers (through the print object's printer provider) unless a test puts its own
// in place.
using PrinterObjectFactory = std::function<std::unique_ptr<print::PrinterObject>(const std::string&)>;
void setPrinterObjectFactory(PrinterObjectFactory factory);
std::unique_ptr<print::PrinterObject> openPrinterObject(const std::string& name);

void PSETUP();
// Makes the marked printer of the list the graphic printer (SMPRTIP_G, saved at once).
void CONFIGUREPRINTER(gui::ListBox& list, std::unique_ptr<print::PrinterObject>& printer,
                      const std::vector<std::shared_ptr<gui::PushButton>>* buttons = nullptr);
// The configuration dialog of the first selected printer (the default printer without one).
void PRINT1SET(const std::vector<std::shared_ptr<gui::PushButton>>& buttons, const std::vector<std::string>& names,
               const std::vector<int>& selection);
// Places group, list and the three buttons (child order: group, list, Back, Printer setup,
// Select printer) in the dialog's drawing area.
void LAYOUTCHILDS(gui::Window& dialog, const std::vector<std::shared_ptr<gui::Control>>& children);
void FNTSET();

}  // namespace vab
