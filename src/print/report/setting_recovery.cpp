#include "print/report/setting_recovery.h"

#include <string>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab::report {

using rt::Value;

namespace {

struct Recoverable {
  const char* name;  // upper case, as the error names the variable
  Value value;
};

// The settings that may be missing from an older settings file, with the value they get. The
// value of SMTagol is its start-up default, so that a list shows its sums as a fresh start would.
const std::vector<Recoverable>& recoverable() {
  static const std::vector<Recoverable> rows = {
      {"SMALAHUZ", Value(false)},   {"SMTAGOL", Value(true)},        {"SMDBOSSZ", Value(true)},
      {"SMSOR_LAP", Value(0)},      {"SMPRINTER", Value("LPT1")},    {"SMPRTIP", Value("EPSON FX")},
      {"SMPRKOD", Value(437)},      {"SMEVEZRED", Value(true)},      {"SMXEVEZRED", Value(true)},
  };
  return rows;
}

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool isMissingVariable(const Value& oError) {
  if (!oError.isObject()) return false;
  const Value sub = oError.asObject()->getMember("SubSystem");
  if (!sub.isString() || trimmed(sub.asString()) != "BASE") return false;
  const Value code = oError.asObject()->getMember("SubCode");
  const Value gen = oError.asObject()->getMember("GenCode");
  // 1003 as the classic runtime numbers it; this runtime's records carry the general code.
  return code.numberOr(0) == 1003 || gen.numberOr(0) == static_cast<double>(rt::EG_NOVAR);
}

}  // namespace

Value SMERROR(const Value& oError) {
  rt::PrivateScope scope;
  Value& makro = scope.declare("Makro");
  if (isMissingVariable(oError)) {
    makro = oError.asObject()->getMember("Operation");
    // Only the exact names: a longer name (SMPRTIP_G) is another setting with another meaning,
    // which must not be made with this one's value.
    const std::string name = trimmed(makro.stringOr(""));
    const std::string key = rt::upperName(name);
    for (const Recoverable& r : recoverable()) {
      if (key != r.name) continue;
      rt::publics::set(name, r.value);
      if (key == "SMPRKOD") util::callIfExists("PRKODKER");
      break;
    }
  }
  // Give the caller's handler back; a caller without bOldError restores its own.
  Value old;
  if (rt::findVar("bOldError", old)) rt::setErrorBlock(old);
  return Value(true);
}

Value readRecoveredSetting(std::string_view name) {
  rt::PrivateScope scope;
  Value& old = scope.declare("bOldError");
  old = rt::setErrorBlock(Value(rt::macroBlock("{|oError| SMError(oError)}")));
  const Value previous = old;
  Value v;
  try {
    v = rt::macroEval(name);
  } catch (const rt::RuntimeError&) {
    // The handler made the setting (or not) and gave bOldError back: read again, so that a
    // setting still missing reaches the previous handler.
    rt::setErrorBlock(previous);
    v = rt::macroEval(name);
  }
  rt::setErrorBlock(previous);
  return v;
}

VAB_REGISTER(report_setting_recovery) {
  rt::registerFunction("SMERROR", [](rt::Args a) { return SMERROR(a[1]); }, 0, 1);
}

}  // namespace vab::report
