#include "app/menu/dispatch.h"

#include <map>
#include <mutex>

#include "app/menu/calltext.h"
#include "app/menu/proclog.h"
#include "db/engine/engine.h"
#include "platform/gui/menu.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/thread_object.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

constexpr const char* kNotFound = "A kívánt funkció nem aktivizálható !";

struct MemberEntry {
  const char* name;  // upper case
  Value THREAD_R::*ptr;
};
// In declaration order; atEnd clears them in its own order.
const MemberEntry kMembers[] = {
    {"NTHREAD", &THREAD_R::nThread},           {"OLASTWIN", &THREAD_R::oLastWin},
    {"AABLAK", &THREAD_R::aAblak},             {"AGETABLAK", &THREAD_R::aGetAblak},
    {"OKBROWSE", &THREAD_R::oKBrowse},         {"OKBROWSEDATA", &THREAD_R::oKBrowseData},
    {"OTBROWSE", &THREAD_R::oTBrowse},         {"OTBROWSEDATA", &THREAD_R::oTBrowseData},
    {"OABROWSE", &THREAD_R::oABrowse},         {"OABROWSEDATA", &THREAD_R::oABrowseData},
    {"OLASTBROWSEDATA", &THREAD_R::oLastBrowseData}, {"OMOZI", &THREAD_R::oMozi},
    {"ASETKEY", &THREAD_R::aSetKey},           {"AGETLIST", &THREAD_R::aGetList},
    {"NGETTHREAD", &THREAD_R::nGetThread},     {"OGETACTIVE", &THREAD_R::oGetActive},
    {"LHASFOCUS", &THREAD_R::lHasFocus},       {"OGETDATA", &THREAD_R::oGetData},
    {"NLASTKEY", &THREAD_R::nLastKey},         {"LTOOLTIP", &THREAD_R::lToolTip},
    {"CPROC", &THREAD_R::cProc},               {"ALEKERD", &THREAD_R::aLekerd},
    {"AGETWINPOS", &THREAD_R::aGetWinPos},     {"CGETWINCIM", &THREAD_R::cGetWinCim},
    {"OTSESSION", &THREAD_R::oTSession},       {"CAKTPATH", &THREAD_R::cAktPath},
    {"LHATTERBEN", &THREAD_R::lHatterben},
};

std::mutex gRightsMutex;
std::map<std::string, Value> gMenuRights;  // function name (upper case) -> right

// Rights belong to the function a call starts, not to the spelling of its arguments.
std::string rightKey(std::string_view call) { return rt::upperName(callTextName(call)); }

Value publicSetting(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

bool isMenu(const Value& v) {
  if (!v.isObject()) return false;
  const std::string cls = v.asObject()->className();
  if (cls.rfind("XbpMenu", 0) != 0 && cls.rfind("XbpImageMenu", 0) != 0) return false;
  auto* c = dynamic_cast<gui::Control*>(v.asObject().get());
  return c && c->cargo.isArray();
}

// The rights check of every dispatch: the right the caller gives (a menu row's or a quick-start
// button's own right, even when that is none), else the strictest right the menu rows give the
// function; no right at all is no requirement. The user's right missing or empty is no right.
bool rightAllows(Value required, bool ownRight, std::string_view callText) {
  if (!ownRight) required = menuRightOf(callText);
  // A level written as text ("5" in a character MENUILL, a quick-start button's "0") is that
  // level; a letter right stays a letter, which a numeric user does not hold.
  if (required.isString()) {
    const std::string t(rt::alltrim(required.asString()));
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) required = Value(rt::val(t));
  }
  if (rt::isEmpty(required)) return true;
  return ILLVIZSG(required, publicSetting("nIllKulcs"));
}

void refuseRights() {
  util::callIfExists("RMESSAGEBOX", {Value(), Value(txt("Illetékességi szint hiba", "Befugnissfehler", "Insufficient privileges")),
              Value(txt("Az adott funkció kezdeményezésére nem illetékes !",
                        "Kein Befugniss um dieses Function zu starten !", "You are not authorized to use this function !"))});
}

void refuseMissing() { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kNotFound)}); }

// The block of a call: a text is read as one name with literal arguments and must name a
// registered function; a block (program code) runs unchanged, named by its text form.
struct Prepared {
  std::string text;
  Value block;
};
bool prepare(const Value& call, Prepared& out) {
  if (call.isBlock()) {
    out.text = call.asBlock()->source();
    out.block = call;
    const std::string name = callTextName(out.text);
    return !name.empty() && rt::functionExists(name);
  }
  out.text = call.stringOr("");
  auto parsed = parseCallText(out.text);
  // A call text may come from a table any workstation writes: it starts entry points only.
  if (!parsed || !rt::functionExists(parsed->name) || !rt::isEntryPoint(parsed->name)) return false;
  out.block = Value(callTextBlock(*parsed, out.text));
  return true;
}

std::shared_ptr<THREAD_R> idleThread(const rt::ArrayPtr& registry) {
  for (const Value& v : registry->items) {
    if (!v.isObject()) continue;
    auto t = std::dynamic_pointer_cast<THREAD_R>(v.asObject());
    if (t && rt::isEmpty(t->oLastWin) && rt::isEmpty(t->lHatterben) && !t->running()) return t;
  }
  return nullptr;
}

std::string withoutTilde(std::string s) {
  std::erase(s, '~');
  return s;
}

}  // namespace

// ---------------------------------------------------------------- THREAD_R

THREAD_R::THREAD_R() {
  lToolTip = publicSetting("SMToolTip");
  if (defaultEngineName() == "ADSDBE") oTSession = util::callIfExists("DACSESSIONNEW");
}

Value* THREAD_R::member(std::string_view name) {
  const std::string n = rt::upperName(name);
  for (const MemberEntry& m : kMembers)
    if (n == m.name) return &(this->*m.ptr);
  return nullptr;
}

Value THREAD_R::getMember(std::string_view name) {
  if (Value* m = member(name)) return *m;
  return gui::FunctionThread::getMember(name);
}

void THREAD_R::setMember(std::string_view name, const Value& v) {
  if (Value* m = member(name)) *m = v;
  else gui::FunctionThread::setMember(name, v);
}

void THREAD_R::atStart() {
  // The lower areas keep the function's data path and session in this object.
  rt::setThreadObject(rt::currentTask(), std::static_pointer_cast<rt::Object>(shared_from_this()));
  if (oTSession.isObject()) oTSession.asObject()->callMethod("Connect", rt::Args{});
}

void THREAD_R::atEnd() {
  // Only a start row that was written (a record number) gets its end time; a start that was not
  // written left the call text here, which would otherwise be logged again as a new start.
  if (cargo.isArray() && !cargo.asArray()->items.empty() && cargo.asArray()->at(1).isNumeric() &&
      !rt::isEmpty(cargo.asArray()->at(1)))
    FLDNAPLOZ(cargo.asArray()->at(1));
  DB_CLOSEALL();
  if (oTSession.isObject()) oTSession.asObject()->callMethod("Disconnect", rt::Args{});
  for (Value* m : {&nThread, &oLastWin, &aAblak, &aGetAblak, &oKBrowse, &oKBrowseData, &oTBrowse, &oTBrowseData,
                   &oABrowse, &oABrowseData, &oLastBrowseData, &oMozi, &aSetKey, &aGetList, &nGetThread, &oGetActive,
                   &oGetData, &nLastKey, &lHasFocus, &cProc, &aLekerd, &aGetWinPos, &cGetWinCim, &cargo, &cAktPath,
                   &lHatterben})
    *m = Value();
  lToolTip = publicSetting("SMToolTip");
  gui::FunctionThread::atEnd();
}

std::shared_ptr<THREAD_R> currentThreadR() {
  if (gui::threadNumber() <= 1) return nullptr;
  return std::dynamic_pointer_cast<THREAD_R>(gui::currentThread());
}

// ---------------------------------------------------------------- rights

bool ILLVIZSG(const Value& required, const Value& user) {
  if (rt::isEmpty(required)) return true;
  if (rt::isEmpty(user)) return false;
  if (required.isString() && user.isString()) {
    const std::string_view req = rt::alltrim(required.asString());
    const std::string_view usr = rt::alltrim(user.asString());
    if (req.empty()) return true;
    if (rt::utf8Length(req) == 1) return usr.find(req) != std::string_view::npos;
    return req.find(usr) != std::string_view::npos;
  }
  if (required.isNumeric() && user.isNumeric()) return user.asNumber() >= required.asNumber();
  // A pair that cannot be compared is refused; only the unrestricted level passes it.
  return user.isNumeric() && user.asNumber() >= 9;
}

void recordMenuRight(std::string_view call, const Value& right) {
  std::lock_guard lock(gRightsMutex);
  const std::string k = rightKey(call);
  if (k.empty() || rt::isEmpty(right)) return;
  auto it = gMenuRights.find(k);
  if (it == gMenuRights.end()) gMenuRights[k] = right;
  else if (it->second.isNumeric() && right.isNumeric() && right.asNumber() > it->second.asNumber()) it->second = right;
}

Value menuRightOf(std::string_view call) {
  std::lock_guard lock(gRightsMutex);
  auto it = gMenuRights.find(rightKey(call));
  return it == gMenuRights.end() ? Value() : it->second;
}

// ---------------------------------------------------------------- dispatch

void MDOPROC(const Value& call, const Value& source, const Value& item, const Value& check, const Value& background,
             const Value& priority) {
  // The thread registry and the widgets belong to the GUI thread.
  if (!gui::onGuiThread()) {
    gui::postToGui([=] { MDOPROC(call, source, item, check, background, priority); });
    return;
  }
  if (rt::varExists("cLastTime")) rt::assignVar("cLastTime", Value(rt::clock::timeString().substr(0, 8)));
  std::string caption;
  Value params = Value::array();
  Value required;
  bool ownRight = false;
  if (isMenu(source)) {
    auto* menu = dynamic_cast<gui::MenuBase*>(source.asObject().get());
    const int pos = static_cast<int>(item.numberOr(0));
    if (menu)
      if (const gui::MenuItem* it = menu->getItem(pos)) caption = it->caption;
    const rt::Array& cargo = *static_cast<gui::Control*>(menu)->cargo.asArray();
    if (pos >= 1 && pos <= static_cast<int>(cargo.size()) && cargo.at(pos).isArray() && cargo.at(pos).asArray()->size() >= 3) {
      required = cargo.at(pos).asArray()->at(3);
      ownRight = true;
    }
  } else {
    if (source.isString()) caption = source.asString();
    else if (source.isArray()) params = source;
    if (item.isString() || item.isNumeric()) {
      required = item;
      ownRight = true;
    }
  }
  (void)check;  // every dispatch is checked; the fourth argument no longer switches it off
  Prepared p;
  const Value callValue = call.isBlock() ? call : Value(call.stringOr(""));
  const std::string text = call.isBlock() ? call.asBlock()->source() : call.stringOr("");
  // The start-up's background task is the one dispatch without a check. Stored call texts never
  // reach this flag: MDOPROC is no entry point.
  if (rt::isEmpty(background) && !rightAllows(required, ownRight, text)) {
    refuseRights();
    return;
  }
  if (!prepare(callValue, p)) {
    refuseMissing();
    return;
  }
  // The log row is written before a thread is chosen: writing may wait for a lock and let other
  // fibers run, and the choice and the start must follow each other with no wait between.
  const Value logRec = FLDNAPLOZ(Value(p.text));
  Value registry = rt::publics::get("aThread");
  if (!registry.isArray()) {
    registry = Value::array();
    rt::publics::set("aThread", registry);
  }
  std::shared_ptr<THREAD_R> t = idleThread(registry.asArray());
  if (!t) {
    t = std::make_shared<THREAD_R>();
    registry.asArray()->items.push_back(Value(rt::ObjectPtr(t)));
  }
  if (!rt::isEmpty(background)) t->lHatterben = background;
  t->cProc = Value(call.isBlock() ? p.text : "{||" + p.text + "}");
  t->cargo = Value::array({logRec, Value(withoutTilde(caption)), params, Value(p.text)});
  if (!rt::isEmpty(priority)) t->setPriority(static_cast<int>(priority.numberOr(0)));
  t->start(p.block);
  rt::publics::set("lThreadStart", Value(true));
}

void DOPROC(const Value& call, const Value& noLog) {
  rt::PrivateScope scope;
  scope.declare("cProc", call);
  Prepared p;
  const std::string text = call.isBlock() ? call.asBlock()->source() : call.stringOr("");
  if (!rightAllows(Value(), false, text)) {
    refuseRights();
    return;
  }
  if (!prepare(call.isBlock() ? call : Value(text), p)) {
    refuseMissing();
    return;
  }
  Value rec;
  if (rt::isEmpty(noLog)) rec = FLDNAPLOZ(Value(p.text));
  rt::assignVar("cProc", p.block);
  rt::evalBlock(p.block);
  if (rt::isEmpty(noLog) && rec.isNumeric()) FLDNAPLOZ(rec);
}

// ---------------------------------------------------------------- block makers

Value MDOPROCBLK(const Value& call, const Value& caption, const Value& right) {
  return Value(rt::CodeBlock::fromFunction([=](rt::Args) {
    MDOPROC(call, caption, right, Value(true));
    return Value();
  }, "{||MDoProc(cPar1,cPar2,xPar3,.T.)}"));
}

Value MDOPROCBLKM(const Value& call) {
  return Value(rt::CodeBlock::fromFunction([=](rt::Args a) {
    MDOPROC(call, a[3], a[1], Value(true));
    return Value();
  }, "{|nItem,y,oMenu|MDoProc(cPar1,oMenu,nItem,.T.)}"));
}

Value MDOPROCBLKS(const Value& call) {
  return Value(rt::CodeBlock::fromFunction([=](rt::Args a) {
    MDOPROC(call, a[1], a[2], a[3]);
    return Value();
  }, "{|nItem,y,oMenu|MDoProc(cPar1,nItem,y,oMenu)}"));
}

namespace dispatch_detail {
void reset() {
  std::lock_guard lock(gRightsMutex);
  gMenuRights.clear();
}
}  // namespace dispatch_detail

VAB_REGISTER(menu_dispatch) {
  using rt::Args;
  rt::registerFunction("MDOPROC", [](Args a) { MDOPROC(a[1], a[2], a[3], a[4], a[5], a[6]); return Value(); }, 1, 6);
  rt::registerFunction("DOPROC", [](Args a) { DOPROC(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("ILLVIZSG", [](Args a) { return Value(ILLVIZSG(a[1], a[2])); }, 2, 2);
  rt::registerFunction("MDOPROCBLK", [](Args a) { return MDOPROCBLK(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("MDOPROCBLKM", [](Args a) { return MDOPROCBLKM(a[1]); }, 1, 1);
  rt::registerFunction("MDOPROCBLKS", [](Args a) { return MDOPROCBLKS(a[1]); }, 1, 1);
}

}  // namespace vab
