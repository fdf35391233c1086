#include "ui/entry/memo_editor.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/arrays.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/entry_window.h"
#include "ui/entry/memo_print.h"
#include "ui/entry/snippets.h"
#include "ui/form/buttons.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_keys.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::entry {

using form::callObj;
using form::controlOf;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

double num(const Value& array, size_t n) {
  return array.isArray() && n <= array.asArray()->size() ? array.asArray()->at(n).numberOr(0) : 0;
}
void setNum(const Value& array, size_t n, double v) {
  if (!array.isArray()) return;
  if (array.asArray()->size() < n) array.asArray()->items.resize(n);
  array.asArray()->at(n) = Value::number(v);
}

double screenColumns() { return callIfExists("RMAXCOL").numberOr(80); }
double screenRows() { return callIfExists("RMAXROW").numberOr(25); }

size_t widestLine(const std::string& text, size_t width, size_t maxLines) {
  size_t widest = 0;
  const std::vector<std::string> lines = rt::memoLines(text, width);
  for (size_t i = 0; i < lines.size() && i < maxLines; ++i) widest = std::max(widest, rt::utf8Length(rt::rtrim(lines[i])));
  return widest;
}

Value blockOf(std::function<void()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) {
    fn();
    return Value();
  }));
}


// The browse the text came from: the thread's code-table browse, else its line-item browse,
// when its cargo names the text's table.
Value linkedBrowse(const Value& descriptor) {
  const Value want = descriptor.isArray() && descriptor.asArray()->size() >= 1 && descriptor.asArray()->at(1).isArray() &&
                             descriptor.asArray()->at(1).asArray()->size() >= 1
                         ? descriptor.asArray()->at(1).asArray()->at(1)
                         : Value();
  for (const char* accessor : {"GETKBROWS", "GETTBROWS"}) {
    const Value b = callIfExists(accessor);
    const Value cargo = form::objMember(b, "cargo");
    if (b.isObject() && cargo.isArray() && cargo.asArray()->size() >= 3 &&
        rt::valuesEqual(cargo.asArray()->at(3), want, true))
      return b;
  }
  return {};
}

// MSIZE: the edit (the drawing area's first child) keeps filling the area.
void MSIZE(const Value& area, const Value& newSize) {
  auto c = controlOf(area);
  if (!c || c->childList().empty()) return;
  const gui::Size s = gui::sizeFromValue(newSize);
  c->childList().front()->setSize({s.width - form::cellWidth(), s.height - 2.5 * form::cellHeight()});
}

}  // namespace

Value meditWindow(const Value& spec, const std::string& title, const std::string& text) {
  const double titleLen = static_cast<double>(rt::utf8Length(title));
  if (titleLen + 4 > num(spec, 4) - num(spec, 2)) {
    const double left = std::trunc((80 - titleLen) / 2) - 2;
    setNum(spec, 2, left);
    setNum(spec, 4, left + titleLen + 3);
  }
  Value work = spec.isArray() ? Value(rt::aclone(*spec.asArray())) : Value::array(std::vector<Value>(8));
  setNum(work, 3, num(work, 3) + 3);
  const double cols = screenColumns();
  if (num(work, 4) > 70 && num(work, 4) < 84 && cols > 80) setNum(work, 4, 84);
  if (!text.empty()) {
    const double lines = static_cast<double>(rt::mlCount(text, 200));
    if (lines > num(work, 3) - num(work, 1) - 3)
      setNum(work, 3, std::min(lines, screenRows() - 5) + num(work, 1) + 3);
    const double widest = static_cast<double>(widestLine(text, 200, static_cast<size_t>(std::max(0.0, cols - 5))));
    if (widest != 0 && widest > num(work, 4) - num(work, 2) - 2) setNum(work, 4, num(work, 2) + widest + 4);
  }
  return work;
}

std::string MEMORTRIM(const std::string& textIn) {
  std::string text = textIn;
  for (;;) {
    const size_t cr = text.rfind('\r');
    if (cr == std::string::npos) break;
    const std::string rest = cr + 2 <= text.size() ? text.substr(cr + 2) : std::string();
    if (!rt::alltrim(rest).empty()) break;
    text.resize(cr);
  }
  return text;
}

Value MPUSHBGEN(const Value& description, const Value& option, const Value& window, double& x) {
  Value table = Value::array();
  std::string d = description.stringOr("");
  if (rt::alltrim(d).empty()) return table;
  if (d.starts_with(",")) d.erase(0, 1);
  std::replace(d.begin(), d.end(), ',', '\n');
  auto numberAt = [](const std::string& s, size_t from) {
    int n = 0;
    bool any = false;
    for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) n = n * 10 + (s[i] - '0');
    return any ? n : 0;
  };
  for (const std::string& raw : rt::memoLines(d, 79)) {
    const std::string line(rt::alltrim(raw));
    if (line.empty()) continue;
    int key = 0;
    if (line[0] == 'F') key = numberAt(line, 1);
    if (key <= 0)
      if (const size_t p = line.find(":F"); p != std::string::npos) key = numberAt(line, p + 2);
    if (key <= 0) continue;
    // A key beyond F12 makes a button without an action: it never borrows another line's.
    const Value action = key <= 12 ? form::SETGETKEY(key, table) : Value();
    const Value b = callIfExists("BUTTONGEN1", {window, Value(line), action, Value::number(x), Value(true), option});
    if (auto c = controlOf(b)) {
      c->setTooltipText(callIfExists("R_TOOL", {Value(22), Value(line)}).stringOr(""));
      x += c->size().width + 7;
      c->show();
    }
  }
  return table;
}

Value MEDIT(const Value& memoArg, const Value& spec, const Value& titleArg, const Value& editableArg,
            const Value& keepOpen, const Value& print, const Value& step, const Value& descriptor) {
  auto memo = std::make_shared<Value>(memoArg.isNil() ? Value("") : memoArg);
  Value titleValue = titleArg, buttons;
  if (titleArg.isArray()) {
    titleValue = titleArg.asArray()->size() >= 1 ? titleArg.asArray()->at(1) : Value();
    buttons = titleArg.asArray()->size() >= 2 ? titleArg.asArray()->at(2) : Value();
  }
  const std::string title = titleValue.stringOr("");
  const bool editable = editableArg.logicalOr(false);
  const Value work = meditWindow(spec, title, memo->stringOr(""));

  const std::shared_ptr<gui::Control> before = focusControl();
  std::vector<Value> open{work, Value(std::string(rt::alltrim(title))), Value(), Value(),
                          Value(keepOpen.logicalOr(false) ? 3 : 4), Value(true)};
  const Value winValue = rt::callFunction("ABLAKNYIT", Args(std::span<Value>(open)));
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(winValue));
  if (!win) return {};
  const double fw = form::cellWidth(), fh = form::cellHeight();
  gui::Control& area = win->drawingArea();
  area.setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](Args a) {
    MSIZE(a[3], a[2]);
    return Value();
  }, "{|aPos,mp2,obj|MSize(obj,mp2)}")));
  win->show();
  auto edit = gui::makeControl<gui::MultiLineEdit>(area, gui::Point{fw / 2, 2 * fh},
                                                   gui::Size{area.size().width - fw, area.size().height - 2.5 * fh});
  edit->setWordWrap(false);
  edit->setReadOnly(!editable);
  edit->dataLink = Value(rt::CodeBlock::fromFunction([memo](Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *memo = a[1];
    return *memo;
  }, "{|x| IIf( x==NIL, mMemo, mMemo := x ) }"));
  if (const Value font = callIfExists("ZTDEFAULTFONT"); font.isString() && !font.asString().empty())
    edit->setFontCompoundName(font.asString());

  Value lastKey;
  std::weak_ptr<gui::Window> weak = win;
  auto closeWith = [&lastKey, weak](int key) {
    return blockOf([&lastKey, weak, key] {
      lastKey = Value(key);
      if (auto w = weak.lock()) gui::postEvent(w, gui::ev::Close);
    });
  };
  auto postKeyBlock = [weak](int key) {
    return blockOf([weak, key] {
      if (auto w = weak.lock()) gui::postKey(w, key);
    });
  };
  double x = 10;
  auto button = [&](const Value& caption, const Value& action) {
    std::vector<Value> a{caption, action, Value::number(x), Value(), winValue};
    a.resize(9);
    const Value b = form::BUTTONGEN(Args(std::span<Value>(a)));
    if (auto c = controlOf(b)) c->show();
    x += 13.5 * fw;
  };
  if (editable) {
    button(Value(11), closeWith(23));
    button(Value(12), closeWith(27));
  } else {
    button(Value(11), closeWith(27));
  }
  if (!rt::isEmpty(print)) button(Value("Nyomtat"), postKeyBlock(16));
  if (!rt::isEmpty(step)) {
    button(Value("Ctrl+Fel"), postKeyBlock(gui::key::ctrl(gui::key::Up)));
    button(Value("Ctrl+Le"), postKeyBlock(gui::key::ctrl(gui::key::Down)));
  }
  const Value keyTable = MPUSHBGEN(buttons, Value(), winValue, x);

  edit->getData();
  const std::string loaded = memo->stringOr("");
  if (editable && !loaded.empty()) edit->setCaret(static_cast<int>(rt::utf8Length(rt::rtrim(loaded))) + 1);
  edit->setFocus();

  const Value editValue{rt::ObjectPtr(edit)};
  for (;;) {
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Close) {
      form::SETGETLASTKEY(Value(0));
      break;
    }
    if (!e.mp1.isNumeric() || e.mp1.asNumber() == 0) {
      gui::dispatchEvent(e);
      continue;
    }
    const int key = gui::keyOf(e);
    if (e.code == gui::ev::Keyboard) {
      if (key == 27 || key == 23) {
        lastKey = Value(key);
        form::SETGETLASTKEY(Value(0));
        break;
      }
      if (key == 16) {
        const std::string buffer = edit->text();
        MEMONYOMR(Value(title), Value(buffer), Value(), Value(), Value(static_cast<int>(widestLine(buffer, 250, SIZE_MAX))));
        TDMTQ();
        continue;
      }
      if (key == gui::key::fn(2) && rt::isEmpty(callIfExists("SETKEY_R", {Value(-1)}))) {
        SZM2(editValue, nullptr, Value());
        continue;
      }
      if (key >= gui::key::altLetter('A') && key <= gui::key::altLetter('Z')) {
        SZM2(editValue, nullptr, Value(key));
        continue;
      }
      if ((key == gui::key::ctrl(gui::key::Up) || key == gui::key::ctrl(gui::key::Down)) && !editable &&
          step.isBlock()) {
        const Value browse = linkedBrowse(descriptor);
        if (browse.isObject()) {
          callObj(browse, key == gui::key::ctrl(gui::key::Up) ? "Up" : "Down");
          callObj(browse, "forceStable");
          TDMTQ();
          Value arg(key);
          *memo = rt::evalBlock(step, std::span<Value>(&arg, 1));
          edit->getData();
        }
      }
    }
    if (keyTable.isArray())
      for (const Value& pair : std::vector<Value>(keyTable.asArray()->items))
        if (pair.isArray() && pair.asArray()->size() >= 2 && pair.asArray()->at(1).numberOr(0) == key &&
            pair.asArray()->at(2).isBlock())
          rt::evalBlock(pair.asArray()->at(2));
    gui::dispatchEvent(e);
  }
  edit->setData();
  if (!keepOpen.logicalOr(false)) callIfExists("ABLAKZAR");
  TDMTQ();
  if (before && !before->destroyed()) before->setFocus();
  return lastKey.isNumeric() && lastKey.asNumber() == 23 ? *memo : Value();
}

void SZOVKARB(const Value& titleArg, const Value& fileArg) {
  const std::string title = titleArg.isString() ? titleArg.asString() : "Szöveg karbantartása";
  std::string name = fileArg.stringOr("");
  // Only a bare file name: the text goes to a file of the data path, never elsewhere.
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Hibás fájlnév: " + name)});
    return;
  }
  if (name.find('.') == std::string::npos) name += ".TXT";
  const std::string found = FILEPATH(name);
  std::string path, text;
  // The file keeps its code page and its line ends: code page 852 and CRLF as DOS editors
  // write them, unless it is already UTF-8 or has bare LF line ends.
  bool utf8File = false, crlf = true;
  if (!found.empty()) {
    path = rt::resolveTaskPath(found);
    std::string raw;
    rt::readFile(path, raw);
    utf8File = rt::findInvalidUtf8(raw) == std::string::npos &&
               std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    crlf = raw.find('\n') == std::string::npos || raw.find("\r\n") != std::string::npos;
    text = utf8File ? raw : rt::toUtf8(raw, rt::CodePage::Cp852);
  } else {
    path = rt::resolveTaskPath(name);
  }
  const Value spec = Value::array({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
  const Value result = MEDIT(Value(text), spec, Value(title + " (" + rt::upper(found.empty() ? name : path) + ")"),
                             Value(true), Value(false));
  if (!result.isString()) return;
  std::string edited;  // the file's own line ends
  for (size_t i = 0; i < result.asString().size(); ++i) {
    const char c = result.asString()[i];
    if (c == '\r' && i + 1 < result.asString().size() && result.asString()[i + 1] == '\n') continue;
    if (c == '\n' && crlf) edited += '\r';
    edited += c;
  }
  std::string bytes = edited;
  if (!utf8File) {
    const rt::ConvStatus st = rt::fromUtf8(edited, rt::CodePage::Cp852, bytes);
    if (!st.ok()) {  // nothing is lost silently: the file stays as it was
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value(path + ": " + rt::describe(st, edited, rt::CodePage::Cp852))});
      return;
    }
  }
  std::string error;
  if (!rt::writeFileAtomic(path, bytes, &error))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(path + ": " + error)});
}

VAB_REGISTER(entry_memo_editor) {
  rt::registerFunction("MEDIT", [](Args a) { return MEDIT(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); }, 0, 8);
  rt::registerFunction("MEMORTRIM", [](Args a) { return Value(MEMORTRIM(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("MPUSHBGEN", [](Args a) {
    double x = a[4].numberOr(0);
    const Value table = MPUSHBGEN(a[1], a[2], a[3], x);
    if (a.count() >= 4) a.ref(4) = Value::number(x);
    return table;
  }, 0, 4);
  rt::registerFunction("SZOVKARB", [](Args a) {
    SZOVKARB(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("MSIZE", [](Args a) {
    MSIZE(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::entry
