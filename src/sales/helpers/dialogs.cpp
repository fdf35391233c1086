#include "sales/helpers/dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

Value slot(std::shared_ptr<Value> v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
    return *v;
  }));
}

void notice(const Value& list, const char* const (&texts)[2][3]) {
  const bool some = list.isArray() && !list.asArray()->items.empty();
  const int lang = std::clamp(util::languageIndex(), 1, 3);
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(4), Value(55), Value(texts[some ? 0 : 1][lang - 1])});
}

}  // namespace

Value DATBEKER(const Value& dDefault, const Value& cTitle, const Value& lRange) {
  VAB_PROC("DATBEKER");
  const bool range = lRange.logicalOr(false);
  const Value empty{rt::Date()};
  auto from = std::make_shared<Value>(empty), to = std::make_shared<Value>(empty);
  if (dDefault.isDate()) *(range ? to : from) = dDefault;
  const std::string title = cTitle.isString() ? cTitle.asString() : "Dátumbekérés";
  const Value spec =
      Value::array({Value(2), Value(2), Value(8), Value(range ? 44 : 32), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})})});

  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  Value result;
  while (rt::functionExists("READMODALR")) {
    auto field = [&](int col, const std::shared_ptr<Value>& v, const char* name) {
      getList.asArray()->items.push_back(callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(1), Value(col), Value(), Value(), slot(v), Value(name)}));
    };
    if (range) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(1), Value("Időszak határai")});
      field(14, from, "dI");
      field(28, to, "dU");
    } else {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(1), Value("A dátum ")});
      field(9, from, "dI");
    }
    std::vector<Value> helps(getList.asArray()->size(), Value("EGYENLDAT"));
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array(helps)});
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27) break;
    if (key != 3) continue;
    const Value& needed = range ? *to : *from;
    if (rt::isEmpty(needed)) continue;
    result = range ? Value::array({*from, *to}) : *from;
    break;
  }
  callIfExists("ABLAKZAR");
  return result;
}

void AJVANKIIR(const Value& aList) {
  static const char* const texts[2][3] = {{"Van ajánlata  ", "Offene Angebote", "There is offer   "},
                                          {"Nincs ajánlata", "Keine Angebote ", "There is no offer"}};
  notice(aList, texts);
}

void RENDVANKIIR(const Value& aList) {
  static const char* const texts[2][3] = {{"Van rendelése  ", "Offene Bestellung", "There is open order   "},
                                          {"Nincs rendelése", "Kein Bestellung  ", "There is no open order"}};
  notice(aList, texts);
}

VAB_REGISTER(sales_dialogs) {
  using rt::Args;
  rt::registerFunction("DATBEKER", [](Args a) { return DATBEKER(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("AJVANKIIR", [](Args a) { AJVANKIIR(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("RENDVANKIIR", [](Args a) { RENDVANKIIR(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::sales
