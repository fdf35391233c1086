#include "tools/maintenance/list_road.h"

#include <span>
#include <string>

#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using util::callIfExists;

Value listBlock(std::function<Value(Args)> fn, const char* text) { return Value(rt::CodeBlock::fromFunction(std::move(fn), text)); }

Value callWithArgs(const char* name, std::vector<Value>& args) {
  if (!rt::functionExists(name)) return {};
  return rt::callFunction(name, Args(std::span<Value>(args)));
}

bool criteriaWindowMissing() {
  if (rt::functionExists("GENLEV")) return false;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A leválogatás|nem érhető el ebben a változatban.")});
  return true;
}

Value invoiceOfRow() {
  return listBlock([](Args) {
    table::WorkArea* a = table::workAreas().currentArea();
    return callIfExists("SZAMLAKARB", {a ? a->fieldGet(1) : Value(), Value(4)});
  }, "{||SzamlaKarb(FieldGet(1),4)}");
}

ListWork::ListWork(Value& order, const Value& criteria, const Value& fields, int base) {
  std::string stamp = rt::clock::timeString().substr(0, 8);
  std::erase(stamp, ':');
  std::vector<Value> sortArgs{order, Value(static_cast<long long>(criteria.isArray() ? criteria.asArray()->size() : 0))};
  callWithArgs("SORTBEKER", sortArgs);
  order = sortArgs[0];
  callIfExists("ABLAKZAR");
  auto& areas = table::workAreas();
  areas.select(base);
  std::vector<Value> queryArgs{order, criteria, Value(stamp), fields};
  area_ = callWithArgs("TEMPLSTGEN", queryArgs);
  name_ = queryArgs[2];
  table::WorkArea* wa = area_.isNumeric() ? areas.area(static_cast<int>(area_.asNumber())) : nullptr;
  if (!wa || wa->lastRec() == 0) callIfExists("MMG", {Value(2)});
  else found_ = wa;
}

ListWork::~ListWork() { callIfExists("WORKDEL", {name_, area_}); }

}  // namespace vab::tools
