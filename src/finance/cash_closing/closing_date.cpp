#include "finance/cash_closing/closing_date.h"

#include <memory>

#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::finance::closing {

using rt::Value;

Value PTZARDATBEKER() {
  auto date = std::make_shared<Value>(Value(rt::clock::today()));
  // The caller's form keeps its fields: the thread's entry list goes back at the end, and this
  // prompt's GetList is a PRIVATE of its own.
  const Value callerList = form::AGETLIST();
  const Value callerActive = form::OGETACTIVE();
  {
    rt::PrivateScope scope;
    const Value getList = Value::array();
    scope.declare("GetList", getList);
    const char* title = "Pénztárzárás lista dátuma";
    const Value spec = Value::array({Value(0), Value(0), Value(6), Value(40), Value(), Value(true), Value(3), Value(1)});
    util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), util::callIfExists("WMG", {Value("KJ")})})});
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(1), Value(title)});
    // The field edits dDatum; what it holds when the read ends is the answer.
    const Value bind(rt::CodeBlock::fromFunction([date](rt::Args b) {
      if (b.count() >= 1 && b[1].isDate()) *date = b[1];
      return *date;
    }, "{|x|IIf(x==NIL,dDatum,dDatum:=x)}"));
    const Value get = util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(22), Value(), Value(), bind, Value("dDatum")});
    getList.asArray()->items.push_back(get);
    form::SETAGETLIST(getList);
    form::SETOGETACTIVE(get);
    if (rt::functionExists("READMODALR")) {
      for (;;) {
        const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
        if (key == 27 || key == 3) break;
      }
    }
    util::callIfExists("ABLAKZAR");
  }
  form::SETAGETLIST(callerList);
  form::SETOGETACTIVE(callerActive);
  return *date;
}

VAB_REGISTER(finance_closing_date_prompt) {
  rt::registerFunction("PTZARDATBEKER", [](rt::Args) { return PTZARDATBEKER(); }, 0, 0);
}

}  // namespace vab::finance::closing
