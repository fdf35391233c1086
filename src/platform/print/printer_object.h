// The printer object the printer dialogs configure: what a printer offers (forms, bins,
// resolutions, duplex) and its current settings, read and set one by one.
#pragma once

#include <QPrinter>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/print/printer_settings.h"

namespace vab::print {

class PrinterObject {
 public:
  // The setting operations an object may offer.
  enum class Op { Forms, PaperBins, Resolutions, NumCopies, ColorMode, PrintFile, Orientation, DuplexMode };
  using Resolution = std::pair<int, int>;

  virtual ~PrinterObject() = default;
  virtual std::string devName() const = 0;
  virtual bool offers(Op op) const = 0;

  // Lists in the printer's order (empty when it names none).
  virtual std::vector<PrinterListEntry> forms() const { return {}; }
  virtual std::vector<PrinterListEntry> paperBins() const { return {}; }
  virtual std::vector<Resolution> resolutions() const { return {}; }

  // Current values; nothing when the printer cannot tell.
  virtual std::optional<int> formSize() const { return std::nullopt; }
  virtual std::optional<int> paperBin() const { return std::nullopt; }
  virtual std::optional<Resolution> resolution() const { return std::nullopt; }
  virtual std::optional<int> numCopies() const { return std::nullopt; }
  virtual std::optional<int> colorMode() const { return std::nullopt; }  // 1 monochrome, 2 colour
  virtual std::optional<std::string> printFile() const { return std::nullopt; }
  virtual std::optional<int> orientation() const { return std::nullopt; }  // 1 portrait, 2 landscape

  virtual void setFormSize(int) {}
  virtual void setPaperBin(int) {}
  virtual void setResolution(Resolution) {}
  virtual void setNumCopies(int) {}
  virtual void setColorMode(int) {}
  virtual void setPrintFile(const std::string&) {}
  virtual void setOrientation(int) {}
  virtual void setDuplexMode(int) {}  // 1 single-sided, 2 long edge, 3 short edge
};

// A Qt printer with what the print system reports about its queue. Duplex is offered when the
// queue prints on both sides, paper bins never (the print system names none); the other
// operations always.
class QtPrinterObject : public PrinterObject {
 public:
  // `name`: the printer it was opened on (a printer writing a file keeps no name of its own).
  QtPrinterObject(std::unique_ptr<QPrinter> printer, std::string name);
  std::string devName() const override;
  bool offers(Op op) const override;
  std::vector<PrinterListEntry> forms() const override;
  std::vector<Resolution> resolutions() const override;
  std::optional<int> formSize() const override;
  std::optional<int> paperBin() const override;
  std::optional<Resolution> resolution() const override;
  std::optional<int> numCopies() const override;
  std::optional<int> colorMode() const override;
  std::optional<std::string> printFile() const override;
  std::optional<int> orientation() const override;
  void setFormSize(int id) override;
  void setPaperBin(int id) override;
  void setResolution(Resolution r) override;
  void setNumCopies(int n) override;
  void setColorMode(int mode) override;
  // "FILE:" asks for printing into a file (the file is named when a job prints); "" prints on
  // the printer itself.
  void setPrintFile(const std::string& name) override;
  void setOrientation(int o) override;
  void setDuplexMode(int mode) override;
  QPrinter& printer() { return *printer_; }

 private:
  // Applies the one setting `fill` writes.
  void apply(const std::function<void(PrinterSettings&)>& fill);
  std::unique_ptr<QPrinter> printer_;
  std::string name_;
  std::string printFile_;
};

}  // namespace vab::print
