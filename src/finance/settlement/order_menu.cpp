#include "finance/settlement/order_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rt/arrays.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::finance::settle {

using rt::Value;
using util::callIfExists;

namespace {

// The menu text of an order's name: "-;" dropped, every other ";" (a heading's line break) a blank.
std::string menuName(const Value& element) {
  Value name = element;
  if (name.isArray()) name = name.asArray()->items.empty() ? Value() : name.asArray()->at(1);
  std::string text = rt::strtran(name.stringOr(""), "-;", "");
  std::replace(text.begin(), text.end(), ';', ' ');
  return text;
}

Value number(double n) { return Value::number(n); }

}  // namespace

bool ORDVALT(const Value& nWork, const Value& aRendNev, const Value& lOszlopIs) {
  (void)lOszlopIs;  // carried for the callers; the menu does not use it
  if (!aRendNev.isArray() || aRendNev.asArray()->items.empty()) return false;
  table::WorkArea* area = nWork.isNumeric() ? table::workAreas().area(static_cast<int>(nWork.asNumber())) : nullptr;
  const int nOrd = area ? area->order() : 0;

  // The box goes one row down and two columns right of the top window; its own copy of the
  // window record, so the top window's stays as it is.
  Value aAblak = callIfExists("GETABLAK");
  aAblak = aAblak.isArray() ? Value(rt::aclone(*aAblak.asArray())) : Value::array();
  std::vector<Value>& win = aAblak.asArray()->items;
  if (win.size() < 9) win.resize(9);

  std::vector<Value> aMenu, aNevek;
  size_t nLen = 20;
  for (const Value& element : aRendNev.asArray()->items) {
    const std::string name = menuName(element);
    aMenu.push_back(Value::array({Value(name)}));
    aNevek.emplace_back(name);
    nLen = std::max(nLen, rt::utf8Length(name) + 5);
  }
  const double top = win[0].numberOr(0) + 1, left = win[1].numberOr(0) + 2;
  win[0] = number(top);
  win[1] = number(left);
  win[2] = number(top + 4);
  win[3] = number(left + static_cast<double>(nLen) + 4);
  win[5] = Value(true);
  win[6] = number(9);
  win[7] = number(1);
  win[8] = number(-1);

  const int nValaszt = static_cast<int>(
      callIfExists("BOXMENU", {Value::array(aMenu), Value::array(aNevek), Value("Rendezettség beállítás"), number(nOrd), aAblak})
          .numberOr(0));
  callIfExists("MENUZAR", {aAblak});
  if (nValaszt <= 0 || nValaszt == nOrd || !area) return false;
  // The record stays where it is: the list keeps its row under the new order.
  return area->setOrder(nValaszt);
}

Value ORDVALTBLK(const Value& nWork, const Value& aRendNev, const Value& lOszlopIs) {
  const Value names = aRendNev.isArray() ? Value(rt::aclone(*aRendNev.asArray())) : aRendNev;
  return Value(rt::CodeBlock::fromFunction([nWork, names, lOszlopIs](rt::Args) { return Value(ORDVALT(nWork, names, lOszlopIs)); },
                                           "{||ORDVALT(nWork,aRendNev,lOszlopIs)}"));
}

VAB_REGISTER(finance_settle_order_menu) {
  rt::registerFunction("ORDVALT", [](rt::Args a) { return Value(ORDVALT(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("ORDVALTBLK", [](rt::Args a) { return ORDVALTBLK(a[1], a[2], a[3]); }, 0, 3);
}

}  // namespace vab::finance::settle
