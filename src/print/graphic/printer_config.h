// The printer configuration dialog (XbpPrinterConfig): paper form, bin, resolution, copies,
// colour, printing to a file, orientation and, where the printer offers it, duplex printing of one
// printer. OK applies the choices to the printer object and stores them as the printer's
// settings array; Cancel and the close box store nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/print/printer_object.h"

namespace vab {

// The printer object offers duplex printing (its operation, not the hardware).
bool ISDUPLEX(const print::PrinterObject* printer);

class PrinterConfigDialog {
 public:
  // init: the owner defaults to the task's current window. An empty printer name gives the
  // generic title, and OK then stores under the printer object's device name.
  PrinterConfigDialog(std::shared_ptr<gui::Window> owner, std::string printerName, print::PrinterObject* printer);
  void create();
  void setData(print::PrinterObject* printer);
  void getData(const std::string& printerName);
  // Returns once the dialog has been closed by OK, Cancel or the close box.
  void show();
  void hide();
  void destroy();

  gui::Point position() const { return pos_; }
  gui::Size size() const { return size_; }
  const std::string& title() const { return title_; }

  std::shared_ptr<gui::Window> window;
  std::shared_ptr<gui::Static> grpBox1, txtForms, txtBins, txtDPI, grpBox2, txtCopies, grpBox3, txtduplex;
  std::shared_ptr<gui::ComboBox> forms, Bins, Dpi, duplex;
  std::shared_ptr<gui::SpinButton> numCopies;
  std::shared_ptr<gui::CheckBox> useColor, toFile;
  std::shared_ptr<gui::RadioButton> portrait, landscape;
  std::shared_ptr<gui::PushButton> btnOK, btnCancel;
  print::PrinterObject* oPrinter = nullptr;
  std::vector<print::PrinterListEntry> aForms, aBins;
  std::vector<print::PrinterObject::Resolution> aDPI;

 private:
  void clearLists();
  std::weak_ptr<gui::Window> owner_;
  std::string printerName_;
  std::string title_;
  bool duplexRow_ = false;
  gui::Point pos_;
  gui::Size size_;
  QPointer<QWidget> focus_;
};

}  // namespace vab
