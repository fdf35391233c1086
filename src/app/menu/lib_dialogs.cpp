#include "app/menu/lib_dialogs.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/screen/winstack.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/task.h"
#include "ui/dates_words.h"
#include "ui/entry/entry_window.h"
#include "ui/texts/lang.h"

namespace vab::libdlg {

using rt::Value;
namespace key = gui::key;
namespace ev = gui::ev;

namespace {

constexpr double kButtonHeight = 26, kButtonWidth = 90, kMargin = 10;

// What a box's own handler makes of an event: nothing (the default work follows), accept, leave.
enum class Step { Go, Accept, Leave, Used };

struct Buttons {
  std::shared_ptr<gui::PushButton> ok, cancel;
};

Buttons okCancel(gui::Window& w) {
  gui::Control& area = w.drawingArea();
  const double width = area.size().width;
  Buttons b;
  b.ok = gui::makeControl<gui::PushButton>(area, gui::Point{width / 2 - kButtonWidth - 5, kMargin},
                                           gui::Size{kButtonWidth, kButtonHeight});
  b.ok->setCaption("~OK");
  b.cancel = gui::makeControl<gui::PushButton>(area, gui::Point{width / 2 + 5, kMargin}, gui::Size{kButtonWidth, kButtonHeight});
  b.cancel->setCaption(txt("~Mégse", "~Abbrechen", "~Cancel"));
  return b;
}

// The box's loop: Enter and OK accept, Esc, Cancel and the close box leave; `own` sees every
// event first.
bool runBox(const Buttons& b, const std::function<Step(const gui::Event&, int key)>& own) {
  for (;;) {
    const gui::Event e = gui::nextEvent();
    const int k = gui::keyOf(e);
    switch (own(e, k)) {
      case Step::Accept: return true;
      case Step::Leave: return false;
      case Step::Used: continue;
      case Step::Go: break;
    }
    if (e.code == ev::Close || k == key::Esc) return false;
    if (e.code == ev::Activate && e.target == b.cancel) return false;
    if (e.code == ev::Activate && e.target == b.ok) return true;
    if (k == key::Enter && e.target != b.cancel) return true;
    gui::dispatchEvent(e);
  }
}

// The box is the thread's top window while it is open, like every function window: the quit
// of the program sees it and asks.
struct Closer {
  explicit Closer(std::shared_ptr<gui::Window> win) : w(std::move(win)), below(lastWindowOfThread()) {
    if (w) setLastWindowOfThread(Value(rt::ObjectPtr(w)));
  }
  ~Closer() {
    if (!w) return;
    setLastWindowOfThread(below);
    w->destroy();
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  std::shared_ptr<gui::Window> w;
  Value below;
};

}  // namespace

std::shared_ptr<gui::Window> openDialog(const std::string& title, double width, double height) {
  auto owner = gui::Window::topWindowOf(rt::currentTask());
  auto w = gui::Window::createDialog(title, {0, 0}, {width, height}, owner);
  w->setModal(true);
  w->setMinButton(false);
  w->setMaxButton(false);
  w->centre();
  return w;
}

namespace {

// A list row's height in the list's font: the accents of capitals (Ő, Ű) reach above the
// font's ascent in some fonts, and a row cut to the line spacing loses them.
double listRowHeight() {
  const QFontMetrics fm(QApplication::font("QListWidget"));
  const QRect glyphs = fm.boundingRect(QString::fromUtf8("ŐŰÁÉÍÓÚÖÜgjpqy"));
  const int above = std::max(fm.ascent(), -glyphs.top()), below = std::max(fm.descent(), glyphs.bottom() + 1);
  return std::max(20, above + below + 4);
}

// A list box dialog: as many rows as items (3 to maxRows) above the OK and Cancel row.
std::pair<std::shared_ptr<gui::Window>, std::shared_ptr<gui::ListBox>> listDialog(const std::string& title, double width,
                                                                                 size_t items, double maxRows) {
  const double rows = std::clamp<double>(static_cast<double>(items), 3, maxRows);
  const double row = listRowHeight();
  auto w = openDialog(title, width, rows * row + 90);
  gui::Control& area = w->drawingArea();
  auto list = gui::makeControl<gui::ListBox>(area, gui::Point{kMargin, kMargin * 2 + kButtonHeight},
                                             gui::Size{area.size().width - 2 * kMargin, rows * row + 8});
  list->setItemHeight(static_cast<int>(row));
  return {w, list};
}

}  // namespace

int choiceBox(const std::string& title, const std::vector<std::string>& items, int current) {
  auto [w, list] = listDialog(title, 360, items.size(), 15);
  Closer closer{w};
  for (const auto& it : items) list->addItem(it);
  if (current >= 1 && current <= static_cast<int>(items.size())) list->select(current);
  else if (!items.empty()) list->select(1);
  const Buttons b = okCancel(*w);
  w->show();
  list->setFocus();
  const bool ok = runBox(b, [&](const gui::Event& e, int) {
    if ((e.code == ev::ItemSelected || e.code == ev::LbDblClick) && e.target == list) return Step::Accept;
    return Step::Go;
  });
  if (!ok) return 0;
  const auto sel = list->selected();
  return sel.empty() ? 0 : sel.front();
}

std::optional<std::vector<int>> markBox(const std::string& title, const std::vector<std::string>& items,
                                        const std::vector<int>& marked) {
  auto [w, list] = listDialog(title, 460, items.size(), 18);
  Closer closer{w};
  // The marks are shown in the items' text: "* " marked, two blanks not.
  std::vector<bool> on(items.size(), false);
  for (int m : marked)
    if (m >= 1 && m <= static_cast<int>(items.size())) on[static_cast<size_t>(m - 1)] = true;
  auto text = [&](size_t i) { return std::string(on[i] ? "* " : "  ") + items[i]; };
  for (size_t i = 0; i < items.size(); ++i) list->addItem(text(i));
  if (!items.empty()) list->select(1);
  const Buttons b = okCancel(*w);
  w->show();
  list->setFocus();
  // Space and a double click turn the current item's mark over; Enter accepts.
  const bool ok = runBox(b, [&](const gui::Event& e, int k) {
    if (e.target != list || (k != key::Space && e.code != ev::ItemSelected)) return Step::Go;
    const auto sel = list->selected();
    if (!sel.empty()) {
      const size_t i = static_cast<size_t>(sel.front() - 1);
      on[i] = !on[i];
      list->setItem(sel.front(), text(i));
    }
    return Step::Used;
  });
  if (!ok) return std::nullopt;
  std::vector<int> out;
  for (size_t i = 0; i < on.size(); ++i)
    if (on[i]) out.push_back(static_cast<int>(i) + 1);
  return out;
}

std::optional<std::vector<std::string>> textBox(const std::string& title, const std::vector<TextPrompt>& prompts) {
  size_t promptWidth = 4;
  int fieldWidth = 8;
  for (const auto& p : prompts) {
    promptWidth = std::max(promptWidth, p.prompt.size());
    fieldWidth = std::max(fieldWidth, p.width);
  }
  const double labelW = static_cast<double>(promptWidth) * 7 + 10, fieldW = std::min(60, fieldWidth) * 8.0 + 12;
  const double height = static_cast<double>(prompts.size()) * 30 + 70;
  auto w = openDialog(title, labelW + fieldW + 3 * kMargin, height);
  Closer closer{w};
  gui::Control& area = w->drawingArea();
  std::vector<std::shared_ptr<gui::EntryField>> fields;
  double y = area.size().height - 34;
  for (const auto& p : prompts) {
    auto s = gui::makeControl<gui::Static>(area, gui::Point{kMargin, y}, gui::Size{labelW, 22});
    s->setCaption(p.prompt);
    auto f = gui::makeControl<gui::EntryField>(area, gui::Point{kMargin * 2 + labelW, y}, gui::Size{fieldW, 24});
    f->setBufferLength(p.width);
    f->setUnreadable(p.secret);
    f->setText(p.value);
    fields.push_back(f);
    y -= 30;
  }
  const Buttons b = okCancel(*w);
  w->show();
  if (!fields.empty()) fields.front()->setFocus();
  const bool ok = runBox(b, [&](const gui::Event& e, int k) {
    if (k != key::Enter && k != key::Tab) return Step::Go;
    // Enter and Tab go on to the next field; Enter in the last accepts.
    auto at = std::find(fields.begin(), fields.end(), e.target);
    if (at == fields.end()) return Step::Go;
    if (at + 1 != fields.end()) {
      (*(at + 1))->setFocus();
      return Step::Used;
    }
    return k == key::Enter ? Step::Accept : Step::Go;
  });
  if (!ok) return std::nullopt;
  std::vector<std::string> out;
  for (auto& f : fields) out.push_back(f->text());
  return out;
}

rt::Date calendarBox(const std::string& title, rt::Date start) {
  rt::Date day = start.empty() ? rt::clock::today() : start;
  constexpr double cellW = 40, cellH = 24;
  auto w = openDialog(title, cellW * 7 + 2 * kMargin, cellH * 8 + kButtonHeight + 3 * kMargin);
  Closer closer{w};
  gui::Control& area = w->drawingArea();
  const double top = area.size().height - kMargin - cellH;
  auto heading = gui::makeControl<gui::Static>(area, gui::Point{kMargin, top}, gui::Size{cellW * 7, cellH});
  heading->setAlignment(gui::align::Centre | gui::align::VCentre);
  static const char* const dayNames[3][7] = {{"H", "K", "Sze", "Cs", "P", "Szo", "V"},
                                             {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
                                             {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"}};
  for (int c = 0; c < 7; ++c) {
    auto s = gui::makeControl<gui::Static>(area, gui::Point{kMargin + c * cellW, top - cellH}, gui::Size{cellW, cellH});
    s->setAlignment(gui::align::Centre | gui::align::VCentre);
    s->setCaption(dayNames[std::clamp(R_NYELVM(), 1, 3) - 1][c]);
  }
  // Six weeks of day cells, Monday first; each cell's cargo is its date.
  std::vector<std::shared_ptr<gui::Static>> cells;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      auto s = gui::makeControl<gui::Static>(area, gui::Point{kMargin + c * cellW, top - (r + 2) * cellH}, gui::Size{cellW, cellH});
      s->setAlignment(gui::align::Centre | gui::align::VCentre);
      cells.push_back(s);
    }
  auto show = [&] {
    heading->setCaption(std::to_string(day.year()) + ". " + MCMONTH(Value(day.month())));
    const rt::Date first = rt::Date::fromYmd(day.year(), day.month(), 1);
    const int mondayBased = (first.dow() + 5) % 7;  // dow: 1 Sunday
    const rt::Date from = first - mondayBased;
    for (size_t i = 0; i < cells.size(); ++i) {
      const rt::Date d = from + static_cast<int64_t>(i);
      cells[i]->cargo = Value(d);
      cells[i]->setCaption(d.month() == day.month() ? std::to_string(d.day()) : std::string());
      cells[i]->setColorBG(d == day ? gui::colour::Cyan : gui::colour::Default);
    }
  };
  auto addMonths = [](rt::Date d, int n) {
    int m = d.month() - 1 + n, y = d.year();
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    int dd = d.day();
    while (dd > 28 && !rt::Date::validYmd(y, m, dd)) --dd;
    const rt::Date r = rt::Date::fromYmd(y, m, dd);
    return r.empty() ? d : r;
  };
  show();
  const Buttons b = okCancel(*w);
  w->show();
  const bool ok = runBox(b, [&](const gui::Event& e, int k) {
    if (e.code == ev::LbClick || e.code == ev::LbDblClick) {
      auto at = std::find(cells.begin(), cells.end(), e.target);
      if (at != cells.end() && !(*at)->caption().empty()) {
        day = (*at)->cargo.asDate();
        show();
        return e.code == ev::LbDblClick ? Step::Accept : Step::Used;
      }
      return Step::Go;
    }
    const rt::Date before = day;
    switch (k) {
      case key::Left: day = day - 1; break;
      case key::Right: day = day + 1; break;
      case key::Up: day = day - 7; break;
      case key::Down: day = day + 7; break;
      case key::PgUp: day = addMonths(day, -1); break;
      case key::PgDn: day = addMonths(day, 1); break;
      case key::Home: day = rt::clock::today(); break;
      default: return Step::Go;
    }
    if (day.empty()) day = before;
    show();
    return Step::Used;
  });
  return ok ? day : rt::Date();
}

}  // namespace vab::libdlg

namespace vab::libdlg {

namespace {

class Arith {
 public:
  explicit Arith(std::string_view t) : t_(t) {}
  std::optional<double> run() {
    auto v = sum();
    skip();
    if (!v || i_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  bool eat(char c) {
    skip();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // A chain of one level's operators: "+-" over products, "*/" over signed terms.
  std::optional<double> chain(bool sums) {
    auto v = sums ? chain(false) : unary();
    while (v) {
      const char op = sums ? (eat('+') ? '+' : eat('-') ? '-' : 0) : (eat('*') ? '*' : eat('/') ? '/' : 0);
      if (!op) break;
      const auto r = sums ? chain(false) : unary();
      if (!r || (op == '/' && *r == 0)) return std::nullopt;
      *v = op == '+' ? *v + *r : op == '-' ? *v - *r : op == '*' ? *v * *r : *v / *r;
    }
    return v;
  }
  std::optional<double> sum() { return chain(true); }
  std::optional<double> unary() {
    if (++depth_ > 200) return std::nullopt;
    std::optional<double> v;
    if (eat('-')) {
      v = unary();
      if (v) *v = -*v;
    } else if (eat('+')) {
      v = unary();
    } else if (eat('(')) {
      v = sum();
      if (v && !eat(')')) v.reset();
    } else {
      v = number();
    }
    --depth_;
    return v;
  }
  std::optional<double> number() {
    skip();
    std::string digits;
    bool point = false;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if ((c == '.' || c == ',') && !point) {
        digits += '.';
        point = true;
      } else {
        break;
      }
      ++i_;
    }
    if (digits.empty() || digits == ".") return std::nullopt;
    // Digits past the range of a number are no number.
    const double v = rt::parseNumber(digits);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }
  std::string_view t_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

std::optional<double> calcValue(std::string_view text) { return Arith(text).run(); }

std::string calcShown(double v) {
  // Ten decimals rounded on the decimal value, so the binary noise of 0.1+0.2 never shows.
  std::string s = rt::fixedText(rt::roundHalfAway(v, 10), 10);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0" || s.empty()) return "0";
  const size_t point = s.find('.');
  if (point != std::string::npos) s.replace(point, 1, entry::TDDECSEP());
  return s;
}

std::optional<double> calculatorBox(const std::string& title, double start) {
  auto w = openDialog(title, 320, 130);
  Closer closer{w};
  gui::Control& area = w->drawingArea();
  auto field = gui::makeControl<gui::EntryField>(area, gui::Point{kMargin, 90}, gui::Size{300, 24});
  field->setBufferLength(60);
  field->setText(start == 0 ? std::string() : calcShown(start));
  auto result = gui::makeControl<gui::Static>(area, gui::Point{kMargin, 55}, gui::Size{300, 24});
  result->setAlignment(gui::align::Right | gui::align::VCentre);
  const Buttons b = okCancel(*w);
  w->show();
  field->setFocus();
  std::optional<double> value;
  std::string computedFrom = "\x01";
  auto compute = [&] {
    computedFrom = field->text();
    value = calcValue(computedFrom);
    result->setCaption(value ? "= " + calcShown(*value) : txt("Hibás művelet !", "Fehlerhafte Operation !", "Invalid operation !"));
  };
  const bool ok = runBox(b, [&](const gui::Event& e, int k) {
    if (k == key::Enter) {
      // Enter shows the value of a changed sum; on a shown value it takes it.
      if (field->text() != computedFrom) {
        compute();
        return Step::Used;
      }
      return value ? Step::Accept : Step::Used;
    }
    if (e.code == ev::Activate && e.target == b.ok) {
      if (field->text() != computedFrom) compute();
      return value ? Step::Accept : Step::Used;
    }
    return Step::Go;
  });
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace vab::libdlg
