// Routines that other subsystems call at fixed places (list columns, entry checks, print
// clean-up, key actions) and that do no work in this system: each takes any arguments, ignores
// them and gives a fixed answer, so that the callers' texts and blocks find them by name.
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;

namespace {

// The amount as the totals box shows it in large letters: one line of its text is enough here.
Value bigNumberLines(const Value& amount) {
  std::string text;
  if (amount.isNumeric()) text = std::string(rt::ltrim(rt::strDefault(amount.asNumeric())));
  else if (amount.isString()) text = std::string(rt::alltrim(amount.asString()));
  return Value::array({Value(text)});
}

}  // namespace

VAB_REGISTER(master_currency_one_line) {
  auto fixed = [](const char* name, Value result) {
    rt::registerFunction(name, [result](Args) { return result; }, 0, -1);
  };
  // NIL: no effect (the barcode print key, the print clean-up, the delimited copies of the branch
  // transfer, which write no file).
  for (const char* name : {"NYELVVALT", "KT", "BRFORM", "__KEYBOARD", "VKODNYOM", "ASZFELTOLT", "BSZLAOSSZ",
                           "SETLASTKEY", "RPRINTSET", "__DBDELIM"})
    fixed(name, Value());
  fixed("SETREADER", Value(true));
  // The nominal net value of a line: no value here; the discount report then takes quantity
  // times unit price.
  fixed("NETAR_K", Value());
  // The contract list's used and repaid amounts.
  fixed("SZFELH", Value(0));
  fixed("BSZFELH", Value(0));
  // The contract-number checks of the document headers test nothing; 0 lets the field be left.
  fixed("PSZERELL", Value(0));
  fixed("PBSZERELL", Value(0));
  rt::registerFunction("NAGYSZAM1", [](Args a) { return bigNumberLines(a[1]); }, 0, -1);
}

}  // namespace vab::currencies
