#include "ui/browse/paste_search.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/headings.h"
#include "ui/browse/seek_field.h"
#include "ui/entry/browse_search.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

bool PASTEKERES(const Value& browseData) {
  VAB_PROC("PASTEKERES");
  auto d = asBrowseData(browseData);
  if (!d) return false;
  std::string text = gui::clipboardText();
  const Value fieldV = (*d)[BrowseData::oRendKeres];
  auto field = fieldV.isObject() ? std::dynamic_pointer_cast<gui::EntryField>(fieldV.asObject()) : nullptr;
  if (text.empty() || !field) return false;

  std::string type;
  SEEKFELTOLT(browseData, &type);
  const int n = field->bufferLength();
  text = H_UPPER(rt::padr(text, n));
  // The line break goes after the text was brought to length: it can end up shorter.
  text = rt::strtran(text, "\r\n");
  (*d)[BrowseData::cSearch] = Value(text);

  gui::Browse* grid = gridOf((*d)[BrowseData::oBrowse]);
  auto search = [&](const Value& value) {
    const bool moved = util::logicalIfExists("SEARCH", {value, browseData}, false);
    if (moved && grid) grid->refreshAll();
    return moved;
  };
  if (type == "N") {
    field->setText(text);
    return search(Value(rt::val(text)));
  }
  const bool date = type == "D";
  if (date) {
    const rt::Date dt = rt::ctod(text);
    if (!dt.empty()) {
      text = dt.dtos();
      (*d)[BrowseData::cSearch] = Value(text);
    }
  }
  field->setText(date ? entry::CDATDISP(text) : H_UPPER(text));
  bool moved = false;
  for (int i = 1; i <= n; ++i) {
    const std::string prefix(rt::left(text, i));
    moved = search(date ? Value(entry::DTOCSEARCH(prefix)) : Value(prefix));
  }
  return moved;
}

Value CHARPOST(int key, const Value& browse) {
  return Value(rt::CodeBlock::fromFunction([key, browse](Args) {
    auto target = browse.isObject() ? std::dynamic_pointer_cast<gui::Control>(browse.asObject()) : nullptr;
    if (target) gui::postEvent(target, gui::ev::Keyboard, Value(key));
    return Value();
  }));
}

VAB_REGISTER(ui_browse_paste_search) {
  rt::registerFunction("PASTEKERES", [](Args a) { return Value(PASTEKERES(a[1])); }, 1, 1);
  rt::registerFunction("CHARPOST", [](Args a) { return CHARPOST(static_cast<int>(a[1].numberOr(0)), a[2]); }, 2, 2);
}

}  // namespace vab::browse
