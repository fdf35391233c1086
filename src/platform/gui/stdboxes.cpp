#include "platform/gui/stdboxes.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab::gui {
namespace {

std::mutex gCaptionMutex;
std::string gYes = "~Yes", gNo = "~No", gOk = "~OK", gCancel = "~Cancel";

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

struct ButtonDef {
  std::string caption;
  int result;
};

int runBox(const std::shared_ptr<Window>& owner, const std::string& text, const std::string& title,
           std::vector<ButtonDef> defs, int escResult) {
  const std::vector<std::string> lines = splitLines(text);
  size_t longest = 20;
  for (const auto& l : lines) longest = std::max(longest, rt::utf8Length(l));
  const double lineH = 18, btnW = 80, btnH = 24;
  const double width = std::max(static_cast<double>(longest) * 8 + 40, defs.size() * (btnW + 16) + 16);
  const double height = static_cast<double>(lines.size()) * lineH + btnH + 40;
  auto w = Window::createDialog(title, {0, 0}, {width, height}, owner);
  w->setMinButton(false);
  w->setMaxButton(false);
  w->setModal(true);
  Control& area = w->drawingArea();
  double y = height - 12 - lineH;
  for (const auto& l : lines) {
    auto s = makeControl<Static>(area, {10, y}, {width - 20, lineH});
    s->setAlignment(align::Left | align::VCentre);
    s->setCaption(l);
    y -= lineH;
  }
  auto answer = std::make_shared<int>(0);
  std::vector<std::shared_ptr<PushButton>> buttons;
  double x = (width - static_cast<double>(defs.size()) * (btnW + 16) + 16) / 2;
  for (const auto& d : defs) {
    auto b = makeControl<PushButton>(area, {x, 8}, {btnW, btnH});
    b->setCaption(d.caption);
    const int r = d.result;
    b->activateBlock = rt::Value(rt::CodeBlock::fromFunction([answer, r](rt::Args) {
      *answer = r;
      return rt::Value();
    }));
    buttons.push_back(b);
    x += btnW + 16;
  }
  w->centre();
  w->show();
  size_t focused = 0;
  if (!buttons.empty()) buttons[0]->setFocus();
  while (*answer == 0) {
    Event e = nextEvent();
    if (w->destroyed()) break;
    int k = 0;
    if (e.code == ev::Keyboard && e.mp1.isNumeric())
      k = static_cast<int>(e.mp1.asInt());
    else if (e.code > 0 && e.code < ev::Base)
      k = e.code;
    if (e.code == ev::Close && e.target == w) {
      *answer = escResult;
      break;
    }
    if (k == 0) {
      dispatchEvent(e);
      continue;
    }
    if (k == key::Esc) {
      *answer = escResult;
    } else if (k == key::Enter) {
      if (e.target && e.target->kind() == ControlKind::PushButton) {
        for (size_t i = 0; i < buttons.size(); ++i)
          if (buttons[i] == e.target) focused = i;
      }
      if (focused < defs.size()) *answer = defs[focused].result;
    } else if (k == key::Tab || k == key::Right || k == key::ShiftTab || k == key::Left) {
      const size_t n = buttons.size();
      if (n) {
        focused = (k == key::Tab || k == key::Right) ? (focused + 1) % n : (focused + n - 1) % n;
        buttons[focused]->setFocus();
      }
    } else if (k > 0 && k < 0x110000) {
      std::string letter;
      rt::utf8Append(letter, rt::upperChar(static_cast<char32_t>(k)));
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->letter() == letter) *answer = defs[i].result;
    }
  }
  clearEvents();
  w->destroy();
  return *answer ? *answer : escResult;
}

}  // namespace

void setStandardButtonCaptions(std::string yes, std::string no, std::string ok, std::string cancel) {
  std::lock_guard lock(gCaptionMutex);
  gYes = std::move(yes);
  gNo = std::move(no);
  gOk = std::move(ok);
  gCancel = std::move(cancel);
}

int confirmBox(const std::shared_ptr<Window>& owner, const std::string& text, const std::string& title, int buttons,
               int /*style*/) {
  std::vector<ButtonDef> defs;
  int esc = box::IdCancel;
  {
    std::lock_guard lock(gCaptionMutex);
    switch (buttons) {
      case box::YesNo:
        defs = {{gYes, box::IdYes}, {gNo, box::IdNo}};
        esc = box::IdNo;
        break;
      case box::YesNoCancel:
        defs = {{gYes, box::IdYes}, {gNo, box::IdNo}, {gCancel, box::IdCancel}};
        break;
      case box::OkCancel:
        defs = {{gOk, box::IdOk}, {gCancel, box::IdCancel}};
        break;
      default:
        defs = {{gOk, box::IdOk}};
        esc = box::IdOk;
        break;
    }
  }
  return runBox(owner, text, title, std::move(defs), esc);
}

void messageBox(const std::shared_ptr<Window>& owner, const std::string& text, const std::string& title) {
  confirmBox(owner, text, title, box::Ok);
}

}  // namespace vab::gui
