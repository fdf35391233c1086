#include "platform/print/printer_settings.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/rt/error.h"
#include "platform/rt/safe_write.h"

namespace vab::print {

namespace {

[[noreturn]] void printError(const std::string& op, const std::string& text) {
  rt::throwError(rt::makeError(rt::EG_PRINT, op, text, {}, "PRINT"));
}

std::optional<int> intOf(const rt::Value& v) {
  if (!v.isNumeric()) return std::nullopt;
  return static_cast<int>(std::lround(v.asNumber()));
}

std::optional<PrinterListEntry> entryOf(const rt::Value& v) {
  if (!v.isArray() || v.asArray()->size() < 1) return std::nullopt;
  const auto& a = *v.asArray();
  auto id = intOf(a.at(1));
  if (!id) return std::nullopt;
  PrinterListEntry e{*id, {}};
  if (a.size() >= 2 && a.at(2).isString()) e.name = a.at(2).asString();
  return e;
}

rt::Value entryValue(const std::optional<PrinterListEntry>& e) {
  if (!e) return {};
  return rt::Value::array({rt::Value(e->id), rt::Value(e->name)});
}

}  // namespace

std::vector<std::string> printerNames() {
  std::vector<std::string> names;
  for (const auto& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

bool printerExists(const std::string& name) {
  return !name.empty() && QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(name));
}

std::unique_ptr<QPrinter> openPrinter(const std::string& name) {
  QPrinterInfo info;
  if (name.empty()) {
    info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) printError("PRINTER", "No printer is installed");
  } else {
    if (!printerExists(name)) printError("PRINTER", "The printer \"" + name + "\" is not installed");
    info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  }
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::NativeFormat);
  return printer;
}

PageSetup pageSetupOf(const QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  PageSetup s;
  s.pageSize = layout.pageSize();
  s.orientation = layout.orientation();
  s.margins = layout.margins(QPageLayout::Millimeter);
  s.resolution = printer.resolution();
  return s;
}

std::optional<PrinterSettings> PrinterSettings::fromValue(const rt::Value& v) {
  if (!v.isArray()) return std::nullopt;
  const auto& a = *v.asArray();
  if (a.size() != 7 && a.size() != 8) return std::nullopt;
  PrinterSettings s;
  s.form = entryOf(a.at(1));
  s.bin = entryOf(a.at(2));
  if (a.at(3).isArray() && a.at(3).asArray()->size() >= 2) {
    auto h = intOf(a.at(3).asArray()->at(1)), w = intOf(a.at(3).asArray()->at(2));
    if (h && w) s.resolution = std::make_pair(*h, *w);
  }
  s.copies = intOf(a.at(4));
  s.colorMode = intOf(a.at(5));
  if (a.at(6).isLogical()) s.printToFile = a.at(6).asLogical();
  s.orientation = intOf(a.at(7));
  s.hasDuplex = a.size() == 8;
  if (s.hasDuplex) s.duplex = intOf(a.at(8));
  return s;
}

rt::Value PrinterSettings::toValue() const {
  std::vector<rt::Value> items;
  items.push_back(entryValue(form));
  items.push_back(entryValue(bin));
  items.push_back(resolution ? rt::Value::array({rt::Value(resolution->first), rt::Value(resolution->second)})
                             : rt::Value());
  items.push_back(copies ? rt::Value(*copies) : rt::Value());
  items.push_back(colorMode ? rt::Value(*colorMode) : rt::Value());
  items.push_back(printToFile ? rt::Value(*printToFile) : rt::Value());
  items.push_back(orientation ? rt::Value(*orientation) : rt::Value());
  if (hasDuplex) items.push_back(duplex ? rt::Value(*duplex) : rt::Value());
  return rt::Value::array(std::move(items));
}

void applySettings(QPrinter& printer, const PrinterSettings& s, bool fullSettings, const std::string& printFileName) {
  if (s.form) {
    QPageSize::PageSizeId id = QPageSize::id(s.form->id);
    QPageSize size(id);
    // A code the table does not know: the form's name may still be one Qt knows ("A4").
    if (id == QPageSize::Custom && !s.form->name.empty()) {
      for (int i = 0; i < QPageSize::LastPageSize; ++i) {
        auto cand = static_cast<QPageSize::PageSizeId>(i);
        if (QPageSize::name(cand).compare(QString::fromStdString(s.form->name), Qt::CaseInsensitive) == 0) {
          size = QPageSize(cand);
          break;
        }
      }
    }
    if (size.isValid() && size.id() != QPageSize::Custom) printer.setPageSize(size);
  }
  // The Windows bin codes run one above Qt's paper sources (1 = upper/only one ... 11 = large capacity).
  if (s.bin && s.bin->id >= 1 && s.bin->id <= 11) printer.setPaperSource(static_cast<QPrinter::PaperSource>(s.bin->id - 1));
  if (s.resolution && s.resolution->first > 0) printer.setResolution(s.resolution->first);
  if (s.colorMode) printer.setColorMode(*s.colorMode == 2 ? QPrinter::Color : QPrinter::GrayScale);
  if (fullSettings) {
    if (s.copies) printer.setCopyCount(std::max(1, *s.copies));
    if (s.printToFile) {
      if (*s.printToFile) {
        if (printFileName.empty()) printError("PRINTER", "Printing to a file needs a file name");
        // The printer writes the file by name: a link planted there is refused, not followed.
        if (rt::isLinkAt(printFileName)) printError("PRINTER", rt::linkRefusedText(printFileName));
        printer.setOutputFileName(QString::fromStdString(printFileName));
      } else if (printer.outputFormat() == QPrinter::NativeFormat) {
        printer.setOutputFileName({});
      }
    }
    if (s.orientation) printer.setPageOrientation(*s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  if (s.hasDuplex && s.duplex) {
    switch (*s.duplex) {
      case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
      case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
      default: printer.setDuplex(QPrinter::DuplexNone); break;
    }
  }
}

}  // namespace vab::print
