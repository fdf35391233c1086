#include "ui/entry/option_box.h"

#include <algorithm>

#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/msgbox.h"
#include "util/byname.h"
#include "util/entry_check.h"

namespace vab {

using rt::Value;

namespace {

Value item(const Value& array, size_t i) {
  if (!array.isArray() || array.asArray()->items.size() <= i) return {};
  return array.asArray()->items[i];
}

int longestPrompt(const Value& prompts) {
  int longest = 0;
  if (prompts.isArray())
    for (const auto& p : prompts.asArray()->items)
      longest = std::max(longest, static_cast<int>(rt::utf8Length(p.stringOr(""))));
  return longest;
}

}  // namespace

Value optionBoxWindow(const Value& prompts) {
  const int n = prompts.isArray() ? static_cast<int>(prompts.asArray()->items.size()) : 0;
  return Value::array({0, 0, n + 5, std::max(longestPrompt(prompts) + 4, 42), Value(), true, 3, 1});
}

Value VALIDGEN(const Value& letters) {
  return Value(rt::CodeBlock::fromFunction([letters](rt::Args) { return Value(GLELL(letters)); }, "{|| GlEll(cLetters)}"));
}

Value MMESSAGEBOX(const Value& prompts, const Value& helps, const Value& letterSets, const Value& defaults,
                  const Value& yesDefaults, const Value& titleV) {
  VAB_PROC("MMESSAGEBOX");
  const std::string title = rt::isEmpty(titleV) ? std::string("Paraméter megadás") : titleV.stringOr("");
  // The answers are the call's PRIVATE aGet, so the fields' data links reach them by name.
  rt::PrivateScope scope;
  Value answers = scope.declare("aGet", Value::array());
  std::vector<Value> gets;
  const int longest = longestPrompt(prompts);
  Value win = optionBoxWindow(prompts);

  // The window, through the window service when it is there.
  Value window;
  std::shared_ptr<gui::Window> direct;
  if (rt::functionExists("ABLAKNYIT")) window = rt::callFunction("ABLAKNYIT", {win, Value(title), Value(""), Value(true)});
  if (!window.isObject()) {
    direct = openBoxWindow(*win.asArray(), title);
    direct->show();
    window = Value(rt::ObjectPtr(direct));
  }
  struct Closer {
    std::shared_ptr<gui::Window> direct;
    ~Closer() {
      if (direct) direct->destroy();
      else util::callIfExists("ABLAKZAR");
    }
  } closer{direct};
  const Value status = util::callIfExists("STATUSBAR", {window});

  const size_t n = prompts.isArray() ? prompts.asArray()->items.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const int row = static_cast<int>(i) + 1;
    rt::callFunction("SAYGEN", {window, Value(), win, Value(row), Value(2), item(prompts, i)});
    const std::string set = item(letterSets, i).stringOr("");
    std::string start;
    if (set == "IN") {
      start = rt::isEmpty(item(yesDefaults, i)) ? "N" : "I";
      if (rt::isEmpty(item(helps, i)) && helps.isArray() && helps.asArray()->items.size() > i)
        helps.asArray()->items[i] = Value("Igen / Nem");
    } else {
      const Value d = item(defaults, i);
      start = !rt::isEmpty(d) ? d.stringOr("") : std::string(rt::left(set, 1));
    }
    answers.asArray()->items.push_back(Value(start));
    auto arr = answers.asArray();
    Value link(rt::CodeBlock::fromFunction([arr, i](rt::Args a) {
      if (a.count() >= 1 && !a[1].isNil()) arr->items[i] = a[1];
      return arr->items[i];
    }, "{|x| iif(x == NIL, aGet[" + std::to_string(row) + "], aGet[" + std::to_string(row) + "] := x)}"));
    Value get = rt::callFunction("GETGEN", {window, Value(), Value(), Value(row), Value::number((longest + 2) * 0.8), Value(),
                                            VALIDGEN(Value(set)), link, Value("aGet[" + std::to_string(row) + "]"),
                                            Value("!")});
    if (get.isObject()) get.asObject()->setMember("aHelpmsg", Value::array({status, item(helps, i)}));
    gets.push_back(get);
  }
  Value list = Value::array(gets);
  Value result = answers;
  for (;;) {
    const int key = static_cast<int>(rt::callFunction("READMODALR", {list, Value(), Value(10)}).numberOr(27));
    if (key == 27) {
      result = Value();
      break;
    }
    if (key == 3) break;
  }
  list.asArray()->items.clear();
  // A copy: the PRIVATE goes with this call.
  return result.isNil() ? result : Value::array(result.asArray()->items);
}

VAB_REGISTER(ui_option_box) {
  using rt::Args;
  rt::registerFunction("MMESSAGEBOX", [](Args a) { return MMESSAGEBOX(a[1], a[2], a[3], a[4], a[5], a[6]); }, 3, 6);
  rt::registerFunction("VALIDGEN", [](Args a) { return VALIDGEN(a[1]); }, 1, 1);
}

}  // namespace vab
