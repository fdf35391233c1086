#include "sales/helpers/number_prompts.h"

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

double prompt(const char* title, const char* label, const char* name, const char* picture) {
  auto value = std::make_shared<Value>(Value(0));
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value spec = Value::array({Value(2), Value(2), Value(9), Value(44), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})})});
  const Value bind(rt::CodeBlock::fromFunction([value](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *value = b[1];
    return *value;
  }));
  const Value filled(rt::CodeBlock::fromFunction([value](rt::Args) { return Value(!rt::isEmpty(*value)); }, "{||!Empty(GetVar())}"));
  while (rt::functionExists("READMODALR")) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(label)});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(1), Value(12), Value(), filled, bind, Value(name), Value(picture)}));
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27 || (key == 3 && !rt::isEmpty(*value))) break;
  }
  callIfExists("ABLAKZAR");
  return value->numberOr(0);
}

}  // namespace

double SZALLKEZDTET() { return prompt("Tételszám megadás", "Tételtől", "nTettol", "999"); }

double NAPIARF() { return prompt("Napi árfolyam bekérés", "Árfolyam", "nArf", "999.99999"); }

VAB_REGISTER(sales_number_prompts) {
  using rt::Args;
  rt::registerEntryPoint("SZALLKEZDTET", [](Args) { return Value::number(SZALLKEZDTET()); }, 0, 0);
  rt::registerEntryPoint("NAPIARF", [](Args) { return Value(NAPIARF(), 5); }, 0, 0);
}

}  // namespace vab::sales
