#include "print/job/rules.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"

namespace vab {

using rt::Value;

namespace {

// An empty width takes SMLineWidth when an installation defines it.
Value lineWidth(const Value& width) {
  if (!rt::isEmpty(width)) return width;
  Value v;
  if (rt::findVar("SMLineWidth", v)) return v;
  return {};
}

struct PdfGrid {
  rt::Object& pdf;
  double mx, my, w, h;
  explicit PdfGrid(rt::Object& o)
      : pdf(o),
        mx(rt::callFunction("PDFMARGOX").numberOr(0)),
        my(rt::callFunction("PDFMARGOY").numberOr(0)),
        w(o.getMember("nBetuSzel").numberOr(0)),
        h(o.getMember("nBetuMag").numberOr(0)) {}
  void width(const Value& wd) {
    if (rt::isEmpty(wd)) return;
    std::vector<Value> a{wd};
    pdf.callMethod("SetLineWidth", rt::Args(std::span<Value>(a)));
  }
  void line(double x1, double y1, double x2, double y2) {
    std::vector<Value> a{Value::number(x1), Value::number(y1), Value::number(x2), Value::number(y2)};
    pdf.callMethod("DrawLine", rt::Args(std::span<Value>(a)));
  }
};

}  // namespace

std::string RVONAL(const Value& kind, double length, double row, const Value& colArg, const Value& widthArg) {
  const double col = colArg.numberOr(0);
  const Value width = lineWidth(widthArg);
  const bool single = kind.isNumeric() && kind.asNumber() == 1;
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    PdfGrid g(*o.asObject());
    g.width(width);
    const double x1 = g.mx + col * g.w, x2 = g.mx + (col + length) * g.w;
    g.line(x1, g.my + (row - 0.4) * g.h, x2, g.my + (row - 0.4) * g.h);
    if (!single) g.line(x1, g.my + (row - 0.2) * g.h, x2, g.my + (row - 0.2) * g.h);
    return {};
  }
  auto p = currentRPrinter();
  if (!p) return {};
  const double x1 = TR_X(col), x2 = TR_X(length + col);
  p->setLineWidth(rt::isEmpty(width) ? 1 : width.numberOr(1));
  if (single) {
    const double y = TR_Y(row) - p->nFontMeretY + 6;
    p->line(x1, y, x2, y);
  } else {
    const double y = TR_Y(row) - p->nFontMeretY + 3;
    p->line(x1, y, x2, y);
    p->line(x1, y + 6, x2, y + 6);
  }
  return {};
}

std::string RVONAL1(double row1, double col1, double row2, double col2, const Value& offsetArg, const Value& widthArg) {
  const double off = offsetArg.numberOr(0);
  const Value width = lineWidth(widthArg);
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    PdfGrid g(*o.asObject());
    g.width(width);
    g.line(g.mx + (col1 + off) * g.w, g.my + (row1 - 1 - 0.4) * g.h, g.mx + (col2 + off) * g.w,
           g.my + (row2 - 1 - 0.4) * g.h);
    return {};
  }
  auto p = currentRPrinter();
  if (!p) return {};
  p->setLineWidth(rt::isEmpty(width) ? 1 : width.numberOr(1));
  p->line(TR_X(col1 + off), TR_Y(row1), TR_X(col2 + off), TR_Y(row2));
  return {};
}

std::string RBOX(double top, double left, double bottom, double right, const Value& offset, const Value& width) {
  RVONAL1(top, left, top, right, offset, width);
  RVONAL1(top, right, bottom, right, offset, width);
  RVONAL1(bottom, right, bottom, left, offset, width);
  RVONAL1(bottom, left, top, left, offset, width);
  return {};
}

std::string RALAHUZ(const Value&, const Value& n) {
  const double len = n.numberOr(0);
  return len > 0 ? std::string(static_cast<size_t>(rt::truncClamp(len, 0, 1 << 20)), '-') : std::string();
}

VAB_REGISTER(print_rules) {
  using rt::Args;
  rt::registerFunction("RVONAL", [](Args a) {
    return Value(RVONAL(a[1], a[2].numberOr(0), a[3].numberOr(0), a[4], a[5]));
  }, 3, 5);
  rt::registerFunction("RVONAL1", [](Args a) {
    return Value(RVONAL1(a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(0), a[4].numberOr(0), a[5], a[6]));
  }, 4, 6);
  rt::registerFunction("RBOX", [](Args a) {
    return Value(RBOX(a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(0), a[4].numberOr(0), a[5], a[6]));
  }, 4, 6);
  rt::registerFunction("RALAHUZ", [](Args a) { return Value(RALAHUZ(a[1], a[2])); }, 0, 2, true);
}

}  // namespace vab
