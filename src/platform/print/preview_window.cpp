#include "platform/print/preview_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include <cmath>

#include "platform/gui/events.h"

namespace vab::print {

namespace {

constexpr int kScrollMax = 40;
constexpr int kScrollStep = 5;

int langIndex(int lang) { return lang >= 1 && lang <= 3 ? lang - 1 : 2; }

QString tr3(int lang, const char* hu, const char* de, const char* en) {
  const char* t[] = {hu, de, en};
  return QString::fromUtf8(t[langIndex(lang)]);
}

const char* kAccelerators[] = {"KENACPRBJ", "NVDAZSUGS", "NRPAZEOC"};

// "~Next page" -> "&Next page": the accelerator letter is underlined and Alt+letter works too.
QString qtCaption(QString caption) {
  caption.replace('&', "&&");
  caption.replace('~', '&');
  return caption;
}

// Narrow controls keep their whole caption: the font shrinks until the text fits.
void fitFont(QWidget* w, const QString& text, int room) {
  QFont f = w->font();
  QString plain = text;
  plain.remove('&');
  while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(plain) > room) f.setPointSizeF(f.pointSizeF() - 0.5);
  w->setFont(f);
}

}  // namespace

// The print area: the current page drawn scaled to its size.
class PreviewWindow::PrintArea : public QWidget {
 public:
  PrintArea(PreviewWindow* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const auto& doc = owner_->doc_;
    int i = owner_->page_;
    if (i < 1 || i > static_cast<int>(doc.pages.size())) return;
    QRectF printable = doc.setup.printablePoints();
    if (printable.width() <= 0 || printable.height() <= 0) return;
    replayPage(doc.pages[i - 1], p, QSizeF(width() / printable.width(), height() / printable.height()));
  }

 private:
  PreviewWindow* owner_;
};

PreviewWindow::PreviewWindow(RecordedDocument doc, int language, QSize rootSize, QWidget* owner)
    : QWidget(owner, Qt::Window), doc_(std::move(doc)), lang_(language) {
  if (rootSize.isEmpty()) {
    QScreen* s = QGuiApplication::primaryScreen();
    rootSize = s ? s->size() : QSize(800, 600);
  }
  const int W = rootSize.width() - 12, H = rootSize.height() - 10;
  resize(W, H);
  setWindowModality(Qt::ApplicationModal);

  std::vector<double> P = doc_.setup.paperSizeTenthMm();
  const bool portrait = P[0] < P[1];
  setWindowTitle(tr3(lang_, "Nyomtatás megtekintése ", "Druck Vorschau ", "Print preview ") +
                 (portrait ? QString() : tr3(lang_, "(fekvő elrendezés)", "(Liegend)", "(Landscape)")));
  keret_ = rootSize.width() >= 700 ? 12 : 6;
  const double ratio = P[1] / P[0];

  frame_ = QSize(W - 115, H - 17);
  margoX_ = static_cast<int>(P[2] / (P[0] + 2 * P[2]) * frame_.width());
  margoY_ = static_cast<int>(P[3] / (P[1] + 2 * P[3]) * frame_.height());

  frameArea_ = new QFrame(this);
  frameArea_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frameArea_->setAutoFillBackground(true);
  QPalette pal = frameArea_->palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  frameArea_->setPalette(pal);

  // A portrait paper fills the frame's width less the gaps, a landscape one its height.
  QSizeF s;
  if (portrait) {
    s.setWidth(frame_.width() - 2 * keret_);
    s.setHeight(std::trunc(s.width() * ratio));
  } else {
    s.setHeight(frame_.height() - 4 * keret_);
    s.setWidth(std::trunc(s.height() / ratio));
  }
  paper0_ = s;
  area0_ = QSizeF(s.width() - 2 * margoX_, s.height() - 2 * margoY_);

  paper_ = new QFrame(frameArea_);
  paper_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  paper_->setLineWidth(2);
  paper_->setAutoFillBackground(true);
  sheet_ = new QWidget(paper_);
  sheet_->setAutoFillBackground(true);
  QPalette white = sheet_->palette();
  white.setColor(QPalette::Window, Qt::white);
  sheet_->setPalette(white);
  paper_->setPalette(white);
  printArea_ = new PrintArea(this, paper_);

  scrollV_ = new QScrollBar(Qt::Vertical, this);
  scrollH_ = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {scrollV_, scrollH_}) {
    bar->setRange(0, kScrollMax);
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::NoFocus);
  }
  QObject::connect(scrollV_, &QScrollBar::valueChanged, this, [this](int v) { scrollVertical(v); });
  QObject::connect(scrollH_, &QScrollBar::valueChanged, this, [this](int v) { scrollHorizontal(v); });

  buildButtons();
  layoutChildren();
  recalc();
  scrollVertical(0);
  refreshPage();

  buttonPos_ = buttons_[Next - 1]->isEnabled() ? Next : PrintAll;
  buttons_[buttonPos_ - 1]->setFocus();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildButtons() {
  const int n = pageCount();
  struct Def {
    const char *hu, *de, *en;
    std::function<void()> action;
  };
  std::vector<Def> defs = {
      {"~Következő", "~Nächste Seite", "~Next page", [this] { nextPage(); }},
      {"~Előző", "~Vorige Seite", "P~rev. page", [this] { previousPage(); }},
      {"~Nyomtat", "~Drucken", "~Print", [this] { printAll(); }},
      {"~Jelen oldalt", "Dr.~akt.S.", "P.~act.page", [this] { printCurrent(); }},
      {"N~agyít", "Ein~zoomen", "~Zoom in", [this] { zoomIn(); }},
      {"Ki~csinyít", "Au~szoomen", "Zoom ~out", [this] { zoomOut(); }},
  };
  if (n > 1) {
    defs.push_back({"~Páratl.o.", "~Ungerade S.", "~Odd pages", [this] { printOdd(); }});
    defs.push_back({"Pá~ros o.", "~Gerade S.", "~Even pages", [this] { printEven(); }});
  }
  defs.push_back({"~Bezár", "~Schliessen", "~Close", [this] { closePreview(); }});

  for (auto& d : defs) {
    QString caption = tr3(lang_, d.hu, d.de, d.en);
    auto* b = new QPushButton(qtCaption(caption), this);
    b->setAutoDefault(false);
    b->installEventFilter(this);
    int index = static_cast<int>(buttons_.size());
    QObject::connect(b, &QPushButton::clicked, this, [this, index] {
      if (actionRouter_) actionRouter_(index + 1);
      else runButton(index + 1);
    });
    buttons_.push_back(b);
    captions_.push_back(caption);
    actions_.push_back(std::move(d.action));
  }
  if (n <= 1) buttons_[Next - 1]->setEnabled(false);
  buttons_[Previous - 1]->setEnabled(false);

  counter_ = new QLabel(this);
  showCounter();

  copiesBox_ = new QFrame(this);
  copiesBox_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  copiesLabel_ = new QLabel(tr3(lang_, "Példány", "Copie", "Copy nr."), copiesBox_);
  copiesSpin_ = new QSpinBox(copiesBox_);
  copiesSpin_->setRange(1, 99);
  copiesSpin_->setValue(1);
  copiesSpin_->setAccelerated(true);
  copiesSpin_->installEventFilter(this);
}

// Fixed places: the frame area fills the window less the button column (115 pixels) and the
// horizontal bar; the controls keep their distance to the upper-right corner.
void PreviewWindow::layoutChildren() {
  const int W = width(), H = height();
  frame_ = QSize(W - 115, H - 17);
  frameArea_->setGeometry(0, 1, frame_.width(), frame_.height());
  scrollV_->setGeometry(frame_.width() + 1, 1, 15, frame_.height());
  scrollH_->setGeometry(0, H - 15, frame_.width(), 15);
  const int x = W - 83, bw = 60;
  int row = 0;
  for (auto* b : buttons_) {
    b->setGeometry(x, 40 * ++row - 13, bw, 30);
    fitFont(b, b->text(), bw - 6);
  }
  const int extra = pageCount() > 1 ? 80 : 0;
  counter_->setGeometry(x, 317 + extra, bw + 40, 20);
  copiesBox_->setGeometry(x, 347 + extra, bw, 50);
  copiesLabel_->setGeometry(6, 4, bw - 12, 20);
  fitFont(copiesLabel_, copiesLabel_->text(), bw - 12);
  copiesSpin_->setGeometry(6, 24, bw - 12, 22);
}

QSize PreviewWindow::frameSize() const { return frame_; }

QRectF PreviewWindow::paperRect() const {
  return QRectF(keret_ * zoom_ - base_.x(), 2 * keret_ * zoom_ - base_.y(), paper0_.width() * zoom_,
                paper0_.height() * zoom_);
}

QRectF PreviewWindow::printAreaRect() const {
  QRectF p = paperRect();
  return QRectF(p.x() + margoX_ * zoom_, p.y() + margoY_ * zoom_, area0_.width() * zoom_, area0_.height() * zoom_);
}

// The paper's bottom edge lies above the frame's bottom.
bool PreviewWindow::paperInView() const { return paperRect().bottom() < frame_.height(); }

void PreviewWindow::recalc() {
  QRect target = paperRect().toRect();
  if (paper_->geometry() == target) return;
  paper_->setGeometry(target);
  sheet_->setGeometry(2, 2, target.width() - 4, target.height() - 4);
  printArea_->setGeometry(QRectF(margoX_ * zoom_, margoY_ * zoom_, area0_.width() * zoom_, area0_.height() * zoom_)
                              .toRect());
}

void PreviewWindow::scrollVertical(int position, bool force) {
  double old = base_.y();
  base_.setY(std::trunc((paper0_.height() * zoom_ - frame_.height() + 4 * keret_ * zoom_) * position / kScrollMax));
  if (base_.y() != old || force) recalc();
}

void PreviewWindow::scrollHorizontal(int position, bool force) {
  double old = base_.x();
  base_.setX(std::trunc((paper0_.width() * zoom_ - frame_.width() + 2 * keret_ * zoom_) * position / kScrollMax));
  if (base_.x() != old || force) recalc();
}

void PreviewWindow::resizeViewport(double factor) {
  bool apply = false;
  const double paperWidth = paper0_.width() * zoom_;
  const bool offset = base_.x() > 0 || base_.y() > 0;
  if (factor < 1) {
    // The whole paper already in view: only a scrolled paper comes back home.
    if (paperInView() && paperWidth < frame_.width()) {
      if (offset) {
        base_ = {};
        apply = true;
      }
    } else {
      apply = true;
    }
  } else if (factor > 1) {
    if (paperWidth > 5 * frame_.width()) factor = 1;
    else apply = true;
    if (paperInView() && paperWidth * factor < frame_.width() && offset) {
      base_ = {};
      apply = true;
    }
  } else {
    apply = true;
  }
  if (!apply) return;
  paper_->hide();
  zoom_ *= factor;
  scrollVertical(scrollV_->value(), false);
  scrollHorizontal(scrollH_->value(), true);
  refreshPage();
}

void PreviewWindow::zoomFit() {
  paper_->hide();
  zoom_ = 1;
  const QSignalBlocker bv(scrollV_), bh(scrollH_);
  scrollV_->setValue(0);
  scrollH_->setValue(0);
  scrollVertical(0);
  scrollHorizontal(0, true);
  refreshPage();
}

// The page is drawn anew, and a paper hidden during a zoom step comes back.
void PreviewWindow::refreshPage() {
  printArea_->update();
  paper_->setVisible(true);
}

QString PreviewWindow::pageCounterText() const { return counter_->text(); }

void PreviewWindow::showCounter() {
  counter_->setText(QStringLiteral("%1 / %2. ").arg(page_).arg(pageCount()) + tr3(lang_, "lap", "Seite", "page"));
}

void PreviewWindow::runButton(int index1) {
  if (index1 < 1 || index1 > buttonCount() || !buttons_[index1 - 1]->isEnabled()) return;
  buttonPos_ = index1;
  actions_[index1 - 1]();
}

QPushButton* PreviewWindow::button(int index1) const {
  if (index1 < 1 || index1 > buttonCount()) return nullptr;
  return buttons_[index1 - 1];
}

int PreviewWindow::copies() const { return copiesSpin_->value(); }
void PreviewWindow::setCopies(int n) { copiesSpin_->setValue(n); }

// The focus walks cyclically to the next enabled button in the step's direction.
void PreviewWindow::buttonStep(int step) {
  const int n = buttonCount();
  for (int tries = 0; tries < n; ++tries) {
    buttonPos_ += step;
    if (buttonPos_ > n) buttonPos_ = 1;
    if (buttonPos_ < 1) buttonPos_ = n;
    if (buttons_[buttonPos_ - 1]->isEnabled()) break;
  }
  buttons_[buttonPos_ - 1]->setFocus();
}

void PreviewWindow::disableButton(int index1) {
  buttons_[index1 - 1]->setEnabled(false);
  buttonPos_ = index1;
  buttonStep(index1 == Previous ? -1 : 1);
}

void PreviewWindow::nextPage() {
  if (page_ < pageCount()) ++page_;
  if (page_ == pageCount()) disableButton(Next);
  if (pageCount() > 1) buttons_[Previous - 1]->setEnabled(true);
  showCounter();
  refreshPage();
}

void PreviewWindow::previousPage() {
  if (page_ > 1) --page_;
  if (page_ == 1) disableButton(Previous);
  if (pageCount() > 1) buttons_[Next - 1]->setEnabled(true);
  showCounter();
  refreshPage();
}

void PreviewWindow::firstPage() {
  if (page_ <= 1) return;
  page_ = 2;
  previousPage();
}

void PreviewWindow::lastPage() {
  if (page_ >= pageCount()) return;
  page_ = pageCount() - 1;
  nextPage();
}

// A failed run is shown and leaves the preview open; it never counts as printed.
bool PreviewWindow::runPrint(const std::vector<int>& pages) {
  bool ok = true;
  try {
    if (printHandler_) printHandler_(pages, copies());
    else if (printer_) printPages(doc_, *printer_, pages, copies());
  } catch (const std::exception& e) {
    ok = false;
    if (errorHandler_) {
      errorHandler_(e.what());
    } else {
      auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromUtf8(e.what()), QMessageBox::Ok, this);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setWindowModality(Qt::WindowModal);
      box->show();
    }
  }
  refreshPage();
  return ok;
}

void PreviewWindow::printAll() {
  if (runPrint(selectPages(pageCount(), {PageSelection::All}))) printedAll_ = true;
}
void PreviewWindow::printCurrent() { runPrint(selectPages(pageCount(), {PageSelection::One, page_})); }
void PreviewWindow::printOdd() { runPrint(selectPages(pageCount(), {PageSelection::Odd})); }
void PreviewWindow::printEven() { runPrint(selectPages(pageCount(), {PageSelection::Even})); }

void PreviewWindow::closePreview() {
  if (finished_) return;
  finished_ = true;
  hide();
  if (closeHandler_) closeHandler_();
}

void PreviewWindow::saveAsPdf(const std::string& path) const { print::saveAsPdf(doc_, path); }

bool PreviewWindow::handleKey(int code) {
  namespace key = gui::key;
  switch (code) {
    case key::Esc: closePreview(); return true;
    case key::Tab: buttonStep(1); return true;
    case key::ShiftTab: buttonStep(-1); return true;
    case key::PgDn:
      if (page_ < pageCount()) nextPage();
      return true;
    case key::PgUp:
      if (page_ > 1) previousPage();
      return true;
    case key::ctrl(key::PgDn): lastPage(); return true;
    case key::ctrl(key::PgUp): firstPage(); return true;
    case '+': actions_[ZoomIn - 1](); return true;
    case '-': actions_[ZoomOut - 1](); return true;
    case key::Up: scrollV_->setValue(std::max(scrollV_->value() - kScrollStep, 0)); return true;
    case key::Down: scrollV_->setValue(std::min(scrollV_->value() + kScrollStep, kScrollMax)); return true;
    case key::Left: scrollH_->setValue(std::max(scrollH_->value() - kScrollStep, 0)); return true;
    case key::Right: scrollH_->setValue(std::min(scrollH_->value() + kScrollStep, kScrollMax)); return true;
    case key::Enter:
      if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
        b->click();
        return true;
      }
      return false;
    default: break;
  }
  // A letter of the language's accelerator set runs the first button marked with it; Alt with
  // a letter runs the button that letter marks.
  QChar letter;
  if (code >= key::altLetter('A') && code <= key::altLetter('Z')) {
    letter = QChar(code - key::altLetter('A') + 'A');
  } else if (code > 60 && code < 200) {
    QChar c = QChar(code).toUpper();
    if (!QString::fromLatin1(kAccelerators[langIndex(lang_)]).contains(c)) return false;
    letter = c;
  } else {
    return false;
  }
  for (size_t k = 0; k < captions_.size(); ++k) {
    if (captions_[k].toUpper().contains(QStringLiteral("~") + letter)) {
      if (buttons_[k]->isEnabled()) {
        buttonPos_ = static_cast<int>(k) + 1;
        actions_[k]();
      }
      return true;
    }
  }
  return false;
}

namespace {
int keyCodeOf(const QKeyEvent* e) {
  QString t = e->text();
  char32_t ch = t.isEmpty() ? 0 : t.toUcs4().value(0);
  return gui::keyCodeFromQt(e->key(), static_cast<int>(e->modifiers()), ch);
}
}  // namespace

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (size_t k = 0; k < buttons_.size(); ++k)
      if (buttons_[k] == watched) buttonPos_ = static_cast<int>(k) + 1;
  }
  // Alt with a letter comes to the preview as a key, not as the button's own mnemonic, so each
  // press acts once and at once.
  if (event->type() == QEvent::ShortcutOverride) {
    int code = keyCodeOf(static_cast<QKeyEvent*>(event));
    if (code >= gui::key::altLetter('A') && code <= gui::key::altLetter('Z')) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    int code = keyCodeOf(static_cast<QKeyEvent*>(event));
    // The copies field keeps its digits, arrows and page keys; the rest are the preview's keys.
    if (watched == copiesSpin_) {
      bool letter = code > 60 && code < 200 && QChar(code).isLetter();
      if (code != gui::key::Esc && code != gui::key::Tab && code != gui::key::ShiftTab && !letter) return false;
    }
    return handleKey(code);
  }
  return QWidget::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(keyCodeOf(e))) QWidget::keyPressEvent(e);
}

void PreviewWindow::wheelEvent(QWheelEvent* e) {
  int dy = e->angleDelta().y();
  if (dy != 0) handleKey(dy < 0 ? gui::key::Down : gui::key::Up);
  e->accept();
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!frameArea_) return;
  layoutChildren();
  resizeViewport(1);
}

void PreviewWindow::closeEvent(QCloseEvent* e) {
  closePreview();
  e->accept();
}

}  // namespace vab::print
