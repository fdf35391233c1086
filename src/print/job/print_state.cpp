#include "print/job/print_state.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "platform/print/printer_device.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab {

namespace {

struct StateSlot : rt::TaskSlot {
  PrintTaskState state;
};

std::atomic<double> gStartMargin{0};

}  // namespace

PrintTaskState& printState() {
  std::unique_ptr<rt::TaskSlot>& slot = print::taskJobSlot();
  if (!slot) slot = std::make_unique<StateSlot>();
  return static_cast<StateSlot&>(*slot).state;
}

double leftMarginTenthMm() {
  const PrintTaskState& s = printState();
  return s.margin ? *s.margin : gStartMargin.load();
}

int SETBALMARGO(const rt::Value& mm) {
  if (mm.isNumeric() && std::isfinite(mm.asNumber())) {
    const double v = mm.asNumber() * 10;
    printState().margin = v;
    if (rt::currentTask().name() == "main") gStartMargin = v;
  }
  return static_cast<int>(std::trunc(leftMarginTenthMm() / 10));
}

void printMessage(const std::string& text) {
  util::callIfExists("RMESSAGEBOX", {rt::Value(), rt::Value(), rt::Value(text)});
}

int printChoice(const std::vector<std::string>& entries, const std::vector<std::string>& descriptions,
                const std::string& title, int start, const rt::Value& windowSpec) {
  if (!rt::functionExists("BOXMENU")) return 0;
  std::vector<rt::Value> e, d;
  for (const auto& s : entries) e.push_back(rt::Value::array({rt::Value(s)}));
  for (const auto& s : descriptions) d.push_back(rt::Value(s));
  const int choice = static_cast<int>(rt::callFunction("BOXMENU", {rt::Value::array(e),
                                                                   descriptions.empty() ? rt::Value() : rt::Value::array(d),
                                                                   rt::Value(title), rt::Value(start), windowSpec})
                                          .numberOr(0));
  util::callIfExists("ABLAKZAR");
  return choice;
}

VAB_REGISTER(print_state) {
  rt::registerFunction("SETBALMARGO", [](rt::Args a) { return rt::Value(SETBALMARGO(a[1])); }, 0, 1);
}

}  // namespace vab
