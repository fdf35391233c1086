#include "ui/tips/tooltip_thread.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/tips/tooltip_texts.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

// The lines a tip shows: memo lines at the default width whose content is not blank.
std::vector<std::string> tipLines(const std::string& text) {
  std::vector<std::string> out;
  for (auto& l : rt::memoLines(text))
    if (!rt::alltrim(l).empty()) out.push_back(l);
  return out;
}

class TipWindow : public QWidget {
 public:
  TipWindow()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  std::vector<std::string> lines;
  int lineHeight = 16;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRect(0, 0, width() - 1, height() - 1);
    QFontMetrics fm(font());
    // Lines from the top, 4 pixels in; the base line sits a descent above the line's bottom.
    int top = 2;
    for (const auto& l : lines) {
      p.drawText(4, top + lineHeight - fm.descent(), QString::fromStdString(l));
      top += lineHeight;
    }
  }
};

double clockNow() { return rt::clock::secondsSinceMidnight(); }

gui::Control* asControl(const std::shared_ptr<gui::Control>& c) { return c && !c->destroyed() ? c.get() : nullptr; }

Value ctlValue(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

std::shared_ptr<gui::Control> ctlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

bool samePos(const Value& a, const Value& b) {
  if (!a.isArray() || !b.isArray() || a.asArray()->size() < 2 || b.asArray()->size() < 2) return false;
  return a.asArray()->at(1).numberOr(0) == b.asArray()->at(1).numberOr(0) &&
         a.asArray()->at(2).numberOr(0) == b.asArray()->at(2).numberOr(0);
}

Value copyPos(const Value& p) {
  if (!p.isArray()) return Value();
  return Value::array(p.asArray()->items);
}

}  // namespace

int MagicHelpLabel::nLangID = 1;

MagicHelp::MagicHelp() : producerID(gui::threadNumber()) {}

MagicHelp::~MagicHelp() {
  // Held in a program-wide variable, the object may outlive the application at the end of the
  // process: its widgets are then left to the process's end.
  if (!QCoreApplication::instance()) return;
  delete timer_;
  delete tip_;
}

QWidget* MagicHelp::tipWindow() const { return tip_; }

void MagicHelp::atStart() {
  lTipIsShown = false;
  oLastMotionXBP.reset();
  aLastMotionPos = Value();
}

void MagicHelp::start() {
  atStart();
  if (timer_) return;
  timer_ = new QTimer;
  timer_->setInterval(100);
  QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
  timer_->start();
}

int MagicHelp::setThread(int thread) {
  const int previous = producerID;
  producerID = thread > 0 ? thread : gui::threadNumber();
  return previous;
}

void MagicHelp::poll() {
  // Paused: the loop only sleeps (0.2 s in the original loop; a skipped tick here).
  if (lNemActive) return;
  gui::Event e = gui::lastEventOfThread(producerID);
  std::shared_ptr<gui::Control> ctl = e.target;
  // The drawing area stands for its window.
  if (ctl && ctl->kind() == gui::ControlKind::DrawingArea && ctl->parent()) ctl = ctl->parent()->self();
  if (oBlockedXBP && ctl == oBlockedXBP) return;
  const double now = clockNow();
  if (e.code == gui::ev::Motion) {
    oBlockedXBP.reset();
    if (oLastMotionXBP && oLastMotionXBP == ctl) {
      if (samePos(e.mp1, aLastMotionPos)) {
        if (now - restStart_ > nTipSensitivity) showTip();
      } else {
        aLastMotionPos = copyPos(e.mp1);
        restStart_ = now;
      }
    } else if (oLastTipXBP && ctl && oLastTipXBP->parent() && ctl->parent() &&
               oLastTipXBP->parent() == ctl->parent() && ctl != oLastTipXBP) {
      // To a sibling of the control whose tip was up: its tip comes without the rest time.
      hideTip();
      oLastMotionXBP = ctl;
      aLastMotionPos = copyPos(e.mp1);
      restStart_ = now;
      const double last = nLastTipTime.numberOr(0);
      if (last > 0 && now - last <= 0.5) showTip();
    } else {
      oLastMotionXBP = ctl;
      aLastMotionPos = copyPos(e.mp1);
      restStart_ = now;
      hideTip();
    }
  } else if (e.code != gui::ev::Timer) {
    // A click, a key or anything else on the control whose tip is up blocks it.
    if (ctl == oLastTipXBP) oBlockedXBP = ctl;
    oLastMotionXBP.reset();
    hideTip();
  }
}

void MagicHelp::showTip() {
  if (lTipIsShown) return;
  displayToolTip(oLastMotionXBP);
  if (tip_) tip_->show();
  lTipIsShown = true;
  oLastTipXBP = oLastMotionXBP;
  oBlockedXBP.reset();
}

void MagicHelp::hideTip() {
  if (!lTipIsShown) return;
  if (tip_) {
    tip_->hide();
    delete tip_;
    tip_ = nullptr;
    tipText_.clear();
  }
  lTipIsShown = false;
  nLastTipTime = Value(clockNow(), 2);
}

void MagicHelp::displayToolTip(const std::shared_ptr<gui::Control>& control) {
  gui::Control* c = asControl(control);
  if (!c) return;
  const std::string text = c->tooltipText();
  if (text.empty()) return;
  if (text.rfind("I:", 0) != 0 && !VANTOOLTIP(producerID)) return;
  const int lines = TEXTSORDB(text);
  Value pos = CALCABSOLUTEPOSITION(aLastMotionPos, c, lines, nYMeret);
  tipPos_ = {pos.asArray()->at(1).numberOr(0) + 15, pos.asArray()->at(2).numberOr(0) - 20};
  tipSize_ = {0, 0};
  delete tip_;
  auto* tip = new TipWindow;
  tip_ = tip;
  Value font = util::callIfExists("BETUMERET");
  if (font.isString()) tip->setFont(gui::makeFont(font.asString()));
  paintTheTip(text);
}

void MagicHelp::paintTheTip(const std::string& text) {
  auto* tip = static_cast<TipWindow*>(tip_);
  QFontMetrics fm(tip->font());
  tip->lines = tipLines(text);
  int widest = 0;
  for (const auto& l : tip->lines) widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(l)));
  double width = 10, height = 20;
  if (!tip->lines.empty()) {
    const int lineHeight = fm.height();
    if (nYMeret.isNil()) nYMeret = Value(lineHeight);
    tip->lineHeight = lineHeight;
    width = widest + 8;
    height = lineHeight * static_cast<double>(tip->lines.size()) + 4;
  }
  const gui::Size desk = gui::Window::desktopSize();
  if (tipPos_.x + width > desk.width) tipPos_.x = desk.width - width - 5;
  if (tipPos_.y < 0) tipPos_.y = 5;
  tipSize_ = {width, height};
  tipText_ = text;
  tip->setGeometry(static_cast<int>(tipPos_.x), static_cast<int>(desk.height - tipPos_.y - height),
                   static_cast<int>(width), static_cast<int>(height));
}

Value MagicHelp::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "PRODUCERID") return producerID;
  if (n == "OLASTMOTIONXBP") return ctlValue(oLastMotionXBP);
  if (n == "OLASTTIPXBP") return ctlValue(oLastTipXBP);
  if (n == "OBLOCKEDXBP") return ctlValue(oBlockedXBP);
  if (n == "NLASTTIPTIME") return nLastTipTime;
  if (n == "ALASTMOTIONPOS") return aLastMotionPos;
  if (n == "OTIP") return tip_ ? Value(tipText_) : Value();
  if (n == "LTIPISSHOWN") return lTipIsShown;
  if (n == "NTIPSENSITIVITY") return Value(nTipSensitivity, 1);
  if (n == "NYMERET") return nYMeret;
  if (n == "LNEMACTIVE") return lNemActive;
  if (n == "CARGO") return cargo_;
  return rt::Object::getMember(name);
}

void MagicHelp::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (n == "PRODUCERID") producerID = static_cast<int>(v.numberOr(producerID));
  else if (n == "OLASTMOTIONXBP") oLastMotionXBP = ctlOf(v);
  else if (n == "OLASTTIPXBP") oLastTipXBP = ctlOf(v);
  else if (n == "OBLOCKEDXBP") oBlockedXBP = ctlOf(v);
  else if (n == "NLASTTIPTIME") nLastTipTime = v;
  else if (n == "ALASTMOTIONPOS") aLastMotionPos = v;
  else if (n == "LTIPISSHOWN") lTipIsShown = v.logicalOr(false);
  else if (n == "NTIPSENSITIVITY") nTipSensitivity = v.numberOr(nTipSensitivity);
  else if (n == "NYMERET") nYMeret = v;
  else if (n == "LNEMACTIVE") lNemActive = v.logicalOr(false);
  else if (n == "CARGO") cargo_ = v;
  else rt::Object::setMember(name, v);
}

Value MagicHelp::callMethod(std::string_view name, rt::Args args) {
  const std::string n = rt::upperName(name);
  if (n == "START") {
    start();
    return true;
  }
  if (n == "SETTHREAD") return setThread(static_cast<int>(args[1].numberOr(0)));
  if (n == "SHOWTIP") {
    showTip();
    return Value();
  }
  if (n == "HIDETIP") {
    hideTip();
    return Value();
  }
  return rt::Object::callMethod(name, args);
}

Value CALCABSOLUTEPOSITION(const Value& pos, const gui::Control* control, int lines, const Value& lineHeight) {
  double x = 0, y = 0;
  if (pos.isArray() && pos.asArray()->size() >= 2) {
    x = pos.asArray()->at(1).numberOr(0);
    y = pos.asArray()->at(2).numberOr(0);
  }
  const double lh = lineHeight.isNumeric() ? lineHeight.asNumber() : 16;
  for (const gui::Control* c = control; c; c = c->parent()) {
    x += c->position().x;
    y += c->position().y;
  }
  y -= (lines - 1) * lh;
  return Value::array({Value(x, 0), Value(y, 0)});
}

int TEXTSORDB(const std::string& text) { return std::max<int>(1, static_cast<int>(tipLines(text).size())); }

Value MagicHelpLabel::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "NID") return nID;
  if (n == "NLANGID") return nLangID;
  return rt::Object::getMember(name);
}

Value MagicHelpLabel::callMethod(std::string_view name, rt::Args args) {
  const std::string n = rt::upperName(name);
  if (n == "GETID") return nID;
  if (n == "SETLANGUAGE") {
    setLanguage(static_cast<int>(args[1].numberOr(nLangID)));
    return Value();
  }
  return rt::Object::callMethod(name, args);
}

void MagicHelpLabel::setLanguage(int id) { nLangID = id; }

VAB_REGISTER(tooltip_thread) {
  using rt::Args;
  rt::registerFunction("MAGICHELPNEW", [](Args) { return Value(rt::ObjectPtr(std::make_shared<MagicHelp>())); }, 0, 0);
  rt::registerFunction("MAGICHELPLABELNEW",
                       [](Args a) { return Value(rt::ObjectPtr(std::make_shared<MagicHelpLabel>(a[1]))); }, 0, 1);
  rt::registerFunction("TEXTSORDB", [](Args a) { return Value(TEXTSORDB(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("CALCABSOLUTEPOSITION", [](Args a) {
    auto c = ctlOf(a[2]);
    return CALCABSOLUTEPOSITION(a[1], c.get(), static_cast<int>(a[3].numberOr(1)), a[4]);
  }, 0, 4);
}

}  // namespace vab
