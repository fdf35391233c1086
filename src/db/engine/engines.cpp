// Which engine a table uses, the session each task opens its tables through, ADT mode and the
// Hungarian collation of the compound-index engine.
#include <atomic>
#include <mutex>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/thread_object.h"
#include "platform/rt/types.h"
#include "platform/table/collation.h"
#include "platform/table/dbf.h"

namespace vab {

using rt::Value;

namespace {

struct EngineState {
  std::mutex m;
  std::string defaultName;  // empty: the table engine's default
  int adtMode = -1;         // -1 not decided yet
  std::atomic<int> collation{0};
};

EngineState& state() {
  static EngineState s;
  return s;
}

bool isText(const Value& v) { return v.isString(); }

// Element 4 of the descriptor's head, NIL when the head is shorter.
Value ownEngine(const Value& aDBase) {
  if (!aDBase.isArray() || aDBase.asArray()->size() == 0) return {};
  return ELEME(aDBase.asArray()->at(1), 4);
}

}  // namespace

std::string defaultEngineName() {
  auto& s = state();
  std::lock_guard lk(s.m);
  if (!s.defaultName.empty()) return s.defaultName;
  return table::engineName(table::defaultEngine());
}

void setDefaultEngineName(std::string_view name) {
  std::string n = rt::upper(rt::alltrim(name));
  if (n == "DBFNTX" || n == "FOXCDX") table::setDefaultEngine(table::engineByName(n));
  auto& s = state();
  std::lock_guard lk(s.m);
  s.defaultName = n;
}

std::string DRIVER(const Value& aDBase) {
  bool empty = aDBase.isNil() || (aDBase.isArray() && aDBase.asArray()->size() == 0);
  if (empty) return defaultEngineName();
  Value candidate = ownEngine(aDBase);
  if (isText(candidate)) return candidate.asString();
  return defaultEngineName();
}

namespace {
bool engineIs(const Value& aDBase, const char* name) {
  std::string n = DRIVER(aDBase);
  if (n.empty()) n = defaultEngineName();
  return n == name;
}
}  // namespace

bool LADSDBE(const Value& aDBase) { return engineIs(aDBase, "ADSDBE"); }
bool LCDX(const Value& aDBase) { return engineIs(aDBase, "FOXCDX"); }
bool LODBCDBE(const Value& aDBase) { return engineIs(aDBase, "ODBCDBE"); }

Value ADSSESSION() {
  Value main;
  if (!rt::publics::tryGet("oSession", main) || !main.isObject()) return {};
  if (rt::currentTask().id() == 1) return main;
  // A function thread opens through its own session, whatever its thread object holds.
  const rt::ObjectPtr self = rt::threadObject();
  if (!self) return {};
  return self->getMember("oTSession");
}

bool ADSADT(const Value& aDBase) {
  Value own;
  if (aDBase.isArray()) own = ownEngine(aDBase);
  auto& s = state();
  int mode;
  {
    std::lock_guard lk(s.m);
    mode = s.adtMode;
  }
  if (mode < 0) {
    // The path list is searched only when the server is the default engine.
    bool on = defaultEngineName() == "ADSDBE" && !FILEPATH("ADSADT.TXT").empty();
    std::lock_guard lk(s.m);
    if (s.adtMode < 0) s.adtMode = on ? 1 : 0;
    mode = s.adtMode;
  }
  return mode == 1 && rt::isEmpty(own);
}

void COLLATSET() {
  // The weights live in the table engine, which orders compound-index keys by them; text
  // comparisons of the run follow the same weights from now on.
  state().collation = 16;
  rt::setTextCollation(table::collation::weights());
}

int activeCollation() { return state().collation; }

std::string serverUnavailableText() {
  return "The database server engine ADSDBE is not available on this system: tables of a server "
         "connection cannot be opened. Use the FOXCDX or DBFNTX engine.";
}

Value DacSession::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "CONNECTED" || n == "ISCONNECTED") return Value(false);
  return rt::Object::getMember(name);
}

Value DacSession::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "CONNECT") {
    rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, "Connect", serverUnavailableText(), {}, "DACSESSION"));
  }
  if (n == "DISCONNECT") return Value(true);  // nothing was connected
  return rt::Object::callMethod(name, args);
}

Value DacSessionNew() { return Value(rt::ObjectPtr(std::make_shared<DacSession>())); }

namespace engine_detail {
void resetEngineState() {
  auto& s = state();
  {
    std::lock_guard lk(s.m);
    s.defaultName.clear();
    s.adtMode = -1;
  }
  s.collation = 0;
  rt::setTextCollation(nullptr);
  table::setDefaultEngine(table::Engine::DbfNtx);
}
}  // namespace engine_detail

VAB_REGISTER(db_engines) {
  using rt::Args;
  rt::registerFunction("DRIVER", [](Args a) { return Value(DRIVER(a[1])); }, 0, 1);
  rt::registerFunction("LADSDBE", [](Args a) { return Value(LADSDBE(a[1])); }, 0, 1);
  // One function for both questions: without an argument the run's default engine (the key
  // functions ask it), with a descriptor that table's engine.
  rt::registerFunction("LCDX", [](Args a) { return Value(LCDX(a[1])); }, 0, 1, true);
  rt::registerFunction("LODBCDBE", [](Args a) { return Value(LODBCDBE(a[1])); }, 0, 1);
  rt::registerFunction("ADSSESSION", [](Args) { return ADSSESSION(); }, 0, 0);
  rt::registerFunction("ADSADT", [](Args a) { return Value(ADSADT(a[1])); }, 0, 1);
  rt::registerFunction("COLLATSET", [](Args) { COLLATSET(); return Value(); }, 0, 0);
  rt::registerFunction("DACSESSIONNEW", [](Args) { return DacSessionNew(); }, 0, -1);
}

}  // namespace vab
