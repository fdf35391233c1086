// List-window geometry: the bottom rows of line editors and selection lists, where a line browse
// begins below its form, and the index order of the topic-number picker.
#include <cmath>
#include <memory>

#include "finance/tables/form_helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "platform/gui/window.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Args;
using rt::Value;
using util::callIfExists;

double SETRMAXROW() {
  const double r = callIfExists("RMAXROW").numberOr(25);
  if (r > 53) return r - 7;
  if (r > 44) return r - 5.5;
  if (r > 35) return r - 4;
  if (r > 25) return r - 2;
  return r;
}

double RMAXROWS() {
  const double r = SETRMAXROW();
  return r >= 30 ? r - std::floor((r - 25) / 3) : r;
}

double ABLAKVEGPOSY(double n, Value* extra) {
  bool disabled = false;
  const std::shared_ptr<gui::Window> owner = WINOWNERGET(disabled);
  if (!owner) return 0;
  const double cell = DEF_FONTHEIGHT();
  // Positions count upward from the bottom edge, as the window layer keeps them.
  const double y = owner->position().y + (n < 3 ? 3 * (cell + 2) : 0) + cell / 2;
  std::shared_ptr<gui::Window> above = owner->owner();
  if (!above) return y;
  if (above->position().y > APPDESKTOPY() / 4.5)
    if (auto root = ROOTWINDOW()) above = root;
  if (extra) *extra = Value::number(std::floor((y - above->position().y) / (cell + 2)) - 1, 0);
  return y;
}

int TEMASOR() {
  Value tema;
  if (!rt::findVar("tema", tema) || !tema.isArray()) return 1;
  return tema.asArray()->size() > 5 ? 2 : 1;
}

VAB_REGISTER(finance_list_geometry) {
  rt::registerFunction("SETRMAXROW", [](Args) { return Value::number(SETRMAXROW(), 1); }, 0, 0);
  rt::registerFunction("RMAXROWS", [](Args) { return Value::number(RMAXROWS(), 1); }, 0, 0);
  rt::registerFunction("ABLAKVEGPOSY", [](Args a) {
    Value* extra = a.count() >= 2 ? &a.ref(2) : nullptr;
    return Value::number(ABLAKVEGPOSY(a[1].numberOr(0), extra), 1);
  }, 0, 2);
  rt::registerFunction("TEMASOR", [](Args) { return Value(TEMASOR()); }, 0, 0);
}

}  // namespace vab::finance
