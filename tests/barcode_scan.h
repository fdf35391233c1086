// Reads the barcodes of printed pages as a hand scanner would: a page is rendered to a PNG
// (as the preview draws it, or the PDF through pdftoppm) and decoded by zbarimg. Each symbol
// found gives its text; the order of several symbols on one picture is zbarimg's.
#pragma once

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/print_job.h"

namespace vab::testing {

// zbarimg's texts of one picture file, one per symbol (none when nothing is read).
inline std::vector<std::string> zbarTexts(const std::filesystem::path& picture) {
  std::vector<std::string> out;
  const std::string cmd = "zbarimg -q --raw -Sdisable -Scode39.enable -Scode128.enable '" + picture.string() + "' 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  std::string all;
  std::array<char, 4096> buf{};
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) all.append(buf.data(), n);
  ::pclose(f);
  size_t at = 0;
  for (size_t nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(all.substr(at, nl - at));
  return out;
}

// A horizontal band of the page, in tenths of a millimetre from the printable area's bottom
// (zbarimg gives one text for equal symbols on one picture, so equal symbols are read apart).
struct Band {
  double from = -1e9, to = 1e9;
};

// One page as the preview draws it, white paper at `dpi`, saved as PNG and read.
inline std::vector<std::string> scanPage(const print::RecordedDocument& doc, int page, const std::filesystem::path& png,
                                         int dpi = 600, Band band = {}) {
  const QSizeF paper = doc.setup.paperPoints();
  const QRectF area = doc.setup.printablePoints();
  const double k = dpi / 72.0;
  QImage img(static_cast<int>(paper.width() * k), static_cast<int>(paper.height() * k), QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.translate(area.left() * k, area.top() * k);
    print::replayPage(doc.pages.at(static_cast<size_t>(page)), p, QSizeF(k, k));
  }
  // Only what was drawn, with a white border of 5 mm (the scanner's quiet zone kept), so that the
  // decoder does not walk an empty sheet.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  const double bottomPx = (area.top() + area.height()) * k, perTenth = dpi / 254.0;
  const int rowFrom = static_cast<int>(std::clamp(bottomPx - band.to * perTenth, 0.0, double(img.height())));
  const int rowTo = static_cast<int>(std::clamp(bottomPx - band.from * perTenth, 0.0, double(img.height())));
  for (int y = rowFrom; y < rowTo; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qGray(row[x]) < 128) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return {};
  const int border = static_cast<int>(5 / 25.4 * dpi);
  // The border is paper even where the drawing reaches the sheet's edge.
  const QRect box(QPoint(x0 - border, y0 - border), QPoint(x1 + border, y1 + border));
  QImage cut(box.size(), QImage::Format_RGB32);
  cut.fill(Qt::white);
  {
    QPainter p(&cut);
    const QRect rows(QPoint(0, rowFrom), QPoint(img.width() - 1, rowTo - 1));
    const QRect from = box.intersected(rows);
    p.drawImage(from.topLeft() - box.topLeft(), img, from);
  }
  cut.save(QString::fromStdString(png.string()), "PNG");
  return zbarTexts(png);
}

// Every page of a PDF file, rendered by pdftoppm and read; the texts of all pages in page order.
inline std::vector<std::vector<std::string>> scanPdf(const std::filesystem::path& pdf, int dpi = 600) {
  std::vector<std::vector<std::string>> pages;
  const std::filesystem::path dir = pdf.parent_path() / (pdf.stem().string() + "_pages");
  std::filesystem::create_directories(dir);
  const std::string cmd = "pdftoppm -r " + std::to_string(dpi) + " -png '" + pdf.string() + "' '" + (dir / "p").string() + "'";
  if (std::system(cmd.c_str()) != 0) return pages;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) pages.push_back(zbarTexts(f));
  return pages;
}

}  // namespace vab::testing
