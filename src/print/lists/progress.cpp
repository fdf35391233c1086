#include "print/lists/progress.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/environment.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// The windows of every thread, by thread number (entry n - 1 for thread n), oldest first.
std::mutex gMutex;
std::vector<std::vector<std::shared_ptr<Mozi>>> gStacks;

std::shared_ptr<Mozi> currentWindow() {
  const size_t n = static_cast<size_t>(gui::threadNumber());
  std::lock_guard lock(gMutex);
  return n >= 1 && n <= gStacks.size() && !gStacks[n - 1].empty() ? gStacks[n - 1].back() : nullptr;
}

void push(const std::shared_ptr<Mozi>& m) {
  const size_t n = static_cast<size_t>(std::max(1, gui::threadNumber()));
  std::lock_guard lock(gMutex);
  if (gStacks.size() < n) gStacks.resize(n);  // keeps the entries of the other threads
  gStacks[n - 1].push_back(m);
}

void pop() {
  const size_t n = static_cast<size_t>(gui::threadNumber());
  std::lock_guard lock(gMutex);
  if (n >= 1 && n <= gStacks.size() && !gStacks[n - 1].empty()) gStacks[n - 1].pop_back();
}

double recordCount(const Value& area) {
  table::WorkAreas& was = table::workAreas();
  int n = area.isNumeric() ? static_cast<int>(area.asInt()) : area.isString() ? was.areaOf(area.asString()) : was.current();
  table::WorkArea* w = n > 0 ? was.area(n) : nullptr;
  return w ? static_cast<double>(w->lastRec()) : 0;
}

double metric(const char* fn, double def) {
  Value v = util::callIfExists(fn);
  return v.isNumeric() && v.asNumber() > 0 ? v.asNumber() : def;
}

double now() { return rt::clock::secondsSinceMidnight(); }

void setText(const std::shared_ptr<gui::Static>& s, const std::string& text) {
  if (s && !s->destroyed()) s->setCaption(text);
}

std::string percentText(double x, double full) {
  return rt::padl(std::to_string(static_cast<long long>(std::round(100 * x / full))), 3) + " %";
}

// The worker thread's last key, read by the job's own Esc tests.
void setThreadLastKey(int key) {
  if (gui::threadNumber() <= 1) return;
  auto th = gui::currentThread();
  if (th && rt::upperName(th->className()) == "THREAD_R") th->setMember("nLastKey", Value(key));
}

struct Lines {
  std::string first;
  std::string second;
  bool split = false;
};

// The caption with its "in progress" ending, split at the first "|".
Lines splitText(const Value& text) {
  std::string t = text.isNil() ? txt("Adatok kigyűjtése", "Datenbearbeitung", "Data processing") : text.stringOr("");
  t += txt(" folyik ...", "...", " in progress");
  Lines l;
  const size_t bar = t.find('|');
  if (bar == std::string::npos) {
    l.first = t;
  } else {
    l.first = t.substr(0, bar);
    l.second = t.substr(bar + 1);
    l.split = true;
  }
  return l;
}

void restartClock(Mozi& m) {
  m.nStartTime = m.nKiirTime = std::floor(now());
  m.nElozoTime = now();
  m.nElozoHanyad = 1;
}

void reuse(Mozi& m, const Value& area, const Value& count, const Lines& lines) {
  m.Reconfigure(rt::isEmpty(area) ? Value(table::workAreas().current()) : area, count);
  if (!m.aStatic.empty()) setText(m.aStatic.front(), TO_852(lines.first));
  if (lines.split && m.aStatic.size() >= 2) setText(m.aStatic[1], TO_852(lines.second));
  if (!m.aStatic.empty())
    setText(m.aStatic.back(), rt::padl(LTRIMSTR(Value::number(m.nRekDb, 0)), 9) +
                                  txt(" db adatsor van", " Rekord", " records"));
  restartClock(m);
  setText(m.oIdoIro, "");
  if (m.oCsik && !m.oCsik->destroyed()) m.oCsik->setSize({1, m.nCsikMeretY});
  if (m.oTxtFG && m.oTxtFG->isVisible()) m.oTxtFG->hide();
  if (m.oTxtBG && !m.oTxtBG->isVisible()) m.oTxtBG->show();
  setText(m.oTxtFG, "  0 %");
  setText(m.oTxtBG, "  0 %");
  if (m.oBox && m.oBox->widget()) m.oBox->widget()->repaint();
}

void open(const Value& text, const Value& area, const Value& stop, const Value& count, const Value& reuseFlag,
          const std::string& caller) {
  const Lines lines = splitText(text);
  const double fh = metric("DEF_FONTHEIGHT", 16), fw = metric("DEF_FONTWIDTH", 8), h = fh + 2;
  double bottom = 17, y0 = 6 * h + 3;
  if (lines.split) {
    bottom += 1;
    y0 += h;
  }
  if (LXP_OS() || LUJWINDOWS()) bottom += 1;
  if (LWINDOWS8()) bottom += 0.5;
  if (!rt::isEmpty(reuseFlag)) {
    // A reuse with no window open gets a new one: the run still wants to show its progress.
    if (auto m = currentWindow()) {
      reuse(*m, area, count, lines);
      return;
    }
  }

  auto m = std::make_shared<Mozi>();
  double lift = 0;
  m->Init(rt::isEmpty(area) ? Value(table::workAreas().current()) : area, count);
  const bool withStop = !rt::isEmpty(stop);
  if (withStop) {
    bottom += 2;
    lift = fh * 2.25;
    Value w = util::callIfExists("WAITICON");
    if (w.isObject()) m->oElozoWindow = std::dynamic_pointer_cast<gui::Window>(w.asObject());
  }
  const std::string title = rt::upperName(caller).starts_with("IND")
                                ? txt("Indexállomány felépítése", "Indexe neu erschaffen", "Rebuilding index file")
                                : txt("Adatok feldolgozása", "Datenbearbeitung", "Data processing");
  const Value spec = Value::array({Value(9), Value(13), Value::number(bottom), Value(64), Value(), Value(true), Value(3), Value(1)});
  const Value win = util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(title)}), Value(), Value(), Value(21)});
  m->window = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  if (auto& wnd = m->window) {
    Value shift;
    if (rt::findVar("nMoziYEltol", shift) && shift.isNumeric())
      wnd->setPos({wnd->position().x, wnd->position().y + shift.asNumber()});
    if (rt::findVar("nMoziXEltol", shift) && shift.isNumeric())
      wnd->setPos({wnd->position().x + shift.asNumber(), wnd->position().y});
    wnd->drawingArea().setPointer(3);
    const double w = wnd->drawingArea().size().width - 4;
    gui::Control& parent = wnd->className().starts_with("XbpDialog") ? wnd->drawingArea() : *wnd;
    auto line = [&](double y, const std::string& caption) {
      auto s = gui::makeControl<gui::Static>(parent, {1, y}, {w, h});
      s->setAlignment(gui::align::Centre | gui::align::VCentre);
      s->setCaption(caption);
      return s;
    };
    m->aStatic.push_back(line(y0 + lift, TO_852(lines.first)));
    if (lines.split) m->aStatic.push_back(line(y0 - h + lift, TO_852(lines.second)));
    if (withStop) {
      auto b = gui::makeControl<gui::PushButton>(parent, {((w + 4) - fw * 12.5) / 2, fh / 2}, {fw * 12.5, fh * 1.5});
      b->setCaption(txt(" Megállít ", " Anhalten ", " Cancel "));
      b->setPointerFocus(true);
      b->setPointer(1);
      // The update call sees the press by the event itself; a job's own Esc test sees the key.
      b->activateBlock = Value(rt::CodeBlock::fromFunction([](rt::Args) {
        setThreadLastKey(27);
        return Value();
      }));
      m->oStopButton = b;
    }
    m->aStatic.push_back(line(5 * h + 3 + lift, LTRIMSTR(Value::number(m->nRekDb, 0)) +
                                                    txt(" db adatsor van", " Einträge", " records")));
    m->oIdoIro = line(lift, "");
    m->oKivDb = line(h + lift, "");
    const double frameWidth = w > 820 ? 802 : w > 620 ? 602 : 402;
    m->oBox = gui::makeControl<gui::Static>(parent, {((w + 4) - frameWidth) / 2, 2.75 * h + lift}, {frameWidth, 2 * fh}, 13);
    m->nCsikMeretX = frameWidth - 2;
    m->nCsikMeretY = m->oBox->size().height - 2;
    m->oCsik = gui::makeControl<gui::Static>(*m->oBox, {1, 1}, {1, m->nCsikMeretY}, 1);
    m->oCsik->setColorBG(gui::colour::Neutral);
    const double tx = (m->oBox->size().width - 4 * fw) / 2;
    auto percent = [&](gui::Control& on, gui::Point p, long bg) {
      auto s = gui::makeControl<gui::Static>(on, p, {4 * fw, fh}, 1);
      s->setAlignment(gui::align::Left | gui::align::VCentre);
      s->setColorFG(gui::colour::Blue);
      s->setColorBG(bg);
      s->setCaption("  0 %");
      return s;
    };
    m->oTxtFG = percent(*m->oCsik, {tx, fh / 2 - 1}, gui::colour::Neutral);
    m->oTxtFG->hide();
    m->oTxtBG = percent(*m->oBox, {tx + 1, fh / 2}, gui::colour::White);
  }
  setThreadLastKey(0);
  restartClock(*m);
  if (m->window) {
    m->window->setFocus();
    m->window->show();
  }
  if (rt::functionExists("TDMTQ")) rt::callFunction("TDMTQ");
  else gui::clearEvents();
  push(m);
}

// Takes one waiting event of the thread: true for a press of the stop button or of Esc.
bool stopAsked(const Mozi& m) {
  if (gui::onGuiThread()) gui::yield();  // lets the input of the user reach the queue
  gui::Event waiting;
  try {
    waiting = gui::peekEvent();
  } catch (const rt::RuntimeError&) {
    return false;
  }
  if (waiting.code == gui::ev::None) return false;
  gui::Event e = gui::nextEvent(0);
  if (e.code == gui::ev::Activate && m.oStopButton && e.target == m.oStopButton) {
    gui::dispatchEvent(e);
    for (gui::Event more = gui::nextEvent(100); more.code != gui::ev::None; more = gui::nextEvent(100))
      gui::dispatchEvent(more);
    return true;
  }
  if (gui::keyOf(e) == gui::key::Esc) return true;
  if (e.code != gui::ev::None) gui::dispatchEvent(e);
  return false;
}

bool update(double n, const Value& text, const Value& defaultText, const std::string& caller) {
  auto m = currentWindow();
  if (!m) return false;
  const double full = m->nCsikMeretX;
  const double x = full > 0 ? std::round(std::min(m->nRekDb, n) / m->nRekDb * full) : 0;
  const double e = now() - m->nElozoTime;
  const double grown = x - m->nElozoHanyad;
  if (!(e > 0.5 || (grown >= 1 && e > 0.2) || grown >= 10 || (full > 0 && x == full))) return false;
  if (x > m->nElozoHanyad && m->oCsik && !m->oCsik->destroyed()) {
    m->oCsik->setSize({x, m->nCsikMeretY});
    const std::string p = percentText(x, full);
    const double t = m->oTxtBG ? m->oTxtBG->size().width : 0, mid = full / 2;
    if (x < mid - t) {
      setText(m->oTxtBG, p);
    } else if (x < mid + t) {
      setText(m->oTxtBG, p);
      if (m->oTxtFG && !m->oTxtFG->isVisible()) m->oTxtFG->show();
      setText(m->oTxtFG, p);
    } else {
      if (m->oTxtBG && m->oTxtBG->isVisible()) m->oTxtBG->hide();
      setText(m->oTxtFG, p);
    }
    if (m->oCsik->widget()) m->oCsik->widget()->repaint();
    m->nElozoHanyad = x;
  }
  m->nElozoTime = now();
  const double s = std::floor(m->nElozoTime);
  if (s - m->nStartTime >= 1 && s != m->nKiirTime) {
    // The estimate needs a position within the count; other positions show none.
    std::string left;
    if (n > 0)
      left = SECTOPERC(std::max<int64_t>(
          0, static_cast<int64_t>(std::floor((m->nElozoTime - m->nStartTime) * (m->nRekDb - n) / n + 0.5))));
    setText(m->oIdoIro, txt("Eltelt idő :  ", "Vergangene Zeit :  ", "Elapsed time :  ") +
                            SECTOPERC(static_cast<int64_t>(s - m->nStartTime)) + std::string(8, ' ') +
                            txt("Várható hátralévő :  ", "Rest (ungefähr) :  ", "Estimated left :  ") + left);
    m->nKiirTime = s;
  }
  std::string status = text.isString() ? text.asString() : std::string();
  if (rt::isEmpty(Value(status)) && !rt::isEmpty(defaultText)) status = defaultText.stringOr("");
  if (!rt::isEmpty(Value(status)) && m->oKivDb && !m->oKivDb->caption().starts_with(status)) setText(m->oKivDb, status);
  if (m->oStopButton || rt::upperName(caller) == "KIVDBIR") return stopAsked(*m);
  return false;
}

// The calling thread's top window as its window stack keeps it (null: none); nothing when the
// stack cannot be asked.
std::optional<std::shared_ptr<gui::Window>> stackTop() {
  Value top;
  try {
    if (gui::threadNumber() > 1) {
      auto th = gui::currentThread();
      if (!th || rt::upperName(th->className()) != "THREAD_R") return std::nullopt;
      top = th->getMember("oLastWin");
    } else {
      if (!rt::functionExists("GETLASTWIN1")) return std::nullopt;
      top = rt::callFunction("GETLASTWIN1");
    }
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
  if (top.isObject()) return std::dynamic_pointer_cast<gui::Window>(top.asObject());
  if (top.isNil()) return std::shared_ptr<gui::Window>();
  return std::nullopt;
}

void close(const Value& keep) {
  if (!rt::isEmpty(keep)) return;
  auto m = currentWindow();
  if (!m) return;
  if (m->oElozoWindow) util::callIfExists("NORMALICON", {Value(rt::ObjectPtr(m->oElozoWindow))});
  if (m->window) {
    // ABLAKZAR closes the thread's top window: that is this one unless the job opened another
    // window since, which stays up; then only this window goes.
    const auto top = stackTop();
    if (!top || *top == m->window) util::callIfExists("ABLAKZAR");
    else if (!m->window->destroyed()) {
      m->window->hide();
      m->window->destroy();
    }
  }
  m->Destroy();
  pop();
}

}  // namespace

Mozi& Mozi::Init(const Value& area, const Value& count) {
  Reconfigure(area, count);
  if (!rt::isEmpty(area)) aStatic.clear();
  return *this;
}

Mozi& Mozi::Reconfigure(const Value& area, const Value& count) {
  if (rt::isEmpty(area)) return *this;
  nDBWork = area;
  nRekDb = std::max(1.0, rt::isEmpty(count) ? recordCount(area) : count.numberOr(0));
  return *this;
}

Mozi& Mozi::Destroy() {
  nDBWork = oElozoMozi = Value();
  nRekDb = nStartTime = nKiirTime = nElozoTime = nElozoHanyad = nCsikMeretX = nCsikMeretY = 0;
  oBox = oIdoIro = oKivDb = oTxtBG = oTxtFG = nullptr;
  aStatic.clear();
  oStopButton = nullptr;
  lMegallit = false;
  oElozoWindow = window = nullptr;
  return *this;
}

bool MOZIZ(const Value& code, const Value& text, const Value& area, const Value& stop, const Value& count,
           const Value& reuseFlag, const Value& defaultText) {
  // Windows live on the GUI thread only: a run without one (a background thread, a command-line
  // job without the GUI) goes on without showing its progress.
  if (!gui::onGuiThread()) return false;
  const std::string caller = rt::procName(0);
  VAB_PROC("MOZIZ");
  if (code.isNumeric()) return update(code.asNumber(), text, defaultText, caller);
  if (code.isString() && code.asString() == "E") open(text, area, stop, count, reuseFlag, caller);
  else if (code.isString() && code.asString() == "U") close(text);
  return false;
}

std::vector<std::shared_ptr<Mozi>> progressWindowsOfThread() {
  const size_t n = static_cast<size_t>(gui::threadNumber());
  std::lock_guard lock(gMutex);
  return n >= 1 && n <= gStacks.size() ? gStacks[n - 1] : std::vector<std::shared_ptr<Mozi>>{};
}

VAB_REGISTER(print_lists_progress) {
  rt::registerFunction("MOZIZ", [](rt::Args a) { return Value(MOZIZ(a[1], a[2], a[3], a[4], a[5], a[6], a[7])); }, 0, 7);
}

}  // namespace vab
