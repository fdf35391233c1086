#include "ui/msgbox.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/geometry.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/box_place.h"
#include "ui/entry/refusal_note.h"

namespace vab {

using rt::Value;

namespace {

double num(const Value& v, double def = 0) { return v.isNumeric() ? v.asNumber() : def; }

// The language code; the language functions are reached by name so that they take over once
// they are there.
int langCode() {
  if (rt::functionExists("R_NYELV_KOD")) {
    int c = static_cast<int>(rt::callFunction("R_NYELV_KOD").numberOr(1));
    return std::clamp(c, 1, 4);
  }
  Value v;
  if (rt::findVar("R_Nyelv", v) && v.isNumeric() && v.asNumber() != 0)
    return std::clamp(static_cast<int>(v.asInt()), 1, 4);
  return 1;
}

// A text of four variants in the current language (Hungarian when the variant is missing).
std::string pick4(const char* hu, const char* de, const char* en, const char* sr) {
  if (rt::functionExists("R_NYELV")) {
    Value r = rt::callFunction("R_NYELV", {Value::array({hu, de, en, sr})});
    if (r.isString()) return r.asString();
  }
  const char* t[] = {hu, de, en, sr};
  std::string s = t[langCode() - 1];
  return rt::alltrim(s).empty() ? std::string(hu) : s;
}

std::string standardTitle() {
  if (rt::functionExists("WMG")) {
    Value r = rt::callFunction("WMG", {Value("F")});
    if (r.isString()) return r.asString();
  }
  std::string s = pick4("Figyelem ! ", "Achtung ! ", "Attention ! ", "Obrati paznju ! ");
  if (!s.empty()) s.pop_back();
  return s;
}

std::string to852(const std::string& s) {
  if (rt::functionExists("TO_852")) {
    Value r = rt::callFunction("TO_852", {Value(s)});
    if (r.isString()) return r.asString();
  }
  return s;
}

// A marker file found through the path list (its first entry is the data directory).
bool markerFile(const char* name) {
  if (rt::functionExists("VANFILE")) return rt::callFunction("VANFILE", {Value(name)}).logicalOr(false);
  return rt::findInDir(rt::taskDataDir(), name).has_value();
}

bool callLogical(const char* fn) { return rt::functionExists(fn) && rt::callFunction(fn).logicalOr(false); }

// The character after the first one ("~Igen" -> "I").
std::string secondChar(const std::string& s) {
  std::string_view c = rt::utf8Mid(s, 1, 1);
  return c.empty() ? std::string(" ") : std::string(c);
}

std::vector<std::string> splitCaptions(const std::string& caps) {
  std::vector<std::string> out;
  if (caps.empty()) return out;
  size_t from = 0;
  for (;;) {
    size_t p = caps.find('/', from);
    out.emplace_back(rt::alltrim(std::string_view(caps).substr(from, p == std::string::npos ? p : p - from)));
    if (p == std::string::npos) break;
    from = p + 1;
  }
  return out;
}

// Places the box from its window array: 3 centred over the caller's window, {column, row} at a
// cell, anything else at the array's own rows and columns.
void placeBox(gui::Window& w, rt::Array& win, const gui::Grid& g) {
  const Value& rule = win.at(7);
  gui::Size d = gui::Window::desktopSize();
  gui::Size s = w.size();
  if (rule.isNumeric() && rule.asInt() == 3) {
    w.centre();
    return;
  }
  double row = num(win.at(1)), col = num(win.at(2));
  if (rule.isArray() && rule.asArray()->size() >= 2) {
    col = num(rule.asArray()->at(1));
    row = num(rule.asArray()->at(2));
  }
  w.setPos({col * g.cellWidth, d.height - row * g.cellHeight - s.height});
}

std::atomic<int> centreMarker{-1};

}  // namespace

std::shared_ptr<gui::Window> openBoxWindow(rt::Array& win, const std::string& title) {
  const gui::Grid g = gui::grid();
  double top = num(win.at(1)), left = num(win.at(2)), bottom = num(win.at(3)), right = num(win.at(4));
  gui::Size size{(right - left + 1) * g.cellWidth, (bottom - top + 1) * g.cellHeight};
  auto w = gui::Window::createDialog(title, {0, 0}, size, gui::Window::topWindowOf(rt::currentTask()));
  w->setModal(true);
  w->setMinButton(false);
  w->setMaxButton(false);
  placeBox(*w, win, g);
  return w;
}

Value defaultMsgWindow() { return Value::array({21, 2, 23, 40, Value(), true, 5, 3}); }

bool MSGCENTER() {
  int m = centreMarker.load();
  if (m < 0) {
    m = markerFile("MSGKOZEP.TXT") ? 1 : 0;
    centreMarker.store(m);
  }
  if (m == 1) return true;
  Value v;
  return rt::publics::tryGet("MSGKOZEP", v) && v.logicalOr(false);
}

MessageBoxPlan planMessageBox(rt::Array& win, const Value& cText, const Value& cCaptions, const Value& cLetters) {
  while (win.size() < 8) win.items.emplace_back();
  MessageBoxPlan p;
  win.at(1) = Value::number(num(win.at(1)) - 1);

  std::string text = cText.isString() ? rt::strtran(cText.asString(), "|", "\r\n") : std::string();
  for (auto& l : rt::memoLines(text, 79)) {
    p.lines.emplace_back(rt::alltrim(l));
    p.textWidth = std::max(p.textWidth, static_cast<int>(rt::utf8Length(p.lines.back())));
  }
  p.height = static_cast<double>(p.lines.size()) + 3 + (callLogical("LWINDOWS8") ? 0.5 : 0);

  std::string caps = cCaptions.isString() ? cCaptions.asString() : std::string();
  p.letters = cLetters.isString() ? rt::upper(cLetters.asString()) : std::string();
  p.yesNo = p.letters.find("IN") != std::string::npos || p.letters.find("NI") != std::string::npos;
  if (!p.letters.empty() && p.yesNo)
    caps = pick4("Igen/Nem", "Ja/Nein", "Yes/No", "Da/Ne") + (caps.empty() ? "" : "/") + caps;
  if (p.yesNo) p.letters = rt::strtran(p.letters, "IN", pick4("IN", "JN", "YN", "DN"));
  if (p.letters.empty()) {
    caps = "OK";
    p.okBox = true;
  }
  p.captions = splitCaptions(caps);
  p.textWidth = std::max(p.textWidth, static_cast<int>(rt::utf8Length(caps)));

  double top = num(win.at(1)), left = num(win.at(2)), bottom = num(win.at(3)), right = num(win.at(4));
  if (top + p.height > 24 || top + p.height > bottom) win.at(1) = Value::number(bottom - p.height);
  double spare = right - left - 1 - p.textWidth * 0.75;
  if (spare < 0) {
    if (right == 78)
      win.at(2) = Value::number(left + spare);
    else
      win.at(4) = Value::number(right - spare);
  }
  win.at(7) = MSGCENTER() ? 3 : 5;
  return p;
}

namespace {
// Waits for the answer: a button, its letter, Enter on the focused button, Esc or the close box.
void answerBox(const MessageBoxPlan& plan, const std::vector<std::shared_ptr<gui::PushButton>>& buttons, Value* nEscKey,
               std::string& answer) {
  const size_t nb = buttons.size();
  // Answering.
  size_t focused = plan.yesNo && plan.letters.rfind("NI", 0) == 0 ? 2 : 1;
  if (rt::functionExists("TDMTQ"))
    rt::callFunction("TDMTQ");
  else
    while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  auto focusButton = [&] {
    if (focused >= 1 && focused <= buttons.size()) buttons[focused - 1]->setFocus();
  };
  focusButton();

  std::vector<char32_t> letterChars;
  for (size_t pos = 0; pos < plan.letters.size();) letterChars.push_back(rt::utf8Decode(plan.letters, pos));

  while (answer == " ") {
    gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Quit) break;
    int key = 0;
    if (e.code == gui::ev::Keyboard && e.mp1.isNumeric())
      key = static_cast<int>(e.mp1.asInt());
    else if (e.code > 0 && e.code < gui::ev::Base)
      key = e.code;
    else {
      gui::dispatchEvent(e);
      continue;
    }
    if (nb > 0 && (key == gui::key::Tab || key == gui::key::Right)) {
      focused = focused >= nb ? 1 : focused + 1;
      focusButton();
    } else if (nb > 0 && (key == gui::key::ShiftTab || key == gui::key::Left)) {
      focused = focused <= 1 ? nb : focused - 1;
      focusButton();
    }
    if (key == gui::key::Enter) {
      // The key goes to the focused button when it was not addressed to one.
      gui::PushButton* pb = nullptr;
      if (e.target && e.target->kind() == gui::ControlKind::PushButton)
        pb = static_cast<gui::PushButton*>(e.target.get());
      else if (focused >= 1 && focused <= buttons.size())
        pb = buttons[focused - 1].get();
      if (pb) {
        std::string c = secondChar(pb->caption());
        size_t pos = 0;
        key = static_cast<int>(rt::utf8Decode(c, pos));
      }
    }
    if (plan.okBox && (key == 'O' || key == 'o' || key == gui::key::Enter)) answer = "O";
    if (key == gui::key::Esc) {
      if (nEscKey) *nEscKey = 27;
      break;
    }
    if (key > 0 && key < 0x110000) {
      char32_t up = rt::upperChar(static_cast<char32_t>(key));
      if (std::find(letterChars.begin(), letterChars.end(), up) != letterChars.end()) {
        std::string s;
        rt::utf8Append(s, up);
        answer = s;
      }
    }
  }
}
}  // namespace

std::string RMESSAGEBOX(Value aWin, Value cTitle, Value cText, Value cCaptions, Value cLetters, Value* nEscKey,
                        Value xBackColor, Value xPosition) {
  VAB_PROC("RMESSAGEBOX");
  if (rt::isEmpty(aWin)) aWin = defaultMsgWindow();
  if (rt::isEmpty(cTitle)) cTitle = standardTitle();
  return MESSAGEBOX(aWin, cTitle, cText, cCaptions, cLetters, nEscKey, xBackColor, xPosition);
}

namespace {
std::atomic<long> gBoxesShown{0};
}  // namespace

long messageBoxesShown() { return gBoxesShown.load(); }

std::string MESSAGEBOX(Value aWin, Value cTitle, Value cText, Value cCaptions, Value cLetters, Value* nEscKey,
                       Value xBackColor, Value xPosition) {
  VAB_PROC("MESSAGEBOX");
  gBoxesShown.fetch_add(1);
  if (!aWin.isArray()) aWin = defaultMsgWindow();
  rt::Array& win = *aWin.asArray();

  std::shared_ptr<gui::Control> focusWas;
  if (QWidget* fw = QApplication::focusWidget())
    if (gui::Control* c = gui::Control::fromWidget(fw)) focusWas = c->self();
  const bool pda = rt::publics::exists("PDA");
  Value savedWindows;
  std::shared_ptr<gui::FunctionThread> thread;
  if (gui::threadNumber() > 1) {
    thread = gui::currentThread();
    if (thread && rt::upperName(thread->className()) == "THREAD_R") savedWindows = thread->getMember("aAblak");
    else thread.reset();
  }

  MessageBoxPlan plan = planMessageBox(win, cText, cCaptions, cLetters);
  const size_t nb = plan.captions.size();
  const std::string title = cTitle.isString() ? cTitle.asString() : std::string();
  const gui::Grid g = gui::grid();
  const double ch = g.cellHeight, cw = g.cellWidth;

  // The window, through the window service when it is there.
  std::shared_ptr<gui::Window> w;
  bool viaService = false;
  if (rt::functionExists("ABLAKNYIT")) {
    Value r = rt::callFunction("ABLAKNYIT", {aWin, Value(title), Value(""), Value(), Value(nb > 1 ? 10 : 9)});
    if (r.isObject()) w = std::dynamic_pointer_cast<gui::Window>(r.asObject());
    viaService = w != nullptr;
  }
  if (!w) w = openBoxWindow(win, title);
  gui::Control& area = w->drawingArea();
  if (xBackColor.isNumeric())
    area.setColorBG(static_cast<long>(xBackColor.asInt()));
  else if (!rt::isEmpty(xBackColor))
    area.setColorBG(3);

  Value fontV;
  std::string font = rt::publics::tryGet("cZTFont", fontV) && fontV.isString() ? fontV.asString() : std::string();

  // Text lines.
  gui::Size as = area.size();
  const double n = static_cast<double>(plan.lines.size());
  double gap, y;
  if (!pda) {
    double avail = as.height - 25;
    gap = std::trunc((avail - n * ch) / (n + 2));
    double block = (ch + gap) * n - gap;
    y = (avail - block) / 2 + 25 + block - ch;
  } else {
    gap = ch * 1.5;
    double frame = w->size().height - as.height;
    double newH = n * ch * 1.5 + 2 * ch + frame;
    w->setSize({plan.textWidth * cw * 0.65, newH});
    as = area.size();
    y = newH - frame - ch * 1.5;
  }
  for (const auto& line : plan.lines) {
    auto s = gui::makeControl<gui::Static>(area, {1, y}, {as.width - 2, ch * 1.25});
    s->setAlignment(gui::align::Centre | gui::align::VCentre);
    if (!font.empty()) s->setFontCompoundName(font);
    s->setCaption(to852(line));
    y -= ch + gap;
  }

  // Buttons.
  auto answer = std::make_shared<std::string>(" ");
  std::vector<std::shared_ptr<gui::PushButton>> buttons;
  size_t longest = 8;
  for (const auto& c : plan.captions) longest = std::max(longest, rt::utf8Length(c));
  double bw = static_cast<double>(longest) * cw * 0.75;
  const double aw = as.width;
  const double nbd = static_cast<double>(nb);
  if (nb > 0 && bw < 80 && aw > nbd * bw + (nbd + 1) * 20) bw = std::min(80.0, (aw - (nbd + 1) * 20) / nbd);
  const bool overflow = nbd * bw > aw;
  double x = 10, bgap = 0;
  if (!overflow) {
    bgap = (aw - bw * nbd) / (nbd + 1);
    x = bgap;
  }
  for (const auto& cap : plan.captions) {
    std::string c = to852(cap);
    if (c.find('~') == std::string::npos) c = "~" + c;
    auto b = std::make_shared<gui::PushButton>();
    b->attach(&area, {x, 5}, {bw, ch * 1.25}, !overflow);
    b->setCaption(c);
    if (overflow) {
      gui::Size natural;
      if (rt::functionExists("PBSIZECALC")) natural = gui::sizeFromValue(rt::callFunction("PBSIZECALC", {Value(rt::ObjectPtr(area.self())), Value(c)}));
      if (natural.width <= 0 && b->widget()) {
        QSize hint = b->widget()->sizeHint();
        natural = {double(hint.width()), double(hint.height())};
      }
      b->setSize(natural);
    }
    std::weak_ptr<gui::PushButton> wb = b;
    b->activateBlock = Value(rt::CodeBlock::fromFunction([answer, wb](rt::Args) {
      if (auto bb = wb.lock()) *answer = secondChar(bb->caption());
      return Value();
    }));
    x += bgap + bw;
    buttons.push_back(b);
  }
  if (overflow) {
    double sum = 0;
    for (auto& b : buttons) sum += b->size().width;
    double og = std::trunc((aw - sum) / (nbd + 1));
    x = og;
    for (auto& b : buttons) {
      b->setPos({x, b->position().y});
      b->show();
      x += b->size().width + og;
    }
  }

  if (!rt::isEmpty(xPosition)) {
    win.at(7) = xPosition;
    if (viaService && rt::functionExists("ABLAKIGAZIT"))
      rt::callFunction("ABLAKIGAZIT", {Value(rt::ObjectPtr(w)), aWin});
    else
      placeBox(*w, win, g);
  } else {
    // Over the window the box is about (the form that asks), not at the screen's foot where
    // the status line is.
    placeOverOwner(*w);
  }
  if (pda && rt::functionExists("PDAYPOSMIN")) {
    double m = rt::callFunction("PDAYPOSMIN").numberOr(0);
    if (w->position().y < 1.5 * m) w->setPos({w->position().x, m + 1});
  }
  // Closing the box, after an answer or when a BREAK, a quit or an error unwinds through it:
  // the window goes, its owner comes back, the focus and the thread's window list are restored.
  auto close = [&] {
    if (viaService && rt::functionExists("ABLAKZAR"))
      rt::callFunction("ABLAKZAR");
    else
      w->destroy();
    if (focusWas && !focusWas->destroyed() && rt::upperName(focusWas->className()) == "TDCXGET") focusWas->setFocus();
    if (thread) thread->setMember("aAblak", savedWindows);
  };
  try {
    w->show();
    answerBox(plan, buttons, nEscKey, *answer);
  } catch (...) {
    try {
      close();
    } catch (...) {
      // The fault that is unwinding is the one to report.
    }
    throw;
  }
  gui::clearEvents();
  close();
  return *answer;
}


void GET_ERROR(const Value& entryField, const Value& message, const Value& captions) {
  VAB_PROC("GET_ERROR");
  int idx = rt::functionExists("R_NYELVM") ? static_cast<int>(rt::callFunction("R_NYELVM").numberOr(1))
                                           : std::min(3, langCode());
  static const char* titles[] = {"Adathiba !", "Dateifehler !", "Data error !"};
  std::string title = titles[std::clamp(idx, 1, 3) - 1];
  std::string buffer;
  if (rt::functionExists("GETBUFFER")) {
    Value b = rt::callFunction("GETBUFFER", {entryField});
    if (b.isString()) buffer = b.asString();
  } else if (entryField.isObject()) {
    if (auto* ef = dynamic_cast<gui::EntryField*>(entryField.asObject().get())) buffer = ef->text();
  }
  std::string text = "> " + buffer + " <" + "|" + (message.isString() ? message.asString() : std::string());
  RMESSAGEBOX({}, Value(title), Value(text), captions);
}

VAB_REGISTER(msgbox) {
  auto box = [](bool defaults) {
    return [defaults](rt::Args a) -> Value {
      Value* esc = a.count() >= 6 ? &a.ref(6) : nullptr;
      if (defaults) return RMESSAGEBOX(a[1], a[2], a[3], a[4], a[5], esc, a[7], a[8]);
      return MESSAGEBOX(a[1], a[2], a[3], a[4], a[5], esc, a[7], a[8]);
    };
  };
  rt::registerFunction("RMESSAGEBOX", box(true), 0, 8);
  rt::registerFunction("MESSAGEBOX", box(false), 0, 8);
  rt::registerFunction("MSGCENTER", [](rt::Args) { return Value(MSGCENTER()); }, 0, 0);
  rt::registerFunction("GET_ERROR", [](rt::Args a) { GET_ERROR(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab
