#include "app/menu/loglists.h"

#include <mutex>
#include <utility>
#include <vector>

#include "app/menu/menutable.h"
#include "app/menu/proclog.h"
#include "app/shell/basemenu.h"
#include "app/screen/winstack.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab {
namespace {

using rt::Value;

const char* const kListTitle = "Feldogozás napló leválogatás";

std::mutex gMutex;
bool gCached = false;
std::vector<std::pair<std::string, std::string>> gCaptions;  // call text -> caption
size_t gWidth = 0;

Value block(std::function<Value()> fn, const char* source) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, source));
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

// The log is kept only where the installation added its table: the clerk is told so.
bool logKept() {
  if (VANDBFILE("FELDNAPL")) return true;
  rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("A feldolgozás napló táblája (FELDNAPL)|ebben a telepítésben nincs.")});
  return false;
}

// Fields 1 to 5, the menu caption of the call text, and the notes where the table has them.
Value listColumns() {
  std::vector<Value> cols{Value(1), Value(2), Value(3), Value(4), Value(5),
                          Value::array({Value("Feldolgozás neve"), block([] {
                                          table::WorkArea* w = current();
                                          return Value(FELDMENUNEV(w ? w->fieldGet(5).stringOr("") : std::string()));
                                        }, "{||FeldMenuNev(FieldGet(5))}"),
                                        Value("C")})};
  if (table::WorkArea* w = current(); w && w->fieldCount() > 5) cols.emplace_back(6);
  return Value::array(std::move(cols));
}

Value logDescriptor() {
  FLDNAPLOZ(Value());  // the first call makes FeldNapl
  return rt::publics::get("FeldNapl");
}

Value descTitle(const Value& desc) { return TableDesc(desc).head().at(2); }
void setDescTitle(const Value& desc, const Value& title) { TableDesc(desc).head().at(2) = title; }

void browse(const Value& desc, const Value& columns, const Value& area) {
  if (!rt::functionExists("KODBROWSE")) {
    callOrSay("KODBROWSE", {}, descTitle(desc).stringOr(""));
    return;
  }
  std::vector<Value> flags(columns.asArray()->size(), Value(false));
  rt::callFunction("KODBROWSE", {desc, Value::array({Value(1), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                 Value::array({descTitle(desc), Value(WMG("K"))}), columns, Value(), Value(), Value(), Value(),
                                 Value(false), Value(), Value(), block([] { return Value(); }, "{||NIL}"), area,
                                 Value::array(std::move(flags))});
}

}  // namespace

std::string BEFOK() {
  table::WorkArea* w = current();
  return w && !rt::isEmpty(w->fieldGet(4)) ? "I" : "N";
}

std::string FELDMENUNEV(const std::string& callIn) {
  std::unique_lock lock(gMutex);
  if (!gCached) {
    lock.unlock();
    std::vector<std::pair<std::string, std::string>> rows;
    size_t width = 0;
    const Value desc = MENUDBF();
    Value save, area;
    if (DBSET(desc, save, Value(1), &area)) {
      table::WorkArea* w = current();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const std::string call(rt::rtrim(w->fieldGet(3).stringOr("")));
        if (call.empty()) continue;
        std::string caption(rt::rtrim(w->fieldGet(2).stringOr("")));
        width = std::max(width, rt::utf8Length(caption));
        rows.emplace_back(call, std::move(caption));
      }
      DBREST(save);
      DB_IO(area, DBIO_CLOSE);
    }
    lock.lock();
    gCaptions = std::move(rows);
    gWidth = width;
    gCached = true;
  }
  const std::string call(rt::rtrim(callIn));
  std::string caption;
  for (const auto& [c, cap] : gCaptions)
    if (c == call) {
      caption = cap;
      break;
    }
  return rt::padr(caption, gWidth == 0 ? 60 : gWidth);
}

void FLDNAPLLST() {
  const Value desc = logDescriptor();
  if (!logKept()) return;
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  current()->goTop();
  browse(desc, listColumns(), Value());
  DB_IO(desc, DBIO_CLOSE);
}

void FLDNAPLLEV() {
  rt::PrivateScope scope;
  Value& felt = scope.declare("aFelt");
  Value& sor = scope.declare("aSor");
  const Value desc = logDescriptor();
  if (!logKept()) return;
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  current()->goTop();
  const Value columns = listColumns();
  std::vector<Value> fields = columns.asArray()->items;
  if (fields.size() > 6) fields.resize(6);
  fields.push_back(Value::array({Value("Befejezés OK (I/N)"), block([] { return Value(BEFOK()); }, "{||BefOk()}"), Value("C")}));
  const Value criteria = Value::array(std::move(fields));
  const Value specs = Value::array({Value(), Value::array({Value(true)}), Value::array({Value(true)}), Value::array({Value(true)}),
                                    Value(), Value(),
                                    Value::array({Value(), Value(rt::CodeBlock::fromFunction([](rt::Args a) {
                                                    (void)a;  // the check reads the active entry field itself
                                                    return util::callIfExists("GLELL", {Value(" IYJN"), Value(true)});
                                                  }, "{|x|GLell(' IYJN',.T.)}")),
                                                  Value("!")})});
  if (!rt::functionExists("GENLEV")) {
    callOrSay("GENLEV", {}, kListTitle);
    DB_IO(desc, DBIO_CLOSE);
    return;
  }
  for (;;) {
    std::vector<Value> args{Value(0), desc, Value::array({Value(1), Value(1), Value(12), Value(40), Value(), Value(true), Value(3), Value(1)}),
                            Value(kListTitle), criteria, specs, Value(18), Value(35), Value(1), Value(1), Value("")};
    felt = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
    rt::assignVar("aFelt", felt);
    const std::string described = args[10].stringOr("");
    if (rt::isEmpty(felt)) {
      ABLAKZAR();
      DB_IO(desc, DBIO_CLOSE);
      return;
    }
    std::vector<Value> sortArgs{sor, Value(felt.isArray() ? static_cast<int>(felt.asArray()->size()) : 0)};
    if (rt::functionExists("SORTBEKER")) {
      rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
      sor = sortArgs[0];
      rt::assignVar("aSor", sor);
    }
    ABLAKZAR();
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    std::vector<Value> tempArgs{sor, felt, Value(stamp), criteria};
    Value area;
    if (rt::functionExists("TEMPLSTGEN")) area = rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(tempArgs)));
    table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asInt())) : nullptr;
    if (!work || work->lastRec() == 0) {
      util::callIfExists("MMG", {Value(2)});
      continue;
    }
    {
      const DescView view(desc);  // the list's title in this task only
      setDescTitle(view.value(), Value(std::string(kListTitle) + described +
                                       util::callIfExists("GLEVSORT", {desc, criteria, sor}).stringOr("")));
      browse(view.value(), columns, area);
    }
    // The run's work table goes as soon as its list is closed.
    util::callIfExists("WORKDEL", {tempArgs[2], area});
  }
}

namespace loglists_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gCached = false;
  gCaptions.clear();
  gWidth = 0;
}
}  // namespace loglists_detail

VAB_REGISTER(menu_loglists) {
  using rt::Args;
  rt::registerFunction("BEFOK", [](Args) { return Value(BEFOK()); }, 0, 0);
  rt::registerFunction("FELDMENUNEV", [](Args a) { return Value(FELDMENUNEV(a[1].stringOr(""))); }, 0, 1);
  rt::registerEntryPoint("FLDNAPLLST", [](Args) { FLDNAPLLST(); return Value(); }, 0, 0);
  rt::registerEntryPoint("FLDNAPLLEV", [](Args) { FLDNAPLLEV(); return Value(); }, 0, 0);
}

}  // namespace vab
