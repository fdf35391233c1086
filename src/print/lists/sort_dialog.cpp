#include "print/lists/sort_dialog.h"

#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/lists/criteria_memory.h"
#include "print/lists/lists_util.h"
#include "ui/form/generators.h"
#include "ui/msgbox.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/tips/tooltip_texts.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

using lists_detail::elem;

// A level's number; texts read as numbers, so " 5" and "5 " are the same level.
double levelNumber(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  if (v.isString()) return rt::val(std::string(rt::alltrim(v.asString()))).value;
  return 0;
}

bool blank(const Value& v) { return !v.isString() || rt::alltrim(v.asString()).empty(); }

}  // namespace

bool JOSOR(const Value& sor, int n) {
  const Value& mine = elem(sor, static_cast<size_t>(n));
  if (blank(mine)) return true;
  for (int k = 1; k < n; ++k) {
    const Value& earlier = elem(sor, static_cast<size_t>(k));
    if (!blank(earlier) && levelNumber(earlier) == levelNumber(mine)) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A rendezési sorrend száma nem ismétlődhet !")});
      return false;
    }
  }
  return true;
}

std::string SORTTOOL(const Value& help) {
  std::string hint = R_TOOL(Value(19), Value(""));
  while (!hint.empty() && (hint.back() == '\n' || hint.back() == '\r')) hint.pop_back();
  const std::string h = help.stringOr("");
  return rt::isEmpty(help) ? hint : h + "|" + hint;
}

double prepareSortLevels(Value& sor, const Value& count, const Value& def, int& width) {
  std::vector<Value> levels;
  if (def.isArray() && !def.asArray()->items.empty()) levels = def.asArray()->items;
  levels.resize(3);
  for (Value& l : levels)
    if (!l.isString()) l = Value("  ");
  double highest = count.numberOr(0);
  width = highest > 99 ? 3 : 2;
  if (width == 3)
    for (Value& l : levels) l = Value(rt::padl(l.asString(), 3));
  Value spec, map, feltDb;
  if (rt::findVar("aSortSpec", spec) && spec.isArray() && !spec.asArray()->items.empty()) {
    rt::findVar("aSortEltol", map);
    for (size_t i = 1; i <= 3 && i <= spec.asArray()->size(); ++i) {
      const Value& v = elem(spec, i);
      if (rt::isEmpty(v) || levelNumber(v) == 0) continue;
      if (map.isArray())
        for (size_t k = 1; k <= map.asArray()->size(); ++k)
          if (levelNumber(elem(elem(map, k), 2)) == levelNumber(v)) {
            levels[i - 1] = Value(rt::padl(std::to_string(k), static_cast<size_t>(width)));
            break;
          }
    }
    if (rt::findVar("nFeltDb", feltDb) && feltDb.isNumeric()) highest = feltDb.asNumber();
  }
  // The caller's default array is the answer array, as the callers read it back.
  if (def.isArray() && !def.asArray()->items.empty()) {
    def.asArray()->items = levels;
    sor = def;
  } else {
    sor = Value::array(std::move(levels));
  }
  return highest;
}

void translateSortLevels(const Value& sor) {
  Value map;
  if (!rt::findVar("aSortEltol", map) || !map.isArray() || map.asArray()->items.empty() || !sor.isArray()) return;
  for (Value& level : sor.asArray()->items) {
    const double n = levelNumber(level);
    if (n == 0) continue;
    for (const Value& e : map.asArray()->items)
      if (levelNumber(elem(e, 3)) == n) {
        level = Value(std::string(rt::ltrim(rt::fixedText(levelNumber(elem(e, 2)), 0))));
        break;
      }
  }
}

void SORTBEKER(Value& sor, const Value& count, const Value& def) {
  VAB_PROC("SORTBEKER");
  rt::PrivateScope scope;
  // A saved report's run: its translations, saved order and criteria count.
  if (const Value ctx = savedListRunContext(); !ctx.isNil()) {
    scope.declare("aSortEltol", elem(ctx, 4));
    scope.declare("aSortSpec", elem(ctx, 5));
    scope.declare("nFeltDb", elem(ctx, 7));
  }
  int width = 2;
  const double highest = prepareSortLevels(sor, count, def, width);
  const std::string picture = width == 3 ? "999" : "99";
  const Value levels = sor;

  Value winSpec = Value::array({18, 19, 24, 59, Value(), true, 4, 1});
  const std::string title = R_NYELV("Rendezettség beállítás", "Datenreihenfolge", "Sort order", "Sortiranje redova");
  Value window;
  std::shared_ptr<gui::Window> direct;
  if (rt::functionExists("ABLAKNYIT")) window = rt::callFunction("ABLAKNYIT", {winSpec, Value(title), Value(""), Value(true)});
  if (!window.isObject()) {
    direct = openBoxWindow(*winSpec.asArray(), title);
    window = Value(rt::ObjectPtr(direct));
  }
  struct Closer {
    std::shared_ptr<gui::Window> direct;
    ~Closer() {
      if (rt::varExists("GetList")) rt::assignVar("GetList", Value::array());
      if (direct) direct->destroy();
      else util::callIfExists("ABLAKZAR");
    }
  } closer{direct};
  const Value status = util::callIfExists("STATUSBAR", {window});
  const std::string label = WMG("R");
  rt::callFunction("SAYGEN", {window, Value(), winSpec, Value(1), Value(6), Value(label)});

  std::vector<Value> gets;
  double col = 6 + std::max<double>(15, static_cast<double>(rt::utf8Length(label)));
  for (int n = 1; n <= 3; ++n) {
    auto items = levels.asArray();
    const size_t i = static_cast<size_t>(n - 1);
    const Value link(rt::CodeBlock::fromFunction([items, i](rt::Args a) {
      if (a.count() >= 1 && !a[1].isNil()) items->items[i] = a[1];
      return items->items[i];
    }, "{|x|iif(x==NIL,aSor[" + std::to_string(n) + "],aSor[" + std::to_string(n) + "]:=x)}"));
    Value valid;
    if (n > 1)
      valid = Value(rt::CodeBlock::fromFunction([levels, n](rt::Args) { return Value(JOSOR(levels, n)); },
                                                "{||JoSor(aSor," + std::to_string(n) + ")}"));
    const Value get = rt::callFunction("GETGEN", {window, Value(), Value(), Value(1), Value::number(col), Value(), valid, link,
                                                  Value("aSor"), Value(picture)});
    if (get.isObject()) {
      std::vector<Value> hargs{Value("SRT" + std::to_string(n)), Value()};
      const std::string help = rt::callFunction("HELPCOLL", rt::Args(std::span<Value>(hargs))).stringOr("");
      const Value rec = hargs[1];
      get.asObject()->setMember("Subscript", Value::array({Value(n)}));
      get.asObject()->setMember("aHelpmsg", Value::array({status, Value(help), rec}));
      if (auto c = form::controlOf(get)) c->setTooltipText(SORTTOOL(Value(help)));
    }
    gets.push_back(get);
    col += 3 + width;
  }
  if (direct) direct->show();

  const Value list = Value::array(gets);
  Value pos;
  for (;;) {
    std::vector<Value> args{list, Value(), Value(), Value(), Value(), Value(), window, Value(), pos};
    const int key = static_cast<int>(rt::callFunction("READMODALR", rt::Args(std::span<Value>(args))).numberOr(27));
    if (key != 3) {
      for (Value& l : levels.asArray()->items) l = Value(std::string(static_cast<size_t>(width), ' '));
      break;
    }
    size_t wrong = 0;
    for (size_t i = 1; i <= 3 && !wrong; ++i) {
      const Value& l = elem(levels, i);
      if (blank(l)) continue;
      const std::string t(rt::alltrim(l.asString()));
      const double n = levelNumber(l);
      if (t.find_first_not_of("0123456789") != std::string::npos || n < 1 || n > highest) wrong = i;
    }
    if (!wrong) break;
    pos = Value(wrong);
  }

  // The list save reads the chosen levels from the query log.
  if (auto t = gui::threadNumber() > 1 ? gui::currentThread() : nullptr) {
    try {
      const Value log = t->getMember("ALEKERD");
      if (log.isArray()) log.asArray()->items.push_back(Value::array({Value("Sort"), levels}));
    } catch (const rt::RuntimeError&) {
    }
  }
  translateSortLevels(levels);
}

VAB_REGISTER(print_lists_sort_dialog) {
  using rt::Args;
  rt::registerFunction("SORTBEKER", [](Args a) {
    Value sor = a.count() >= 1 ? a[1] : Value();
    SORTBEKER(sor, a[2], a[3]);
    if (a.count() >= 1) a.ref(1) = sor;
    return Value();
  }, 1, 3);
  rt::registerFunction("JOSOR", [](Args a) { return Value(JOSOR(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
  rt::registerFunction("SORTTOOL", [](Args a) { return Value(SORTTOOL(a[1])); }, 0, 1);
}

}  // namespace vab
