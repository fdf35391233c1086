// The selection of the tax exports (a date range or a range of invoice numbers) asked in a small
// modal dialog, and the menu entry of the tax-audit export.
#include <functional>

#include "platform/rt/value.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/dates.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "tax/exports/audit_export.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::tax::exports {

using rt::Value;

namespace {

Value elementBlock(const Value& arr, int i) {
  return Value(rt::CodeBlock::fromFunction([arr, i](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) arr.asArray()->at(i) = b[1];
    return arr.asArray()->at(i);
  }));
}

Value block(std::function<Value()> f) {
  return Value(rt::CodeBlock::fromFunction([f = std::move(f)](rt::Args) { return f(); }));
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }
using util::textOf;

// The thread's entry-field list and date format back however the dialog ends.
struct DialogState {
  Value oldGetList;
  std::string oldFormat = rt::currentTask().settings.dateFormat;
  bool hadGetList = false;
  Value getList = Value::array();
  DialogState() {
    util::callIfExists("GDATFORMSET", {Value(1)});
    hadGetList = rt::findVar("GetList", oldGetList);
    if (hadGetList) rt::assignVar("GetList", getList);
  }
  ~DialogState() {
    util::callIfExists("HELPCLOSE");
    getList.asArray()->items.clear();
    if (hadGetList) rt::assignVar("GetList", oldGetList);
    rt::setDateFormat(rt::currentTask().settings, oldFormat);
  }
};

}  // namespace

bool DATBEKERN(const std::string& title, AuditRange& range) {
  if (!rt::functionExists("READMODALR")) {
    util::callOrSay("READMODALR", {}, title);
    return false;
  }
  DialogState state;
  // dDatTol, dDatIg, cSzlaTol, cSzlaIg
  const Value values = Value::array({Value(rt::Date()), Value(rt::Date()), Value(std::string(10, ' ')), Value(std::string(10, ' '))});
  auto& v = *values.asArray();
  const Value spec = Value::array({Value(2), Value(2), Value(9), Value(50), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), util::callIfExists("WMG", {Value("KJ")})}), Value(), Value(), Value(2)});
  auto say = [](int row, const char* text) {
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(1), Value(text)});
  };
  auto get = [&](int row, int col, int i, const char* name, const Value& when, const Value& valid) {
    const Value g = util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), Value(col), when, valid, elementBlock(values, i)});
    // The entry carries the name of the value it edits (the help and the tests find it by it).
    if (g.isObject()) g.asObject()->setMember("NAME", Value(name));
    state.getList.asArray()->items.push_back(g);
  };
  say(1, "Dátum határok");
  get(1, 16, 1, "dDatTol", Value(), Value());
  get(1, 32, 2, "dDatIg", block([&v] { return Value(!dateOf(v.at(1)).empty()); }),
      block([&v] { return Value(dateOf(v.at(2)).empty() || !(dateOf(v.at(2)) < dateOf(v.at(1)))); }));
  say(2, "Számlaszám határok");
  get(2, 16, 3, "cSzlaTol", Value(), Value());
  get(2, 32, 4, "cSzlaIg", block([&v] { return Value(!rt::isEmpty(v.at(3))); }),
      block([&v] { return Value(rt::isEmpty(v.at(4)) || !(textOf(v.at(4)) < textOf(v.at(3)))); }));
  util::callIfExists("HELPCOLLECT", {state.getList, Value(), Value(), Value(),
                                     Value::array({Value("SZALLDAT"), Value("SZALLDAT"), Value("SZAMLSZAM"), Value("SZAMLSZAM")})});
  for (;;) {
    const int key = static_cast<int>(rt::callFunction("READMODALR", {state.getList}).numberOr(27));
    if (key == 27) {
      util::callIfExists("ABLAKZAR");
      return false;
    }
    if (key != 3) continue;
    const bool dates = !dateOf(v.at(1)).empty() && !dateOf(v.at(2)).empty();
    const bool numbers = !rt::isEmpty(v.at(3)) && !rt::isEmpty(v.at(4));
    if (dates || numbers) break;
  }
  util::callIfExists("ABLAKZAR");
  range.from = dateOf(v.at(1));
  range.to = dateOf(v.at(2));
  range.firstNo = textOf(v.at(3));
  range.lastNo = textOf(v.at(4));
  return true;
}

void NAVSZLAJEL() {
  AuditRange range;
  if (!DATBEKERN("Adóhatósági ellenőrző szolgáltatás", range)) return;
  SZLAJELPRO(range);
}

namespace {

Value rangeList(const AuditRange& r) {
  return Value::array({Value(r.from), Value(r.to), Value(r.firstNo), Value(r.lastNo)});
}

}  // namespace

VAB_REGISTER(tax_exports_audit) {
  rt::registerEntryPoint("NAVSZLAJEL", [](rt::Args) {
    NAVSZLAJEL();
    return Value();
  }, 0, 2);
  // The limits list {start date, end date, first number, last number}; nothing on Esc.
  rt::registerFunction("DATBEKERN", [](rt::Args a) {
    AuditRange r;
    if (!DATBEKERN(a[1].isString() ? a[1].asString() : std::string(), r)) return Value();
    return rangeList(r);
  }, 0, 1);
  rt::registerFunction("SZLAHEADER", [](rt::Args) { return Value(SZLAHEADER()); }, 0, 0);
  rt::registerFunction("SZLAJELPRO", [](rt::Args a) {
    AuditRange r;
    const Value l = a[1];
    if (l.isArray()) {
      const auto& x = *l.asArray();
      if (x.size() >= 1 && x.at(1).isDate()) r.from = x.at(1).asDate();
      if (x.size() >= 2 && x.at(2).isDate()) r.to = x.at(2).asDate();
      if (x.size() >= 3) r.firstNo = textOf(x.at(3));
      if (x.size() >= 4) r.lastNo = textOf(x.at(4));
    }
    SZLAJELPRO(r);
    return Value();
  }, 0, 3);
}

}  // namespace vab::tax::exports
