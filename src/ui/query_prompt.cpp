#include "ui/query_prompt.h"

#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

// The saved query's field spec when the calling function thread runs from one (element 3 of
// its cargo), else NIL.
Value savedQuerySpec() {
  if (gui::threadNumber() == 1) return {};
  auto th = gui::currentThread();
  if (!th || !th->cargo.isArray()) return {};
  const auto& cargo = th->cargo.asArray()->items;
  if (cargo.size() < 3 || rt::isEmpty(cargo[2]) || !cargo[2].isArray()) return {};
  const auto& query = cargo[2].asArray()->items;
  return query.size() >= 2 ? query[1] : Value();
}

}  // namespace

bool LEKMMG(const Value& related, Value* use) {
  VAB_PROC("LEKMMG");
  std::vector<Value> args{related, Value()};
  Value question;
  if (rt::functionExists("LEKMMG2")) question = rt::callFunction("LEKMMG2", rt::Args(std::span<Value>(args)));
  const std::string code = args[1].stringOr("");
  if (use) *use = Value(true);

  // The field list is the list routine's variable; taken from the saved query it stays with this
  // call when the routine has none, so no other window sees it.
  Value spec;
  rt::findVar("cLekFldSpec", spec);
  if (Value saved = savedQuerySpec(); !saved.isNil()) {
    spec = saved;
    if (rt::varExists("cLekFldSpec")) rt::assignVar("cLekFldSpec", saved);
  }
  if (spec.isString() && !rt::isEmpty(spec) && !rt::alltrim(code).empty()) {
    const bool named = spec.asString().find(code) != std::string::npos;
    if (use) *use = Value(named && !rt::isEmpty(util::callIfExists("LEVVEZSTR", {Value(code)})));
    return named;
  }

  Value colour;
  rt::findVar("MSGSZIN", colour);
  const Value win = Value::array({21, 15, 23, 62, colour, true, 5, 1});
  const std::string answer = RMESSAGEBOX(win, Value(txt("Válasszon !", "Bitte wählen !", "Please select !")),
                                         Value(question.stringOr("")), {}, Value("IN"));
  const bool yes = answer == std::string(1, "IJY"[R_NYELVM() - 1]);
  if (use) *use = Value(yes);
  return yes;
}

bool LEKABLZAR(const Value& flag) {
  if (flag.logicalOr(false)) util::callIfExists("ABLAKZAR");
  return false;
}

VAB_REGISTER(ui_query_prompt) {
  using rt::Args;
  rt::registerFunction("LEKMMG", [](Args a) {
    Value* use = a.count() >= 2 ? &a.ref(2) : nullptr;
    return Value(LEKMMG(a[1], use));
  }, 1, 2);
  rt::registerFunction("LEKABLZAR", [](Args a) { return Value(LEKABLZAR(a[1])); }, 0, 1);
}

}  // namespace vab
