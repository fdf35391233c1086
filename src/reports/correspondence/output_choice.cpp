#include "reports/correspondence/output_choice.h"

#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/job/print_state.h"

namespace vab::reports {

using rt::Value;

void KOZVNYOMTAT(Value& direct, Value* pdf) {
  if (direct.isLogical()) return;
  std::vector<std::string> entries{"Közvetlenül nyomtatóra", "Képernyőre"};
  // PDF output is built into the print engine here, so it is offered whenever the caller can
  // take it.
  if (pdf) entries.emplace_back("PDF-be");
  const Value spec = Value::array({Value(6), Value(20), Value(16), Value(57), Value(), Value(true), Value(3),
                                   Value(1), Value::number(-1.0, 1)});
  const int choice = printChoice(entries, {}, "Nyomtatás", 1, spec);
  direct = Value(choice == 1);
  if (choice == 3 && pdf) *pdf = Value(true);
}

int NYELVMENU(const Value& title) {
  std::string t = title.isString() ? std::string(rt::rtrim(title.asString())) : std::string();
  if (rt::alltrim(t).empty()) t = "Levél nyelvezete";
  const std::vector<std::string> entries{"Angol", "Német", "Egyéb 1", "Egyéb 2"};
  std::vector<std::string> messages;
  for (const auto& e : entries) messages.push_back(e + " nyelvű");
  const Value spec = Value::array({Value(8), Value(23), Value(16), Value(55), Value(), Value(true), Value(3),
                                   Value(1), Value::number(-1.0, 1)});
  return printChoice(entries, messages, t, 1, spec);
}

int NYELVM() {
  Value lang;
  if (rt::findVar("R_Nyelv", lang) && lang.isNumeric() && lang.numberOr(0) == 3) return 3;
  Value hun;
  const bool hungarian = rt::findVar("lHun", hun) && hun.logicalOr(false);
  return hungarian ? 1 : 2;
}

std::string TAG1(const Value& amount) { return rt::transform(amount.isNumeric() ? amount : Value(0), "999,999,999.99"); }

VAB_REGISTER(reports_output_choice) {
  using rt::Args;
  rt::registerFunction("KOZVNYOMTAT", [](Args a) {
    if (a.count() < 1) return Value();
    Value& direct = a.ref(1);
    if (a.count() > 1) KOZVNYOMTAT(direct, &a.ref(2));
    else KOZVNYOMTAT(direct);
    return Value();
  }, 0, 2);
  rt::registerFunction("NYELVMENU", [](Args a) { return Value(NYELVMENU(a[1])); }, 0, 1);
  rt::registerFunction("NYELVM", [](Args) { return Value(NYELVM()); }, 0, 0, true);
  rt::registerFunction("TAG1", [](Args a) { return Value(TAG1(a[1])); }, 0, 1, true);
}

}  // namespace vab::reports
