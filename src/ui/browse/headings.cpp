#include "ui/browse/headings.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;


long AKTINDEXCOLOR() { return gui::rgbColor(250, 250, 170); }

long headingBG(const gui::BrowseColumn& col) {
  return col.headingColor < 0 ? gui::colour::Default : gui::colour::RgbFlag + col.headingColor;
}

void setHeadingBG(gui::BrowseColumn& col, long colourNumber) {
  if (colourNumber == gui::colour::Default) {
    col.headingColor = -1;
    return;
  }
  const QColor c = gui::colorFromNumber(colourNumber);
  col.headingColor = c.isValid() ? (c.red() + (c.green() << 8) + (static_cast<long>(c.blue()) << 16)) : -1;
}

void HEADINGCOLORVALT(gui::Browse& browse) {
  table::WorkArea* a = table::workAreas().currentArea();
  const std::string key = a && a->order() > 0 ? a->orderKey() : std::string();
  for (int i = 1; i <= browse.colCount(); ++i) {
    gui::BrowseColumnPtr col = browse.getColumn(i);
    if (headingBG(*col) == AKTINDEXCOLOR()) {
      setHeadingBG(*col, gui::colour::White);
    } else if (!key.empty() && col->headingCargo.isString() && col->headingCargo.asString() == key) {
      setHeadingBG(*col, AKTINDEXCOLOR());
    }
  }
  browse.refreshAll();
}

std::string HEADINGTOOLTIP(int language) {
  static const char* const texts[] = {"- Jobb egérgombbal az oszlopra\r\nvonatkozó menüt aktiválhat",
                                      "- Rechte Maustaste aktiviert\r\nein Kolumnabhängiges Menü",
                                      "- Right mousebutton activates\r\na column related menu"};
  return language >= 1 && language <= 3 ? texts[language - 1] : std::string();
}

bool R_FEJKERES(const Value& descriptor, const Value& spec, const Value& textArg) {
  std::string heading = util::callIfExists("FEJGEN", {descriptor, spec}).stringOr("");
  Value t = textArg.isArray() && !textArg.asArray()->items.empty() ? textArg.asArray()->items[0] : textArg;
  const std::string text = t.stringOr("");
  if (text.find(';') == std::string::npos && heading.find(';') != std::string::npos) {
    heading = rt::strtran(rt::strtran(heading, "-;"), ";", " ");
  }
  return !heading.empty() && text.find(heading) != std::string::npos;
}

std::string R_HUPPERVAG(const std::string& key) {
  if (rt::upperName(key).find("HUPPER") == std::string::npos) return key;
  const std::string_view rest = rt::substr(key, 8);
  return std::string(rt::left(rest, static_cast<int64_t>(rt::utf8Length(rest)) - 1));
}

bool R_INDEXKERES(const Value& keys, const std::string& field) {
  if (!keys.isArray()) return false;
  const std::string want = rt::upper(field);
  for (const Value& k : keys.asArray()->items) {
    const std::string bare = R_HUPPERVAG(k.stringOr(""));
    if (bare.compare(0, want.size(), want) == 0) return true;
  }
  return false;
}

gui::Browse* gridOf(const Value& browse) {
  if (!browse.isObject()) return nullptr;
  auto c = std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject());
  return c ? &c->browse() : nullptr;
}

VAB_REGISTER(browse_headings) {
  using rt::registerFunction;
  registerFunction("AKTINDEXCOLOR", [](Args) { return Value(AKTINDEXCOLOR()); }, 0, 0, true);
  registerFunction("HEADINGCOLORVALT", [](Args a) {
    if (gui::Browse* b = gridOf(a[1])) HEADINGCOLORVALT(*b);
    return Value();
  }, 1, 1);
  registerFunction("HEADINGTOOLTIP", [](Args a) { return Value(HEADINGTOOLTIP(static_cast<int>(a[1].numberOr(1)))); }, 1, 1, true);
  registerFunction("R_FEJKERES", [](Args a) { return Value(R_FEJKERES(a[1], a[2], a[3])); }, 3, 3);
  registerFunction("R_HUPPERVAG", [](Args a) { return Value(R_HUPPERVAG(a[1].stringOr(""))); }, 1, 1, true);
  registerFunction("R_INDEXKERES", [](Args a) { return Value(R_INDEXKERES(a[1], a[2].stringOr(""))); }, 2, 2, true);
}

}  // namespace vab::browse
