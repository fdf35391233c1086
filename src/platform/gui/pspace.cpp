#include "platform/gui/pspace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vab::gui {

PresSpace::PresSpace(QPainter& painter, double pageHeight) : painter_(&painter), pageHeight_(pageHeight) {
  font_ = painter.font();
}

PresSpace::PresSpace() : font_(QFont()) {}

void PresSpace::setFont(const QFont& f) { font_ = f; }
void PresSpace::setFont(const std::string& compoundName) { font_ = makeFont(compoundName); }
void PresSpace::setColor(const QColor& fg) { fg_ = fg; }
void PresSpace::setBackColor(const QColor& bg) { bg_ = bg; }
void PresSpace::setLineWidth(double w) { lineWidth_ = w; }
void PresSpace::setTextAlign(HAlign h, VAlign v) {
  hAlign_ = h;
  vAlign_ = v;
}
void PresSpace::setTextAngle(double degrees) { angle_ = degrees; }

QPointF PresSpace::toDevice(Point p) const { return QPointF(p.x, pageHeight_ - p.y); }

void PresSpace::line(Point a, Point b) {
  if (!painter_) return;
  painter_->save();
  painter_->setPen(QPen(fg_, lineWidth_));
  painter_->drawLine(toDevice(a), toDevice(b));
  painter_->restore();
}

void PresSpace::box(Point a, Point b, FillMode mode, double radius) {
  if (!painter_) return;
  QRectF r = QRectF(toDevice(a), toDevice(b)).normalized();
  painter_->save();
  painter_->setPen(mode == FillMode::Fill ? QPen(Qt::NoPen) : QPen(fg_, lineWidth_));
  painter_->setBrush(mode == FillMode::Outline ? QBrush(Qt::NoBrush) : QBrush(bg_.isValid() ? bg_ : fg_));
  if (radius > 0) painter_->drawRoundedRect(r, radius, radius);
  else painter_->drawRect(r);
  painter_->restore();
}

void PresSpace::string(Point at, const std::string& text) {
  if (!painter_) return;
  QString s = QString::fromStdString(text);
  QFontMetricsF fm(font_, painter_->device());
  double w = fm.horizontalAdvance(s);
  double dx = hAlign_ == HAlign::Centre ? -w / 2 : hAlign_ == HAlign::Right ? -w : 0;
  double dy = 0;  // from the baseline, Qt y down
  switch (vAlign_) {
    case VAlign::Baseline: dy = 0; break;
    case VAlign::Bottom: dy = -fm.descent(); break;
    case VAlign::Centre: dy = (fm.ascent() - fm.descent()) / 2; break;
    case VAlign::Top: dy = fm.ascent(); break;
  }
  painter_->save();
  painter_->setFont(font_);
  painter_->setPen(fg_);
  painter_->translate(toDevice(at));
  if (angle_ != 0) painter_->rotate(-angle_);
  if (bg_.isValid()) painter_->fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), bg_);
  painter_->drawText(QPointF(dx, dy), s);
  painter_->restore();
}

void PresSpace::stringVertical(Point at, const std::string& text) {
  if (!painter_) return;
  QString s = QString::fromStdString(text);
  QFontMetricsF fm(font_, painter_->device());
  double y = at.y;
  painter_->save();
  painter_->setFont(font_);
  painter_->setPen(fg_);
  for (QChar ch : s) {
    QPointF p = toDevice({at.x, y});
    painter_->drawText(QPointF(p.x() - fm.horizontalAdvance(ch) / 2, p.y()), QString(ch));
    y -= fm.height();
  }
  painter_->restore();
}

QImage PresSpace::withTransparent(const QImage& img, const QColor& c) {
  QImage out = img.convertToFormat(QImage::Format_ARGB32);
  if (!c.isValid()) return out;
  QRgb key = c.rgb() & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return out;
}

void PresSpace::bitmap(const QImage& img, Point a, Point b, const QColor& transparent) {
  if (!painter_ || img.isNull()) return;
  QRectF r = QRectF(toDevice(a), toDevice(b)).normalized();
  if (r.isEmpty()) r = QRectF(toDevice(a) - QPointF(0, img.height()), QSizeF(img.size()));
  painter_->drawImage(r, transparent.isValid() ? withTransparent(img, transparent) : img);
}

PresSpace::TextBox PresSpace::textBox(const std::string& text) const {
  QFontMetricsF fm = painter_ ? QFontMetricsF(font_, painter_->device()) : QFontMetricsF(font_);
  TextBox t;
  QString s = QString::fromStdString(text);
  t.width = fm.horizontalAdvance(s);
  t.ascent = fm.ascent();
  t.descent = fm.descent();
  t.height = fm.height();
  t.corners[0] = {0, -t.descent};
  t.corners[1] = {0, t.ascent};
  t.corners[2] = {t.width, -t.descent};
  t.corners[3] = {t.width, t.ascent};
  t.corners[4] = {t.width, 0};
  return t;
}

double PresSpace::charWidth() const {
  QFontMetricsF fm = painter_ ? QFontMetricsF(font_, painter_->device()) : QFontMetricsF(font_);
  return fm.averageCharWidth();
}

double PresSpace::lineHeight() const {
  QFontMetricsF fm = painter_ ? QFontMetricsF(font_, painter_->device()) : QFontMetricsF(font_);
  return fm.height();
}

}  // namespace vab::gui
