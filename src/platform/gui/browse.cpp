#include "platform/gui/browse.h"

#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gui/fiber.h"
#include "platform/gui/geometry.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"

namespace vab::gui {

namespace {

constexpr int kVk = key::Virtual;
constexpr int kKeyEnter = key::Enter;

std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(';', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

int charCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string numberText(double d, int decimals) {
  return rt::fixedText(d, std::clamp(decimals, 0, 15));
}

// The cell text: the picture through TRANSFORM; without one numbers show their decimals
// unpadded (the column aligns them), dates follow SET DATE.
std::string cellTextOf(const rt::Value& v, const std::string& picture) {
  if (!picture.empty()) return rt::transform(v, picture);
  switch (v.type()) {
    case rt::Type::Character: return v.asString();
    case rt::Type::Numeric: return numberText(v.asNumber(), v.decimals());
    case rt::Type::Date: return rt::dtoc(v.asDate());
    case rt::Type::Logical: return v.asLogical() ? "T" : "F";
    case rt::Type::Nil: return "";
    default: return rt::debugString(v);
  }
}

// A colour block's answer: {normal, cursor} or one number; 0 keeps the default.
std::pair<int, int> colorPair(const rt::Value& r) {
  if (r.isNumeric()) return {static_cast<int>(r.asInt()), 0};
  if (r.isArray()) {
    const auto& a = r.asArray()->items;
    int n = a.size() > 0 && a[0].isNumeric() ? static_cast<int>(a[0].asInt()) : 0;
    int c = a.size() > 1 && a[1].isNumeric() ? static_cast<int>(a[1].asInt()) : 0;
    return {n, c};
  }
  return {0, 0};
}

// Makes the owner task current for a scope; tests false when that task has ended.
class OwnerScope {
 public:
  explicit OwnerScope(rt::Task* t) : t_(t), prev_(t ? rt::setCurrentTask(t) : nullptr) {}
  ~OwnerScope() {
    if (t_) rt::setCurrentTask(prev_);
  }
  OwnerScope(const OwnerScope&) = delete;
  OwnerScope& operator=(const OwnerScope&) = delete;
  explicit operator bool() const { return t_ != nullptr; }

 private:
  rt::Task* t_;
  rt::Task* prev_;
};


}  // namespace

// The widget: paints the cached rows and turns mouse and keys into browse moves.
class BrowseView : public QAbstractScrollArea {
 public:
  BrowseView(Browse* b, QWidget* parent) : QAbstractScrollArea(parent), b_(b) {
    // A named face, not whatever the system calls monospace: the rows' height, and with it how
    // many rows a window sized in character rows shows, must not follow the fonts a machine has.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
    f.setStyleHint(QFont::Monospace);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { verticalAction(a); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { horizontalAction(); });
  }
  void detach() { b_ = nullptr; }

  struct Slot {
    int col;  // 1-based
    int x;
    int w;
  };

  int lineHeight() const { return fontMetrics().height(); }
  int rowHeight() const { return b_ && b_->rowHeight() > 0 ? b_->rowHeight() : lineHeight() + 4; }
  int headLines() const { return maxLines(&BrowseColumn::heading); }
  int footLines() const { return maxLines(&BrowseColumn::footing); }
  int headerHeight() const { return headLines() ? headLines() * lineHeight() + 6 : 0; }
  int footerHeight() const { return footLines() ? footLines() * lineHeight() + 6 : 0; }
  int fittingRows() const {
    int h = viewport()->height() - headerHeight() - footerHeight();
    return std::max(1, h / rowHeight());
  }

  std::vector<Slot> columnSlots() const {
    std::vector<Slot> out;
    if (!b_) return out;
    int x = 0;
    int w = viewport()->width();
    for (int c = 1; c <= b_->leftFrozen(); ++c) {
      out.push_back({c, x, b_->columnPixelWidth(c)});
      x += out.back().w;
    }
    for (int c = b_->leftVisible(); c <= b_->colCount() && x < w; ++c) {
      if (c <= b_->leftFrozen()) continue;
      out.push_back({c, x, b_->columnPixelWidth(c)});
      x += out.back().w;
    }
    return out;
  }

  // Column and data row under a pixel of the drawing area (Qt coordinates); 0 for none.
  int colAt(int x) const {
    for (auto& s : columnSlots())
      if (x >= s.x && x < s.x + s.w) return s.col;
    return 0;
  }

  int rowAt(int y) const {
    int top = headerHeight();
    if (y < top || !b_) return 0;
    int r = (y - top) / rowHeight() + 1;
    return r <= b_->filledRows() ? r : 0;
  }

  void relayout() {
    syncScrollBars();
    viewport()->update();
  }

  void syncScrollBars() {
    if (!b_) return;
    QScrollBar* h = horizontalScrollBar();
    int scrollable = b_->colCount() - b_->leftFrozen();
    int total = 0;
    for (int c = 1; c <= b_->colCount(); ++c) total += b_->columnPixelWidth(c);
    if (total <= viewport()->width() && b_->leftVisible() == b_->leftFrozen() + 1) scrollable = 0;
    h->setRange(0, std::max(0, scrollable - 1));
    h->setPageStep(1);
    h->setValue(b_->leftVisible() - b_->leftFrozen() - 1);
    QScrollBar* v = verticalScrollBar();
    const BrowseSource& s = b_->source();
    if (s.posBlock && s.lastPosBlock) {
      OwnerScope ts(b_->ownerTask());
      if (!ts) return;
      double last = 0, pos = 1;
      Browse::Busy busy(*b_);
      try {
        last = (*s.lastPosBlock)().numberOr(0);
        pos = (*s.posBlock)().numberOr(1);
      } catch (const rt::RuntimeError&) {
        // Only the thumb depends on them: it stays in the middle.
      }
      // A thousand steps are enough for the thumb, whatever the size of the source.
      int range = static_cast<int>(std::min(last - 1, 1000.0));
      v->setRange(0, std::max(0, range));
      v->setPageStep(std::max(1, range / 20));
      v->setValue(last > 1 ? static_cast<int>(std::lround((pos - 1) * range / (last - 1))) : 0);
    } else {
      // Without position blocks the thumb only says top, middle or bottom.
      v->setRange(0, 2);
      v->setPageStep(1);
      v->setValue(b_->hitTop() ? 0 : b_->hitBottom() ? 2 : 1);
    }
  }

 protected:
  void scrollContentsBy(int, int) override {}

  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    if (b_ && b_->filledRows() != fittingRows()) b_->refreshAll();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    if (!b_) return;
    // Blocks never run under the painter: the owner reads, then the grid is painted again.
    if (b_->stale()) b_->requestFetch();
    auto sl = columnSlots();
    int hh = headerHeight();
    int rh = rowHeight();
    const QColor grid(200, 200, 200);
    const QColor headBg(232, 232, 236);
    // Headings.
    if (hh) {
      p.fillRect(QRect(0, 0, viewport()->width(), hh), headBg);
      for (auto& s : sl)
        if (auto col = b_->getColumn(s.col); col && col->headingColor >= 0)
          p.fillRect(QRect(s.x, 0, s.w, hh), colorFromRgb(col->headingColor));
      for (auto& s : sl) {
        auto col = b_->getColumn(s.col);
        drawLines(p, QRect(s.x, 0, s.w, hh), b_->headingText(s.col), Qt::AlignLeft,
                  col ? std::vector<long>{col->headingFg, col->headingFg2} : std::vector<long>{});
      }
      p.setPen(grid.darker(120));
      p.drawLine(0, hh - 1, viewport()->width(), hh - 1);
    }
    // Data rows.
    for (int r = 1; r <= b_->filledRows(); ++r) {
      int y = hh + (r - 1) * rh;
      for (auto& s : sl) {
        QRect cell(s.x, y, s.w, rh);
        int ci = b_->cellColorIndex(r, s.col);
        if (ci < 1) continue;
        const BrowseColor& c = b_->colors()[ci - 1];
        QColor bg = c.bg;
        if (r == b_->rowPos() && s.col != b_->colPos() && ci == 1)
          bg = QColor(220, 232, 248);  // the cursor row, outside the cursor cell
        p.fillRect(cell, bg);
        p.setPen(c.fg);
        auto col = b_->getColumn(s.col);
        Qt::Alignment al = Qt::AlignLeft;
        BrowseAlign a = col ? col->align : BrowseAlign::Auto;
        if (a == BrowseAlign::Right || (a == BrowseAlign::Auto && b_->cellValue(r, s.col).isNumeric()))
          al = Qt::AlignRight;
        else if (a == BrowseAlign::Center)
          al = Qt::AlignHCenter;
        p.drawText(cell.adjusted(3, 0, -3, 0), al | Qt::AlignVCenter,
                   QString::fromStdString(b_->cellText(r, s.col)));
        p.setPen(grid);
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
      }
    }
    // Footings, at the bottom of the drawing area.
    if (int fh = footerHeight()) {
      int y = viewport()->height() - fh;
      p.fillRect(QRect(0, y, viewport()->width(), fh), headBg);
      p.setPen(grid.darker(120));
      p.drawLine(0, y, viewport()->width(), y);
      for (auto& s : sl) {
        auto col = b_->getColumn(s.col);
        drawLines(p, QRect(s.x, y, s.w, fh), b_->footingText(s.col), Qt::AlignRight);
      }
    }
    // Column borders in the heading and the frozen edge.
    p.setPen(grid.darker(120));
    for (auto& s : sl) {
      if (hh) p.drawLine(s.x + s.w - 1, 0, s.x + s.w - 1, hh - 1);
      if (s.col == b_->leftFrozen()) p.drawLine(s.x + s.w - 1, 0, s.x + s.w - 1, viewport()->height());
    }
  }

  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::ToolTip && b_) {
      auto* he = static_cast<QHelpEvent*>(e);
      int col = colAt(he->pos().x());
      auto c = b_->getColumn(col);
      const std::string& tip = !c ? std::string() : he->pos().y() < headerHeight() ? c->headingTooltip : c->dataTooltip;
      if (tip.empty()) QToolTip::hideText();
      else QToolTip::showText(he->globalPos(), QString::fromStdString(tip), viewport());
      return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (!b_) return;
    QString t = e->text();
    int key = keyCodeFromQt(e->key(), int(e->modifiers()), t.isEmpty() ? 0 : t.toUcs4().value(0));
    if (key == 0) return QAbstractScrollArea::keyPressEvent(e);
    b_->asOwner([key](Browse& b) {
      if (!b.handleKey(key)) b.notify(BrowseNotice::KeyNotHandled, key);
    });
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!b_ || e->button() != Qt::LeftButton) return;
    QPoint pt = e->position().toPoint();
    if (int c = resizeEdge(pt)) {
      dragCol_ = c;
      dragX_ = pt.x();
      dragW_ = b_->columnPixelWidth(c);
      return;
    }
    int col = colAt(pt.x());
    if (pt.y() < headerHeight()) {
      if (col) b_->notify(BrowseNotice::HeaderClicked, col, 1);
      return;
    }
    int row = rowAt(pt.y());
    b_->asOwner([row, col](Browse& b) {
      if (row) b.setRowPos(row);
      if (col) b.setColPos(col);
    });
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!b_ || e->button() != Qt::LeftButton) return;
    QPoint pt = e->position().toPoint();
    int col = colAt(pt.x());
    if (pt.y() < headerHeight()) {
      if (col && !resizeEdge(pt)) b_->notify(BrowseNotice::HeaderClicked, col, 2);
      return;
    }
    // The pick follows the click's move, which may still wait in the owner's queue.
    if (rowAt(pt.y()))
      b_->asOwner([](Browse& b) {
        if (b.filledRows() > 0) b.notify(BrowseNotice::ItemSelected, b.rowPos(), b.colPos());
      });
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!b_) return;
    QPoint pt = e->position().toPoint();
    if (dragCol_) {
      auto c = b_->getColumn(dragCol_);
      if (c) {
        c->widthPixels = std::max(8, dragW_ + pt.x() - dragX_);
        b_->configure();
      }
      return;
    }
    viewport()->setCursor(resizeEdge(pt) ? Qt::SplitHCursor : Qt::ArrowCursor);
  }

  void mouseReleaseEvent(QMouseEvent*) override { dragCol_ = 0; }

  void wheelEvent(QWheelEvent* e) override {
    if (!b_) return;
    e->accept();
    // With Shift, Ctrl or Alt held the wheel is the owner's (the loop turns it into a key).
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
    wheelAcc_ += e->angleDelta().y();
    int steps = 0;  // rows, negative upwards
    while (std::abs(wheelAcc_) >= 120) {
      bool upwards = wheelAcc_ > 0;
      wheelAcc_ += upwards ? -120 : 120;
      steps += upwards ? -3 : 3;
    }
    if (steps)
      b_->asOwner([steps](Browse& b) {
        for (int i = 0; i < std::abs(steps); ++i) steps < 0 ? b.up() : b.down();
      });
  }

 private:
  int maxLines(std::string BrowseColumn::*m) const {
    if (!b_) return 0;
    int n = 0;
    for (int c = 1; c <= b_->colCount(); ++c) {
      const std::string& t = (*b_->getColumn(c)).*m;
      if (!t.empty()) n = std::max(n, static_cast<int>(splitLines(t).size()));
    }
    return n;
  }

  // `pens`: colour numbers of the first lines (colour::Default: the window text colour).
  void drawLines(QPainter& p, QRect r, const std::string& text, Qt::Alignment al, std::vector<long> pens = {}) {
    int lh = lineHeight();
    int y = r.y() + 3;
    size_t line = 0;
    for (auto& l : splitLines(text)) {
      const long pen = line < pens.size() ? pens[line] : colour::Default;
      ++line;
      p.setPen(pen == colour::Default ? palette().color(QPalette::WindowText) : colorFromNumber(pen));
      p.drawText(QRect(r.x() + 3, y, r.width() - 6, lh), al | Qt::AlignVCenter, QString::fromStdString(l));
      y += lh;
    }
  }

  // The column whose right border in the heading lies under the pointer.
  int resizeEdge(QPoint pt) const {
    if (pt.y() >= headerHeight()) return 0;
    for (auto& s : columnSlots())
      if (std::abs(pt.x() - (s.x + s.w)) <= 3) return s.col;
    return 0;
  }

  void verticalAction(int action) {
    if (!b_) return;
    QScrollBar* v = verticalScrollBar();
    int pos = v->sliderPosition(), lo = v->minimum(), hi = v->maximum();
    b_->asOwner([action, pos, lo, hi](Browse& b) { verticalMove(b, action, pos, lo, hi); });
    // The bar moved its thumb itself after this signal: put it back where the source stands.
    QTimer::singleShot(0, this, [this] {
      if (b_) b_->asOwner([](Browse& b) {
          if (b.view_) b.view_->syncScrollBars();
        });
    });
  }

  // A scroll-bar action as a browse move; `pos` is the thumb's place when it was dragged.
  static void verticalMove(Browse& b, int action, int pos, int lo, int hi) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: b.down(); break;
      case QAbstractSlider::SliderSingleStepSub: b.up(); break;
      case QAbstractSlider::SliderPageStepAdd: b.pageDown(); break;
      case QAbstractSlider::SliderPageStepSub: b.pageUp(); break;
      case QAbstractSlider::SliderToMinimum: b.goTop(); break;
      case QAbstractSlider::SliderToMaximum: b.goBottom(); break;
      case QAbstractSlider::SliderMove: {
        const BrowseSource& s = b.source();
        if (pos <= lo) {
          b.goTop();
        } else if (pos >= hi) {
          b.goBottom();
        } else if (s.goPosBlock && s.lastPosBlock) {
          OwnerScope ts(b.ownerTask());
          if (!ts) break;
          {
            Browse::Busy busy(b);
            double last = (*s.lastPosBlock)().numberOr(0);
            double target = 1 + std::floor(pos * (last - 1) / std::max(1, hi));
            (*s.goPosBlock)(rt::Value(target, 0));
          }
          b.refreshAll();
          b.stabilize();
        }
        break;
      }
      default: break;
    }
  }

  void horizontalAction() {
    if (!b_) return;
    int first = b_->leftFrozen() + 1 + horizontalScrollBar()->sliderPosition();
    b_->leftVisible_ = std::clamp(first, b_->leftFrozen() + 1, std::max(b_->leftFrozen() + 1, b_->colCount()));
    if (b_->colPos() > b_->leftFrozen() && b_->colPos() < b_->leftVisible_) b_->colPos_ = b_->leftVisible_;
    viewport()->update();
  }

  Browse* b_;
  int dragCol_ = 0;
  int dragX_ = 0;
  int dragW_ = 0;
  int wheelAcc_ = 0;
};

Browse::Browse(QWidget* parent) : link_(guiState(rt::currentTask()).link) {
  colors_ = {
      {QColor(0, 0, 0), QColor(255, 255, 255)},      // 1 normal
      {QColor(255, 255, 255), QColor(0, 84, 166)},   // 2 cursor
      {QColor(176, 0, 0), QColor(255, 255, 255)},    // 3 warning
      {QColor(255, 255, 255), QColor(176, 0, 0)},    // 4 warning under the cursor
      {QColor(0, 100, 0), QColor(235, 250, 235)},    // 5
      {QColor(255, 255, 255), QColor(0, 100, 0)},    // 6
  };
  view_ = new BrowseView(this, parent);
}

Browse::~Browse() {
  if (view_) {
    view_->detach();
    delete view_.data();
  }
}

QWidget* Browse::widget() const { return view_.data(); }

QWidget* Browse::viewport() const { return view_ ? view_->viewport() : nullptr; }

void Browse::shownBy(BrowseColumn& c) const {
  c.shownIn = control_ ? control_->weak_from_this() : std::weak_ptr<Control>();
  c.dataArea.reset();  // a copy of another grid's column starts without that grid's area
}

rt::Task* Browse::ownerTask() const { return link_ ? link_->task : nullptr; }

void Browse::setSource(BrowseSource src) {
  src_ = std::move(src);
  fetchFailed_ = false;
  rows_.clear();
  rowPos_ = 1;
  needRefill_ = true;
  if (view_) view_->viewport()->update();
}

BrowseColumnPtr Browse::addColumn(BrowseColumn c) {
  auto p = std::make_shared<BrowseColumn>(std::move(c));
  shownBy(*p);
  cols_.push_back(p);
  configure();
  return p;
}

void Browse::insColumn(int pos, BrowseColumn c) {
  pos = std::clamp(pos, 1, colCount() + 1);
  auto p = std::make_shared<BrowseColumn>(std::move(c));
  shownBy(*p);
  cols_.insert(cols_.begin() + (pos - 1), p);
  configure();
}

void Browse::delColumn(int pos) {
  if (pos < 1 || pos > colCount()) return;
  BrowseColumn& gone = *cols_[pos - 1];
  if (auto area = gone.dataArea.lock()) area->destroy();
  gone.shownIn.reset();
  gone.dataArea.reset();
  cols_.erase(cols_.begin() + (pos - 1));
  colPos_ = std::clamp(colPos_, 1, std::max(1, colCount()));
  frozen_ = std::min(frozen_, colCount());
  configure();
}

BrowseColumnPtr Browse::getColumn(int pos) const {
  if (pos < 1 || pos > colCount()) return nullptr;
  return cols_[pos - 1];
}

void Browse::setLeftFrozen(int count) {
  frozen_ = std::clamp(count, 0, colCount());
  leftVisible_ = std::max(leftVisible_, frozen_ + 1);
  ensureColVisible();
  if (view_) view_->relayout();
}

void Browse::setColors(std::vector<BrowseColor> table) {
  if (table.empty()) return;
  colors_ = std::move(table);
  if (view_) view_->viewport()->update();
}

int Browse::colorEntry(const BrowseColor& c) {
  for (size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i].fg == c.fg && colors_[i].bg == c.bg) return static_cast<int>(i) + 1;
  colors_.push_back(c);
  return static_cast<int>(colors_.size());
}

void Browse::setFont(const QFont& f) {
  if (view_) view_->setFont(f);
  widthsDone_ = false;
  configure();
}

QFont Browse::font() const { return view_ ? view_->font() : QFont(); }

void Browse::setRowCount(int rows) {
  fixedRows_ = std::max(0, rows);
  refreshAll();
  if (view_) view_->relayout();
}

int Browse::rowCount() const { return visibleRows(); }

int Browse::dataRowPixelHeight() const { return view_ ? view_->rowHeight() : rowHeightPx_; }
int Browse::headingPixelHeight() const { return view_ ? view_->headerHeight() : 0; }
int Browse::footingPixelHeight() const { return view_ ? view_->footerHeight() : 0; }
int Browse::framePixelHeight() const { return view_ ? 2 * view_->frameWidth() : 0; }

void Browse::setRowHeight(int px) {
  rowHeightPx_ = std::max(0, px);
  refreshAll();
  if (view_) view_->relayout();
}

int Browse::visibleRows() const {
  if (fixedRows_ > 0) return fixedRows_;
  return view_ ? view_->fittingRows() : 1;
}

void Browse::configure() {
  widthsDone_ = false;
  // Column widths are measured on the current row: keep the rows read, but re-measure.
  if (!rows_.empty() && rows_.front().values.size() != cols_.size()) needRefill_ = true;
  computeWidths();
  ensureColVisible();
  if (view_) view_->relayout();
}

void Browse::computeWidths() {
  QFontMetrics fm(font());
  int cw = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
  widthsPx_.assign(cols_.size(), 0);
  for (size_t i = 0; i < cols_.size(); ++i) {
    const BrowseColumn& c = *cols_[i];
    if (c.widthPixels > 0) {
      widthsPx_[i] = c.widthPixels;
      continue;
    }
    int chars = c.width;
    if (chars <= 0) {
      for (auto& l : splitLines(c.heading)) chars = std::max(chars, charCount(l));
      for (auto& l : splitLines(c.footing)) chars = std::max(chars, charCount(l));
      if (!rows_.empty()) {
        const Row& cur = rows_[std::clamp(rowPos_, 1, static_cast<int>(rows_.size())) - 1];
        if (i < cur.texts.size()) chars = std::max(chars, charCount(cur.texts[i]));
      }
      chars = std::max(chars, 1);
    }
    widthsPx_[i] = chars * cw + 6;
    // A heading is never cut: in a proportional font its letters can be wider than the digits
    // the column is counted in.
    for (auto& l : splitLines(c.heading))
      widthsPx_[i] = std::max(widthsPx_[i], fm.horizontalAdvance(QString::fromStdString(l).trimmed()) + 6);
  }
  widthsDone_ = !rows_.empty();
}

int Browse::columnPixelWidth(int col) const {
  if (col < 1 || col > static_cast<int>(widthsPx_.size())) return 0;
  return widthsPx_[col - 1];
}

Browse::Busy::~Busy() {
  if (--b_.busy_ == 0 && b_.repaintAfter_) {
    b_.repaintAfter_ = false;
    if (b_.view_) b_.view_->viewport()->update();
  }
}

void Browse::asOwner(std::function<void(Browse&)> fn) {
  rt::Task* owner = ownerTask();
  if (!owner || busy_ > 0) return;
  std::weak_ptr<int> alive = alive_;
  postWork(*owner, [this, alive, fn = std::move(fn)] {
    if (alive.expired() || busy_ > 0 || !ownerTask()) return;
    try {
      fn(*this);
    } catch (const rt::RuntimeError&) {
      // The error block has had its say in this task; the move just did not happen.
    }
  });
}

bool Browse::stale() const {
  if (needRefill_ || static_cast<int>(rows_.size()) > visibleRows()) return true;
  return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return !r.valid; });
}

void Browse::requestFetch() {
  rt::Task* owner = ownerTask();
  if (!owner || fetchFailed_) return;
  if (busy_ > 0) {
    repaintAfter_ = true;
    return;
  }
  if (fetchAsked_) return;
  fetchAsked_ = true;
  std::weak_ptr<int> alive = alive_;
  postWork(*owner, [this, alive] {
    if (alive.expired()) return;
    fetchAsked_ = false;
    if (busy_ > 0) {
      repaintAfter_ = true;
      return;
    }
    try {
      stabilize();
    } catch (const rt::RuntimeError&) {
      // What was read stays shown; the fault shows again on the next move business code makes.
      fetchFailed_ = true;
    }
    if (view_) view_->viewport()->update();
  });
}

bool Browse::emptySource() {
  if (!src_.lastPosBlock) return false;
  OwnerScope ts(ownerTask());
  if (!ts) return true;
  Busy busy(*this);
  rt::Value n = (*src_.lastPosBlock)();
  return n.isNumeric() && n.asNumber() <= 0;
}

int Browse::skip(int n) {
  if (n == 0 || !src_.skipBlock) return 0;
  OwnerScope ts(ownerTask());
  if (!ts) return 0;
  Busy busy(*this);
  rt::Value r = (*src_.skipBlock)(n);
  if (!r.isNumeric()) return 0;
  // A block that claims more than asked is not believed.
  long long got = r.asInt();
  return static_cast<int>(n > 0 ? std::clamp<long long>(got, 0, n) : std::clamp<long long>(got, n, 0));
}

void Browse::resync() {
  if (!src_.skipBlock) return;
  OwnerScope ts(ownerTask());
  if (!ts) return;
  Busy busy(*this);
  (*src_.skipBlock)(0);
}

void Browse::checkLanded() {
  if (rowPos_ < 1 || rowPos_ > static_cast<int>(rows_.size())) return;
  Row r = readRow();
  Row& cached = rows_[static_cast<size_t>(rowPos_ - 1)];
  if (r.texts == cached.texts && r.colors == cached.colors) {
    cached = std::move(r);
    return;
  }
  refill(rowPos_);
}

Browse::Row Browse::readRow() {
  OwnerScope ts(ownerTask());
  Row row;
  if (!ts) return row;
  Busy busy(*this);
  row.values.reserve(cols_.size());
  std::pair<int, int> rowColor{0, 0};
  if (rowColorBlock_) rowColor = colorPair((*rowColorBlock_)());
  for (auto& c : cols_) {
    rt::Value v = c->dataBlock ? (*c->dataBlock)() : rt::Value();
    row.texts.push_back(cellTextOf(v, c->picture));
    std::pair<int, int> col = rowColor;
    if (c->colorBlock) {
      auto p = colorPair((*c->colorBlock)(v));
      if (p.first > 0) col.first = p.first;
      if (p.second > 0) col.second = p.second;
    }
    row.colors.push_back(col);
    row.values.push_back(std::move(v));
  }
  ++rowsRead_;
  return row;
}

// Reads the row just moved to; when its blocks fail, steps back so that the source stays on
// the cursor row, and lets the fault go on.
Browse::Row Browse::readBack(int back) {
  try {
    return readRow();
  } catch (...) {
    skip(back);
    throw;
  }
}

// Rebuilds the page with the cursor on visible row `want` where the source allows it; the page
// is filled from above when the rows below run out. Reads each visible row once. A failing
// block leaves the page to be rebuilt on the next stabilize.
void Browse::refill(int want) {
  try {
    refillPage(want);
  } catch (...) {
    rows_.clear();
    needRefill_ = true;
    throw;
  }
}

void Browse::refillPage(int want) {
  if (!ownerTask()) return;  // nobody left to read for: keep what is shown
  rows_.clear();
  needRefill_ = false;
  if (emptySource()) {
    rowPos_ = 1;
    return;
  }
  resync();
  int count = visibleRows();
  want = std::clamp(want, 1, count);
  int back = -skip(-(want - 1));
  rows_.push_back(readRow());
  while (static_cast<int>(rows_.size()) < count && skip(1) == 1) rows_.push_back(readRow());
  int filled = static_cast<int>(rows_.size());
  int cursor = back;  // 0-based index of the cursor row
  if (filled < count && back == want - 1) {
    skip(-(filled - 1));
    int more = -skip(-(count - filled));
    std::vector<Row> above;
    for (int i = 0; i < more; ++i) {
      above.push_back(readRow());
      skip(1);
    }
    rows_.insert(rows_.begin(), std::make_move_iterator(above.begin()), std::make_move_iterator(above.end()));
    cursor += more;
    skip(back);
  } else {
    skip(cursor - (filled - 1));
  }
  rowPos_ = cursor + 1;
  if (!widthsDone_) computeWidths();
}

bool Browse::stabilize() {
  if (!ownerTask()) return false;
  fetchFailed_ = false;
  if (needRefill_ || static_cast<int>(rows_.size()) > visibleRows()) {
    refill(rowPos_);
  } else if (!rows_.empty()) {
    int at = rowPos_ - 1;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
      if (rows_[i].valid) continue;
      if (skip(i - at) != i - at) {  // the rows moved under us: rebuild the page
        skip(at - i);
        refill(rowPos_);
        break;
      }
      at = i;
      rows_[i] = readRow();
    }
    skip(rowPos_ - 1 - at);
  }
  if (view_) view_->syncScrollBars();
  return true;
}

void Browse::refreshAll() {
  needRefill_ = true;
  fetchFailed_ = false;
  if (view_) view_->viewport()->update();
}

void Browse::refreshCurrent() {
  fetchFailed_ = false;
  if (rowPos_ >= 1 && rowPos_ <= static_cast<int>(rows_.size())) rows_[rowPos_ - 1].valid = false;
  else needRefill_ = true;
  if (view_) view_->viewport()->update();
}

void Browse::afterMove() {
  if (view_) {
    view_->syncScrollBars();
    view_->viewport()->update();
  }
}

void Browse::notify(BrowseNotice n, const rt::Value& mp1, const rt::Value& mp2) {
  if (sink_) sink_(n, mp1, mp2);
}

void Browse::down() {
  stabilize();
  hitTop_ = hitBottom_ = false;
  if (rows_.empty() || skip(1) != 1) {
    hitBottom_ = true;
    return;
  }
  int count = visibleRows();
  if (rowPos_ < static_cast<int>(rows_.size())) {
    ++rowPos_;
    checkLanded();
  } else {
    Row r = readBack(-1);
    if (static_cast<int>(rows_.size()) < count) {
      ++rowPos_;
    } else {
      rows_.erase(rows_.begin());
    }
    rows_.push_back(std::move(r));
  }
  afterMove();
}

void Browse::up() {
  stabilize();
  hitTop_ = hitBottom_ = false;
  if (rows_.empty() || skip(-1) != -1) {
    hitTop_ = true;
    return;
  }
  if (rowPos_ > 1) {
    --rowPos_;
    checkLanded();
  } else {
    rows_.insert(rows_.begin(), readBack(1));
    if (static_cast<int>(rows_.size()) > visibleRows()) rows_.pop_back();
  }
  afterMove();
}

void Browse::pageDown() {
  stabilize();
  hitTop_ = hitBottom_ = false;
  int n = rows_.empty() ? 0 : skip(visibleRows());
  if (n == 0) {
    hitBottom_ = true;
    return;
  }
  refill(rowPos_);
  afterMove();
}

void Browse::pageUp() {
  stabilize();
  hitTop_ = hitBottom_ = false;
  int n = rows_.empty() ? 0 : skip(-visibleRows());
  if (n == 0) {
    hitTop_ = true;
    return;
  }
  refill(rowPos_);
  afterMove();
}

void Browse::goTop() {
  hitTop_ = hitBottom_ = false;
  if (OwnerScope ts(ownerTask()); ts && src_.goTopBlock) {
    Busy busy(*this);
    (*src_.goTopBlock)();
  }
  refill(1);
  afterMove();
}

void Browse::goBottom() {
  hitTop_ = hitBottom_ = false;
  if (OwnerScope ts(ownerTask()); ts && src_.goBottomBlock) {
    Busy busy(*this);
    (*src_.goBottomBlock)();
  }
  refill(visibleRows());
  afterMove();
}

void Browse::setRowPos(int row) {
  stabilize();
  if (row < 1 || row > static_cast<int>(rows_.size()) || row == rowPos_) return;
  int moved = skip(row - rowPos_);
  rowPos_ += moved;
  if (moved != 0) checkLanded();
  afterMove();
}

void Browse::ensureColVisible() {
  int n = colCount();
  colPos_ = std::clamp(colPos_, 1, std::max(1, n));
  leftVisible_ = std::clamp(leftVisible_, frozen_ + 1, std::max(frozen_ + 1, n));
  if (colPos_ <= frozen_ || !view_) return;
  if (colPos_ < leftVisible_) {
    leftVisible_ = colPos_;
    return;
  }
  // Scroll right until the cursor column fits beside the frozen ones.
  int avail = view_->viewport()->width();
  auto fits = [&](int left) {
    int w = 0;
    for (int c = 1; c <= frozen_; ++c) w += columnPixelWidth(c);
    for (int c = left; c <= colPos_; ++c) w += columnPixelWidth(c);
    return w <= avail;
  };
  while (leftVisible_ < colPos_ && !fits(leftVisible_)) ++leftVisible_;
}

void Browse::setColPos(int col) {
  if (col < 1 || col > colCount()) return;
  colPos_ = col;
  ensureColVisible();
  if (view_) {
    view_->syncScrollBars();
    view_->viewport()->update();
  }
}

void Browse::left() {
  hitTop_ = hitBottom_ = false;
  if (colPos_ > 1) setColPos(colPos_ - 1);
}

void Browse::right() {
  hitTop_ = hitBottom_ = false;
  if (colPos_ < colCount()) setColPos(colPos_ + 1);
}

void Browse::panHome() { setColPos(1); }
void Browse::panEnd() { setColPos(colCount()); }

QRect Browse::cellRect(int row, int col) const {
  if (!view_ || row < 1 || row > static_cast<int>(rows_.size())) return {};
  for (auto& s : view_->columnSlots())
    if (s.col == col) {
      QRect r(s.x, view_->headerHeight() + (row - 1) * view_->rowHeight(), s.w, view_->rowHeight());
      return r.translated(view_->viewport()->geometry().topLeft());
    }
  return {};
}

Browse::Hit Browse::hitTest(Point pos) const {
  Hit h;
  if (!view_) return h;
  QWidget* vp = view_->viewport();
  int x = static_cast<int>(pos.x), y = vp->height() - static_cast<int>(pos.y);
  if (x < 0 || y < 0 || x >= vp->width() || y >= vp->height()) return h;
  h.col = view_->colAt(x);
  int head = view_->headerHeight(), foot = view_->footerHeight();
  if (y < head) {
    h.area = Hit::Heading;
  } else if (foot && y >= vp->height() - foot) {
    h.area = Hit::Footing;
  } else if (int r = view_->rowAt(y)) {
    h.area = Hit::Data;
    h.row = r;
  }
  return h;
}

std::string Browse::cellText(int row, int col) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return {};
  const Row& r = rows_[row - 1];
  if (col < 1 || col > static_cast<int>(r.texts.size())) return {};
  return r.texts[col - 1];
}

rt::Value Browse::cellValue(int row, int col) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return {};
  const Row& r = rows_[row - 1];
  if (col < 1 || col > static_cast<int>(r.values.size())) return {};
  return r.values[col - 1];
}

int Browse::cellColorIndex(int row, int col) const {
  if (row < 1 || row > static_cast<int>(rows_.size()) || col < 1 || col > colCount()) return 0;
  const Row& r = rows_[row - 1];
  // A column added since the row was read (or with no owner left to read it) has no colours
  // of its own yet: it shows the defaults.
  auto [normal, cursor] = col <= static_cast<int>(r.colors.size()) ? r.colors[col - 1] : std::pair{0, 0};
  bool atCursor = row == rowPos_ && col == colPos_;
  int idx = atCursor ? (cursor > 0 ? cursor : 2) : (normal > 0 ? normal : 1);
  return std::clamp(idx, 1, std::max(1, static_cast<int>(colors_.size())));
}

std::string Browse::headingText(int col) const {
  auto c = getColumn(col);
  return c ? c->heading : std::string();
}

std::string Browse::footingText(int col) const {
  auto c = getColumn(col);
  return c ? c->footing : std::string();
}

bool Browse::handleKey(int key) {
  switch (key) {
    case key::Up: up(); return true;
    case key::Down: down(); return true;
    case key::PgUp: pageUp(); return true;
    case key::PgDn: pageDown(); return true;
    case key::ctrl(key::PgUp): goTop(); return true;
    case key::ctrl(key::PgDn): goBottom(); return true;
    case key::Left: left(); return true;
    case key::Right: right(); return true;
    case key::Home: panHome(); return true;
    case key::End: panEnd(); return true;
    default: break;
  }
  bool printable = key >= 32 && key < kVk && key != 127;
  if (key == kKeyEnter || printable) {
    if (editBlock_) {
      stabilize();
      if (OwnerScope ts(ownerTask()); ts) {
        Busy busy(*this);
        (*editBlock_)(key);
      }
      return true;
    }
    if (key == kKeyEnter) {
      // Nothing to pick on an empty browse (the source stands on no row of its own).
      stabilize();
      if (!rows_.empty()) notify(BrowseNotice::ItemSelected, rowPos_, colPos_);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- BrowseControl

BrowseControl::BrowseControl() : BrowseControl(std::make_unique<Browse>()) {}

BrowseControl::BrowseControl(std::unique_ptr<Browse> b)
    : Control(ControlKind::Custom, b->widget()), browse_(std::move(b)) {
  browse_->control_ = this;
  if (browse_->view_) watchWidget(browse_->view_->viewport());
  browse_->setNoticeSink([this](BrowseNotice n, const rt::Value& mp1, const rt::Value& mp2) {
    if (destroyed()) return;
    switch (n) {
      case BrowseNotice::ItemSelected: post(ev::ItemSelected, mp1, mp2); break;
      case BrowseNotice::HeaderClicked: post(brw::HeaderClick, mp1, mp2); break;
      case BrowseNotice::KeyNotHandled: break;  // keys reach the owner through the queue anyway
    }
  });
}

BrowseControl::~BrowseControl() = default;

bool BrowseControl::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  if (browse_->handleKey(keyCode)) return true;
  // Keys the grid has no use for get the widget's own handling (Tab moves the focus on).
  return replayKey(keyCode);
}

namespace {
std::pair<const char*, rt::BlockPtr BrowseSource::*> kSourceMembers[] = {
    {"SKIPBLOCK", &BrowseSource::skipBlock},       {"GOTOPBLOCK", &BrowseSource::goTopBlock},
    {"GOBOTTOMBLOCK", &BrowseSource::goBottomBlock}, {"POSBLOCK", &BrowseSource::posBlock},
    {"LASTPOSBLOCK", &BrowseSource::lastPosBlock}, {"GOPOSBLOCK", &BrowseSource::goPosBlock},
};
}  // namespace

// A column as compiled texts reach it (GETCOLUMN): its members by name; a change is shown at
// the next stabilize.
class BrowseColumnObject : public rt::Object {
 public:
  BrowseColumnObject(std::weak_ptr<Control> owner, BrowseColumnPtr col) : owner_(std::move(owner)), col_(std::move(col)) {}
  std::string className() const override { return "XbpColumn"; }

  rt::Value getMember(std::string_view name) override {
    std::string n = rt::upperName(name);
    BrowseColumn& c = *col_;
    if (n == "HEADING") return c.heading;
    if (n == "FOOTING") return c.footing;
    if (n == "PICTURE") return c.picture;
    if (n == "WIDTH") return c.width;
    if (n == "CARGO") return c.cargo;
    if (n == "HEADINGCARGO") return c.headingCargo;
    if (n == "DATALINK") return c.dataBlock ? rt::Value(c.dataBlock) : rt::Value();
    if (n == "COLORBLOCK") return c.colorBlock ? rt::Value(c.colorBlock) : rt::Value();
    if (n == "DATAAREA") {
      auto area = columnDataArea(col_);
      return area ? rt::Value(rt::ObjectPtr(area)) : rt::Value();
    }
    return rt::Object::getMember(name);
  }

  void setMember(std::string_view name, const rt::Value& v) override {
    std::string n = rt::upperName(name);
    BrowseColumn& c = *col_;
    if (n == "HEADING") c.heading = v.stringOr("");
    else if (n == "FOOTING") c.footing = v.stringOr("");
    else if (n == "PICTURE") c.picture = v.stringOr("");
    else if (n == "WIDTH") c.width = static_cast<int>(v.numberOr(0));
    else if (n == "CARGO") c.cargo = v;
    else if (n == "HEADINGCARGO") c.headingCargo = v;
    else if (n == "DATALINK") c.dataBlock = v.isBlock() ? v.asBlock() : nullptr;
    else if (n == "COLORBLOCK") c.colorBlock = v.isBlock() ? v.asBlock() : nullptr;
    else return rt::Object::setMember(name, v);
    if (auto o = std::dynamic_pointer_cast<BrowseControl>(owner_.lock())) {
      o->browse().configure();
      o->browse().refreshAll();
    }
  }

 private:
  std::weak_ptr<Control> owner_;
  BrowseColumnPtr col_;
};

rt::Value BrowseControl::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  Browse& b = *browse_;
  if (n == "ROWPOS") return b.rowPos();
  if (n == "COLPOS") return b.colPos();
  if (n == "ROWCOUNT") return b.rowCount();
  if (n == "COLCOUNT") return b.colCount();
  if (n == "HITTOP") return b.hitTop();
  if (n == "HITBOTTOM") return b.hitBottom();
  for (auto& [mname, member] : kSourceMembers)
    if (n == mname) return b.src_.*member ? rt::Value(b.src_.*member) : rt::Value();
  return Control::getMember(name);
}

void BrowseControl::setMember(std::string_view name, const rt::Value& v) {
  std::string n = rt::upperName(name);
  Browse& b = *browse_;
  if (n == "ROWPOS") return b.setRowPos(static_cast<int>(v.numberOr(b.rowPos())));
  if (n == "COLPOS") return b.setColPos(static_cast<int>(v.numberOr(b.colPos())));
  for (auto& [mname, member] : kSourceMembers)
    if (n == mname) {
      BrowseSource s = b.src_;
      s.*member = v.isBlock() ? v.asBlock() : nullptr;
      return b.setSource(std::move(s));
    }
  Control::setMember(name, v);
}

rt::Value BrowseControl::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  Browse& b = *browse_;
  rt::Value me{rt::ObjectPtr(self())};
  struct Move {
    const char* name;
    void (Browse::*op)();
  };
  static const Move moves[] = {
      {"GOTOP", &Browse::goTop},       {"GOBOTTOM", &Browse::goBottom}, {"UP", &Browse::up},
      {"DOWN", &Browse::down},         {"PAGEUP", &Browse::pageUp},     {"PAGEDOWN", &Browse::pageDown},
      {"LEFT", &Browse::left},         {"RIGHT", &Browse::right},       {"PANHOME", &Browse::panHome},
      {"PANEND", &Browse::panEnd},     {"REFRESHALL", &Browse::refreshAll},
      {"REFRESHCURRENT", &Browse::refreshCurrent},
  };
  for (const Move& m : moves)
    if (n == m.name) {
      (b.*m.op)();
      return me;
    }
  if (n == "FORCESTABLE" || n == "STABILIZE") return b.stabilize();
  if (n == "GETCOLUMN") {
    auto col = b.getColumn(static_cast<int>(args[1].numberOr(0)));
    if (!col) return {};
    if (auto own = col->object.lock()) return rt::Value(own);
    return rt::Value(rt::ObjectPtr(std::make_shared<BrowseColumnObject>(self(), col)));
  }
  if (n == "SETLEFTFROZEN") {
    // {column numbers}: the frozen block reaches to the highest one.
    int count = 0;
    if (args[1].isArray())
      for (auto& v : args[1].asArray()->items) count = std::max(count, static_cast<int>(v.numberOr(0)));
    else
      count = static_cast<int>(args[1].numberOr(0));
    b.setLeftFrozen(count);
    return me;
  }
  if (n == "ROWPOS" || n == "COLPOS" || n == "ROWCOUNT" || n == "COLCOUNT" || n == "HITTOP" || n == "HITBOTTOM")
    return getMember(n);
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- BrowseDataArea

BrowseDataArea::BrowseDataArea(const std::shared_ptr<BrowseControl>& grid, const BrowseColumnPtr& col)
    : Control(ControlKind::Custom, new QWidget), grid_(grid), col_(col) {
  // The area's own widget is never seen: it neither paints nor takes a click.
  widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget()->setFocusPolicy(Qt::NoFocus);
}

QWidget* BrowseDataArea::clientWidget() const {
  auto grid = grid_.lock();
  QWidget* vp = grid && !grid->destroyed() ? grid->browse().viewport() : nullptr;
  return vp ? vp : widget();
}

std::array<int, 4> BrowseDataArea::cellRect(int row) const {
  auto grid = grid_.lock();
  auto col = col_.lock();
  if (!grid || grid->destroyed() || !col) return {0, 0, 0, 0};
  Browse& b = grid->browse();
  QWidget* vp = b.viewport();
  for (int i = 1; vp && i <= b.colCount(); ++i) {
    if (b.getColumn(i) != col) continue;
    QRect r = b.cellRect(row, i);
    if (r.isEmpty()) break;
    r.translate(-vp->geometry().topLeft());
    const Point low = fromQtRect(r, vp->height());
    const int x = static_cast<int>(low.x), y = static_cast<int>(low.y);
    return {x, y, x + r.width(), y + r.height()};
  }
  return {0, 0, 0, 0};
}

rt::Value BrowseDataArea::callMethod(std::string_view name, rt::Args args) {
  if (rt::upperName(name) == "CELLRECT") {
    const auto r = cellRect(static_cast<int>(args[1].numberOr(0)));
    return rt::Value::array({rt::Value(r[0]), rt::Value(r[1]), rt::Value(r[2]), rt::Value(r[3])});
  }
  return Control::callMethod(name, args);
}

std::shared_ptr<BrowseDataArea> columnDataArea(const BrowseColumnPtr& col) {
  if (!col) return nullptr;
  if (auto area = std::dynamic_pointer_cast<BrowseDataArea>(col->dataArea.lock()); area && !area->destroyed()) return area;
  auto grid = std::dynamic_pointer_cast<BrowseControl>(col->shownIn.lock());
  if (!grid || grid->destroyed()) return nullptr;
  auto area = std::make_shared<BrowseDataArea>(grid, col);
  QWidget* vp = grid->browse().viewport();
  area->attach(grid.get(), {0, 0}, vp ? Size{double(vp->width()), double(vp->height())} : Size{}, false);
  col->dataArea = area;
  return area;
}

}  // namespace vab::gui
