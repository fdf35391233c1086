#include "platform/gui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <map>
#include <mutex>

#include "platform/gui/fiber.h"
#include "platform/gui/pspace.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"

namespace vab::gui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

std::mutex gBitmapMutex;
std::map<int, QImage> gBitmaps;

Qt::Alignment qtAlign(int o) {
  Qt::Alignment a = (o & align::Right) ? Qt::AlignRight : (o & align::Centre) ? Qt::AlignHCenter : Qt::AlignLeft;
  a |= (o & align::Top) ? Qt::AlignTop : (o & align::Bottom) ? Qt::AlignBottom : Qt::AlignVCenter;
  return a;
}

QPixmap pixmapOf(const QImage& img, long transparentRgb) {
  return QPixmap::fromImage(transparentRgb >= 0 ? PresSpace::withTransparent(img, colorFromRgb(transparentRgb)) : img);
}

}  // namespace

std::string stripTilde(const std::string& caption, std::string* letter) {
  QString c = qs(caption);
  QString out;
  QString let;
  for (int i = 0; i < c.size(); ++i) {
    if (c[i] == u'~' && i + 1 < c.size()) {
      if (let.isEmpty()) let = c[i + 1].toUpper();
      continue;
    }
    if (c[i] != u'~') out += c[i];
  }
  if (letter) *letter = let.toStdString();
  return out.toStdString();
}

std::string qtMnemonic(const std::string& caption) {
  QString c = qs(caption);
  c.replace("&", "&&");
  int i = c.indexOf(u'~');
  if (i >= 0) c[i] = u'&';
  c.remove(u'~');
  return c.toStdString();
}

void registerBitmap(int id, const QImage& img) {
  std::lock_guard lock(gBitmapMutex);
  gBitmaps[id] = img;
}

QImage bitmapResource(int id) {
  std::lock_guard lock(gBitmapMutex);
  auto it = gBitmaps.find(id);
  return it == gBitmaps.end() ? QImage() : it->second;
}

// ---------------------------------------------------------------- Bitmap

std::shared_ptr<Bitmap> Bitmap::fromResource(int id) { return std::make_shared<Bitmap>(bitmapResource(id)); }

std::shared_ptr<Bitmap> Bitmap::fromFile(const std::string& path) {
  return std::make_shared<Bitmap>(QImage(QString::fromStdString(path)));
}

rt::Value Bitmap::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "DESTROY") {
    destroy();
    return {};
  }
  if (n == "LOAD") {
    image_ = bitmapResource(static_cast<int>(args[2].numberOr(args[1].numberOr(0))));
    return !image_.isNull();
  }
  if (n == "LOADFILE") {
    image_ = QImage(QString::fromStdString(args[1].stringOr("")));
    return !image_.isNull();
  }
  if (n == "XSIZE") return image_.width();
  if (n == "YSIZE") return image_.height();
  return rt::Object::callMethod(name, args);
}

// ---------------------------------------------------------------- Static

namespace {
class StaticWidget : public QFrame {
 public:
  QString text;
  QPixmap pix;
  Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter;
  bool wrap = false;
  StaticType type = StaticType::Text;
  FrameStyle frame = FrameStyle::Plain;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    QPainter p(this);
    QRect r = rect();
    switch (type) {
      case StaticType::Text:
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(r, int(al) | (wrap ? Qt::TextWordWrap : 0), text);
        break;
      case StaticType::GroupBox: {
        QFontMetrics fm(font());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, fm.height() / 2, -1, -1));
        if (!text.isEmpty()) {
          QRect tr(8, 0, fm.horizontalAdvance(text) + 4, fm.height());
          p.fillRect(tr, palette().color(QPalette::Window));
          p.setPen(palette().color(QPalette::WindowText));
          p.drawText(tr, Qt::AlignCenter, text);
        }
        break;
      }
      case StaticType::Line:
        p.setPen(palette().color(QPalette::Mid));
        if (r.width() >= r.height()) p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        else p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
        break;
      case StaticType::Box:
      case StaticType::Frame: {
        QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        if (frame == FrameStyle::Filled || (type == StaticType::Box && frame == FrameStyle::Plain))
          p.fillRect(r, palette().color(QPalette::Mid));
        QColor tl = frame == FrameStyle::Recessed ? dark : frame == FrameStyle::Raised ? light : dark;
        QColor br = frame == FrameStyle::Recessed ? light : frame == FrameStyle::Raised ? dark : dark;
        p.setPen(tl);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(br);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        break;
      }
      case StaticType::Bitmap:
        if (!pix.isNull()) {
          QSize s = pix.size().scaled(r.size(), Qt::KeepAspectRatio);
          if (pix.width() <= r.width() && pix.height() <= r.height()) s = pix.size();
          QRect target(QPoint(0, 0), s);
          target.moveCenter(r.center());
          p.drawPixmap(target, pix);
        }
        break;
    }
  }
};
}  // namespace

Static::Static(StaticType type) : Control(ControlKind::Static, new StaticWidget), type_(type) {
  static_cast<StaticWidget*>(widget_.data())->type = type;
  switch (type) {
    case StaticType::Text: typeNumber_ = 1; break;
    case StaticType::GroupBox: typeNumber_ = 2; break;
    case StaticType::Bitmap: typeNumber_ = 5; break;
    case StaticType::Box: typeNumber_ = 6; break;
    case StaticType::Frame: typeNumber_ = 9; break;
    case StaticType::Line: typeNumber_ = 17; break;
  }
}

namespace {
std::pair<StaticType, FrameStyle> staticOfNumber(int n) {
  switch (n) {
    case 2: return {StaticType::GroupBox, FrameStyle::Plain};
    case 3: case 4: case 5: return {StaticType::Bitmap, FrameStyle::Plain};
    case 6: case 7: case 8: return {StaticType::Box, FrameStyle::Filled};
    case 9: case 10: case 11: return {StaticType::Frame, FrameStyle::Plain};
    case 12: return {StaticType::Box, FrameStyle::Raised};
    case 13: return {StaticType::Box, FrameStyle::Recessed};
    case 14: return {StaticType::Frame, FrameStyle::Raised};
    case 15: return {StaticType::Frame, FrameStyle::Recessed};
    case 16: return {StaticType::Line, FrameStyle::Raised};
    case 17: return {StaticType::Line, FrameStyle::Recessed};
    default: return {StaticType::Text, FrameStyle::Plain};
  }
}
}  // namespace

Static::Static(int typeNumber) : Static(staticOfNumber(typeNumber).first) {
  typeNumber_ = typeNumber;
  setFrameStyle(staticOfNumber(typeNumber).second);
}

void Static::setCaption(const std::string& text) {
  Control::setCaption(text);
  auto* w = static_cast<StaticWidget*>(widget_.data());
  if (!w) return;
  w->text = qs(text);
  w->update();
}

void Static::setAlignment(int o) {
  align_ = o;
  auto* w = static_cast<StaticWidget*>(widget_.data());
  if (!w) return;
  w->al = qtAlign(o);
  w->wrap = o & align::WordBreak;
  w->update();
}

void Static::setFrameStyle(FrameStyle s) {
  frame_ = s;
  if (auto* w = static_cast<StaticWidget*>(widget_.data())) {
    w->frame = s;
    w->update();
  }
}

void Static::setBitmap(const QImage& img, long transparentRgb) {
  if (auto* w = static_cast<StaticWidget*>(widget_.data())) {
    w->pix = pixmapOf(img, transparentRgb);
    w->update();
  }
}

rt::Value Static::getMember(std::string_view name) {
  if (rt::upperName(name) == "TYPE") return typeNumber_;
  return Control::getMember(name);
}

QImage Static::bitmap() const {
  auto* w = static_cast<StaticWidget*>(widget_.data());
  return w ? w->pix.toImage() : QImage();
}

// ---------------------------------------------------------------- PushButton

namespace {
// A push button whose caption may wrap onto several lines at word boundaries, to the button's
// width (a plain button draws its caption on one line and clips it).
class WrapButton : public QPushButton {
 public:
  void setSource(const QString& text) {
    source_ = text;
    rewrap();
  }
  void setMultiLine(bool on) {
    multiLine_ = on;
    rewrap();
  }
  bool multiLine() const { return multiLine_; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QPushButton::resizeEvent(e);
    if (multiLine_) rewrap();
  }

 private:
  void rewrap() {
    if (!multiLine_) {
      setText(source_);
      return;
    }
    const QFontMetrics fm(font());
    // The frame and the padding of the style take about one character each side.
    const int room = std::max(1, width() - 2 * fm.horizontalAdvance(QLatin1Char('x')));
    auto shown = [](QString t) { return t.remove(QRegularExpression("&(?!&)")); };
    QStringList lines;
    QString line;
    for (const QString& word : source_.split(' ', Qt::SkipEmptyParts)) {
      const QString next = line.isEmpty() ? word : line + ' ' + word;
      if (!line.isEmpty() && fm.horizontalAdvance(shown(next)) > room) {
        lines << line;
        line = word;
      } else {
        line = next;
      }
    }
    if (!line.isEmpty()) lines << line;
    setText(lines.join('\n'));
  }

  QString source_;
  bool multiLine_ = false;
};
}  // namespace

void PushButton::setMultiLine(bool on) {
  if (auto* b = dynamic_cast<WrapButton*>(widget_.data())) b->setMultiLine(on);
}

bool PushButton::multiLine() const {
  auto* b = dynamic_cast<WrapButton*>(widget_.data());
  return b && b->multiLine();
}

PushButton::PushButton() : Control(ControlKind::PushButton, new WrapButton) {
  auto* b = static_cast<QPushButton*>(widget_.data());
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] { post(ev::Activate); });
}

void PushButton::setCaptionValue(const rt::Value& caption) {
  if (caption.isString()) {
    setCaption(caption.asString());
    return;
  }
  if (caption.isNumeric()) {
    setBitmap(bitmapResource(static_cast<int>(caption.asInt())));
  } else if (caption.isObject()) {
    if (auto* b = dynamic_cast<Bitmap*>(caption.asObject().get())) setBitmap(b->image(), b->transparentRgb);
  }
  captionValue_ = caption;
}

void PushButton::setCaption(const std::string& text) {
  Control::setCaption(text);
  captionValue_ = text;
  stripTilde(text, &letter_);
  auto* b = static_cast<QPushButton*>(widget_.data());
  if (!b) return;
  if (hasBitmap_) {  // a text caption replaces the picture
    hasBitmap_ = false;
    b->setIcon(QIcon());
  }
  static_cast<WrapButton*>(b)->setSource(qs(qtMnemonic(text)));
}

namespace {
std::shared_ptr<PushButton> findLetter(Control& c, const std::string& want) {
  for (auto& ch : c.childList()) {
    if (!ch || ch->destroyed()) continue;
    if (auto b = std::dynamic_pointer_cast<PushButton>(ch); b && b->letter() == want && b->acceptsInput()) return b;
    if (auto b = findLetter(*ch, want)) return b;
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<PushButton> buttonByLetter(Control& root, const std::string& letter) {
  std::string want = QString::fromStdString(letter).toUpper().toStdString();
  return want.empty() ? nullptr : findLetter(root, want);
}

rt::Value PushButton::getMember(std::string_view name) {
  if (rt::upperName(name) == "CAPTION") return captionValue_;
  return Control::getMember(name);
}

void PushButton::setMember(std::string_view name, const rt::Value& v) {
  if (rt::upperName(name) == "CAPTION") {
    setCaptionValue(v);
    return;
  }
  Control::setMember(name, v);
}

void PushButton::setBitmap(const QImage& img, long transparentRgb) {
  auto* b = static_cast<QPushButton*>(widget_.data());
  if (!b) return;
  hasBitmap_ = !img.isNull();
  if (hasBitmap_) {
    QPixmap pm = pixmapOf(img, transparentRgb);
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
    static_cast<WrapButton*>(b)->setSource(QString());
  } else {
    b->setIcon(QIcon());
    static_cast<WrapButton*>(b)->setSource(qs(qtMnemonic(caption_)));
  }
}

void PushButton::setPointerFocus(bool on) {
  if (widget_) widget_->setFocusPolicy(on ? Qt::StrongFocus : Qt::TabFocus);
}

void PushButton::setDefault(bool on) {
  if (auto* b = static_cast<QPushButton*>(widget_.data())) b->setDefault(on);
}

void PushButton::click() { post(ev::Activate); }

void PushButton::autoSize() {
  if (!widget_) return;
  QSize h = widget_->sizeHint();
  setSize({double(h.width()), double(h.height())});
}

bool PushButton::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  if (keyCode == key::Enter || keyCode == key::Space) {
    if (isEnabled()) post(ev::Activate);
    return true;
  }
  return replayKey(keyCode);
}

rt::Value PushButton::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "AUTOSIZE") { autoSize(); return true; }
  if (n == "SETCAPTION") {
    setCaptionValue(args[1]);
    return true;
  }
  if (n == "CAPTION") return captionValue_;
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- EntryField

namespace {
// A line edit that shows its marking only while it has the focus: a form marks the first
// character of every field it fills, and only the field being edited may show it. A marking
// given without the focus is kept and shown when the focus comes.
class MarkLineEdit : public QLineEdit {
 public:
  void mark(int start, int length) {
    if (hasFocus()) {
      pending_ = {-1, 0};
      setSelection(start, length);
    } else {
      deselect();
      pending_ = {start, length};
    }
  }
  void unmark() {
    pending_ = {-1, 0};
    deselect();
  }
  // The marking as start and length, shown or kept.
  std::pair<int, int> marking() const {
    if (!hasFocus() && pending_.first >= 0) return pending_;
    if (!hasSelectedText()) return {-1, 0};
    return {selectionStart(), static_cast<int>(selectedText().size())};
  }
  void forget() { pending_ = {-1, 0}; }
  // A key handed to the field works on its marking, focus or not.
  void showMarking() {
    if (pending_.first < 0) return;
    setSelection(pending_.first, pending_.second);
    pending_ = {-1, 0};
  }

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    showMarking();
  }

 private:
  std::pair<int, int> pending_{-1, 0};
};

QLineEdit* le(const QPointer<QWidget>& w) { return static_cast<QLineEdit*>(w.data()); }
MarkLineEdit* markEdit(const QPointer<QWidget>& w) { return static_cast<MarkLineEdit*>(w.data()); }
}  // namespace

EntryField::EntryField() : Control(ControlKind::EntryField, new MarkLineEdit) {
  auto* e = le(widget_);
  QObject::connect(e, &QLineEdit::textEdited, e, [this] { changed_ = true; });
}

std::string EntryField::text() const { return widget_ ? le(widget_)->text().toStdString() : std::string(); }
void EntryField::setText(const std::string& t) {
  if (!widget_) return;
  markEdit(widget_)->forget();  // a new text drops the marking, as the edit itself does
  le(widget_)->setText(qs(t));
}
void EntryField::setValue(const rt::Value& v) {
  if (v.isString()) setText(v.asString());
  else if (v.isNil()) setText("");
  else setText(rt::debugString(v));
}
void EntryField::setBufferLength(int n) {
  if (widget_) le(widget_)->setMaxLength(n > 0 ? n : 32767);
}
int EntryField::bufferLength() const {
  int m = widget_ ? le(widget_)->maxLength() : 0;
  return m == 32767 ? 0 : m;
}
int EntryField::caret() const { return widget_ ? le(widget_)->cursorPosition() + 1 : 0; }
void EntryField::setCaret(int pos1) {
  if (widget_) le(widget_)->setCursorPosition(std::max(0, pos1 - 1));
}
std::pair<int, int> EntryField::marked() const {
  if (!widget_) return {0, 0};
  const auto [s, n] = markEdit(widget_)->marking();
  if (s < 0 || n <= 0) return {0, 0};
  return {s + 1, s + 1 + n};
}
void EntryField::setMarked(int from1, int to1) {
  if (!widget_) return;
  if (from1 <= 0 || to1 <= from1) {
    markEdit(widget_)->unmark();
    return;
  }
  markEdit(widget_)->mark(from1 - 1, to1 - from1);
}
void EntryField::clearMarked() {
  if (widget_) markEdit(widget_)->unmark();
}

void EntryField::setReadOnly(bool on) {
  if (!widget_) return;
  auto* e = le(widget_);
  e->setReadOnly(on);
  // Read-only fields show the disabled colours, as the system's forms expect.
  QPalette p = e->palette();
  QPalette app = QApplication::palette();
  p.setColor(QPalette::Active, QPalette::Base, on ? app.color(QPalette::Disabled, QPalette::Window) : app.color(QPalette::Active, QPalette::Base));
  p.setColor(QPalette::Inactive, QPalette::Base, p.color(QPalette::Active, QPalette::Base));
  p.setColor(QPalette::Active, QPalette::Text, on ? app.color(QPalette::Disabled, QPalette::Text) : app.color(QPalette::Active, QPalette::Text));
  p.setColor(QPalette::Inactive, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
  e->setPalette(p);
}
bool EntryField::readOnly() const { return widget_ && le(widget_)->isReadOnly(); }
void EntryField::setUnreadable(bool on) {
  if (widget_) le(widget_)->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}
void EntryField::setAlignment(int o) {
  if (widget_) le(widget_)->setAlignment(qtAlign(o));
}
bool EntryField::undo() {
  if (!widget_ || !le(widget_)->isUndoAvailable()) return false;
  le(widget_)->undo();
  return true;
}
void EntryField::cut() {
  if (widget_) le(widget_)->cut();
}
void EntryField::copy() {
  if (widget_) le(widget_)->copy();
}
void EntryField::paste() {
  if (widget_) le(widget_)->paste();
}
void EntryField::clear() {
  if (widget_) le(widget_)->clear();
}

bool EntryField::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  if (!autoKeyboard_) return false;
  auto* e = le(widget_);
  if (keyCode == key::Ins) {
    insert_ = !insert_;
    return true;
  }
  bool printable = qtKeyFromCode(keyCode).text >= 32;  // Shift+Space types a blank too
  if (printable && e->isReadOnly()) return false;
  markEdit(widget_)->showMarking();
  // Overwrite: the typed character replaces the one under the caret.
  if (printable && !insert_ && !e->hasSelectedText() && e->cursorPosition() < e->text().size())
    e->cursorForward(true, 1);
  QString before = e->text();
  bool r = replayKey(keyCode, e);
  if (e->text() != before) changed_ = true;
  return r;
}

rt::Value EntryField::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "BUFFERLENGTH") return bufferLength();
  if (n == "EDITABLE") return !readOnly();
  return Control::getMember(name);
}

rt::Value EntryField::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "QUERYMARKED") {
    auto [a, b] = marked();
    return rt::Value::array({a, b});
  }
  if (n == "SETMARKED") {
    Point p = pointFromValue(args[1]);
    setMarked(static_cast<int>(p.x), static_cast<int>(p.y));
    return true;
  }
  if (n == "SETEDITBUFFER") { setValue(args[1]); return true; }
  if (n == "CHANGED") return changed_;
  if (n == "UNDO") return undo();
  if (n == "CLEAR") { clear(); return true; }
  if (n == "CUTMARKED") { cut(); return true; }
  if (n == "COPYMARKED") { copy(); return true; }
  if (n == "PASTE") { paste(); return true; }
  if (n == "SETINSERTMODE") { setInsertMode(args[1].logicalOr(true)); return true; }
  if (n == "SETAUTOKEYBOARD") { setAutoKeyboard(args[1].logicalOr(true)); return true; }
  if (n == "QUERYCARET" || n == "CARET") return caret();
  if (n == "SETCARET") { setCaret(static_cast<int>(args[1].numberOr(1))); return true; }
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- MultiLineEdit

namespace {
QPlainTextEdit* mle(const QPointer<QWidget>& w) { return static_cast<QPlainTextEdit*>(w.data()); }
}  // namespace

MultiLineEdit::MultiLineEdit() : Control(ControlKind::Mle, new QPlainTextEdit) {
  auto* m = mle(widget_);
  watchWidget(m->viewport());
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this] { changed_ = true; });
}
std::string MultiLineEdit::text() const { return widget_ ? mle(widget_)->toPlainText().toStdString() : std::string(); }
void MultiLineEdit::setText(const std::string& t) {
  if (!widget_) return;
  mle(widget_)->setPlainText(qs(t));
  changed_ = false;
}
void MultiLineEdit::setReadOnly(bool on) {
  if (widget_) mle(widget_)->setReadOnly(on);
}
void MultiLineEdit::setWordWrap(bool on) {
  if (widget_) mle(widget_)->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
int MultiLineEdit::caret() const { return widget_ ? mle(widget_)->textCursor().position() + 1 : 0; }
void MultiLineEdit::setCaret(int pos1) {
  if (!widget_) return;
  QTextCursor c = mle(widget_)->textCursor();
  c.setPosition(std::clamp(pos1 - 1, 0, static_cast<int>(mle(widget_)->toPlainText().size())));
  mle(widget_)->setTextCursor(c);
}
rt::Value MultiLineEdit::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "CHANGED") return changed_;
  if (n == "SETEDITBUFFER") { setValue(args[1]); return true; }
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- ListBox

// Owner-drawn items are drawn by the owner task, in its fiber, into pictures that painting
// then shows: the draw block is business code and may wait or fail like any other. An item not
// drawn yet is asked for and shows its background meanwhile.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(ListBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    if (!box_->drawBlock_.isBlock() && !box_->drawFn_) {
      QStyledItemDelegate::paint(p, opt, idx);
      return;
    }
    bool sel = opt.state & QStyle::State_Selected;
    p->fillRect(opt.rect, sel ? opt.palette.highlight() : opt.palette.base());
    ListBox::DrawKey k{idx.row() + 1, sel, opt.rect.width(), opt.rect.height()};
    if (auto it = box_->pictures_.find(k); it != box_->pictures_.end()) {
      p->drawPicture(opt.rect.topLeft(), it->second);
      return;
    }
    box_->askDrawing(k);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QSize s = QStyledItemDelegate::sizeHint(opt, idx);
    if (box_->itemHeight_ > 0) s.setHeight(box_->itemHeight_);
    return s;
  }
  static inline PresSpace* current = nullptr;

 private:
  ListBox* box_;
};

void ListBox::askDrawing(const DrawKey& k) {
  rt::Task* owner = ownerTask();
  if (!owner) return;
  toDraw_.insert(k);
  if (drawAsked_) return;
  drawAsked_ = true;
  std::weak_ptr<Control> me = weak_from_this();
  postWork(*owner, [me] {
    auto c = std::static_pointer_cast<ListBox>(me.lock());
    if (c && !c->destroyed()) c->drawAsked();
  });
}

void ListBox::drawAsked() {
  drawAsked_ = false;
  if (drawing_) return;  // a wait inside a draw block: the outer round asks again
  drawing_ = true;
  auto keys = std::move(toDraw_);
  toDraw_.clear();
  QListWidget* l = static_cast<QListWidget*>(widget_.data());
  for (const DrawKey& k : keys) {
    if (!widget_ || destroyed()) break;
    QPicture pic;
    {
      QPainter p(&pic);
      p.setFont(l->font());
      PresSpace ps(p, k.height);
      ps.setColor(k.selected ? l->palette().highlightedText().color() : l->palette().text().color());
      // The presentation space is passed as an opaque pointer number; the block's C++ side reads
      // it through ListBox::currentPresSpace.
      PresSpace* outer = OwnerDrawDelegate::current;
      OwnerDrawDelegate::current = &ps;
      try {
        if (drawFn_) drawFn_(ps, k.item, Size{double(k.width), double(k.height)}, k.selected);
        else evalOwned(drawBlock_, {k.item, rt::Value::array({0, 0, k.width, k.height}), k.selected});
      } catch (const rt::RuntimeError&) {
        // The error block has had its say; the item stays blank rather than asked for again.
      } catch (...) {
        OwnerDrawDelegate::current = outer;
        drawing_ = false;
        throw;
      }
      OwnerDrawDelegate::current = outer;
    }
    pictures_[k] = std::move(pic);
  }
  drawing_ = false;
  if (widget_) l->viewport()->update();
}

void ListBox::redraw() {
  pictures_.clear();
  if (widget_) static_cast<QListWidget*>(widget_.data())->viewport()->update();
}

namespace {
QListWidget* lw(const QPointer<QWidget>& w) { return static_cast<QListWidget*>(w.data()); }
}  // namespace

ListBox::ListBox() : Control(ControlKind::ListBox, new QListWidget) {
  auto* l = lw(widget_);
  watchWidget(l->viewport());
  l->setItemDelegate(new OwnerDrawDelegate(this, l));
  QObject::connect(l, &QListWidget::itemActivated, l,
                   [this](QListWidgetItem* it) { post(ev::ItemSelected, lw(widget_)->row(it) + 1); });
}
int ListBox::addItem(const std::string& text) {
  lw(widget_)->addItem(qs(text));
  redraw();
  return count();
}
void ListBox::insItem(int pos1, const std::string& text) {
  lw(widget_)->insertItem(pos1 - 1, qs(text));
  redraw();
}
void ListBox::delItem(int pos1) {
  delete lw(widget_)->takeItem(pos1 - 1);
  redraw();
}
void ListBox::clear() {
  lw(widget_)->clear();
  redraw();
}
int ListBox::count() const { return widget_ ? lw(widget_)->count() : 0; }
std::string ListBox::item(int pos1) const {
  auto* it = widget_ ? lw(widget_)->item(pos1 - 1) : nullptr;
  return it ? it->text().toStdString() : std::string();
}
void ListBox::setItem(int pos1, const std::string& text) {
  if (auto* it = lw(widget_)->item(pos1 - 1)) it->setText(qs(text));
  redraw();
}
std::vector<int> ListBox::selected() const {
  std::vector<int> r;
  if (!widget_) return r;
  for (int i = 0; i < lw(widget_)->count(); ++i)
    if (lw(widget_)->item(i)->isSelected()) r.push_back(i + 1);
  return r;
}
void ListBox::select(int pos1) {
  if (pos1 >= 1 && pos1 <= count()) lw(widget_)->setCurrentRow(pos1 - 1);
}
void ListBox::setMultiSelect(bool on) {
  lw(widget_)->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}
void ListBox::setDrawBlock(rt::Value block) {
  drawBlock_ = std::move(block);
  redraw();
}
void ListBox::setDrawFunction(DrawFn fn) {
  drawFn_ = std::move(fn);
  redraw();
}
PresSpace* ListBox::currentPresSpace() { return OwnerDrawDelegate::current; }
void ListBox::setItemHeight(int px) {
  itemHeight_ = px;
  auto* l = lw(widget_);
  l->setUniformItemSizes(px > 0);
  l->doItemsLayout();
  redraw();
}
rt::Value ListBox::value() const {
  std::vector<rt::Value> v;
  for (int i : selected()) v.emplace_back(i);
  return rt::Value::array(std::move(v));
}
void ListBox::setValue(const rt::Value& v) {
  if (v.isNumeric()) select(static_cast<int>(v.asInt()));
  else if (v.isArray() && !v.asArray()->items.empty()) select(static_cast<int>(v.asArray()->items[0].numberOr(0)));
}
rt::Value ListBox::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "ADDITEM") return addItem(args[1].stringOr(""));
  if (n == "CLEAR") { clear(); return true; }
  if (n == "NUMITEMS") return count();
  if (n == "GETITEM") return item(static_cast<int>(args[1].numberOr(0)));
  if (n == "GETDATA") return value();
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- ComboBox

namespace {
QComboBox* cb(const QPointer<QWidget>& w) { return static_cast<QComboBox*>(w.data()); }
}  // namespace

ComboBox::ComboBox(bool editable) : Control(ControlKind::ComboBox, new QComboBox) {
  auto* c = cb(widget_);
  c->setEditable(editable);
  if (editable) watchWidget(c->lineEdit());
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this](int i) { post(ev::ItemSelected, i + 1); });
}
int ComboBox::addItem(const std::string& text) {
  cb(widget_)->addItem(qs(text));
  return count();
}
void ComboBox::clear() { cb(widget_)->clear(); }
int ComboBox::count() const { return widget_ ? cb(widget_)->count() : 0; }
std::string ComboBox::item(int pos1) const { return widget_ ? cb(widget_)->itemText(pos1 - 1).toStdString() : ""; }
int ComboBox::selected() const { return widget_ ? cb(widget_)->currentIndex() + 1 : 0; }
void ComboBox::select(int pos1) {
  if (widget_) cb(widget_)->setCurrentIndex(pos1 - 1);
}
std::string ComboBox::text() const { return widget_ ? cb(widget_)->currentText().toStdString() : ""; }
void ComboBox::setText(const std::string& t) {
  if (!widget_) return;
  auto* c = cb(widget_);
  if (c->isEditable()) c->setEditText(qs(t));
  else c->setCurrentIndex(c->findText(qs(t)));
}
rt::Value ComboBox::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "ADDITEM") return addItem(args[1].stringOr(""));
  if (n == "CLEAR") { clear(); return true; }
  if (n == "NUMITEMS") return count();
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- SpinButton

SpinButton::SpinButton() : Control(ControlKind::SpinButton, new QSpinBox) {
  auto* s = static_cast<QSpinBox*>(widget_.data());
  watchWidget(s->findChild<QLineEdit*>());
  s->setRange(-2147483647, 2147483647);
}
void SpinButton::setNumLimits(int lo, int hi) { static_cast<QSpinBox*>(widget_.data())->setRange(lo, hi); }
int SpinButton::number() const { return widget_ ? static_cast<QSpinBox*>(widget_.data())->value() : 0; }
void SpinButton::setNumber(int n) {
  if (widget_) static_cast<QSpinBox*>(widget_.data())->setValue(n);
}

// ---------------------------------------------------------------- CheckBox / RadioButton

ToggleButton::ToggleButton(ControlKind kind, QAbstractButton* button, bool exclusive)
    : Control(kind, button), exclusive_(exclusive) {
  QObject::connect(button, &QAbstractButton::clicked, button, [this] { post(ev::Activate, checked()); });
}
void ToggleButton::setCaption(const std::string& text) {
  Control::setCaption(text);
  if (widget_) static_cast<QAbstractButton*>(widget_.data())->setText(qs(qtMnemonic(text)));
}
bool ToggleButton::checked() const { return widget_ && static_cast<QAbstractButton*>(widget_.data())->isChecked(); }
void ToggleButton::setChecked(bool on) {
  if (widget_) static_cast<QAbstractButton*>(widget_.data())->setChecked(on);
}
bool ToggleButton::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  if (keyCode == key::Space) {
    setChecked(exclusive_ || !checked());
    post(ev::Activate, exclusive_ || checked());
    return true;
  }
  return replayKey(keyCode);
}

CheckBox::CheckBox() : ToggleButton(ControlKind::CheckBox, new QCheckBox, false) {}

RadioButton::RadioButton() : ToggleButton(ControlKind::RadioButton, new QRadioButton, true) {}

// ---------------------------------------------------------------- TabPage

namespace {
// The page: a tab button on top and a body for the children.
class TabPageWidget : public QWidget {
 public:
  QPushButton* tab;
  QFrame* body;
  TabPageWidget() {
    tab = new QPushButton(this);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::NoFocus);
    body = new QFrame(this);
    body->setFrameShape(QFrame::StyledPanel);
    body->setAutoFillBackground(true);
  }
};
TabPageWidget* tpw(const QPointer<QWidget>& w) { return static_cast<TabPageWidget*>(w.data()); }
}  // namespace

TabPage::TabPage() : Control(ControlKind::TabPage, new TabPageWidget) {
  auto* w = tpw(widget_);
  watchWidget(w->tab);
  watchWidget(w->body);
  QObject::connect(w->tab, &QPushButton::clicked, w, [this] {
    tpw(widget_)->tab->setChecked(max_);
    post(ev::Activate);
  });
}

void TabPage::setCaption(const std::string& text) {
  Control::setCaption(text);
  if (widget_) tpw(widget_)->tab->setText(qs(qtMnemonic(text)));
}

void TabPage::setTabPlace(double pre, double width, int tabHeight) {
  pre_ = pre;
  width_ = width;
  tabHeight_ = tabHeight;
  placeParts();
}

void TabPage::setOffsets(double pre, double post) { setTabPlace(pre, std::max(1.0, 100 - pre - post), tabHeight_); }

QWidget* TabPage::tabWidget() const { return widget_ ? tpw(widget_)->tab : nullptr; }
QWidget* TabPage::clientWidget() const { return widget_ ? tpw(widget_)->body : nullptr; }

void TabPage::placeParts() {
  if (!widget_) return;
  auto* w = tpw(widget_);
  int W = static_cast<int>(size_.width), H = static_cast<int>(size_.height);
  int tx = static_cast<int>(W * pre_ / 100), tw = std::max(10, static_cast<int>(W * width_ / 100));
  if (max_) {
    w->setGeometry(toQtRect(pos_, size_, parent_ ? parent_->clientWidget()->height() : 0));
    w->tab->setGeometry(tx, 0, tw, tabHeight_);
    w->body->setGeometry(0, tabHeight_ - 1, W, H - tabHeight_ + 1);
    w->body->show();
    w->lower();
  } else {
    // A minimised page is only its tab, lying over the maximised page's tab row.
    QRect full = toQtRect(pos_, size_, parent_ ? parent_->clientWidget()->height() : 0);
    w->setGeometry(full.x() + tx, full.y(), tw, tabHeight_);
    w->tab->setGeometry(0, 0, tw, tabHeight_);
    w->body->setGeometry(0, tabHeight_ - 1, W, H - tabHeight_ + 1);
    w->body->hide();
    w->raise();
  }
  w->tab->setChecked(max_);
  layoutChildren();
}

void TabPage::onParentResized() { placeParts(); }

void TabPage::maximize() {
  if (parent_)
    for (auto& c : parent_->childList())
      if (auto* t = dynamic_cast<TabPage*>(c.get()); t && t != this && t->max_) t->minimize();
  max_ = true;
  placeParts();
}

void TabPage::minimize() {
  max_ = false;
  placeParts();
}

bool TabPage::handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) {
  if (code == ev::Activate) {
    // Clicking the tab of a minimised page brings it up, then the activate block runs.
    if (!max_) maximize();
    if (activateBlock.isBlock()) evalOwned(activateBlock, {mp1, mp2, rt::Value(rt::ObjectPtr(self()))});
    return true;
  }
  return Control::handleEvent(code, mp1, mp2);
}

rt::Value TabPage::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "MAXIMIZE") { maximize(); return true; }
  if (n == "ISMAXIMIZED") return max_;
  if (n == "MINIMIZE") { minimize(); return true; }
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- StatusBar

namespace {
class StatusWidget : public QFrame {
 public:
  QHBoxLayout* lay;
  std::vector<QLabel*> panels;
  StatusWidget() {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 1, 2, 1);
    lay->setSpacing(2);
  }
};
StatusWidget* sw(const QPointer<QWidget>& w) { return static_cast<StatusWidget*>(w.data()); }
}  // namespace

StatusBar::StatusBar() : Control(ControlKind::StatusBar, new StatusWidget) { addPanel(); }

int StatusBar::addPanel(const std::string& caption, int widthPx) {
  auto* s = sw(widget_);
  auto* l = new QLabel(qs(caption), s);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  if (widthPx > 0) l->setFixedWidth(widthPx);
  s->lay->addWidget(l, widthPx > 0 ? 0 : 1);
  s->panels.push_back(l);
  return static_cast<int>(s->panels.size());
}
void StatusBar::setPanelCaption(int pos1, const std::string& caption) {
  auto* s = sw(widget_);
  if (s && pos1 >= 1 && pos1 <= static_cast<int>(s->panels.size())) s->panels[pos1 - 1]->setText(qs(caption));
}
std::string StatusBar::panelCaption(int pos1) const {
  auto* s = sw(widget_);
  if (s && pos1 >= 1 && pos1 <= static_cast<int>(s->panels.size())) return s->panels[pos1 - 1]->text().toStdString();
  return {};
}
int StatusBar::panelCount() const { return widget_ ? static_cast<int>(sw(widget_)->panels.size()) : 0; }

// ---------------------------------------------------------------- CrtWindow

std::pair<QColor, QColor> parseColorSpec(const std::string& spec) {
  auto one = [](std::string s, bool& ok) -> QColor {
    bool bright = false;
    std::string t;
    for (char c : s) {
      if (c == '+' || c == '*') bright = true;
      else if (c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Letters: N black, B blue, G green, BG cyan, R red, RB magenta, GR brown/yellow, W white.
    static const std::pair<const char*, int> names[] = {{"N", 0}, {"B", 1},  {"G", 2},  {"BG", 3}, {"GB", 3},
                                                        {"R", 4}, {"RB", 5}, {"BR", 5}, {"GR", 6}, {"RG", 6},
                                                        {"W", 7}, {"U", 1},  {"I", 7},  {"X", 0}};
    for (auto& [n, v] : names)
      if (t == n) {
        ok = true;
        return standardColor(v + (bright ? 8 : 0));
      }
    ok = false;
    return QColor();
  };
  std::string s = spec;
  if (auto comma = s.find(','); comma != std::string::npos) s = s.substr(0, comma);
  auto slash = s.find('/');
  bool ok1 = false, ok2 = false;
  QColor fg = one(s.substr(0, slash), ok1);
  QColor bg = slash == std::string::npos ? QColor() : one(s.substr(slash + 1), ok2);
  if (!ok1) fg = standardColor(7);
  if (!ok2) bg = standardColor(0);
  return {fg, bg};
}

class CrtWidget : public QWidget {
 public:
  CrtWindow* crt = nullptr;
 protected:
  void paintEvent(QPaintEvent*) override {
    if (!crt) return;
    QPainter p(this);
    p.setFont(font());
    Size cs = crt->cellSize();
    QFontMetrics fm(font());
    for (int r = 0; r < crt->rows_; ++r)
      for (int c = 0; c < crt->cols_; ++c) {
        const auto& cell = crt->cells_[static_cast<size_t>(r * crt->cols_ + c)];
        QRectF rc(c * cs.width, r * cs.height, cs.width, cs.height);
        p.fillRect(rc, cell.bg);
        if (cell.ch != U' ') {
          p.setPen(cell.fg);
          p.drawText(rc, Qt::AlignCenter, QString::fromUcs4(&cell.ch, 1));
        }
      }
  }
};

CrtWindow::CrtWindow(int rows, int cols) : Window(ControlKind::Crt, new CrtWidget), rows_(rows), cols_(cols) {
  static_cast<CrtWidget*>(widget_.data())->crt = this;
  widget_->setFont(makeFont("10.Courier New"));
  clear();
}

std::shared_ptr<CrtWindow> CrtWindow::create(const std::string& title, Point pos, int rows, int cols,
                                             const std::shared_ptr<Window>& owner) {
  auto w = std::shared_ptr<CrtWindow>(new CrtWindow(std::max(1, rows), std::max(1, cols)));
  w->owner_ = owner;
  w->pos_ = pos;
  Size cs = w->cellSize();
  w->size_ = {cs.width * w->cols_, cs.height * w->rows_};
  w->applyGeometry();
  w->setTitle(title);
  w->registerWithTask();
  return w;
}

Size CrtWindow::cellSize() const {
  QFontMetrics fm(widget_ ? widget_->font() : QFont());
  return {double(std::max(1, fm.horizontalAdvance(QChar('M')))), double(std::max(1, fm.height()))};
}

void CrtWindow::setFontName(const std::string& name) {
  setFontCompoundName(name);
  Size cs = cellSize();
  setSize({cs.width * cols_, cs.height * rows_});
}

void CrtWindow::setColor(const std::string& spec) { color_ = spec; }

void CrtWindow::sayAt(int row, int col, const std::string& text, const std::string& colorSpec) {
  if (row < 0 || row >= rows_) return;
  auto [fg, bg] = parseColorSpec(colorSpec.empty() ? color_ : colorSpec);
  QString s = qs(text);
  int c = col;
  for (char32_t ch : s.toUcs4()) {
    if (c >= cols_) break;
    if (c >= 0) cells_[static_cast<size_t>(row * cols_ + c)] = Cell{ch, fg, bg};
    ++c;
  }
  curRow_ = row;
  curCol_ = std::min(c, cols_ - 1);
  if (widget_) widget_->update();
}

void CrtWindow::clear() {
  auto [fg, bg] = parseColorSpec(color_);
  cells_.assign(static_cast<size_t>(rows_ * cols_), Cell{U' ', fg, bg});
  curRow_ = curCol_ = 0;
  if (widget_) widget_->update();
}

void CrtWindow::setCursorPos(int row, int col) {
  curRow_ = std::clamp(row, 0, rows_ - 1);
  curCol_ = std::clamp(col, 0, cols_ - 1);
}

std::string CrtWindow::rowText(int row) const {
  if (row < 0 || row >= rows_) return {};
  std::u32string s;
  for (int c = 0; c < cols_; ++c) s += cells_[static_cast<size_t>(row * cols_ + c)].ch;
  return QString::fromStdU32String(s).toStdString();
}

// ---------------------------------------------------------------- dialogs

namespace {
QPointer<QWidget> gActiveDialog;
}

QWidget* activeStandardDialog() { return gActiveDialog.data(); }

namespace {
// Deletes a standard dialog when the call that showed it ends, also when it unwinds.
struct DialogScope {
  QPointer<QDialog> dlg;
  ~DialogScope() { delete dlg.data(); }
};

// Shows a standard dialog and waits for it with our own loop. The dialog lives on the heap: when
// its owner window is destroyed meanwhile (by another fiber), Qt deletes it with the owner, and
// the wait ends as if it had been cancelled. True when it was accepted and still exists.
bool waitDialog(QDialog* dlg) {
  QPointer<QDialog> guard(dlg);
  auto done = std::make_shared<bool>(false);
  int taskId = rt::currentTask().id();
  guiState(rt::currentTask());  // so that the wake finds the task
  auto finish = [done, taskId] {
    *done = true;
    if (rt::Task* task = liveTask(taskId)) wakeTask(*task);
  };
  QObject::connect(dlg, &QDialog::finished, dlg, finish);
  QObject::connect(dlg, &QObject::destroyed, finish);
  QPointer<QWidget> prev = gActiveDialog;
  gActiveDialog = dlg;
  dlg->show();
  waitUntil([done] { return *done; });
  gActiveDialog = prev;
  return guard && guard->result() == QDialog::Accepted;
}
}  // namespace

std::optional<std::string> fileDialog(const FileDialogOptions& o, Window* owner) {
  auto* dlg = new QFileDialog(owner && owner->widget() ? owner->widget() : nullptr, qs(o.title), qs(o.directory));
  QPointer<QFileDialog> guard(dlg);
  DialogScope scope{dlg};
  dlg->setOption(QFileDialog::DontUseNativeDialog, true);
  dlg->setAcceptMode(o.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg->setFileMode(o.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (auto& [desc, pat] : o.filters) filters << qs(desc + " (" + pat + ")").replace(";", " ");
  if (!filters.isEmpty()) dlg->setNameFilters(filters);
  if (!o.fileName.empty()) dlg->selectFile(qs(o.fileName));
  dlg->setModal(false);
  dlg->setWindowModality(Qt::NonModal);
  bool accepted = waitDialog(dlg);
  std::optional<std::string> r;
  if (accepted && !guard->selectedFiles().isEmpty()) r = guard->selectedFiles().first().toStdString();
  return r;
}

std::optional<std::string> fontDialog(const std::string& initial, Window* owner, const FontDialogOptions& options) {
  auto* dlg = new QFontDialog(owner && owner->widget() ? owner->widget() : nullptr);
  QPointer<QFontDialog> guard(dlg);
  DialogScope scope{dlg};
  dlg->setOption(QFontDialog::DontUseNativeDialog, true);
  dlg->setOption(QFontDialog::MonospacedFonts, options.fixedPitchOnly);
  dlg->setOption(QFontDialog::ScalableFonts, options.scalableOnly);
  if (!options.title.empty()) dlg->setWindowTitle(qs(options.title));
  FontSpec spec = parseFontName(initial);
  dlg->setCurrentFont(makeFont(initial));
  bool accepted = waitDialog(dlg);
  std::optional<std::string> r;
  if (accepted) {
    QFont f = guard->selectedFont();
    FontSpec fs;
    fs.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : spec.pointSize;
    fs.face = f.family().toStdString();
    fs.bold = f.bold();
    fs.italic = f.italic();
    r = fontName(fs);
  }
  return r;
}

void setClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(qs(text)); }
std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

// ---------------------------------------------------------------- timers

namespace {
struct TimerEntry {
  QTimer* timer;
  rt::Value block;
  std::shared_ptr<TaskLink> link;
  bool pending = false;  // an event of this timer waits in the queue: ticks do not pile up
};
std::map<int, TimerEntry> gTimers;
int gNextTimer = 1;
}  // namespace

int setTimer(int intervalCs, rt::Value block) {
  int id = gNextTimer++;
  auto* t = new QTimer;
  auto link = guiState(rt::currentTask()).link;
  gTimers[id] = TimerEntry{t, block, link};
  QObject::connect(t, &QTimer::timeout, t, [id] {
    auto it = gTimers.find(id);
    if (it == gTimers.end()) return;
    if (!it->second.link->task) {
      clearTimer(id);
      return;
    }
    if (it->second.pending) return;
    it->second.pending = true;
    postEvent(*it->second.link->task, Event{ev::Timer, id, {}, nullptr});
  });
  t->start(std::max(1, intervalCs) * 10);
  return id;
}

void clearTimer(int id) {
  auto it = gTimers.find(id);
  if (it == gTimers.end()) return;
  it->second.timer->deleteLater();
  gTimers.erase(it);
}

void timerTickLeftQueue(int id) {
  if (auto it = gTimers.find(id); it != gTimers.end()) it->second.pending = false;
}

// Runs the block of a timer event (called by dispatchEvent).
void runTimerEvent(int id) {
  auto it = gTimers.find(id);
  if (it == gTimers.end()) return;
  rt::Value b = it->second.block;
  if (b.isBlock()) rt::evalBlock(b, {});
}

}  // namespace vab::gui
