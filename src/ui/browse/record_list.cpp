#include "ui/browse/record_list.h"

#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/kbrowse_registry.h"

namespace vab::browse {

using rt::Value;

namespace {

size_t positionOf(const std::vector<Value>& items, double recno) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isNumeric() && items[i].asNumber() == recno) return i + 1;
  return 0;
}

Value callOn(const Value& obj, const char* method, std::vector<Value> args = {}) {
  return obj.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

}  // namespace

bool WBADD(const Value& list, const Value& recnoArg, const Value& remove, const Value& before) {
  if (!list.isArray()) rt::argError("WBADD", {list});
  auto& items = list.asArray()->items;
  double recno = recnoArg.isNumeric() && !rt::isEmpty(recnoArg) ? recnoArg.asNumber() : -1;
  if (recno < 0) {
    table::WorkArea* w = table::workAreas().currentArea();
    recno = w ? w->recNo() : 0;
  }
  const size_t at = positionOf(items, recno);
  if (!rt::isEmpty(remove)) {
    if (at) items.erase(items.begin() + static_cast<long>(at - 1));
    return at == 0;
  }
  if (at) return false;
  const size_t beforeAt = !rt::isEmpty(before) && before.isNumeric() ? positionOf(items, before.asNumber()) : 0;
  const Value entry = Value(static_cast<long long>(recno));
  if (beforeAt) items.insert(items.begin() + static_cast<long>(beforeAt - 1), entry);
  else items.push_back(entry);
  return true;
}

bool TETBRUPDATE(const Value& key, const Value& state) {
  table::WorkArea& w = table::workAreas().need("TETBRUPDATE");
  const int order = w.order();
  if (order != 1) w.setOrder(1);
  std::vector<Value> recnos;
  if (w.seek(key, false)) {
    for (; !w.eof(); w.skip(1)) {
      const Value f = w.fieldGet(1);
      if (f.type() != key.type() || !rt::valuesEqual(f, key, false)) break;
      recnos.push_back(Value(static_cast<long long>(w.recNo())));
    }
  }
  if (!recnos.empty()) {
    const auto first = static_cast<uint32_t>(recnos.front().asInt());
    if (state.isObject()) state.asObject()->setMember("CWBFILENEV", Value::array(std::move(recnos)));
    w.goTo(first);
  }
  if (order != 1) w.setOrder(order);
  return true;
}

void WBSEEK(const Value& recno, const Value& lineBrowse) {
  Value state, grid;
  if (!rt::isEmpty(lineBrowse)) {
    if (auto t = gui::currentThread()) {
      state = t->getMember("OTBROWSEDATA");
      grid = t->getMember("OTBROWSE");
    }
  } else {
    state = GETKBROWSDATA();
    grid = GETKBROWS();
  }
  if (!state.isObject() || !grid.isObject()) return;
  const Value list = state.asObject()->getMember("CWBFILENEV");
  if (!list.isArray() || !recno.isNumeric()) return;
  int64_t p = static_cast<int64_t>(positionOf(list.asArray()->items, recno.asNumber()));
  if (p <= 1) return;
  const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(grid.asObject()->getMember("ROWCOUNT").numberOr(1)));
  while (p > rows) {
    callOn(grid, "PAGEDOWN");
    p -= rows;
  }
  for (; p > 1; --p) callOn(grid, "DOWN");
  callOn(grid, "FORCESTABLE");
}

VAB_REGISTER(ui_browse_record_list) {
  using rt::Args;
  rt::registerFunction("WBADD", [](Args a) { return Value(WBADD(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("TETBRUPDATE", [](Args a) { return Value(TETBRUPDATE(a[1], a[2])); }, 2, 2);
  rt::registerFunction(
      "WBSEEK",
      [](Args a) {
        WBSEEK(a[1], a[2]);
        return Value();
      },
      1, 2);
}

}  // namespace vab::browse
