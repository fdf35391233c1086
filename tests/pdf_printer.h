// A printer for tests: the one printer `name`, the default, writing every job as A4 pages into the
// PDF file `file`, so a test reads back what a graphic print put on paper.
#pragma once

#include <QPageSize>
#include <QPrinter>

#include <memory>
#include <string>
#include <vector>

#include "print/graphic/rprinter.h"

namespace vab::testing {

inline PrinterProvider pdfPrinter(const std::string& name, const std::string& file) {
  PrinterProvider p;
  p.names = [name] { return std::vector<std::string>{name}; };
  p.defaultName = [name] { return name; };
  p.open = [file](const std::string& printer) {
    auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pr->setOutputFormat(QPrinter::PdfFormat);
    pr->setPrinterName(QString::fromStdString(printer));
    pr->setOutputFileName(QString::fromStdString(file));
    pr->setPageSize(QPageSize(QPageSize::A4));
    return pr;
  };
  return p;
}

}  // namespace vab::testing
