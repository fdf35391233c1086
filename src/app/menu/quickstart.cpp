#include "app/menu/quickstart.h"

#include <QEvent>
#include <QFontDatabase>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <mutex>

#include "app/menu/dispatch.h"
#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "app/settings/fonts.h"
#include "app/start/startup.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/pspace.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/utf8.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/texts/lang.h"
#include "util/environment.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;

std::atomic<int> gBold{0};  // 0 not asked, 1 plain, 2 bold
std::mutex gMutex;
std::weak_ptr<gui::Control> gLastButton;

std::string programFont() {
  Value f;
  return rt::findVar("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

bool boldCaptions() {
  if (gBold.load() == 0) gBold = VANFILE("MENUBOLD.TXT") ? 2 : 1;
  return gBold.load() == 2;
}

std::shared_ptr<gui::Control> statusField() {
  Value s;
  if (!rt::findVar("oMainStatus", s) || !s.isObject()) return nullptr;
  return std::dynamic_pointer_cast<gui::Control>(s.asObject());
}

// Shows a text in the status field and gives it its neutral colour back.
void showStatus(gui::Control& field, const std::string& text) {
  field.setCaption(text);
  field.setColorBG(-255);
}

bool isQuickButton(const std::shared_ptr<gui::Control>& c) {
  auto b = std::dynamic_pointer_cast<gui::PushButton>(c);
  return b && b->cargo.isArray() && !b->cargo.asArray()->items.empty();
}

// Mouse over a quick-start button: the main loop never sees motion, so the button reports its
// entering and leaving to the hook itself.
class HoverFilter : public QObject {
 public:
  explicit HoverFilter(std::weak_ptr<gui::Control> b, QObject* parent) : QObject(parent), button_(std::move(b)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
      int code = gui::ev::Motion;
      BOOKMARKSCAN(code, e->type() == QEvent::Enter ? button_.lock() : nullptr);
    }
    return false;
  }

 private:
  std::weak_ptr<gui::Control> button_;
};

}  // namespace

double PBYSIZEMOD() {
  const double p = gui::fontPointSize(programFont());
  if (p >= 20) return 0.85;
  if (p >= 16) return 1;
  if (p >= 12) return 1.15;
  return 1.25;
}

gui::Size PBSIZECALC(const std::string& caption, bool bold) {
  gui::PresSpace ps;
  const std::string font = programFont();
  if (!font.empty()) ps.setFont(bold ? font + " Bold" : font);
  const auto box = ps.textBox(caption);
  double w = box.width + std::round(DEF_FONTWIDTH() * 1.25);
  double h = std::round(DEF_FONTHEIGHT() * PBYSIZEMOD()) + 1;
  if (bold) {
    w = std::round(w * 1.15);
    h = std::round(h * 1.1);
  }
  // Qt always draws themed buttons.
  h = BUTTONSIZEMOD(h);
  return {w, h};
}

std::shared_ptr<gui::PushButton> BUTTONGEN2(gui::Window& parent, const Value& entry, double x, bool sized, int row) {
  const bool bold = boldCaptions();
  gui::Control& area = parent.drawingArea();
  const rt::Array& e = *entry.asArray();
  auto el = [&](int i) { return i <= static_cast<int>(e.size()) ? e.at(i) : Value(); };
  const std::string caption = " " + el(1).stringOr("") + " ";
  const double ch = DEF_FONTHEIGHT();
  double y = ch * (ISMAINSTATUS() ? 1.75 : 0.25) + 1 + (LUJWINDOWS() ? 1 : 0);
  if (row > 0) y += row * (ch * 1.5 + 1);
  const std::string font = programFont();
  const bool autoSized = sized && font.rfind("8", 0) == 0 && APPDESKTOPX() <= 800;
  gui::Size size{DEF_FONTWIDTH() * 10, ch * 1.5};
  if (sized && !autoSized) size = PBSIZECALC(caption, bold);
  auto b = std::make_shared<gui::PushButton>();
  b->attach(&area, {x, y}, size, false);
  if (!font.empty()) b->setFontCompoundName(bold ? font + " Bold" : font);
  b->setCaption(caption);
  if (autoSized) b->autoSize();
  std::weak_ptr<gui::PushButton> wb = b;
  b->activateBlock = Value(rt::CodeBlock::fromFunction([wb](rt::Args) {
    if (auto bb = wb.lock()) PBSTARTER(bb);
    return Value();
  }, "{||PBStarter(oPB)}"));
  if (el(2).isBlock()) {
    b->cargo = Value::array({el(2), el(3), Value("")});
  } else {
    Value right = el(4);
    if (right.isNumeric()) right = Value(std::string(rt::ltrim(rt::str(right.asNumber(), 10, 0))));
    b->cargo = Value::array({MDOPROCBLK(el(2), el(1), right), el(3), Value(rt::upper(el(2).stringOr("")))});
  }
  b->setPointerFocus(false);
  if (b->widget()) b->widget()->installEventFilter(new HoverFilter(b, b->widget()));
  return b;
}

void BOOKMARKPUSHB(const Value& list, const Value& refresh) {
  auto root = ROOTWINDOW();
  if (!root) return;
  const int lang = R_NYELVM();
  const double g = std::floor(DEF_FONTWIDTH() * 1.25);
  const bool pda = rt::varExists("PDA");
  gui::Control& area = root->drawingArea();
  if (!rt::isEmpty(refresh)) {
    std::vector<std::shared_ptr<gui::Control>> old;
    for (const auto& c : area.childList())
      if (std::dynamic_pointer_cast<gui::PushButton>(c)) old.push_back(c);
    for (auto& c : old) c->destroy();
  }
  const double W = area.size().width;
  double x = g;
  int row = 0;
  std::vector<std::vector<std::shared_ptr<gui::PushButton>>> rows(1);
  static const char* const quit[] = {"Kilépés", "Beenden", "Quit"};
  static const char* const quitHelp[] = {"Kilépés a programból", "Program beenden", "Terminate program"};
  const Value quitEntry = Value::array({Value(quit[lang - 1]), Value(rt::CodeBlock::fromFunction([](rt::Args) {
                                                                  APPQUIT();
                                                                  return Value();
                                                                }, "{||AppQuit()}")),
                                        Value(quitHelp[lang - 1])});
  auto qb = BUTTONGEN2(*root, quitEntry, x, true, row);
  rows[0].push_back(qb);
  qb->show();
  x += qb->size().width + g;
  if (list.isArray())
    for (const Value& entry : list.asArray()->items) {
      if (!entry.isArray() || entry.asArray()->items.empty()) continue;
      const double len = static_cast<double>(rt::utf8Length(entry.asArray()->at(1).stringOr("")));
      if (x + len * DEF_FONTWIDTH() * 0.75 + 10 > W || pda) {
        ++row;
        x = g;
        rows.emplace_back();
      }
      auto b = BUTTONGEN2(*root, entry, x, true, row);
      rows.back().push_back(b);
      x += b->size().width + g;
    }
  for (auto& r : rows) {
    if (r.empty()) continue;
    double S = 0;
    for (auto& b : r) S += b->size().width;
    const bool justify = S > W * 2 / 3;
    const double G = (W - 2 * g - S) / std::max<double>(static_cast<double>(r.size()) - 1, 1);
    double bx = g;
    for (size_t j = 0; j < r.size(); ++j) {
      auto& b = r[j];
      if (pda) b->setPos({(W - b->size().width) / 2, b->position().y});
      else if (justify && j > 0) b->setPos({bx, b->position().y});
      bx += b->size().width + G;
      b->show();
    }
  }
}

void PBSTARTER(const std::shared_ptr<gui::PushButton>& button) {
  if (!button) return;
  if (auto field = statusField()) showStatus(*field, "");
  button->disable();
  if (button->cargo.isArray() && !button->cargo.asArray()->items.empty()) rt::evalBlock(button->cargo.asArray()->at(1));
  // The button is let go again by a timer: the GUI thread never sleeps.
  std::weak_ptr<gui::PushButton> wb = button;
  QTimer::singleShot(1000, [wb] {
    if (auto b = wb.lock(); b && !b->destroyed()) b->enable();
  });
}

std::shared_ptr<gui::Control> MSTATUSBAR(gui::Window& w) {
  gui::Control& area = w.drawingArea();
  const double ch = DEF_FONTHEIGHT();
  const gui::Size barSize{area.size().width, ch * 1.5};
  auto bar = std::make_shared<gui::Static>(13);
  bar->attach(&area, {0, 0}, barSize);
  Value special;
  int n = 0;
  if (rt::findVar("aSpecButton", special) && special.isArray()) n = static_cast<int>(special.asArray()->size());
  auto text = std::make_shared<gui::Static>(1);
  if (n > 0) text->attach(bar.get(), {n * 30.0 + 1, 1}, {barSize.width - n * 30.0, barSize.height - 2});
  else text->attach(bar.get(), {1, 1}, {barSize.width - 2, barSize.height - 2});
  const std::string font = programFont();
  text->setFontCompoundName(gui::fontPointSize(font) > 8 ? font : BETUMERET());
  text->setAlignment(gui::align::Centre | gui::align::VCentre);
  for (int i = 1; i <= n; ++i) {
    const Value& pair = special.asArray()->at(i);
    if (!pair.isArray() || pair.asArray()->size() < 2) continue;
    auto b = std::make_shared<gui::PushButton>();
    b->attach(bar.get(), {(i - 1) * 30.0 + 1, 1}, {28, ch + 4});
    if (!font.empty()) b->setFontCompoundName(font);
    b->setCaption(" " + pair.asArray()->at(1).stringOr("") + " ");
    b->activateBlock = pair.asArray()->at(2);
  }
  // The database server cannot be reached here, so the bar names none.
  return text;
}

bool BOOKMARKSCAN(int& code, const std::shared_ptr<gui::Control>& target) {
  if (code == gui::ev::Quit) {
    if (APPQUIT(Value(true))) {
      code = 0;
      return true;
    }
    return false;
  }
  if (code != gui::ev::Motion) return false;
  auto field = statusField();
  if (!field) return false;
  std::lock_guard lock(gMutex);
  if (isQuickButton(target)) {
    if (gLastButton.lock() != target) {
      const rt::Array& c = *target->cargo.asArray();
      showStatus(*field, c.size() >= 2 ? c.at(2).stringOr("") : std::string());
      field->cargo = c.size() >= 3 ? c.at(3) : Value();
      gLastButton = target;
    }
  } else if (gLastButton.lock() || !field->caption().empty()) {
    showStatus(*field, "");
    gLastButton.reset();
  }
  return false;
}

std::string BETUMERET(const Value& keepSmallest) {
  std::string size = "8";
  if (rt::isEmpty(keepSmallest)) {
    const double width = APPDESKTOPX();
    if (width > 700) size = width > 1900 ? "12" : "10";
    const double pt = gui::fontPointSize(programFont());
    if (pt > std::stod(size)) size = std::string(rt::ltrim(rt::str(pt, 10, 0)));
  }
  // The national default face of the platform.
  return size + "." + QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
}

namespace quickstart_detail {
void reset() {
  gBold = 0;
  std::lock_guard lock(gMutex);
  gLastButton.reset();
}
}  // namespace quickstart_detail

VAB_REGISTER(menu_quickstart) {
  using rt::Args;
  rt::registerFunction("BOOKMARKPUSHB", [](Args a) { BOOKMARKPUSHB(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("PBYSIZEMOD", [](Args) { return Value::number(PBYSIZEMOD()); }, 0, 0);
  rt::registerFunction("PBSIZECALC", [](Args a) {
    return gui::toValue(PBSIZECALC(a[2].stringOr(""), !rt::isEmpty(a[3])));
  }, 2, 3);
  rt::registerFunction("PBSTARTER", [](Args a) {
    if (a[1].isObject()) PBSTARTER(std::dynamic_pointer_cast<gui::PushButton>(a[1].asObject()));
    return Value();
  }, 1, 1);
  rt::registerFunction("MSTATUSBAR", [](Args a) {
    auto w = a[1].isObject() ? std::dynamic_pointer_cast<gui::Window>(a[1].asObject()) : nullptr;
    if (!w) return Value();
    return Value(rt::ObjectPtr(MSTATUSBAR(*w)));
  }, 1, 1);
  rt::registerFunction("BOOKMARKSCAN", [](Args a) {
    int code = static_cast<int>(a[1].numberOr(0));
    auto target = a[2].isObject() ? std::dynamic_pointer_cast<gui::Control>(a[2].asObject()) : nullptr;
    const bool skip = BOOKMARKSCAN(code, target);
    if (a.count() >= 1) a.ref(1) = Value(code);
    return Value(skip);
  }, 1, 2);
  rt::registerFunction("BETUMERET", [](Args a) { return Value(BETUMERET(a[1])); }, 0, 1);
}

}  // namespace vab
