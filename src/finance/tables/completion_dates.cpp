// Completion-date guards of the invoice header (an invoice is issued within 15 days of its
// completion, for completion dates from 2008 on), the completion-date variant, and the error
// handler under which an expression text read from a file is evaluated.
#include <filesystem>
#include <mutex>
#include <optional>

#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_common.h"
#include "finance/tables/ledger_detail.h"
#include "platform/gui/fiber.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/errorlog.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Value;
using namespace ledger_common;

namespace {

std::function<bool()>& mainThreadTest() {
  static std::function<bool()> test;
  return test;
}

bool inMainThread() { return mainThreadTest() ? mainThreadTest()() : gui::threadNumber() == 1; }

// MODTELJDATKELL's answer and the firm name it was worked out for, shared by every task.
struct Completion {
  std::mutex m;
  std::optional<bool> answer;
  Value firm;
};
Completion& completion() {
  static Completion c;
  return c;
}

Value formValue(int element) {
  Value get;
  if (!rt::findVar("aGet", get) || !get.isArray()) return {};
  const auto& items = get.asArray()->items;
  return element >= 1 && static_cast<size_t>(element) <= items.size() ? items[static_cast<size_t>(element) - 1] : Value();
}

std::string fieldByName(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return {};
  const int pos = w->fieldPos(name);
  return pos > 0 ? w->fieldGet(pos).stringOr("") : std::string();
}

}  // namespace

namespace ledger_detail {
void resetCompletion() {
  std::lock_guard lock(completion().m);
  completion().answer.reset();
  completion().firm = Value();
}
void setMainThreadTest(std::function<bool()> test) { mainThreadTest() = std::move(test); }
}  // namespace ledger_detail

bool SZDELTERELL() {
  if (inMainThread()) return true;
  const Value done = formValue(2), issued = formValue(3);
  if (!done.isDate() || !issued.isDate() || done.asDate().empty() || issued.asDate().empty()) return true;
  if (rt::daysBetween(issued.asDate(), done.asDate()) <= 15) return true;
  if (done.asDate().year() <= 2007) return true;
  if (callIfExists("NLASTKEY").numberOr(0) == 3) return true;
  return yes(box("A teljesítés és a kiállítás napja között|nem lehet 15 napnál több !|Jóváhagyja ?", Value(), Value("IN")));
}

bool MODTELJDATKELL() {
  const Value firm = rt::publics::get("FelhNev");
  {
    std::lock_guard lock(completion().m);
    const Completion& c = completion();
    const bool firmChanged = c.firm.isString() && (!firm.isString() || firm.asString() != c.firm.asString());
    if (c.answer && !firmChanged) return *c.answer;
  }
  // Worked out outside the lock: the switches are asked by name.
  std::error_code ec;
  const bool answer = switchOn("FUNKCIO") || switchOn("BUBE") ||
                      std::filesystem::is_regular_file(rt::resolveTaskPath("MODTLJDT.TXT"), ec);
  std::lock_guard lock(completion().m);
  completion().answer = answer;
  completion().firm = firm;
  return answer;
}

bool PRMODTELJDAT() {
  if (switchOn("FUNKCIO")) return true;
  if (beginsWith(fieldByName("VRENDSZAM"), ".")) return true;
  if (!MODTELJDATKELL()) return false;
  return fieldByName("SZMEGJ").find("szállító(k)") != std::string::npos || switchOn("PASIMIZ") ||
         firmBegins("GATOPAZ");
}

std::string evaluateGuarded(std::string_view expression) {
  const Value handler(rt::errorHandlerBlock([](rt::ErrorInfo& e) {
    rt::callFunction("MAKRERR", {rt::errorValue(e)});
    return Value();
  }));
  const Value before = rt::setErrorBlock(handler);
  std::string out;
  const auto failed = [&out](const Value& error) {
    out.clear();
    if (const rt::ErrorInfo* e = rt::errorFromValue(error))
      ERRORLOG(*e, 2, LogTables::Keep);
    else
      quietLog("MAKRERR", "the text could not be evaluated");
  };
  try {
    rt::beginSequence([&] { out = rt::macroEval(expression, rt::MacroMode::Restricted).stringOr(""); }, failed);
  } catch (const rt::RuntimeError& e) {
    failed(rt::errorValue(e.info()));
  }
  rt::setErrorBlock(before);
  return out;
}

VAB_REGISTER(finance_completion_dates) {
  using rt::Args;
  rt::registerFunction("SZDELTERELL", [](Args) { return Value(SZDELTERELL()); }, 0, 0);
  rt::registerFunction("MODTELJDATKELL", [](Args) { return Value(MODTELJDATKELL()); }, 0, 0);
  rt::registerFunction("PRMODTELJDAT", [](Args) { return Value(PRMODTELJDAT()); }, 0, 0);
  // The error handler of an evaluated text: leaves the caller's protected sequence at once,
  // carrying the error record to its recover part.
  rt::registerFunction("MAKRERR", [](Args a) -> Value { rt::breakSequence(a[1]); }, 0, 1);
}

}  // namespace vab::finance
