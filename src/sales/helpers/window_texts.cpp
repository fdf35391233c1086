#include "sales/helpers/window_texts.h"

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab::sales {

using rt::Value;

namespace {

bool sameNumber(const Value& a, const Value& b) { return a.isNumeric() && b.isNumeric() && a.asNumber() == b.asNumber(); }

Value cargoOf(const Value& entry) { return form::objMember(entry, "cargo"); }

}  // namespace

Value ABLAKSAY(const Value& entry, const Value& row, const Value& col, const Value& value) {
  const Value list = form::AGETLIST();
  if (!list.isArray() || list.asArray()->items.empty()) return entry;
  const auto& items = list.asArray()->items;
  const auto n = static_cast<int64_t>(entry.numberOr(0));
  const bool held = n >= 1 && n <= static_cast<int64_t>(items.size()) && !rt::isEmpty(cargoOf(items[n - 1]));
  if (held) {
    form::callObj(cargoOf(items[n - 1]), "SetCaption", {value});
    return entry;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].isObject() || !rt::isEmpty(cargoOf(items[i]))) continue;
    const Value layout = form::objMember(form::OGETDATA(), "aAblak");
    const Value text = util::callIfExists("SAYGEN", {Value(), Value(), layout, row, col, value});
    items[i].asObject()->setMember("cargo", text);
    form::callObj(text, "show");
    return Value(static_cast<long long>(i + 1));
  }
  return entry;
}

Value ABLAKSAYS(const Value& pos, const Value& row, const Value& col, const Value& text) {
  const Value win = form::objMember(form::OGETDATA(), "oWin");
  const Value labels = form::objMember(win, "aKodKif");
  const std::string caption = text.stringOr("");
  Value result = pos;
  if (labels.isArray() && !labels.asArray()->items.empty()) {
    const auto& items = labels.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i) {
      const Value& e = items[i];
      if (!e.isArray() || e.asArray()->size() < 3) continue;
      if (!sameNumber(e.asArray()->at(2), row) || !sameNumber(e.asArray()->at(3), col)) continue;
      form::callObj(e.asArray()->at(1), "SetCaption", {Value(TO_852(caption))});
      return Value(static_cast<long long>(i + 1));
    }
    result = Value(0);
  }
  util::callIfExists("WKODKIFGEN", {row, col, text, text, Value(0), Value(static_cast<long long>(rt::utf8Length(caption)))});
  return result;
}

VAB_REGISTER(sales_window_texts) {
  rt::registerFunction("ABLAKSAY", [](rt::Args a) { return ABLAKSAY(a[1], a[2], a[3], a[4]); }, 0, 4);
  rt::registerFunction("ABLAKSAYS", [](rt::Args a) { return ABLAKSAYS(a[1], a[2], a[3], a[4]); }, 0, 4);
}

}  // namespace vab::sales
