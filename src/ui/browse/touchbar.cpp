#include "ui/browse/touchbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/menus.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

constexpr const char* kMoves[] = {"Le", "Fel", "Lap le", "Lap fel", "Vége", "Eleje"};
constexpr int kMoveKeys[] = {gui::key::Down, gui::key::Up, gui::key::PgDn, gui::key::PgUp,
                             gui::key::ctrl(gui::key::PgDn), gui::key::ctrl(gui::key::PgUp)};
constexpr const char* kBack = "Vissza";
constexpr const char* kNavigate = "Navigál";

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

std::string spaced(const std::string& bar) { return rt::strtran(bar, " ", "  "); }
std::string unspaced(const std::string& bar) { return rt::strtran(bar, " ", ""); }

double programFontSize() {
  Value f;
  return rt::findVar("cZTFont", f) && f.isString() ? std::atof(f.asString().c_str()) : 0;
}

Value letterHit(const Value& owner, const std::string& letters) {
  return blockOf([owner, letters](Args a) {
    BETUKERES(a[3], owner, letters);
    return Value();
  });
}

}  // namespace

TouchBars touchBars(bool pda, bool pad, bool search) {
  TouchBars t;
  if (pda && !pad) {
    t.words = std::string(",") + kNavigate;
  } else {
    for (const char* w : kMoves) t.words += std::string(",") + w;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!search || !wa || rt::alltrim(wa->orderKey()).empty() || rt::varExists("ABCNEM")) return t;
  const char type = rt::typeLetter(rt::macroEval(wa->orderKey(), rt::MacroMode::Restricted).type());
  if (type == 'C') {
    if (programFontSize() > 15 || pda) {
      t.bar = "A B C D E F G H I J K";
      t.bar2 = "L M N O P R S T U V Z";
    } else {
      t.bar = "A B C D E F G H I J K L M N O Ö P R S T U Ü V W Z";
    }
  } else if (type == 'D' || type == 'N') {
    t.bar = "1 2 3 4 5 6 7 8 9 0 -";
  }
  if (t.bar.empty()) return t;
  t.bar = spaced(t.bar);
  t.words += std::string(",") + kBack + "," + t.bar;
  if (!t.bar2.empty()) {
    t.bar2 = spaced(t.bar2);
    t.words += "," + t.bar2;
  }
  return t;
}

// A word is taken whole: an ordinary entry that only occurs inside one ("E" in "Eleje") stays
// an ordinary entry.
std::optional<TouchEntry> touchEntry(const TouchBars& bars, const std::string& entry, bool pda, bool pad,
                                     const Value& owner, const Value& browseData) {
  auto isWord = [&](const std::string& w) {
    return !w.empty() && entry == w && (bars.words + ",").find("," + w + ",") != std::string::npos;
  };
  TouchEntry t;
  t.caption = entry;
  if (pda && !pad) {
    if (isWord(kNavigate)) {
      t.action = blockOf([browseData](Args) { return util::callIfExists("BRNAVIGAL", {browseData}); });
      return t;
    }
  } else {
    if (rt::utf8Length(t.caption) < 6) t.caption = rt::padc(t.caption, 6);
    for (size_t i = 0; i < std::size(kMoves); ++i)
      if (isWord(kMoves[i])) {
        t.action = postKeyBlock(owner, kMoveKeys[i]);
        return t;
      }
  }
  if (isWord(kBack)) {
    t.action = postKeyBlock(owner, gui::key::Backspace);
    return t;
  }
  for (const std::string* bar : {&bars.bar, &bars.bar2})
    if (isWord(*bar)) {
      t.action = letterHit(owner, unspaced(*bar));
      t.courier = true;
      return t;
    }
  return std::nullopt;
}

bool wantsDigitEnter(const TouchBars& bars, const std::string& caption) {
  return !bars.bar.empty() && bars.bar[0] == '1' && caption.starts_with(kBack) && !rt::varExists("ABCNEM");
}

Value digitEnterBlock(const Value& browseData) {
  auto number = std::make_shared<std::string>();
  return blockOf([browseData, number](Args) {
    TSNUMSEARCH(browseData, *number);
    return Value();
  });
}

void BETUKERES(const Value& button, const Value& target, const std::string& letters) {
  auto b = controlOf(button);
  Value pos;
  if (!b || !rt::findVar("aMPos", pos) || !pos.isArray() || pos.asArray()->items.empty()) return;
  const size_t n = rt::utf8Length(letters);
  if (n == 0 || b->size().width <= 0) return;
  const double cell = b->size().width / static_cast<double>(n);
  // A touch on the very edge counts for the letter beside it.
  const double x = pos.asArray()->items[0].numberOr(0);
  const size_t index = static_cast<size_t>(std::clamp(std::floor(x / cell), 0.0, static_cast<double>(n - 1)));
  const std::string letter(rt::utf8Mid(letters, index, 1));
  size_t at = 0;
  postKeyTo(target, static_cast<int>(rt::utf8Decode(letter, at)));
}

void TSNUMSEARCH(const Value& browseData, std::string& number) {
  auto state = asBrowseData(browseData);
  if (!state) return;
  auto field = controlOf((*state)[BrowseData::oRendKeres]);
  const double n = field ? std::atof(field->value().stringOr("").c_str()) : 0;
  if (util::callIfExists("SEARCH", {Value::number(n), browseData}).logicalOr(false))
    if (auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(controlOf((*state)[BrowseData::oBrowse]))) {
      grid->browse().refreshAll();
      grid->browse().stabilize();
    }
  number.clear();
  if (field) field->setValue(Value(""));
}

VAB_REGISTER(ui_browse_touchbar) {
  rt::registerFunction("BETUKERES", [](Args a) {
    BETUKERES(a[1], a[2], a[3].stringOr(""));
    return Value();
  }, 3, 3);
  rt::registerFunction("TSNUMSEARCH", [](Args a) {
    std::string number = a[2].stringOr("");
    TSNUMSEARCH(a[1], number);
    if (a.count() >= 2) a.ref(2) = Value(number);
    return Value();
  }, 1, 2);
}

}  // namespace vab::browse
