#include "ui/entry/search_entry.h"

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/error.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/browse_search.h"
#include "ui/entry/entry_window.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::entry {

using rt::Value;

namespace {


// A push button of the browse's button bar that types its letters into the search field.
bool isLetterButton(const gui::Control& c) {
  if (c.kind() != gui::ControlKind::PushButton || !c.activateBlock.isBlock()) return false;
  return rt::upperName(c.activateBlock.asBlock()->source()).find("BETUKERES") != std::string::npos;
}

std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

struct EntryKind {
  bool numeric;  // NUMADATBE: letter buttons, "Enter" button, Esc to the browse, sort-order offer
};

Value runEntry(rt::Object& data, double& result, const Value& start, EntryKind kind) {
  auto field = std::dynamic_pointer_cast<gui::EntryField>(form::controlOf(data.getMember("ORENDKERES")));
  result = 0;
  if (!field) return {};
  const int area = static_cast<int>(data.getMember("NDBWORK").numberOr(0));
  const std::string keyText = kind.numeric ? INDXTIP(area, true).stringOr("") : std::string();
  const std::shared_ptr<gui::Control> focus = focusControl();

  std::string text;
  if (kind.numeric && start.isString() && !start.asString().empty()) {
    text = start.asString();
    for (size_t i = 0, n = rt::utf8Length(text); i < n; ++i) gui::postKey(field, gui::key::Right);
  }
  // The key that started the entry is the last event the thread took.
  const int startKey = gui::keyOf(gui::lastEventOfThread(gui::threadNumber()));
  if (startKey > 0 && startKey < gui::key::Virtual) rt::utf8Append(text, static_cast<char32_t>(startKey));
  if (kind.numeric) {
    // An absent NAB_Defoult reads as empty.
    Value prefix;
    if (rt::findVar("NAB_Defoult", prefix) && !rt::isEmpty(prefix)) text = prefix.stringOr("") + text;
  }

  field->setReadOnly(false);
  field->enable();
  field->setBufferLength(kind.numeric ? static_cast<int>(rt::utf8Length(keyText)) : 8);
  field->setText(text);
  field->setFocus();
  gui::postKey(field, gui::key::Right);

  Value answer;
  for (;;) {
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::LbClick && e.target && e.target != field) {
      auto* button = e.target->kind() == gui::ControlKind::PushButton ? e.target.get() : nullptr;
      if (kind.numeric && button && isLetterButton(*button)) {
        rt::assignVar("aMPos", e.mp1);
        util::callIfExists("BETUKERES", {Value(rt::ObjectPtr(e.target)), Value(rt::ObjectPtr(field)),
                                         Value(withoutBlanks(button->caption()))});
        continue;
      }
      if (kind.numeric && button && button->caption().find("Enter") != std::string::npos) break;
      answer = Value(27);
      break;
    }
    if (e.code == gui::ev::Close) {
      answer = Value(27);
      if (kind.numeric)
        if (auto browse = form::controlOf(data.getMember("OBROWSE"))) gui::postKey(browse, 27);
      break;
    }
    if (e.code > 0 && e.code < gui::ev::Base) {
      answer = Value(e.code);
      if (e.code == 27) break;
    }
    gui::dispatchEvent(e);
    const std::string typed = field->text();
    const bool full = field->bufferLength() > 0 && static_cast<int>(rt::utf8Length(typed)) >= field->bufferLength();
    if (full || gui::keyOf(e) == gui::key::Enter) {
      result = rt::val(rt::alltrim(typed)).value;
      if (kind.numeric && result == 0)
        if (auto order = form::controlOf(data.getMember("ORENDBUTTON")); order && order->isEnabled())
          gui::postEvent(order, gui::ev::Activate);
      break;
    }
  }
  field->setText("");
  field->setReadOnly(true);
  field->disable();
  if (focus && !focus->destroyed()) focus->setFocus();
  return answer;
}

}  // namespace

Value NUMADATBE(rt::Object& browseData, double& number, const Value& start) {
  return runEntry(browseData, number, start, {true});
}

Value RECNOADATBE(rt::Object& browseData, double& recNo) { return runEntry(browseData, recNo, {}, {false}); }

VAB_REGISTER(entry_search_entry) {
  using rt::Args;
  auto entry = [](bool numeric) {
    return [numeric](Args a) -> Value {
      if (!a[1].isObject()) return {};
      double n = 0;
      const Value r = numeric ? NUMADATBE(*a[1].asObject(), n, a[3]) : RECNOADATBE(*a[1].asObject(), n);
      if (a.count() >= 2) a.ref(2) = Value::number(n);
      return r;
    };
  };
  rt::registerFunction("NUMADATBE", entry(true), 0, 3);
  rt::registerFunction("RECNOADATBE", entry(false), 0, 2);
  // The protected reads above never raise; the handler stays for callers that install it.
  rt::registerFunction("NAB_ERROR", [](Args) -> Value { throw rt::BreakSignal{}; }, 0, 1);
}

}  // namespace vab::entry
