#include "ui/browse/clipboard.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Value;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, "," only between groups of three digits, at most one "." with digits after it.
bool numberForm(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  const size_t point = s.find('.');
  std::string_view whole = s.substr(0, point);
  if (point != std::string_view::npos) {
    const std::string_view frac = s.substr(point + 1);
    if (!std::all_of(frac.begin(), frac.end(), isDigit)) return false;
    if (whole.empty() && frac.empty()) return false;
  } else if (whole.empty()) {
    return false;
  }
  if (whole.find(',') == std::string_view::npos) return std::all_of(whole.begin(), whole.end(), isDigit);
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t comma = whole.find(',', start);
    const std::string_view group = whole.substr(start, comma == std::string_view::npos ? whole.npos : comma - start);
    if (group.empty() || !std::all_of(group.begin(), group.end(), isDigit)) return false;
    if (first ? group.size() > 3 : group.size() != 3) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

int intOf(const Value& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; }

int skip(gui::Browse& b, int n) {
  const auto& src = b.source();
  if (!src.skipBlock) return 0;
  return intOf((*src.skipBlock)(Value(n)));
}

}  // namespace

std::string XTOSTR(const Value& block) {
  const Value v = block.isBlock() ? rt::evalBlock(block) : block;
  std::string text(rt::ltrim(DATATOSTR(v)));
  if (v.isNumeric() || (v.isString() && numberForm(text))) {
    std::erase(text, ',');
    for (char& c : text)
      if (c == '.') c = ',';
  }
  return text;
}

void BRCLIPBOARD(const Value& gridV, const Value& state, const Value& scope) {
  VAB_PROC("BRCLIPBOARD");
  auto grid = gridV.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(gridV.asObject()) : nullptr;
  if (!grid) return;
  gui::Browse& b = grid->browse();
  auto cellBlock = [&](int col) {
    auto c = b.getColumn(col);
    return c && c->dataBlock ? Value(c->dataBlock) : Value();
  };
  if (!state.isObject()) {
    gui::setClipboardText(XTOSTR(cellBlock(b.colPos())));
    return;
  }
  rt::Object& st = *state.asObject();
  const Value window = util::callIfExists(
      "ABLAKNYIT", {Value::array({Value(8), Value(20), Value(12), Value(50), Value(), Value(true), Value(3), Value(1)}),
                    Value("Vágólap tartalom előállítás"), Value(), Value(), Value(2)});
  if (window.isObject()) util::callIfExists("ABLAKIR", {Value(1), Value(5), Value("Vágólap tartalom előállítás folyik...")});

  // Where the browse stands, to come back to.
  const bool table = st.className().starts_with("BrowseData");
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* shown = table ? areas.area(intOf(st.getMember("NFILE"))) : nullptr;
  table::WorkArea* work = table ? areas.area(intOf(st.getMember("NDBWORK"))) : nullptr;
  if (work == shown) work = nullptr;
  const uint32_t shownRec = shown ? shown->recNo() : 0, workRec = work ? work->recNo() : 0;
  const Value arrayRow = table ? Value() : st.getMember("NROW");

  int first = 1, last = b.colCount();
  if (scope.isNumeric()) first = last = intOf(scope);
  const char* sep = first == last ? "" : "\t";
  std::string text;
  for (int col = first; col <= last; ++col) {
    auto c = b.getColumn(col);
    const std::string heading = c ? c->heading : std::string();
    const size_t semi = heading.find(';');
    text += rt::alltrim(heading.substr(0, semi));
    if (semi != std::string::npos) {
      const std::string_view second = rt::alltrim(std::string_view(heading).substr(semi + 1));
      if (!second.empty()) text.append(" ").append(second);
    }
    text += sep;
  }
  text += "\r\n";
  auto row = [&](int from, int to, const char* separator) {
    for (int col = from; col <= to; ++col) text += XTOSTR(cellBlock(col)) + separator;
    text += "\r\n";
  };
  if (!scope.isLogical()) {
    if (b.source().goTopBlock) (*b.source().goTopBlock)();
    do row(first, last, sep);
    while (skip(b, 1) != 0);
  } else {
    int rows = 1;
    if (scope.asLogical()) {
      for (int i = 1; i < b.rowPos(); ++i) skip(b, -1);
      rows = std::max(b.rowCount(), 1);
    }
    for (int i = 0; i < rows; ++i) {
      row(1, b.colCount(), "\t");
      if (skip(b, 1) == 0) break;
    }
  }
  if (shown) shown->goTo(shownRec);
  if (work) work->goTo(workRec);
  if (!table) st.setMember("NROW", arrayRow);
  if (window.isObject()) util::callIfExists("ABLAKZAR");
  gui::setClipboardText(text);
}

bool BRPBKERES(const Value& state, int key) {
  if (!state.isObject()) return false;
  const std::string letter(1, static_cast<char>('A' + (key - 327745)));
  const Value buttons = state.asObject()->getMember("APUSHBUTTON");
  if (!buttons.isArray()) return false;
  for (const Value& bv : buttons.asArray()->items) {
    auto button = bv.isObject() ? std::dynamic_pointer_cast<gui::Control>(bv.asObject()) : nullptr;
    if (!button) continue;
    const Value caption = button->getMember("CAPTION");
    if (!caption.isString()) continue;
    if (EKTELEN(rt::ltrim(caption.asString())).starts_with(letter) && !caption.asString().starts_with("Kilep")) {
      gui::postEvent(button, gui::ev::Activate);
      return true;
    }
  }
  return false;
}

VAB_REGISTER(ui_browse_clipboard) {
  using rt::Args;
  rt::registerFunction("XTOSTR", [](Args a) { return Value(XTOSTR(a[1])); }, 1, 1);
  rt::registerFunction(
      "BRCLIPBOARD",
      [](Args a) {
        BRCLIPBOARD(a[1], a[2], a[3]);
        return Value();
      },
      1, 3);
  rt::registerFunction(
      "BRPBKERES", [](Args a) { return Value(BRPBKERES(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
}

}  // namespace vab::browse
