#include "platform/gui/geometry.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/rt/numbers.h"

namespace vab::gui {

namespace {
std::mutex gGridMutex;
Grid gGrid;

double elem(const rt::Value& v, int i) {
  if (!v.isArray()) return 0;
  const auto& a = *v.asArray();
  if (static_cast<size_t>(i) > a.size()) return 0;
  return a.at(i).numberOr(0);
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

int roundPx(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

Point pointFromValue(const rt::Value& v) { return {elem(v, 1), elem(v, 2)}; }
Size sizeFromValue(const rt::Value& v) { return {elem(v, 1), elem(v, 2)}; }
rt::Value toValue(Point p) { return rt::Value::array({rt::Value::number(p.x), rt::Value::number(p.y)}); }
rt::Value toValue(Size s) {
  return rt::Value::array({rt::Value::number(s.width), rt::Value::number(s.height)});
}

QRect toQtRect(Point pos, Size size, int parentHeight) {
  int x = roundPx(pos.x);
  int w = roundPx(size.width);
  int h = roundPx(size.height);
  int top = parentHeight - roundPx(pos.y + size.height);
  return QRect(x, top, w, h);
}

Point fromQtRect(const QRect& r, int parentHeight) {
  return {static_cast<double>(r.x()), static_cast<double>(parentHeight - r.y() - r.height())};
}

Grid grid() {
  std::lock_guard lock(gGridMutex);
  return gGrid;
}
void setGrid(const Grid& g) {
  std::lock_guard lock(gGridMutex);
  gGrid = g;
}

QPoint cellToQt(double row, double col, const Grid& g) {
  return QPoint(roundPx(col * g.cellWidth), roundPx(row * g.cellHeight));
}

Point cellToPos(double row, double col, int parentHeight, const Grid& g) {
  // The bottom edge of the cell, measured from the parent's bottom.
  return {col * g.cellWidth, parentHeight - (row + 1) * g.cellHeight};
}

Size cellsToSize(double rows, double cols, const Grid& g) { return {cols * g.cellWidth, rows * g.cellHeight}; }

void qtToCell(QPoint p, const Grid& g, int& row, int& col) {
  row = static_cast<int>(std::floor(p.y() / g.cellHeight));
  col = static_cast<int>(std::floor(p.x() / g.cellWidth));
}

// ---------------------------------------------------------------- fonts

FontSpec parseFontName(std::string_view name) {
  FontSpec f;
  std::string s = trim(name);
  size_t i = 0;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
  // The size is the leading number; its dot separates it from the face.
  std::string num = s.substr(0, i);
  if (!num.empty() && num.back() == '.') num.pop_back();
  // "10.5.Arial": a fractional size; the last dot belongs to the separator.
  if (!num.empty()) {
    f.pointSize = rt::parseNumber(num);  // a point whatever the C library's locale
  }
  std::string face = trim(s.substr(i));
  // Style words at the end of the face.
  for (;;) {
    std::string lf = lower(face);
    auto endsWith = [&](std::string_view w) {
      return lf.size() > w.size() && lf.compare(lf.size() - w.size(), w.size(), w) == 0 &&
             lf[lf.size() - w.size() - 1] == ' ';
    };
    if (endsWith("bold")) {
      f.bold = true;
      face = trim(face.substr(0, face.size() - 4));
    } else if (endsWith("italic")) {
      f.italic = true;
      face = trim(face.substr(0, face.size() - 6));
    } else {
      break;
    }
  }
  f.face = face;
  return f;
}

std::string fontName(const FontSpec& f) {
  std::string r;
  if (f.pointSize > 0) {
    double ip;
    if (std::modf(f.pointSize, &ip) == 0) r = std::to_string(static_cast<int>(ip));
    else {
      r = rt::fixedText(f.pointSize, 6);
      while (!r.empty() && r.back() == '0') r.pop_back();
    }
    r += ".";
  }
  r += f.face;
  if (f.bold) r += " Bold";
  if (f.italic) r += " Italic";
  return r;
}

std::string mapFace(std::string_view face) {
  std::string lf = lower(trim(face));
  // The Central European variants are the same faces with another character set.
  if (lf.size() > 3 && lf.compare(lf.size() - 3, 3, " ce") == 0) lf.resize(lf.size() - 3);
  struct M {
    const char* from;
    const char* to;
  };
  static const M map[] = {
      {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
      {"tms rmn", "Liberation Serif"},         {"georgia", "Liberation Serif"},
      {"arial", "Liberation Sans"},            {"helvetica", "Liberation Sans"},
      {"helv", "Liberation Sans"},             {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"}, {"tahoma", "Liberation Sans"},
      {"verdana", "Liberation Sans"},          {"system", "Liberation Sans"},
      {"system vio", "Liberation Mono"},       {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},          {"lucida console", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},         {"terminal", "Liberation Mono"},
      {"arial narrow", "Liberation Sans Narrow"},
  };
  for (const auto& m : map)
    if (lf == m.from) return m.to;
  return trim(face);
}

double fontPointSize(std::string_view name) { return parseFontName(name).pointSize; }

QFont makeFont(std::string_view compoundName) {
  FontSpec f = parseFontName(compoundName);
  QFont font = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
  if (!f.face.empty()) {
    std::string fam = mapFace(f.face);
    font.setFamily(QString::fromStdString(fam));
    // Keep the role when the face is unknown here.
    std::string lf = lower(fam);
    if (lf.find("mono") != std::string::npos || lf.find("courier") != std::string::npos)
      font.setStyleHint(QFont::Monospace);
    else if (lf.find("serif") != std::string::npos && lf.find("sans") == std::string::npos)
      font.setStyleHint(QFont::Serif);
    else
      font.setStyleHint(QFont::SansSerif);
  }
  if (f.pointSize > 0) font.setPointSizeF(f.pointSize);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  return font;
}

// ---------------------------------------------------------------- colours

QColor colorFromRgb(long rgb) {
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}

long rgbFromColor(const QColor& c) {
  return static_cast<long>(c.red()) + (static_cast<long>(c.green()) << 8) + (static_cast<long>(c.blue()) << 16);
}

QColor standardColor(int n) {
  static const QRgb table[16] = {
      qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
      qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
      qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
  };
  if (n < 0 || n > 15) return QColor();
  return QColor(table[n]);
}

}  // namespace vab::gui

namespace vab::gui {

long rgbColor(int r, int g, int b) {
  return colour::RgbFlag + (r & 0xFF) + (static_cast<long>(g & 0xFF) << 8) + (static_cast<long>(b & 0xFF) << 16);
}

QColor colorFromNumber(long n) {
  if (n >= colour::RgbFlag) return colorFromRgb(n - colour::RgbFlag);
  static const QRgb palette[16] = {
      qRgb(255, 255, 255), qRgb(0, 0, 255),   qRgb(255, 0, 0),     qRgb(255, 0, 255),
      qRgb(0, 255, 0),     qRgb(0, 255, 255), qRgb(255, 255, 0),   qRgb(0, 0, 0),
      qRgb(128, 128, 128), qRgb(0, 0, 128),   qRgb(128, 0, 0),     qRgb(128, 0, 128),
      qRgb(0, 128, 0),     qRgb(0, 128, 128), qRgb(128, 128, 0),   qRgb(204, 204, 204),
  };
  if (n >= 0 && n < 16) {
    if (n == colour::Background && QGuiApplication::instance()) return QGuiApplication::palette().color(QPalette::Window);
    return QColor(palette[n]);
  }
  if (n == colour::Black) return QColor(0, 0, 0);
  if (n == colour::White) return QColor(255, 255, 255);
  if (n == colour::Transparent) return QColor();
  // System colours: text-like numbers give the text colour, the rest the window colours.
  QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
  switch (n) {
    case -17: return pal.color(QPalette::WindowText);
    case -47: return pal.color(QPalette::Base);
    case -56: return pal.color(QPalette::ToolTipText);
    case -57: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
  }
}

}  // namespace vab::gui
