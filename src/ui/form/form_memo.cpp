#include "ui/form/form_memo.h"

#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/rt/call.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "ui/form/form_layout.h"
#include "ui/form/form_values.h"

namespace vab {

using rt::Value;

namespace {

using rt::call;

std::string toLines(const std::string& s) { return rt::strtran(s, "|", "\r\n"); }
std::string toView(const std::string& s) { return rt::strtran(s, "\r\n", "|"); }

}  // namespace

void GMKEY(const Value& /*entry*/, const Value& /*key*/) {}

bool GMEDIT(const Value& memoWin, const Value& title, int nFld, int nMemo, bool first, bool editable,
            const Value& state, const Value& memoCheck) {
  VAB_PROC("GMEDIT");
  Value entry = call("GETPOS", {Value(nFld)});
  Value key = call("NLASTKEY");
  Value remarks = memberOf(state, "aMegj");
  auto remark = [&]() { return elem(remarks, static_cast<size_t>(nFld)).stringOr(""); };
  auto setRemark = [&](const std::string& text) {
    if (remarks.isArray() && nFld >= 1 && static_cast<size_t>(nFld) <= remarks.asArray()->size())
      remarks.asArray()->items[static_cast<size_t>(nFld - 1)] = Value(text);
  };
  auto buffer = [&]() { return call("GETBUFFER", {entry}).stringOr(""); };
  auto showInEntry = [&](const std::string& text) {
    if (!entry.isObject()) return;
    std::vector<Value> argv{Value(rt::padr(toView(text), static_cast<size_t>(nMemo)))};
    entry.asObject()->callMethod("SETDATA", rt::Args(std::span<Value>(argv)));
  };
  auto editor = [&](const std::string& text) {
    return call("MEDIT", {Value(toLines(text)), memoWin, title, Value(editable)});
  };

  // The accept key checks every field: take what was typed inline, open nothing.
  if (memoCheck.isLogical() && !memoCheck.asLogical()) {
    if (memoOpenFlag() && entry.isObject()) {
      std::string typed = buffer();
      if (typed != remark() && rt::utf8Length(rt::rtrim(remark())) <= rt::utf8Length(typed)) setRemark(typed);
    }
    return true;
  }

  if (first) {
    setMemoOpenFlag(true);
    std::string text = remark();
    if (rt::utf8Length(rt::rtrim(text)) > static_cast<size_t>(nMemo) || text.find('|') != std::string::npos) {
      Value edited = editor(text);
      if (edited.isString()) {
        showInEntry(edited.asString());
        setRemark(edited.asString());
      }
      GMKEY(entry, key);
      setMemoOpenFlag(false);
    }
    return true;
  }

  if (memoOpenFlag()) {
    std::string clip = memoClipboard();
    std::string typed = clip.empty() ? buffer() : clip;
    bool full = rt::utf8Length(rt::rtrim(typed)) == rt::utf8Length(typed);
    bool blankLast = call("LASTKEY").numberOr(0) == 32;
    if (full || blankLast || !clip.empty()) {
      Value edited = editor(typed);
      if (edited.isString() && !edited.asString().empty()) {
        showInEntry(edited.asString());
        setRemark(edited.asString());
        setMemoOpenFlag(false);
        bool textAfter = false;
        if (remarks.isArray())
          for (size_t i = static_cast<size_t>(nFld) + 1; i <= remarks.asArray()->size(); ++i)
            if (elem(remarks, i).isString()) textAfter = true;
        if (!textAfter) GMKEY(entry, key);
      }
    } else {
      setRemark(typed);
    }
    setMemoClipboard("");
  }
  return true;
}

void ruleLayout(const Value& aVonal, int width, const std::function<int(const std::string&)>& textWidth,
                const std::function<int(int row, double column)>& columnX, std::vector<RuleSegment>& segments,
                std::vector<RuleCaption>& captions) {
  if (!aVonal.isArray()) return;
  for (const Value& line : aVonal.asArray()->items) {
    if (line.isNumeric()) {
      segments.push_back({static_cast<int>(line.asInt()), 0, width});
      continue;
    }
    int r = static_cast<int>(elem(line, 1).numberOr(0));
    Value c = elem(line, 2);
    if (c.isString() && !rt::alltrim(c.asString()).empty()) {
      std::string t = " " + std::string(rt::alltrim(c.asString())) + " ";
      int w = textWidth(t);
      int x = static_cast<int>(std::lround((width - w) / 2.0));
      segments.push_back({r, 0, x - 1});
      segments.push_back({r, x + w + 1, width});
      captions.push_back({r, x, w, t});
    } else if (c.isArray() && c.asArray()->size() > 0) {
      int start = 0;
      for (const Value& pair : c.asArray()->items) {
        std::string t = " " + std::string(rt::alltrim(elem(pair, 1).stringOr(""))) + " ";
        int w = textWidth(t);
        int x = columnX(r, elem(pair, 2).numberOr(0));
        segments.push_back({r, start, x - 1});
        captions.push_back({r, x, w, t});
        start = x + w + 1;
      }
      segments.push_back({r, start, width});
    }
  }
}

void G_VONALAZ(const Value& state) {
  VAB_PROC("G_VONALAZ");
  Value lines = memberOf(state, "aVonal");
  if (!lines.isArray() || lines.asArray()->size() == 0) return;
  Value win = memberOf(state, "oWin");
  auto window = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  if (!window) return;
  gui::Control& area = window->drawingArea();
  Value areaValue{rt::ObjectPtr(window->drawingAreaPtr())};
  int width = static_cast<int>(std::lround(area.size().width));
  std::string font = area.fontCompoundName().empty() ? window->fontCompoundName() : area.fontCompoundName();
  auto yOf = [&](int row, double column) {
    Value p = call("AXBPPOS", {areaValue, Value(row), Value::number(column)});
    return std::pair<double, double>{elem(p, 1).numberOr(0), elem(p, 2).numberOr(0)};
  };
  std::vector<RuleSegment> segments;
  std::vector<RuleCaption> captions;
  ruleLayout(
      lines, width, [&](const std::string& t) { return GTXTMERET(font, t); },
      [&](int row, double column) { return static_cast<int>(std::lround(yOf(row, column).first)); }, segments,
      captions);
  const double fh = call("DEF_FONTHEIGHT").numberOr(16);
  for (const RuleSegment& s : segments) {
    double y = yOf(s.row, 0).second + fh / 2 - 1;
    gui::makeControl<gui::Static>(area, gui::Point{static_cast<double>(s.from), y},
                                  gui::Size{static_cast<double>(s.to - s.from), 3}, 13);
  }
  for (const RuleCaption& c : captions) {
    auto label = gui::makeControl<gui::Static>(area, gui::Point{static_cast<double>(c.x), yOf(c.row, 0).second},
                                               gui::Size{static_cast<double>(c.width), fh}, 1);
    label->setCaption(c.text);
    label->cargo = Value(true);
  }
}

VAB_REGISTER(form_memo) {
  using rt::Args;
  rt::registerFunction("GMEDIT", [](Args a) {
    return Value(GMEDIT(a[1], a[2], static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[4].numberOr(20)),
                        a[5].logicalOr(false), a[6].logicalOr(false), a[7], a[8]));
  }, 3, 8);
  rt::registerFunction("GMKEY", [](Args a) {
    GMKEY(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("G_VONALAZ", [](Args a) {
    G_VONALAZ(a[1]);
    return Value();
  }, 1, 1);
}

}  // namespace vab
