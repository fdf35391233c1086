#include "print/lists/saved_runs.h"

#include <cctype>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/controls.h"
#include "platform/rt/literal.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/lists_util.h"
#include "print/lists/saved_lists.h"
#include "ui/dialog_words.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/libraries.h"
#include "util/workarea_save.h"

namespace vab {

using rt::Value;

namespace {

constexpr const char* kNotFound = "A kívánt funkció nem aktivizálható !";

using lists_detail::elem;

std::string fieldText(table::WorkArea& w, int n) { return n <= w.fieldCount() ? w.fieldGet(n).stringOr("") : std::string(); }

std::string station() { return std::string(rt::alltrim(util::callIfExists("RNETID").stringOr(""))); }

Value block(std::function<Value(rt::Args)> fn, const std::string& source) {
  return Value(rt::CodeBlock::fromFunction(std::move(fn), source));
}

using vab::say;

}  // namespace

std::string savedCallText(const std::string& listKey) {
  std::string text(rt::alltrim(listKey));
  for (size_t i = 0; i < 4 && i < text.size(); ++i)
    if (text[i] == '{') {
      text = i + 3 < text.size() ? text.substr(i + 3) : std::string();
      break;
    }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string splitSavedCriteria(const std::string& memo, Value& sort) {
  const size_t p = memo.find("S:{");
  if (p == std::string::npos) return memo;
  Value s;
  if (rt::readLiteral(std::string_view(memo).substr(p + 2), s) && s.isArray()) sort = s;
  return memo.substr(0, p >= 2 ? p - 2 : 0);
}

std::vector<long> savedPositions(const std::string& text) {
  std::vector<long> out;
  std::string token;
  auto flush = [&] {
    if (!token.empty() && token.find_first_not_of("0123456789") == std::string::npos && token.size() <= 9) {
      const long n = std::stol(token);
      if (n > 0) out.push_back(n);
    }
    token.clear();
  };
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') token += c;
    else flush();
  }
  flush();
  return out;
}

bool savedListVisible(const std::string& owner, const std::string& stationId) {
  const std::string o(rt::alltrim(owner));
  return o.empty() || o == rt::alltrim(stationId);
}

// ---------------------------------------------------------------- run

void KIMDOPROC(const Value& withCriteria, const Value& here) {
  VAB_PROC("KIMDOPROC");
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return;
  rt::PrivateScope scope;
  Value& proc = scope.declare("cPProc");
  Value& listFields = scope.declare("cKimFldSpec");
  Value& queryFields = scope.declare("cLekFldSpec");
  Value& name = scope.declare("cKimNev");
  Value& sortMap = scope.declare("aSortEltol", Value::array());
  Value& sortSpec = scope.declare("aSortSpec");
  Value& criteria = scope.declare("cFeltSpec");
  Value& feltDb = scope.declare("nFeltDb", Value(0));

  // The call is kept as text: the dispatcher reads it as a name with literal arguments and starts
  // only a registered entry point, checking the menu right.
  const std::string call = savedCallText(fieldText(*w, 1));
  proc = Value(call);
  listFields = Value(std::string(rt::rtrim(fieldText(*w, 4))));
  name = Value(std::string(rt::rtrim(fieldText(*w, 2))));
  std::string spec(rt::rtrim(fieldText(*w, 3)));
  if (!rt::isEmpty(withCriteria) && w->fieldCount() >= 6) {
    Value sort;
    criteria = Value(splitSavedCriteria(w->fieldGet(6).stringOr(""), sort));
    if (!sort.isNil()) sortSpec = sort;
  }
  if (spec.find_first_of("0123456789") == std::string::npos) spec.clear();
  queryFields = Value(spec);

  if (rt::isEmpty(here)) {
    const Value context = Value::array({listFields, queryFields, name, sortMap, sortSpec, criteria, feltDb});
    util::callIfExists("MDOPROC", {Value(call), context});
  } else {
    util::callIfExists("DOPROC", {Value(call), Value(true)});
  }
}

void KIMSETBM(int pos, int flag) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 7 || pos < 1) return;
  // The marks of the other workstations are read under the record lock, so that a pin set
  // meanwhile at another position is kept.
  const uint32_t record = w->recNo();
  if (!DB_IO(Value(w->number()), DBIO_RLOCK)) return;
  w = table::workAreas().currentArea();
  w->goTo(record);
  std::string marks = w->fieldGet(7).stringOr("");
  if (rt::utf8Length(marks) >= static_cast<size_t>(pos)) {
    marks = rt::stuff(marks, pos, 1, flag == 1 ? "*" : " ");
    FIELDPUT_R(7, Value(marks));
    DB_IO(Value(w->number()), DBIO_COMMIT);
  }
  DB_IO(Value(w->number()), DBIO_UNLOCK);
  if (rt::utf8Length(marks) < static_cast<size_t>(pos)) return;
  const Value browse = util::callIfExists("GETKBROWS");
  if (browse.isObject()) browse.asObject()->callMethod("refreshCurrent", rt::Args());
  if (rt::varExists("lVoltBMMod")) rt::assignVar("lVoltBMMod", Value(true));
}

namespace {

// The quick-start buttons again, through the base library's item collection.
void rebuildQuickStart() {
  const int64_t handle = DLLLOAD_R(Value("ZT_BASE"));
  if (handle > 0 && libraryModuleFunctions("ZT_BASE").count("WMENUFELDB")) {
    Value save;
    const Value menu = util::callIfExists("MENUDBF");
    rt::assignVar("Menudbf", menu);
    if (menu.isArray() && DBSET(menu, save, Value(1))) {
      table::WorkArea* m = table::workAreas().currentArea();
      m->goTop();
      const Value items = Value::array();
      libraryCall(handle, "WMenuFeldB", {m->fieldGet(1), items, Value(true)});
      util::callIfExists("BOOKMARKPUSHB", {items, Value(true)});
      DBREST(save);
      DB_IO(menu, DBIO_CLOSE);
      return;
    }
  }
  say("A változtatás megjelenésehez ki kell lépnie a programból|és újra belépni !");
}

}  // namespace

void KIMLST(const Value& kind, const Value& own) {
  VAB_PROC("KIMLST");
  rt::PrivateScope scope;
  const Value desc = scope.declare("KIMUTVEZ", KIMUTFILE());
  scope.declare("lVoltBMMod", Value(false));
  scope.declare("Menudbf");
  Value keptDeleted;
  const bool hadDeleted = rt::findVar("lTorolt", keptDeleted);
  if (!hadDeleted) scope.declare("lTorolt", Value(false));

  // A menu row may name the browse where the table is missing: there is nothing to show.
  if (!VANKIMUT() || !DBSELECT(desc, Value(false), Value(2))) {
    say(txt("Nincs bejegyzés létrehozva !", "Es gibt keine Liste !", "There are no lists !"));
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  const bool pins = w->fieldCount() > 6;
  const int pos = pins ? FELHNEVPOS() : 0;
  const bool reports = !rt::isEmpty(kind), mine = !rt::isEmpty(own);
  const std::string me = station();

  Value columns = Value::array({Value(2)});
  Value recnos = Value::array();
  recnos.asArray()->items.reserve(100);
  Value marked = Value::array();
  w->goTop();
  for (; !w->eof(); w->skip(1)) {
    if (w->deleted()) continue;
    if (rt::alltrim(fieldText(*w, 3)).empty() == reports) continue;
    const std::string owner(rt::alltrim(fieldText(*w, 5)));
    // Own entries are this station's exactly; public ones have no owner.
    if (mine ? (owner.empty() || owner != me) : !owner.empty()) continue;
    recnos.asArray()->items.emplace_back(static_cast<double>(w->recNo()), 0);
    if (pins && BOOKMARKSOR(pos)) marked.asArray()->items.push_back(Value(fieldText(*w, 1) + fieldText(*w, 2)));
  }
  if (recnos.asArray()->items.empty()) {
    say(txt("Nincs bejegyzés létrehozva !", "Es gibt keine Liste !", "There are no lists !"));
    if (hadDeleted && keptDeleted.isLogical()) rt::assignVar("lTorolt", keptDeleted);
    return;
  }
  w->goTo(static_cast<uint32_t>(recnos.asArray()->at(1).asNumber()));

  const Value colours = block([](rt::Args) {
    table::WorkArea* a = table::workAreas().currentArea();
    return a && a->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  }, "{||if(Deleted(),{1,2},{3,4})}");
  const Value f9 = block([desc](rt::Args) { return util::callIfExists("RTOROL", {desc}); }, "{||RTorol(KIMUTVEZ)}");
  const Value oldF9 = util::callIfExists("SETKEY_R", {Value(-8), f9});
  const Value start = block([recnos](rt::Args) {
    util::callIfExists("SETLIMITED", {recnos});
    const Value browse = util::callIfExists("GETKBROWS");
    auto target = browse.isObject() ? std::dynamic_pointer_cast<gui::Control>(browse.asObject()) : nullptr;
    gui::postAppEvent(gui::ev::Keyboard, Value(589857), Value(), target);
    return Value();
  }, "{||SetLimited(aRecno),PostAppevent((004 + 1048576),589857,,GetKBrows())}");

  std::string keys;
  if (pins) {
    columns.asArray()->items.push_back(Value::array({Value("Jel"), block([pos](rt::Args) {
      return Value(BOOKMARKSOR(pos) ? "X" : " ");
    }, "{||if(BookMarkSor(nPos),'X',' ')}"), Value("C")}));
    keys += "," + WMG("+");
    scope.declare("bCargoEllA", block([pos](rt::Args) { KIMSETBM(pos, 1); return Value(); }, "{||KimSetBM(nPos,1)}"));
    scope.declare("bCargoEllK", block([pos](rt::Args) { KIMSETBM(pos, 0); return Value(); }, "{||KimSetBM(nPos,0)}"));
    scope.declare("bCargoSkip");
    scope.declare("bCargoKieg", block([](rt::Args) {
      table::WorkArea* a = table::workAreas().currentArea();
      return a ? a->fieldGet(2) : Value();
    }, "{||FieldGet(2)}"));
    w->cargo = marked;
  }
  keys += ",F9:" + R_NYELV("Töröl", "Löschen", "Delete", "Brisanje");
  const std::string title = elem(elem(desc, 1), 2).stringOr("");
  const Value chosen = util::callIfExists(
      "KODBROWSE", {desc, Value::array({10, 10, 24, 59, Value(), true, 3, 1}),
                    Value::array({Value(title), Value(WMG("KV") + keys), Value(), start}), columns, Value(), Value(1), Value(4),
                    colours, Value(false), Value(), Value(), Value(), Value(), MFILL(columns), Value(), Value(), Value(false)});
  util::callIfExists("SETKEY_R", {Value(-8), oldF9});

  // The browse leaves the chosen row current; another thread may have packed meanwhile, so the
  // row is run only while it is still a live record.
  if (!rt::isEmpty(chosen)) {
    table::WorkArea* a = table::workAreas().currentArea();
    if (a && !a->eof() && !a->deleted()) KIMDOPROC(kind);
  }
  Value deletedAny;
  rt::findVar("lTorolt", deletedAny);
  if (!rt::isEmpty(deletedAny)) util::callIfExists("FIZTORLO", {desc});
  if (hadDeleted && keptDeleted.isLogical()) rt::assignVar("lTorolt", keptDeleted);
  Value changed;
  if (rt::findVar("lVoltBMMod", changed) && changed.logicalOr(false)) rebuildQuickStart();
}

// ---------------------------------------------------------------- quick start

std::string KIMPROCBLK(const Value& record) {
  return "KimProc(" + std::string(rt::ltrim(rt::fixedText(record.numberOr(0), 0))) + ")";
}

void KIMUTFELD(Value& items) {
  VAB_PROC("KIMUTFELD");
  // Without the table there is nothing to add (and nothing to upgrade).
  if (!VANKIMUT()) return;
  const std::string me = station();
  rt::PrivateScope scope;
  const Value desc = scope.declare("KIMUTVEZ", KIMUTFILE());
  const int pos = FELHNEVPOS();
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w->fieldCount() > 6) {
    if (!items.isArray()) items = Value::array();
    auto& list = items.asArray()->items;
    Value right;
    bool withRight = false;
    if (!list.empty()) {
      withRight = true;
      right = elem(list.back(), 4).isNumeric() ? Value(0) : Value(" ");
    }
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted() || !BOOKMARKSOR(pos) || !savedListVisible(fieldText(*w, 5), me)) continue;
      const std::string name(rt::alltrim(fieldText(*w, 2)));
      std::vector<Value> item{Value(name), Value(KIMPROCBLK(Value(static_cast<double>(w->recNo()), 0))), Value(name)};
      if (withRight) item.push_back(right);
      list.push_back(Value::array(std::move(item)));
    }
    DBREST(save);
  } else {
    DBREST(save);
    KIMUTCONV();
  }
}

void KIMPROC(const Value& record) {
  VAB_PROC("KIMPROC");
  rt::PrivateScope scope;
  const Value desc = scope.declare("kimutvez", KIMUTFILE());
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  const double n = record.numberOr(0);
  // The button holds the record number of its start: a row deleted or packed away since then
  // runs nothing.
  if (n >= 1 && n <= static_cast<double>(w->lastRec())) {
    w->goTo(static_cast<uint32_t>(n));
    if (!w->eof() && !w->deleted()) {
      const bool withCriteria = w->fieldCount() >= 6 && !rt::isEmpty(w->fieldGet(6));
      KIMDOPROC(Value(withCriteria), Value(true));
      DBREST(save);
      return;
    }
  }
  DBREST(save);
  say(kNotFound);
}

// ---------------------------------------------------------------- column-set pick

Value KIMFELD(const Value& key, const Value& kind, const Value& all, const Value& all2, Value* out2, size_t argCount) {
  VAB_PROC("KIMFELD");
  table::WorkAreas& areas = table::workAreas();
  const int before = areas.current();
  rt::PrivateScope scope;
  const Value desc = scope.declare("KIMUTVEZ", KIMUTFILE());
  scope.declare("cMakro");
  Value result;
  if (VANKIMUT() && DBSELECT(desc, Value(false), Value(1))) {
    table::WorkArea* w = areas.currentArea();
    const std::string k = rt::padr(rt::utf8Left(key.stringOr(""), 40), 40);
    const std::string me = station();
    std::vector<Value> names;
    std::vector<uint32_t> recnos;
    if (w->seek(Value(k)))
      for (; !w->eof() && fieldText(*w, 1) == k; w->skip(1)) {
        if (w->deleted() || (w->fieldCount() > 4 && !savedListVisible(fieldText(*w, 5), me))) continue;
        names.push_back(Value::array({Value(fieldText(*w, 2))}));
        recnos.push_back(w->recNo());
      }
    if (!names.empty()) {
      int choice = 1;
      if (names.size() > 1) {
        const Value win = util::callIfExists("WINDEF", {Value(8), Value(40), Value(true), Value(9)});
        choice = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(names), Value(),
                                                                 Value(txt("Lista kiválasztás", "Wählen Sie eine Liste", "Select list")),
                                                                 Value(1), win, Value(1)})
                                      .numberOr(0));
        util::callIfExists("ABLAKZAR");
      }
      if (choice >= 1 && static_cast<size_t>(choice) <= recnos.size()) {
        w = areas.currentArea();
        w->goTo(recnos[static_cast<size_t>(choice - 1)]);
        const std::string text(rt::alltrim(fieldText(*w, kind.numberOr(0) == 1 ? 3 : 4)));
        rt::assignVar("cMakro", Value(text));
        const size_t count = all.isArray() ? all.asArray()->size() : 0;
        result = Value::array();
        if (argCount > 3) {
          if (out2) *out2 = Value::array();
        }
        for (const long p : savedPositions(text)) {
          if (static_cast<size_t>(p) > count) continue;
          result.asArray()->items.push_back(elem(all, static_cast<size_t>(p)));
          if (argCount > 3 && out2) out2->asArray()->items.push_back(elem(all2, static_cast<size_t>(p)));
        }
      }
    }
  }
  areas.select(before);
  return result;
}

VAB_REGISTER(print_lists_saved_runs) {
  using rt::Args;
  rt::registerEntryPoint("KIMLST", [](Args a) { KIMLST(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("KIMPROC", [](Args a) { KIMPROC(a[1]); return Value(); }, 1, 1);
  rt::registerEntryPoint("KIMFELD", [](Args a) {
    Value out = a[5];
    Value r = KIMFELD(a[1], a[2], a[3], a[4], &out, a.count());
    if (a.count() >= 5 && !r.isNil()) a.ref(5) = out;
    return r;
  }, 3, 5);
  rt::registerFunction("KIMDOPROC", [](Args a) { KIMDOPROC(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("KIMSETBM", [](Args a) {
    KIMSETBM(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)));
    return Value();
  }, 2, 2);
  rt::registerFunction("KIMUTFELD", [](Args a) {
    Value items = a[1];
    KIMUTFELD(items);
    if (a.count() >= 1) a.ref(1) = items;
    return Value();
  }, 1, 1);
  rt::registerFunction("KIMPROCBLK", [](Args a) { return Value(KIMPROCBLK(a[1])); }, 1, 1);
}

}  // namespace vab
