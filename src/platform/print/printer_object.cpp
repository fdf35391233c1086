#include "platform/print/printer_object.h"

#include <QPrinterInfo>

namespace vab::print {

QtPrinterObject::QtPrinterObject(std::unique_ptr<QPrinter> printer, std::string name)
    : printer_(std::move(printer)), name_(std::move(name)) {
  printFile_ = printer_->outputFileName().toStdString();
}

std::string QtPrinterObject::devName() const { return name_; }

bool QtPrinterObject::offers(Op op) const {
  // The print system names no paper bins of a queue.
  if (op == Op::PaperBins) return false;
  if (op != Op::DuplexMode) return true;
  const auto modes = QPrinterInfo::printerInfo(QString::fromStdString(name_)).supportedDuplexModes();
  return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide);
}

std::vector<PrinterListEntry> QtPrinterObject::forms() const {
  std::vector<PrinterListEntry> out;
  for (const QPageSize& s : QPrinterInfo::printerInfo(QString::fromStdString(name_)).supportedPageSizes())
    out.push_back({s.windowsId(), s.name().toStdString()});
  return out;
}

std::vector<PrinterObject::Resolution> QtPrinterObject::resolutions() const {
  std::vector<Resolution> out;
  for (int r : QPrinterInfo::printerInfo(QString::fromStdString(name_)).supportedResolutions()) out.emplace_back(r, r);
  return out;
}

std::optional<int> QtPrinterObject::formSize() const { return printer_->pageLayout().pageSize().windowsId(); }
std::optional<int> QtPrinterObject::paperBin() const { return int(printer_->paperSource()) + 1; }
std::optional<PrinterObject::Resolution> QtPrinterObject::resolution() const {
  const int r = printer_->resolution();
  return Resolution{r, r};
}
std::optional<int> QtPrinterObject::numCopies() const { return printer_->copyCount(); }
std::optional<int> QtPrinterObject::colorMode() const { return printer_->colorMode() == QPrinter::Color ? 2 : 1; }
std::optional<std::string> QtPrinterObject::printFile() const { return printFile_; }
std::optional<int> QtPrinterObject::orientation() const {
  return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void QtPrinterObject::apply(const std::function<void(PrinterSettings&)>& fill) {
  PrinterSettings s;
  fill(s);
  applySettings(*printer_, s, true);
}

void QtPrinterObject::setFormSize(int id) { apply([&](PrinterSettings& s) { s.form = PrinterListEntry{id, {}}; }); }
void QtPrinterObject::setPaperBin(int id) { apply([&](PrinterSettings& s) { s.bin = PrinterListEntry{id, {}}; }); }
void QtPrinterObject::setResolution(Resolution r) { apply([&](PrinterSettings& s) { s.resolution = r; }); }
void QtPrinterObject::setNumCopies(int n) { apply([&](PrinterSettings& s) { s.copies = n; }); }
void QtPrinterObject::setColorMode(int mode) { apply([&](PrinterSettings& s) { s.colorMode = mode; }); }
void QtPrinterObject::setPrintFile(const std::string& name) {
  printFile_ = name;
  if (name.empty()) apply([](PrinterSettings& s) { s.printToFile = false; });
}
void QtPrinterObject::setOrientation(int o) { apply([&](PrinterSettings& s) { s.orientation = o; }); }
void QtPrinterObject::setDuplexMode(int mode) {
  apply([&](PrinterSettings& s) {
    s.hasDuplex = true;
    s.duplex = mode;
  });
}

}  // namespace vab::print
